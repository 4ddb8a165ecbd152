// Shaders of a SHDR fixture on the offscreen GL device: two small GLSL
// programs compile, a uniform set by name changes the pixels drawn, the
// engine's matrices reach a program that declares them, a handle of one
// shader never writes another's uniform, and a shader that does not compile
// is reported while drawing goes on with the runner's own program. Skipped
// where no GL context can be made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/Draw_State.h"
#include "foundation/ByteReader.h"
#include "foundation/Console.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_Light.h"
#include "gpu/GR_Shader.h"
#include "gpu/GR_StateCache.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/FormWriter.h"
#include "support/GLDeviceScope.h"

namespace {

constexpr int kSize = 16;

// The position as the runner's own program places it (see the built-in
// program): the stored matrices, the half-pixel shift taken out, rows
// mirrored where the target needs it.
const char* const kPlainVertex = R"(#version 330 core
in vec4 in_Position;
in vec4 in_Colour;
uniform mat4 u_world;
uniform mat4 u_view;
uniform mat4 u_projection;
uniform vec2 u_pixelShift;
uniform float u_yDirection;
out vec4 v_colour;
void main()
{
    vec4 eye = u_view * (u_world * in_Position);
    vec4 clip = u_projection * eye;
    clip.xy += u_pixelShift * eye.w;
    clip.y *= u_yDirection;
    gl_Position = clip;
    v_colour = in_Colour;
})";

const char* const kTintPixel = R"(#version 330 core
in vec4 v_colour;
uniform vec4 tint;
out vec4 colour;
void main() { colour = tint; })";

// Placed through the engine's world-view-projection alone.
const char* const kEngineVertex = R"(#version 330 core
in vec4 in_Position;
in vec4 in_Colour;
uniform mat4 fg_Matrices[5];
uniform vec2 u_pixelShift;
uniform float u_yDirection;
out vec4 v_colour;
void main()
{
    vec4 clip = fg_Matrices[4] * in_Position;
    clip.xy += u_pixelShift * clip.w;
    clip.y *= u_yDirection;
    gl_Position = clip;
    v_colour = in_Colour;
})";

const char* const kScalePixel = R"(#version 330 core
in vec4 v_colour;
uniform float amount;
out vec4 colour;
void main() { colour = vec4(v_colour.rgb * amount, 1.0); })";

class ShaderGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (m_device == nullptr) GTEST_SKIP() << "no GL context can be made here";
        m_gl.ResetDrawing();
        ASSERT_TRUE(GR_D3D_StartFrame());
        Draw_ClearAlpha(0x000000, 1.0f);

        FormShader tint, engine, broken, missing;  // missing: no GLSL texts at all
        tint.name = "shd_tint";
        engine.name = "shd_engine";
        broken.name = "shd_broken";
        missing.name = "shd_missing";
        tint.texts[2] = kPlainVertex;
        tint.texts[3] = kTintPixel;
        engine.texts[2] = kEngineVertex;
        engine.texts[3] = kScalePixel;
        broken.texts[2] = kPlainVertex;
        broken.texts[3] = "#version 330 core\nvoid main() { this is not glsl }";
        m_loaded = LoadShaders({tint, engine, broken, missing});
        m_loadLog = m_console.console.text;
    }
    // A SHDR chunk of these shaders read and compiled.
    bool LoadShaders(const std::vector<FormShader>& shaders)
    {
        FormWriter form;
        form.AddSHDR(shaders);
        m_data = form.Finish();
        const size_t start = form.ChunkStart(0);
        uint32_t size = 0;
        for (int i = 0; i < 4; ++i) size |= uint32_t(m_data[start + 4 + size_t(i)]) << (8 * i);
        ByteReader chunk = ByteReader(m_data.data(), m_data.size(), "SHDR").Window(start + 8, size, "SHDR");
        return Shader_LoadChunk(chunk);
    }
    void TearDown() override
    {
        if (m_device == nullptr) return;
        Shader_ResetDirect();
        GR_D3D_EndFrame(false);
        Shader_FreeAll();
        Draw_ResetColour();
    }

    double Real(const char* name, std::vector<RValue> args) { return CallBuiltinReal(name, std::move(args)); }

    // A white square of the left or right half, read back at its middle as
    // an engine colour (red low).
    uint32_t DrawHalf(bool right)
    {
        Draw_SetColour(0xFFFFFF);
        const float left = right ? kSize / 2.0f : 0.0f;
        Draw_Rectangle(left, 0.0f, left + kSize / 2.0f - 1.0f, kSize - 1.0f, false);
        GR_FlushBatch();
        uint32_t pixel = 0;
        EXPECT_TRUE(m_device->ReadRenderTarget(right ? kSize * 3 / 4 : kSize / 4, kSize / 2, 1, 1, &pixel, 4));
        return ((pixel >> 16) & 0xFFu) | (pixel & 0xFF00u) | ((pixel & 0xFFu) << 16);
    }

    ScopedConsoleCapture m_console{g_pDebugConsole};
    GLDeviceScope m_gl{kSize, kSize};
    IGRDevice* m_device = m_gl.Device();
    BuiltinRegistryScope m_builtins;
    std::vector<uint8_t> m_data;
    bool m_loaded = false;
    std::string m_loadLog;
};

