// Vector sprites on the offscreen GL device: a shape drawn small and drawn
// large stays sharp (every pixel is the fill or the background, and which one
// follows the outline), and a draw_shape sequence clips the shapes inside its
// clip shape through the stencil buffer. Skipped where no GL context can be made.
#include <gtest/gtest.h>

#include <vector>

#include "draw/Draw_State.h"
#include "draw/Sprite_Class.h"
#include "draw/Vector_Data.h"
#include "draw/Vector_Draw.h"
#include "foundation/ByteReader.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "support/GLDeviceScope.h"
#include "support/VectorBlock.h"

namespace {

constexpr int kVecSize = 48;
constexpr uint32_t kVecClear = 0xFF000000u;

class VectorGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (m_device == nullptr) GTEST_SKIP() << "no GL context can be made here";
        m_gl.ResetDrawing();
        GR_SetViewArea(0, 0, kVecSize, kVecSize, 0);
        ASSERT_TRUE(GR_D3D_StartFrame());
        GR_D3D_Clear(kVecClear, 1.0f, 0, kGR_ClearColour | kGR_ClearStencil);
    }
    void TearDown() override
    {
        if (m_device == nullptr) return;
        GR_D3D_EndFrame(false);
        m_sprite.vector.reset();
        g_DrawState.vectorAntialias = false;
    }

    void Load(const VectorBlockSpec& spec)
    {
        const ByteBuilder b = VectorBlock(spec);
        ByteReader r(b.data.data(), b.data.size(), "vector");
        ASSERT_TRUE(CSprite_LoadVector(&m_sprite, r, 0, 0));
    }

    std::vector<uint32_t> Screen()
    {
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(m_gl.ReadScreen(pixels));
        return pixels;
    }

    GLDeviceScope m_gl{kVecSize, kVecSize};
    IGRDevice* m_device = m_gl.Device();
    CSprite m_sprite;
};

// Where a pixel's centre lies against the triangle (0, 0), (s, 0), (0, s)
// placed at (x, y): 1 inside, -1 outside, 0 too near an edge to say.
int Side(float px, float py, float x, float y, float s)
{
    const float u = px - x, v = py - y;
    const float margin = 0.05f;
    if (u > margin && v > margin && u + v < s - margin) return 1;
    if (u < -margin || v < -margin || u + v > s + margin) return -1;
    return 0;
}

TEST_F(VectorGLTest, AShapeStaysSharpAtEveryScale)
{
    VectorBlockSpec spec;
    VectorShapeSpec shape;
    VectorSubshapeSpec corner;
    corner.fillPoints = {0, 0, 80, 0, 0, 80};  // legs of 4 pixels
    corner.fillTriangles = {0, 1, 2};
    shape.subshapes = {corner};
    spec.shapes = {shape};
    Load(spec);

    struct Case {
        float x, y, scale;
    } cases[] = {{3, 3, 1}, {10, 12, 8.5f}};
    for (const Case& c : cases) {
        GR_D3D_Clear(kVecClear, 1.0f, 0, kGR_ClearColour);
        CSprite_DrawVector(&m_sprite, 0, 0, 0, c.x, c.y, c.scale, c.scale, 0, 0xFFFFFF, 1.0f);
        const std::vector<uint32_t> screen = Screen();
        uint32_t fill = 0;
        int inside = 0;
        for (int py = 0; py < kVecSize; ++py)
            for (int px = 0; px < kVecSize; ++px) {
                const uint32_t p = screen[size_t(py) * kVecSize + size_t(px)];
                const int side = Side(float(px) + 0.5f, float(py) + 0.5f, c.x, c.y, 4 * c.scale);
                if (side < 0) {
                    EXPECT_EQ(p, kVecClear) << "scale " << c.scale << " at " << px << ", " << py;
                } else if (side > 0) {
                    if (fill == 0) fill = p;
                    EXPECT_EQ(p, fill) << "scale " << c.scale << " at " << px << ", " << py;
                    ++inside;
                } else {
                    EXPECT_TRUE(p == kVecClear || p == fill || fill == 0) << px << ", " << py;
                }
            }
        EXPECT_GT(inside, 0) << c.scale;
        EXPECT_GE(fill & 0xFF, 0xF0u) << "red";
        EXPECT_EQ(fill & 0xFFFF00u, 0u) << "nothing but red";
    }
}

TEST_F(VectorGLTest, ADrawShapeSequenceClipsToItsClipShape)
{
    VectorBlockSpec spec;
    VectorShapeSpec clip, wide;
    clip.id = 2;
    clip.subshapes = {VectorSquare(0, 0, 200)};  // 10 × 10
    wide.id = 3;
    wide.fills[0].colour = VectorRGBA(255, 255, 255);
    wide.subshapes = {VectorSquare(0, 0, 600)};  // 30 × 30
    spec.shapes = {clip, wide};
    Load(spec);

    auto shape = [&](int32_t id, int32_t depth, int32_t clipDepth, float x, uint32_t colour) {
        CSprite_DrawShape(&m_sprite, id, depth, clipDepth, x, 4, 1, 1, 0, colour, 0, 1.0f);
    };
    shape(-1, 0, 0, 0, 0);
    shape(2, 1, 5, 10, 0xFFFFFF);   // the clip square from (10, 4) to (20, 14)
    shape(3, 2, 0, 4, 0x00FF00);    // green only inside the clip
    shape(3, 6, 0, 30, 0xFF0000);   // past the clip's depth: blue everywhere it covers
    shape(-2, 0, 0, 0, 0);

    const std::vector<uint32_t> screen = Screen();
    auto at = [&](int x, int y) { return screen[size_t(y) * kVecSize + size_t(x)]; };
    // Only the named channel is lit, and nearly full.
    auto lit = [](uint32_t p, int shift) { return ((p >> shift) & 0xFF) >= 0xF0 && (p & ~(0xFFu << shift) & 0xFFFFFFu) == 0; };
    EXPECT_TRUE(lit(at(15, 8), 8)) << "green inside the clip";
    EXPECT_EQ(at(6, 8), kVecClear) << "no green left of the clip";
    EXPECT_EQ(at(24, 8), kVecClear) << "no green right of the clip";
    EXPECT_EQ(at(15, 20), kVecClear) << "no green below the clip";
    EXPECT_TRUE(lit(at(40, 30), 16)) << "blue drawn unclipped";
}

}  // namespace
