// The surface builtins on the offscreen GL device: what is drawn into a
// surface is what surface_getpixel reads and what lands where the surface is
// drawn back; surface_save and screen_save write PNG files that read back
// equal, only inside the save area; bad sizes are errors the game survives.
// Skipped where no GL context can be made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "draw/Draw_State.h"
#include "draw/Image_File.h"
#include "foundation/Game_State.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Surface.h"
#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"
#include "support/FileRulesScope.h"
#include "support/GLDeviceScope.h"

namespace {

// Side of the back buffer in pixels. The tests also use it as the row stride when they index a
// screen, and as the width a cut screen part must have.
constexpr int kSize = 32;
constexpr uint32_t kRed = 0x0000FF;   // engine colour, red in the low byte
constexpr uint32_t kBlue = 0xFF0000;

// Each test runs between one GR_D3D_StartFrame and its GR_D3D_EndFrame on a small offscreen
// device. Surfaces and the draw colour are global, so they are put back after each test.
class SurfaceGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (m_device == nullptr) GTEST_SKIP() << "no GL context can be made here";
        m_gl.ResetDrawing();
        ASSERT_TRUE(GR_D3D_StartFrame());
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp has skipped, so the missing device has to be
        // checked again before there is a frame to end.
        if (m_device == nullptr) return;
        GR_D3D_EndFrame(false);
        Surface_FreeAll();
        Draw_ResetColour();
    }

    double Real(const char* name, std::vector<RValue> args) { return CallBuiltinReal(name, std::move(args)); }

    // The back buffer as engine colours with alpha on top, rows top-down.
    std::vector<uint32_t> Screen()
    {
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(m_gl.ReadScreen(pixels));
        return pixels;
    }

    // Reads a file from the save area of the given scope. A failed decode is only an EXPECT and
    // still returns the image, so callers assert its width and height before they index its
    // pixels.
    DecodedImage ReadPNG(const FileRulesScope& files, const std::string& name)
    {
        DecodedImage image;
        const std::string bytes = files.Read("save/" + name);
        EXPECT_TRUE(Image_Decode(bytes.data(), bytes.size(), image)) << name;
        return image;
    }

    GLDeviceScope m_gl{kSize, kSize};
    // Must stay below m_gl: members are initialised in the order they are declared, and this one
    // asks the finished scope for its device.
    IGRDevice* m_device = m_gl.Device();
    BuiltinRegistryScope m_builtins;
};

