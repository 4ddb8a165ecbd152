// 3D drawing on the offscreen GL device: the projections place known points
// at known pixels, the z test hides what lies behind, a cube lit by a
// directional and a point light shows the colours worked out by hand, and a
// model draws what its commands draw directly. Skipped where no GL context
// can be made.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "draw/Draw_State.h"
#include "draw/Model3D.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_Light.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Transform3D.h"
#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"
#include "support/GLDeviceScope.h"

namespace {

constexpr int kSize = 64;

class D3DGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (m_gl.Device() == nullptr) GTEST_SKIP() << "no GL context can be made here";
        m_gl.ResetDrawing();
        ASSERT_TRUE(GR_D3D_StartFrame());
        Draw_ClearAlpha(0x000000, 1.0f);
    }
    void TearDown() override
    {
        if (m_gl.Device() == nullptr) return;
        Call("d3d_end");
        Call("d3d_transform_set_identity");
        GR_D3D_EndFrame(false);
        Model3D_FreeAll();
        Draw_ResetColour();
    }
    static double Call(const char* name, const std::vector<double>& numbers = {})
    {
        return CallForReal(name, numbers);
    }
    // The pixel at (x, y) as an engine colour (red low), alpha dropped.
    uint32_t Pixel(int x, int y)
    {
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(m_gl.ReadScreen(pixels));
        return pixels[size_t(y * kSize + x)] & 0xFFFFFF;
    }
    // A square of half-size h around (x, y) at depth z, facing the camera.
    static void Square(double x, double y, double z, double h, uint32_t colour)
    {
        Call("d3d_primitive_begin", {kGR_TriangleFan});
        Call("d3d_vertex_colour", {x - h, y - h, z, double(colour), 1});
        Call("d3d_vertex_colour", {x + h, y - h, z, double(colour), 1});
        Call("d3d_vertex_colour", {x + h, y + h, z, double(colour), 1});
        Call("d3d_vertex_colour", {x - h, y + h, z, double(colour), 1});
        Call("d3d_primitive_end");
    }

    GLDeviceScope m_gl{kSize, kSize};
    BuiltinRegistryScope m_builtins;
};

TEST_F(D3DGLTest, ProjectionsPlaceKnownPointsAtKnownPixels)
{
    Call("d3d_start");
    Call("d3d_set_hidden", {0});
    // Orthographic: y grows downwards, (0, 0) is the top-left corner.
    Call("d3d_set_projection_ortho", {0, 0, kSize, kSize, 0});
    Square(2, 2, 0, 1.5, 0x0000FF);
    Square(40, 20, 500, 1.5, 0x00FF01);  // depth changes nothing
    EXPECT_EQ(Pixel(2, 2), 0x0000FFu);
    EXPECT_EQ(Pixel(40, 20), 0x00FF01u);
    EXPECT_EQ(Pixel(20, 40), 0u);

    // Perspective: the rectangle fills the view at z = 0, y grows upwards,
    // and at twice the eye's distance offsets from the centre halve.
    Draw_ClearAlpha(0x000000, 1.0f);
    Call("d3d_set_projection_perspective", {0, 0, kSize, kSize, 0});
    Square(16, 40, 0, 1.5, 0x0000FF);        // row 64 - 40 = 24
    Square(48, 16, kSize, 3, 0xFF0001);      // (32 + 8, 32 + 8)
    EXPECT_EQ(Pixel(16, 24), 0x0000FFu);
    EXPECT_EQ(Pixel(40, 40), 0xFF0001u);
    EXPECT_EQ(Pixel(48, 48), 0u);
    EXPECT_EQ(Pixel(16, 40), 0u);
}

TEST_F(D3DGLTest, TheZTestHidesTheFarFace)
{
    Call("d3d_start");
    Call("d3d_set_projection_ortho", {0, 0, kSize, kSize, 0});
    for (bool hidden : {true, false}) {
        Draw_ClearAlpha(0x000000, 1.0f);
        Call("d3d_set_hidden", {hidden ? 1.0 : 0.0});
        Call("d3d_draw_block", {0, 0, 0, 0, 0, 0, -1, 1, 1});  // nothing: a flat block of no size
        Square(32, 32, 10, 8, 0x0000FF);    // near, drawn first
        Square(32, 32, 100, 12, 0xFF0001);  // far, drawn over it
        EXPECT_EQ(Pixel(32, 32), hidden ? 0x0000FFu : 0xFF0001u) << "hidden " << hidden;
        EXPECT_EQ(Pixel(32, 22), 0xFF0001u) << "outside the near face";
    }
    // Leaving 3D turns the z test off whatever was asked.
    Call("d3d_set_hidden", {1});
    Call("d3d_end");
    EXPECT_EQ(GR_RenderState_Get(kGR_RS_ZTest), 0u);
}

