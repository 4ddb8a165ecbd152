// The game's own shaders, as packed, on the offscreen GL device: every one
// compiles and links, takes the engine's matrices, and has the uniforms and
// samplers the game's code looks up by name. Skipped where no GL context can
// be made.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "foundation/ByteReader.h"
#include "gpu/GR_Shader.h"
#include "support/CaptureConsole.h"
#include "support/GLDeviceScope.h"

namespace {

TEST(GameDataShaders, EveryShaderCompilesWithTheNamesTheCodeUses)
{
    GLDeviceScope gl(16, 16);
    if (gl.Device() == nullptr) GTEST_SKIP() << "no GL context can be made here";
    std::ifstream in(ORBIT_GAMEDATA_FILE, std::ios::binary);
    const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ScopedConsoleCapture debug(g_pDebugConsole);

    // The chunks follow the eight-byte container header, each a tag and a size.
    bool loaded = false;
    for (size_t at = 8; at + 8 <= data.size();) {
        uint32_t size = 0;
        std::memcpy(&size, &data[at + 4], 4);
        if (std::memcmp(&data[at], "SHDR", 4) == 0) {
            ByteReader chunk = ByteReader(data.data(), data.size(), "SHDR").Window(at + 8, size, "SHDR");
            loaded = Shader_LoadChunk(chunk);
            break;
        }
        at += 8 + size_t(size);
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