TEST_F(ShaderGLTest, TheFixtureCompilesAndAUniformSetByNameChangesThePixels)
{
    ASSERT_TRUE(m_loaded);
    ASSERT_EQ(Shader_Count(), 4);
    EXPECT_EQ(Real("shader_is_compiled", {MakeReal(0)}), 1.0) << m_loadLog;
    EXPECT_EQ(Real("shader_is_compiled", {MakeReal(1)}), 1.0) << m_loadLog;
    EXPECT_EQ(Shader_Find("shd_engine"), 1);

    const double tint = Real("shader_get_uniform", {MakeReal(0), MakeText("tint")});
    ASSERT_GE(tint, 0.0);
    EXPECT_EQ(Real("shader_get_uniform", {MakeReal(0), MakeText("nothing")}), -1.0);
    Real("shader_set", {MakeReal(0)});
    EXPECT_EQ(Real("shader_current", {}), 0.0);
    Real("shader_set_uniform_f", {MakeReal(tint), MakeReal(0), MakeReal(1), MakeReal(0), MakeReal(1)});
    EXPECT_EQ(DrawHalf(false), 0x00FF00u);
    Real("shader_set_uniform_f", {MakeReal(tint), MakeReal(1), MakeReal(0), MakeReal(0), MakeReal(1)});
    EXPECT_EQ(DrawHalf(true), 0x0000FFu);

    // The engine's matrices place the square through the second program.
    const double amount = Real("shader_get_uniform", {MakeReal(1), MakeText("amount")});
    ASSERT_GE(amount, 0.0);
    Real("shader_set", {MakeReal(1)});
    Real("shader_set_uniform_f", {MakeReal(amount), MakeReal(1)});
    // A handle of the first shader leaves the second one's uniforms alone.
    Real("shader_set_uniform_f", {MakeReal(tint), MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(0)});
    EXPECT_EQ(DrawHalf(false), 0xFFFFFFu);
    Real("shader_set_uniform_f", {MakeReal(amount), MakeReal(0.5)});
    const uint32_t half = DrawHalf(true);
    EXPECT_NEAR(double(half & 0xFF), 127.5, 1.0);

    Real("shader_reset", {});
    EXPECT_EQ(Real("shader_current", {}), -1.0);
    EXPECT_EQ(DrawHalf(false), 0xFFFFFFu) << "the runner's own program again";
}

TEST_F(ShaderGLTest, AShaderThatDoesNotCompileIsReportedAndDrawingGoesOn)
{
    ASSERT_TRUE(m_loaded);
    EXPECT_EQ(Real("shader_is_compiled", {MakeReal(2)}), 0.0);
    EXPECT_EQ(Real("shader_is_compiled", {MakeReal(3)}), 0.0);
    EXPECT_NE(m_loadLog.find("Error in fragment shader \"shd_broken\""), std::string::npos) << m_loadLog;
    EXPECT_NE(m_loadLog.find("Invalid shader (is it marked as incompatible type for this target?) \"shd_missing\""),
              std::string::npos)
        << m_loadLog;
    EXPECT_EQ(Real("shader_get_uniform", {MakeReal(2), MakeText("tint")}), -1.0);

    ErrorCapture errors;
    Real("shader_set", {MakeReal(2)});
    EXPECT_NE(errors.Take().find("Fragment Shader compilation"), std::string::npos);
    EXPECT_EQ(DrawHalf(false), 0xFFFFFFu) << "drawn with the runner's own program";

    Real("shader_set", {MakeReal(17)});
    EXPECT_NE(errors.Take().find("Illegal shader handle"), std::string::npos);
    EXPECT_EQ(Real("shader_current", {}), 2.0) << "an illegal handle changes nothing";
    EXPECT_EQ(Real("shader_is_compiled", {MakeReal(-4)}), 0.0);
    EXPECT_NE(errors.Take().find("Illegal shader handle"), std::string::npos);
}

// A program that shows the ambient colour with lighting off, and light 1's
// colour with it on.
const char* const kLitPixel = R"(#version 330 core
in vec4 v_colour;
uniform vec4 fg_AmbientColour;
uniform vec4 fg_Lights_Colour[8];
uniform bool fg_LightingEnabled;
out vec4 colour;
void main() { colour = vec4(fg_LightingEnabled ? fg_Lights_Colour[1].rgb : fg_AmbientColour.rgb, 1.0); })";

TEST_F(ShaderGLTest, TheLightStateReachesTheEngineUniforms)
{
    Shader_ResetDirect();
    Shader_FreeAll();
    FormShader lit;
    lit.name = "shd_lit";
    lit.texts[2] = kEngineVertex;
    lit.texts[3] = kLitPixel;
    ASSERT_TRUE(LoadShaders({lit}));
    ASSERT_EQ(Real("shader_is_compiled", {MakeReal(0)}), 1.0) << m_console.console.text;

    g_LightState.ambient = 0xFF0000FF;  // red, in the engine's byte order
    g_LightState.colour[1][1] = 1.0f;   // green, not yet enabled
    Real("shader_set", {MakeReal(0)});
    EXPECT_EQ(DrawHalf(false), 0x0000FFu) << "the ambient colour";

    // The uniforms are sent when the shader is applied.
    Real("shader_reset", {});
    GR_SetLighting(true);
    Real("shader_set", {MakeReal(0)});
    EXPECT_EQ(DrawHalf(false), 0x000000u) << "a disabled light gives no light";
    Real("shader_reset", {});
    g_LightState.enable[1] = 1.0f;
    Real("shader_set", {MakeReal(0)});
    EXPECT_EQ(DrawHalf(true), 0x00FF00u);
    GR_Light_Reset();
}

} // namespace
