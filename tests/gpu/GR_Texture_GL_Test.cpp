// Texture pages on the offscreen GL device: a converted page reads back as it
// was given, a quad of it sent through the vertex batch lands on the target
// with the page's texels, and a page that failed to load draws nothing.
// Skipped where no GL context can be made.
#include "gpu/GR_Batch.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "PixelProjection.h"
#include "draw/GR_TPE.h"
#include "draw/GR_TextureData.h"
#include "support/FormWriter.h"
#include "support/GLDeviceScope.h"

namespace {

constexpr int kSize = 32;

class TextureGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (m_device == nullptr) GTEST_SKIP() << "no GL context can be made here";
        GR_Texture_ResetTable();
        Texture_SetDecoder(Texture_DecodeImage);
        ASSERT_TRUE(m_device->BeginFrame());
    }
    void TearDown() override { Texture_SetDecoder(nullptr); }

    GLDeviceScope m_gl{kSize, kSize};
    IGRDevice* m_device = m_gl.Device();
};

TEST_F(TextureGLTest, ARawPageReadsBackAndDrawsThroughTheBatch)
{
    // 2 x 1 raw 32-bit page, red first in the data: opaque red, opaque blue.
    const std::vector<uint8_t> raw = Form_RawImage(2, 1, 0, {0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF});
    const int id = GR_Texture_CreateFromImage(raw.data(), raw.size(), 0, ImageSource::GamePage);
    TextureRecord* page = GR_Texture_Get(id);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->texture, 0u);
    uint32_t back[2] = {};
    ASSERT_TRUE(m_device->ReadTexture(page->texture, 0, 0, 2, 1, back, 8));
    EXPECT_EQ(back[0], 0xFFFF0000u);
    EXPECT_EQ(back[1], 0xFF0000FFu);

    m_device->Clear(kGR_ClearColour, 0xFF000000, 1.0f, 0);
    SetPixelProjection(*m_device, kSize);
    GR_State_Init();
    GR_RenderState_Set(kGR_RS_AlphaBlend, 0);
    GR_SamplerState_Set(0, kGR_SS_MagFilter, 0);
    GR_SamplerState_Set(0, kGR_SS_MinFilter, 0);
    GR_State_Flush();

    struct Vertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    const uint32_t white = 0xFFFFFFFF;
    const Vertex quad[6] = {
        {0, 0, 0, white, 0, 0},  {32, 0, 0, white, 1, 0},  {0, 16, 0, white, 0, 1},
        {32, 0, 0, white, 1, 0}, {32, 16, 0, white, 1, 1}, {0, 16, 0, white, 0, 1},
    };
    // Two halves of the quad in two requests: one batch, one draw.
    GR_Batch_ResetDrawCalls();
    auto* first = static_cast<Vertex*>(GR_AllocVerts(kGR_TriangleList, page, kGR_Vertex24, 3));
    for (int i = 0; i < 3; ++i) first[i] = quad[i];
    auto* second = static_cast<Vertex*>(GR_AllocVerts(kGR_TriangleList, page, kGR_Vertex24, 3));
    for (int i = 0; i < 3; ++i) second[i] = quad[3 + i];
    GR_FlushBatch();
    EXPECT_EQ(GR_Batch_DrawCalls(), 1);

    std::vector<uint32_t> pixels(kSize * kSize);
    ASSERT_TRUE(m_device->ReadRenderTarget(0, 0, kSize, kSize, pixels.data(), kSize * 4));
    EXPECT_EQ(pixels[4 * kSize + 4], 0xFFFF0000u);   // left half: the red texel
    EXPECT_EQ(pixels[4 * kSize + 28], 0xFF0000FFu);  // right half: the blue texel
    EXPECT_EQ(pixels[24 * kSize + 4], 0xFF000000u);  // below the quad: the clear colour
}

TEST_F(TextureGLTest, APageThatFailedToLoadDrawsNothing)
{
    // A PNG signature and nothing after it: the page keeps its id, with no image.
    const std::vector<uint8_t> bad = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};
    const int page = GR_Texture_CreateFromImage(bad.data(), bad.size(), 0, ImageSource::GamePage);
    ASSERT_TRUE(GR_Texture_Exists(page));
    TPE entry = {0, 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(page)};
    SetPixelProjection(*m_device, kSize);
    GR_State_Init();
    struct Case {
        const char* name;
        std::function<void()> draw;
    } cases[] = {
        {"an entry on it", [&] { GR_TPE_DrawExt(&entry, 0, 0, 4, 4, 1, 1, 0, 0x0000FF, 1.0f); }},
        {"the whole page", [&] { GR_Texture_DrawExt(page, 0, 0, 4, 4, 1, 1, 0, 0x0000FF, 1.0f); }},
    };
    for (const Case& c : cases) {
        m_device->Clear(kGR_ClearColour, 0xFF000000, 1.0f, 0);
        c.draw();
        GR_FlushBatch();
        std::vector<uint32_t> pixels(kSize * kSize);
        ASSERT_TRUE(m_device->ReadRenderTarget(0, 0, kSize, kSize, pixels.data(), kSize * 4));
        const auto changed = std::count_if(pixels.begin(), pixels.end(),
                                           [](uint32_t pixel) { return pixel != 0xFF000000u; });
        EXPECT_EQ(changed, 0) << c.name;
    }
}

}  // namespace