// Fixed-function lighting worked out by hand: ambient plus the vertex colour
// (white) times each light's colour times the cosine of its angle, a point
// light also times 1 / (1 + d / range).
TEST_F(D3DGLTest, ALitCubeShowsTheHandComputedColours)
{
    Call("d3d_start");
    Call("d3d_set_projection_perspective", {0, 0, kSize, kSize, 0});
    Call("d3d_light_define_ambient", {0x202020});
    Call("d3d_light_define_direction", {0, 1, 0, 2, 0x00C000});
    Call("d3d_light_define_point", {1, 54, 32, -12, 100, 0x0000C0});
    Call("d3d_light_enable", {0, 1});
    Call("d3d_light_enable", {1, 1});
    ErrorCapture errors;
    Call("d3d_light_define_point", {9, 0, 0, 0, 1, 0xFFFFFF});
    EXPECT_NE(errors.Take().find("Light index out of range"), std::string::npos);
    Call("d3d_set_lighting", {1});
    Draw_SetColour(0xFFFFFF);
    // Front face z = 0 spans x 48 to 60 (pixels 48 to 60); the left face
    // x = 48 runs back to z = 64 and shows from pixel 40 to 48.
    Call("d3d_draw_block", {48, 26, 0, 60, 38, 64, -1, 1, 1});

    const double directionFront = 2 / std::sqrt(5.0), directionLeft = 1 / std::sqrt(5.0);
    const double d = std::sqrt(6.0 * 6 + 6 * 6 + 12 * 12);  // every front corner to the point light
    const double point = 12 / d / (1 + d / 100);
    struct Case {
        const char* face;
        int x, y;
        double red, green, blue;
    } cases[] = {
        {"front", 54, 32, 32 + 192 * point, 32 + 192 * directionFront, 32},
        {"left", 44, 32, 32, 32 + 192 * directionLeft, 32},
    };
    for (const Case& c : cases) {
        const uint32_t p = Pixel(c.x, c.y);
        EXPECT_NEAR(double(p & 0xFF), c.red, 3.0) << c.face;
        EXPECT_NEAR(double((p >> 8) & 0xFF), c.green, 3.0) << c.face;
        EXPECT_NEAR(double((p >> 16) & 0xFF), c.blue, 3.0) << c.face;
    }
    // A disabled light keeps its definition and adds nothing.
    Draw_ClearAlpha(0x000000, 1.0f);
    Call("d3d_light_enable", {1, 0});
    Call("d3d_draw_block", {48, 26, 0, 60, 38, 64, -1, 1, 1});
    EXPECT_NEAR(double(Pixel(54, 32) & 0xFF), 32, 3.0);
    Call("d3d_set_lighting", {0});
    GR_Light_Reset();
    GR_Light_Apply();
}

TEST_F(D3DGLTest, AModelDrawsWhatItsCommandsDrawDirectly)
{
    Call("d3d_start");
    Call("d3d_set_projection_perspective", {0, 0, kSize, kSize, 0});
    Draw_SetColour(0x00FF00);
    Call("d3d_draw_cylinder", {10, 10, 0, 30, 30, 40, -1, 1, 1, 1, 16});
    Call("d3d_draw_ellipsoid", {36, 36, 0, 56, 56, 20, -1, 1, 1, 12});
    Call("d3d_primitive_begin", {kGR_TriangleStrip});
    Call("d3d_vertex_colour", {4, 50, 0, 0x0000FF, 1});
    Call("d3d_vertex", {4, 60, 0});
    Call("d3d_vertex_colour", {14, 50, 0, 0x0000FF, 1});
    Call("d3d_vertex", {14, 60, 0});
    Call("d3d_primitive_end");
    std::vector<uint32_t> direct;
    ASSERT_TRUE(m_gl.ReadScreen(direct));

    const double model = Call("d3d_model_create");
    Call("d3d_model_cylinder", {model, 10, 10, 0, 30, 30, 40, 1, 1, 1, 16});
    Call("d3d_model_ellipsoid", {model, 36, 36, 0, 56, 56, 20, 1, 1, 12});
    Call("d3d_model_primitive_begin", {model, kGR_TriangleStrip});
    Call("d3d_model_vertex_colour", {model, 4, 50, 0, 0x0000FF, 1});
    Call("d3d_model_vertex", {model, 4, 60, 0});
    Call("d3d_model_vertex_colour", {model, 14, 50, 0, 0x0000FF, 1});
    Call("d3d_model_vertex", {model, 14, 60, 0});
    Call("d3d_model_primitive_end", {model});
    for (int draw = 0; draw < 2; ++draw) {
        Draw_ClearAlpha(0x000000, 1.0f);
        Call("d3d_model_draw", {model, 0, 0, 0, -1});
        std::vector<uint32_t> drawn;
        ASSERT_TRUE(m_gl.ReadScreen(drawn));
        EXPECT_EQ(drawn, direct) << "draw " << draw;
    }
    EXPECT_EQ(Model3D_Get(int32_t(model))->recordings.size(), 1u) << "recorded once";

    // A new draw colour reaches the vertices that took the old one; those
    // given their own colour keep it.
    Draw_SetColour(0xFF0000);
    Draw_ClearAlpha(0x000000, 1.0f);
    Call("d3d_model_draw", {model, 0, 0, 0, -1});
    EXPECT_EQ(Pixel(20, 44), 0xFE0000u) << "the cylinder's cap, blue with the lowest bit cleared";
    // Translated by the draw position: the strip moves 20 pixels right.
    Draw_ClearAlpha(0x000000, 1.0f);
    Call("d3d_model_draw", {model, 20, 0, 0, -1});
    EXPECT_NE(Pixel(9 + 20, 9), 0u);
    EXPECT_EQ(Pixel(9, 9), 0u);
    EXPECT_EQ(Model3D_Get(int32_t(model))->recordings.size(), 1u);
}

} // namespace
