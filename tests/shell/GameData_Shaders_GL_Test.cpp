// The game's own shaders, as packed, on the offscreen GL device: every one
// compiles and links, takes the engine's matrices, and has the uniforms and
// samplers the game's code looks up by name. Skipped where no GL context can
// be made.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "foundation/ByteReader.h"
#include "gpu/GR_Shader.h"
#include "support/CaptureConsole.h"
#include "support/GLDeviceScope.h"
#include "support/GameDataChunks.h"

namespace {

TEST(GameDataShaders, EveryShaderCompilesWithTheNamesTheCodeUses)
{
    GLDeviceScope gl(16, 16);
    if (gl.Device() == nullptr) GTEST_SKIP() << "no GL context can be made here";
    std::ifstream in(ORBIT_GAMEDATA_FILE, std::ios::binary);
    const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ScopedConsoleCapture debug(g_pDebugConsole);

    bool loaded = false;
    for (const GameDataChunk& chunk : GameData_Chunks(data)) {
        if (chunk.tag == GameData_Tag("SHDR")) {
            ByteReader body = GameData_ChunkBody(data, chunk, "SHDR");
            loaded = Shader_LoadChunk(body);
            break;
        }
    }
    ASSERT_TRUE(loaded) << debug.Text();
    ASSERT_EQ(Shader_Count(), 5);
    for (int32_t i = 0; i < Shader_Count(); ++i) {
        const ShaderRecord* shader = Shader_Get(i);
        ASSERT_NE(shader, nullptr);
        EXPECT_NE(shader->program, 0u) << shader->name << ": " << shader->error;
        EXPECT_GE(shader->matrices, 0) << shader->name;
    }
    const ShaderRecord* blur = Shader_Get(3);
    EXPECT_STREQ(blur->name, "shd_blur");
    for (const char* uniform : {"resolution", "blur_amount"}) EXPECT_GE(Shader_FindUniform(blur, uniform), 0) << uniform;
    const ShaderRecord* mask = Shader_Get(4);
    EXPECT_STREQ(mask->name, "sha_mask");
    for (const char* uniform : {"uvs", "texture_size"}) EXPECT_GE(Shader_FindUniform(mask, uniform), 0) << uniform;
    EXPECT_GE(Shader_FindSampler(mask, "texture"), 0);
    Shader_FreeAll();
}

}  // namespace