TEST_F(SurfaceGLTest, WhatIsDrawnIntoASurfaceIsReadAndDrawnBack)
{
    const double s = Real("surface_create", {MakeReal(8), MakeReal(8)});
    ASSERT_GE(s, 0.0);
    ASSERT_EQ(Real("surface_set_target", {MakeReal(s)}), 1.0);
    Draw_ClearAlpha(kRed, 1.0f);
    Draw_SetColour(kBlue);
    // Paints a blue strip at the left edge: x = 0 reads back blue, while x = 2 and x = 5 keep the
    // red of the clear.
    Draw_Rectangle(0.0f, 0.0f, 1.0f, 7.0f, false);
    ASSERT_EQ(Real("surface_reset_target", {}), 1.0);

    EXPECT_EQ(Real("surface_getpixel", {MakeReal(s), MakeReal(5), MakeReal(5)}), 255.0);
    // 4278190335 is 0xFF0000FF: the same red of 255 as the plain call returns, with the opaque
    // alpha in the top byte.
    EXPECT_EQ(Real("surface_getpixel_ext", {MakeReal(s), MakeReal(5), MakeReal(5)}), 4278190335.0);
    EXPECT_EQ(Real("surface_getpixel", {MakeReal(s), MakeReal(0), MakeReal(3)}), double(kBlue));

    Real("draw_clear", {MakeReal(0)});  // black, opaque
    Real("draw_surface", {MakeReal(s), MakeReal(10), MakeReal(12)});
    const std::vector<uint32_t> screen = Screen();
    // Drawn at (10, 12), the 8 by 8 surface covers x 10 to 17 and y 12 to 19. The cases take its
    // first and last corners, one inner pixel, which is (2, 2) in the surface, and neighbours just
    // outside that must stay black.
    struct Case {
        int x, y;
        uint32_t expected;
    } cases[] = {
        {9, 12, 0xFF000000u}, {10, 12, 0xFF000000u | kBlue}, {12, 14, 0xFF000000u | kRed},
        {17, 19, 0xFF000000u | kRed}, {18, 19, 0xFF000000u}, {17, 20, 0xFF000000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screen[size_t(c.y) * kSize + size_t(c.x)], c.expected) << c.x << "," << c.y;

    ErrorCapture errors;
    // A missing surface gives undefined and not a number, so the raw value is checked instead of
    // going through Real.
    RValue unchanged = CallBuiltin("surface_getpixel", {MakeReal(999), MakeReal(0), MakeReal(0)});
    EXPECT_EQ(RValue_Kind(&unchanged), VALUE_UNDEFINED);
    EXPECT_NE(errors.Take().find("Trying to use non-existing surface."), std::string::npos);
}

TEST_F(SurfaceGLTest, SavedSurfacesAndScreensReadBackEqualInsideTheSaveAreaOnly)
{
    FileRulesScope files("surface-save");
    const double s = Real("surface_create", {MakeReal(4), MakeReal(2)});
    ASSERT_EQ(Real("surface_set_target", {MakeReal(s)}), 1.0);
    Draw_ClearAlpha(kBlue, 0.5f);
    Draw_SetColour(kRed);
    Draw_Point(1.0f, 1.0f);
    Real("surface_reset_target", {});
    Draw_Clear(0x00FF00);
    Real("draw_surface", {MakeReal(s), MakeReal(0), MakeReal(0)});

    Real("surface_save", {MakeReal(s), MakeText("shots/surface.png")});
    const DecodedImage surface = ReadPNG(files, "shots/surface.png");
    ASSERT_EQ(surface.width, 4);
    ASSERT_EQ(surface.height, 2);
    // Decoded pixels are blue first in memory; the surface keeps its alpha.
    EXPECT_EQ(surface.pixels[0] & 0xFFFFFFu, 0x0000FFu);
    // Half of 255 is 127.5, which may be stored as 127 or 128.
    EXPECT_NEAR(double(surface.pixels[0] >> 24), 127.0, 1.0);
    // Index 5 is row 1, column 1 of a surface four pixels wide: the red point, opaque although the
    // clear around it was half transparent.
    EXPECT_EQ(surface.pixels[5], 0xFFFF0000u);

    // A part is cut at the surface's edges: one far larger than the surface
    // saves what the surface holds of it, one wholly past it nothing.
    struct Part {
        // The first part starts at (1, 1) in a 4 by 2 surface, leaving 3 by 1 pixels. The second
        // runs from x = -2 to 1, so only columns 0 and 1 are saved and its first pixel is the
        // surface's own. In the third, x + w does not fit a signed 32-bit integer, and no file may
        // appear.
        double x, y, w, h;
        int width, height;  // of the saved part; 0: none saved
        uint32_t first;     // its first pixel
    } parts[] = {
        {1, 1, 1000, 1000, 3, 1, 0xFFFF0000u},
        {-2, 0, 4, 16777216, 2, 2, surface.pixels[0]},
        {2147483647.0, 0, 2147483647.0, 1, 0, 0, 0},
    };
    for (const Part& p : parts) {
        const std::string name = "part_at_" + std::to_string(p.x) + "_" + std::to_string(p.y) + ".png";
        Real("surface_save_part",
             {MakeReal(s), MakeText(name.c_str()), MakeReal(p.x), MakeReal(p.y), MakeReal(p.w), MakeReal(p.h)});
        if (p.width == 0) {
            EXPECT_FALSE(files.Exists("save/" + name));
            continue;
        }
        const DecodedImage saved = ReadPNG(files, name);
        ASSERT_EQ(saved.width, p.width) << name;
        ASSERT_EQ(saved.height, p.height) << name;
        EXPECT_EQ(saved.pixels[0], p.first) << name;
    }

    Real("screen_save", {MakeText("screen.png")});
    const DecodedImage screen = ReadPNG(files, "screen.png");
    ASSERT_EQ(screen.width, kSize);
    ASSERT_EQ(screen.height, kSize);
    const std::vector<uint32_t> shown = Screen();
    for (size_t i = 0; i < shown.size(); ++i) {
        const uint32_t p = screen.pixels[i];
        // Swaps red and blue and leaves green and alpha in place, turning the decoded order into
        // the engine's.
        const uint32_t engine = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
        // The saved screen is expected to be opaque whatever alpha the back buffer holds, so the
        // shown pixel's alpha is forced to 255 before comparing.
        ASSERT_EQ(engine, shown[i] | 0xFF000000u) << "pixel " << i;
    }

    // The part spans x from -10 to 40 on a screen 32 wide, so it overhangs on both sides and the
    // full width remains.
    Real("screen_save_part", {MakeText("part.png"), MakeReal(-10), MakeReal(0), MakeReal(50), MakeReal(3)});
    const DecodedImage part = ReadPNG(files, "part.png");
    EXPECT_EQ(part.width, kSize) << "cut at both edges of the client area";
    EXPECT_EQ(part.height, 3);

    // One name climbs out of the save area with a relative path, the other is absolute. Both
    // builtins are tried with each, and neither place may hold a file afterwards.
    for (const char* name : {"../escape.png", "/tmp/orbit-surface-escape.png"}) {
        Real("surface_save", {MakeReal(s), MakeText(name)});
        Real("screen_save", {MakeText(name)});
    }
    EXPECT_FALSE(files.Exists("escape.png"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/orbit-surface-escape.png"));
}

TEST_F(SurfaceGLTest, BadSizesAreErrorsTheGameSurvives)
{
    ErrorCapture errors;
    // A size of zero has its own message; a negative size and one just above the texture limit
    // share another. All three make surface_create return -1.
    struct Case {
        double w, h;
        const char* message;
    } cases[] = {
        {0, 8, "width or height of 0"},
        {8, -3, "Invalid surface dimensions"},
        {double(Texture_MaxSize()) + 1, 8, "Invalid surface dimensions"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Real("surface_create", {MakeReal(c.w), MakeReal(c.h)}), -1.0) << c.w << "x" << c.h;
        EXPECT_NE(errors.Take().find(c.message), std::string::npos) << c.w << "x" << c.h;
    }
    EXPECT_EQ(g_ErrorExitCode, 0) << "not fatal";

    const double s = Real("surface_create", {MakeReal(4), MakeReal(4)});
    // 8192 is the largest side the resize accepts here, and 8193 below is refused. A refused
    // resize gives undefined, unlike the -1 of surface_create, and zero gets the same message as a
    // side that is too large.
    EXPECT_EQ(Real("surface_resize", {MakeReal(s), MakeReal(8192), MakeReal(8192)}), 1.0);
    EXPECT_EQ(Real("surface_get_width", {MakeReal(s)}), 8192.0);
    for (double size : {0.0, 8193.0}) {
        RValue result = CallBuiltin("surface_resize", {MakeReal(s), MakeReal(size), MakeReal(4)});
        EXPECT_EQ(RValue_Kind(&result), VALUE_UNDEFINED) << size;
        EXPECT_NE(errors.Take().find("Invalid surface dimensions"), std::string::npos) << size;
    }
    RValue missing = CallBuiltin("surface_resize", {MakeReal(4321), MakeReal(4), MakeReal(4)});
    EXPECT_EQ(RValue_Kind(&missing), VALUE_UNDEFINED);
    EXPECT_NE(errors.Take().find("Surface does not exist"), std::string::npos);

    EXPECT_EQ(Real("surface_get_depth_disable", {}), 0.0);
    Real("surface_depth_disable", {MakeReal(1)});
    EXPECT_EQ(Real("surface_get_depth_disable", {}), 1.0);
    // The switch is global and outlives this test, so it is turned back for the tests that create
    // surfaces later.
    Real("surface_depth_disable", {MakeReal(0)});
}

TEST_F(SurfaceGLTest, SurfacesMadeWithDepthSwitchedOffDrawWithoutADepthTest)
{
    // Red at the near depth first, blue at the far one over it: a depth
    // buffer keeps the red.
    for (bool off : {false, true}) {
        Real("surface_depth_disable", {MakeReal(off ? 1 : 0)});
        const double s = Real("surface_create", {MakeReal(8), MakeReal(8)});
        // The switch matters when the surface is created. Turning it back at once shows that the
        // surface keeps its lack of depth while it is drawn to.
        Real("surface_depth_disable", {MakeReal(0)});
        ASSERT_EQ(Real("surface_set_target", {MakeReal(s)}), 1.0);
        // Depth is cleared to 1, the far end, so the red rectangle passes the test wherever it
        // lies in front of that.
        GR_D3D_Clear(0xFF000000u, 1.0f, 0, kGR_ClearColour | kGR_ClearDepth | kGR_ClearStencil);
        GR_Set3DMode(true);  // depths reach the vertices
        GR_RenderState_Set(kGR_RS_ZTest, 1);
        GR_RenderState_Set(kGR_RS_ZWrite, 1);
        GR_SetDepth(-100.0f);
        Draw_SetColour(kRed);
        Draw_Rectangle(0.0f, 0.0f, 8.0f, 8.0f, false);
        GR_SetDepth(100.0f);
        Draw_SetColour(kBlue);
        Draw_Rectangle(0.0f, 0.0f, 8.0f, 8.0f, false);
        // Sends any rectangles still queued while the z test, z write and surface target they were
        // meant for are in place.
        GR_FlushBatch();
        GR_RenderState_Set(kGR_RS_ZTest, 0);
        GR_RenderState_Set(kGR_RS_ZWrite, 0);
        GR_SetDepth(0.0f);
        GR_Set3DMode(false);
        Real("surface_reset_target", {});
        EXPECT_EQ(uint32_t(Real("surface_getpixel", {MakeReal(s), MakeReal(4), MakeReal(4)})), off ? kBlue : kRed)
            << (off ? "without depth" : "with depth");
        Real("surface_free", {MakeReal(s)});
    }
}

TEST_F(SurfaceGLTest, SpecialSurfacesOfFloatFormatsKeepColoursBeyondOne)
{
    // Half red added three times, then drawn at half strength into an
    // ordinary surface: 8 bits a channel stop at 1 (128 after the halving),
    // the float formats keep 1.5 (193).
    struct Case {
        // In numbers, 0x80 is 128 / 255, about 0.502, and three additions make 1.506. Halved by
        // the same factor that is 0.756, or 193 of 255. A channel that stops at 1 gives 0.502
        // instead, or 128.
        double format;
        double red;
    } cases[] = {{0, 128}, {1, 193}, {2, 193}};
    for (const Case& c : cases) {
        const double special = Real("surface_create_special", {MakeReal(8), MakeReal(8), MakeReal(c.format)});
        ASSERT_GE(special, 0.0);
        ASSERT_EQ(Real("surface_set_target", {MakeReal(special)}), 1.0);
        Draw_ClearAlpha(0x000000, 1.0f);
        // Mode 1 adds each rectangle to what is already there. Mode 0 is restored before the
        // surface is drawn back, so that draw does not add as well.
        Real("draw_set_blend_mode", {MakeReal(1)});
        Draw_SetColour(0x000080);
        for (int i = 0; i < 3; ++i) Draw_Rectangle(0.0f, 0.0f, 8.0f, 8.0f, false);
        Real("draw_set_blend_mode", {MakeReal(0)});
        Real("surface_reset_target", {});

        const double plain = Real("surface_create", {MakeReal(8), MakeReal(8)});
        ASSERT_EQ(Real("surface_set_target", {MakeReal(plain)}), 1.0);
        Draw_ClearAlpha(0x000000, 1.0f);
        // The colour 0x000080 scales red by about a half, bringing a stored 1.5 back below 1.
        // Without it both kinds of format would read 255 from the ordinary surface and look alike.
        Real("draw_surface_ext", {MakeReal(special), MakeReal(0), MakeReal(0), MakeReal(1), MakeReal(1), MakeReal(0),
                                  MakeReal(0x000080), MakeReal(1)});
        Real("surface_reset_target", {});
        const double red = double(uint32_t(Real("surface_getpixel", {MakeReal(plain), MakeReal(4), MakeReal(4)})) & 0xFF);
        EXPECT_NEAR(red, c.red, 2.0) << "format " << c.format;
        Real("surface_free", {MakeReal(special)});
        Real("surface_free", {MakeReal(plain)});
    }
}

} // namespace
