// texture_set_blending on the offscreen GL device: a white texture drawn in
// red shows red while blending is on and white, the texture alone, while it
// is off; the device's reset puts blending back on. Skipped where no GL
// context can be made.
#include <gtest/gtest.h>

#include <vector>

#include "draw/GR_TPE.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"
#include "support/BuiltinCall.h"
#include "support/GLDeviceScope.h"

namespace {

constexpr int kSize = 16;

class TextureBlendingGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (m_gl.Device() == nullptr) GTEST_SKIP() << "no GL context can be made here";
        m_gl.ResetDrawing();
        GR_SetViewArea(0, 0, kSize, kSize, 0);
        const std::vector<uint32_t> white(4 * 4, 0xFFFFFFFFu);
        m_texture = GR_Texture_CreateFromData(4, 4, white.data(), white.size() * 4);
        ASSERT_GE(m_texture, 0);
        ASSERT_TRUE(GR_D3D_StartFrame());
    }
    void TearDown() override
    {
        if (m_gl.Device() == nullptr) return;
        GR_D3D_EndFrame(false);
    }

    // The middle pixel after the white texture is drawn in red over the whole target.
    uint32_t DrawRed()
    {
        GR_Texture_DrawExt(m_texture, 0.0f, 0.0f, 0.0f, 0.0f, 4.0f, 4.0f, 0.0f, 0x0000FF, 1.0f);
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(m_gl.ReadScreen(pixels));
        return pixels.empty() ? 0 : pixels[size_t(kSize / 2 * kSize + kSize / 2)];
    }

    GLDeviceScope m_gl{kSize, kSize};
    BuiltinRegistryScope m_builtins;
    int m_texture = -1;
};

TEST_F(TextureBlendingGLTest, OffDrawsTheTextureWithoutTheColour)
{
    EXPECT_EQ(DrawRed(), 0xFF0000FFu);
    CallForReal("texture_set_blending", {0});
    EXPECT_EQ(DrawRed(), 0xFFFFFFFFu);
    CallForReal("texture_set_blending", {1});
    EXPECT_EQ(DrawRed(), 0xFF0000FFu);
    CallForReal("texture_set_blending", {0});
    GR_State_ResetDefaults();
    EXPECT_EQ(DrawRed(), 0xFF0000FFu);
}

} // namespace
