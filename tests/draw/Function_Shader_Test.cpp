// Shaders of a SHDR fixture without a device: code names a shader by its slot
// in the chunk, so an empty slot keeps its index and the later shaders theirs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ByteReader.h"
#include "foundation/Console.h"
#include "gpu/GR_Shader.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/FormWriter.h"

namespace {

// Builds a SHDR chunk in memory with an empty slot between two named ones, loads it, then checks
// the same three indices through the direct functions and through the builtins. No fixture cleans
// up here, so the loaded shaders are freed at the end of the body.
TEST(ShaderSlots, AnEmptySlotKeepsItsIndexAndNamesNoShader)
{
    ScopedConsoleCapture debug(g_pDebugConsole);
    BuiltinRegistryScope builtins;
    FormShader first, gap, last;
    first.name = "shd_first";
    gap.empty = true;
    last.name = "shd_last";
    FormWriter form;
    form.AddSHDR({first, gap, last});
    const std::vector<uint8_t> data = form.Finish();
    const size_t start = form.ChunkStart(0);
    // The chunk's length is stored four bytes in, low byte first. The window skips these eight
    // header bytes and covers exactly that length.
    uint32_t size = 0;
    for (int i = 0; i < 4; ++i) size |= uint32_t(data[start + 4 + size_t(i)]) << (8 * i);
    ByteReader chunk = ByteReader(data.data(), data.size(), "SHDR").Window(start + 8, size, "SHDR");
    ASSERT_TRUE(Shader_LoadChunk(chunk));

    ASSERT_EQ(Shader_Count(), 3);
    EXPECT_EQ(Shader_Get(1), nullptr);
    EXPECT_FALSE(Shader_Exists(1));
    EXPECT_EQ(Shader_Find("shd_last"), 2);
    ASSERT_NE(Shader_Get(2), nullptr);
    EXPECT_EQ(Shader_Get(2)->index, 2);

    ErrorCapture errors;
    EXPECT_EQ(CallAndDescribe("shader_get_name", {MakeReal(2)}), "'shd_last'");
    EXPECT_EQ(CallBuiltinReal("shader_is_compiled", {MakeReal(1)}), 0.0);
    EXPECT_NE(errors.Take().find("Illegal shader handle"), std::string::npos);
    CallBuiltinReal("shader_set", {MakeReal(1)});
    EXPECT_NE(errors.Take().find("Illegal shader handle"), std::string::npos);
    // The refused shader_set must not leave the empty slot's null shader, or an earlier choice,
    // waiting to be applied.
    EXPECT_EQ(Shader_Pending(), nullptr);
    // The name lookup words its error differently from the other two builtins and includes the
    // index.
    CallAndDescribe("shader_get_name", {MakeReal(1)});
    EXPECT_NE(errors.Take().find("Illegal shader index 1"), std::string::npos);
    Shader_FreeAll();
}

} // namespace
