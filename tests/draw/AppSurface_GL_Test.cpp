// The application surface on the offscreen GL device: what a game sees of it
// is the same whether the surface has the window's size (when frames may go
// straight into the window) or a smaller one (when they always go through its
// texture). Each case reads or writes the surface in its own way over two
// frames; the window and what the game read must agree at both sizes: its
// alpha after translucent drawing, and its depth buffer (or the lack of one).
// Skipped where no GL context can be made.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../world/RoomDrawWorld.h"
#include "draw/Draw_State.h"
#include "foundation/Game_State.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Surface.h"
#include "gpu/GR_Texture.h"
#include "support/BuiltinCall.h"
#include "support/GLDeviceScope.h"
#include "world/Room_Class.h"

namespace {

constexpr int kWindow = 64;
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;  // engine colours, red low

constexpr uint32_t kCmpLess = 2;  // depth comparison codes
constexpr int32_t kDrawEnd = 73, kPostDraw = 77, kDrawGui = 64;

// One way a game looks at or changes the application surface. `during` runs
// in the named draw event of the object with events (-1: none); `between`
// runs after each frame, as a step event would; `before` before the first
// frame makes the surface. `window` lists what the window shows after the
// second frame (window pixels); `read` what the case's own reading gave (a
// colour per probe, filled by the case).
struct Case {
    const char* name;
    int32_t subtype;
    std::function<void(int surfaceSize)> during;
    std::function<void(int surfaceSize)> between;
    std::vector<std::pair<int, uint32_t>> window;  // x = y of the probe, colour
    std::function<void()> before = nullptr;
};

class AppSurfaceGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (m_device == nullptr) GTEST_SKIP() << "no GL context can be made here";
        m_gl.ResetDrawing();
    }
    void TearDown() override
    {
        if (m_device == nullptr) return;
        Draw_ResetColour();
        g_ApplicationSurfaceDrawn = true;
    }

    // Draws one frame and answers the window's colour at (p, p) for each
    // probe (engine colours, red low).
    std::vector<uint32_t> Frame(const std::vector<std::pair<int, uint32_t>>& probes)
    {
        EXPECT_TRUE(GR_D3D_StartFrame());
        Room_Draw();
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(m_gl.ReadScreen(pixels));
        GR_D3D_EndFrame(true);
        std::vector<uint32_t> seen;
        for (const auto& [p, colour] : probes) seen.push_back(pixels[size_t(p) * kWindow + size_t(p)] & 0xFFFFFFu);
        return seen;
    }

    GLDeviceScope m_gl{kWindow, kWindow};
    IGRDevice* m_device = m_gl.Device();
    BuiltinRegistryScope m_builtins;
};

double Real(const char* name, std::vector<RValue> args)
{
    return CallBuiltinReal(name, std::move(args));
}

// The surface's colour at room position (p, p), read by the game.
uint32_t SurfaceColour(double surface, int p, int surfaceSize)
{
    const int at = p * surfaceSize / kWindow;
    return uint32_t(Real("surface_getpixel", {MakeReal(surface), MakeReal(at), MakeReal(at)}));
}

// The same with its alpha on top.
uint32_t SurfaceARGB(double surface, int p, int surfaceSize)
{
    const int at = p * surfaceSize / kWindow;
    return uint32_t(Real("surface_getpixel_ext", {MakeReal(surface), MakeReal(at), MakeReal(at)}));
}

// A half-alpha white square over window pixels (32, 32) to (47, 47) of the
// room's black.
void HalfAlphaWhiteSquare()
{
    Draw_SetColour(kWhite);
    Draw_SetAlpha(0.5f);
    Draw_Rectangle(32, 32, 47, 47, false);
    Draw_SetAlpha(1.0f);
}

TEST_F(AppSurfaceGLTest, WhatTheGameSeesOfItIsTheSameAtTheWindowsSizeAndBelow)
{
    // The room: black, one white 8 x 8 block at (8, 8); the GUI paints a
    // blue square over window pixels (24, 24) to (31, 31).
    std::vector<uint32_t> read;
    double other = -1;
    const Case cases[] = {
        {"drawing into the window switched off", -1, nullptr,
         [](int) { Real("application_surface_draw_enable", {MakeReal(0)}); },
         {{12, kBlack}, {28, kBlue}}},
        {"post-draw output is covered by the surface", kPostDraw,
         [](int) {
             Draw_SetColour(kRed);
             Draw_Rectangle(0, 0, kWindow, kWindow, false);
         },
         nullptr, {{12, kWhite}, {40, kBlack}, {28, kBlue}}},
        {"drawn into another surface while the room draws", kDrawEnd,
         [&](int size) {
             Real("surface_set_target", {MakeReal(other)});
             Draw_ClearAlpha(kRed, 1.0f);
             Real("draw_surface", {MakeReal(g_ApplicationSurface), MakeReal(0), MakeReal(0)});
             Real("surface_reset_target", {});
             read = {SurfaceColour(other, 12, size), SurfaceColour(other, 40, size)};
         },
         nullptr, {{12, kWhite}, {40, kBlack}}},
        {"copied into while the room draws", kDrawEnd,
         [&](int size) {
             const double red = Real("surface_create", {MakeReal(size / 4), MakeReal(size / 4)});
             Real("surface_set_target", {MakeReal(red)});
             Draw_ClearAlpha(kRed, 1.0f);
             Real("surface_reset_target", {});
             Real("surface_copy", {MakeReal(g_ApplicationSurface), MakeReal(size * 40 / kWindow),
                                   MakeReal(size * 40 / kWindow), MakeReal(red)});
             Real("surface_free", {MakeReal(red)});
         },
         nullptr, {{12, kWhite}, {48, kRed}, {36, kBlack}}},
        {"written from a buffer while the room draws", kDrawEnd,
         [&](int size) {
             const double buffer = Real("buffer_create", {MakeReal(size * size * 4), MakeReal(0), MakeReal(1)});
             Real("buffer_fill", {MakeReal(buffer), MakeReal(0), MakeReal(5), MakeReal(double(0xFF00FF00u)),
                                  MakeReal(size * size * 4)});
             Real("buffer_set_surface", {MakeReal(buffer), MakeReal(g_ApplicationSurface), MakeReal(0),
                                         MakeReal(0), MakeReal(0)});
             Real("buffer_delete", {MakeReal(buffer)});
         },
         nullptr, {{12, kGreen}, {40, kGreen}, {28, kBlue}}},
        {"read between frames, without the GUI", -1, nullptr,
         [&](int size) {
             read = {SurfaceColour(g_ApplicationSurface, 12, size), SurfaceColour(g_ApplicationSurface, 28, size)};
         },
         {{12, kWhite}, {28, kBlue}}},
        {"its texture drawn between frames", -1, nullptr,
         [&](int size) {
             RValue texture = CallBuiltin("surface_get_texture", {MakeReal(g_ApplicationSurface)});
             Real("surface_set_target", {MakeReal(other)});
             Draw_ClearAlpha(kRed, 1.0f);
             GR_Texture_Draw(int32_t(intptr_t(texture.ptr)), 0.0f, 0.0f);
             Real("surface_reset_target", {});
             read = {SurfaceColour(other, 12, size), SurfaceColour(other, 40, size)};
         },
         {{12, kWhite}, {40, kBlack}}},
        // Translucent drawing leaves the surface translucent: its alpha is
        // the blend of the draw's over the clear's, what the window shows is
        // its colour alone, and drawn over red the red shows through.
        {"translucent drawing read with its alpha", kDrawEnd, [](int) { HalfAlphaWhiteSquare(); },
         [&](int size) {
             read = {SurfaceARGB(g_ApplicationSurface, 40, size), SurfaceARGB(g_ApplicationSurface, 12, size),
                     SurfaceARGB(g_ApplicationSurface, 20, size)};
         },
         {{40, 0x7F7F7F}, {12, kWhite}}},
        {"translucent drawing drawn over red", kDrawEnd, [](int) { HalfAlphaWhiteSquare(); },
         [&](int size) {
             Real("surface_set_target", {MakeReal(other)});
             // Clears wait for a frame: between frames the red is drawn.
             Draw_SetColour(kRed);
             Draw_Rectangle(0, 0, float(size), float(size), false);
             Real("draw_surface", {MakeReal(g_ApplicationSurface), MakeReal(0), MakeReal(0)});
             Real("surface_reset_target", {});
             read = {SurfaceColour(other, 40, size), SurfaceColour(other, 12, size)};
         },
         {{40, 0x7F7F7F}}},
        // Without a depth buffer nothing is depth-tested, though the window
        // has one: blue drawn where red already lies, which a "less" test
        // would reject, still covers it.
        {"depth switched off before the surface is made", kDrawEnd,
         [](int) {
             const uint32_t func = GR_RenderState_Get(kGR_RS_ZFunc);
             GR_RenderState_Set(kGR_RS_ZTest, 1);
             GR_RenderState_Set(kGR_RS_ZWrite, 1);
             GR_RenderState_Set(kGR_RS_ZFunc, kCmpLess);
             Draw_SetColour(kRed);
             Draw_Rectangle(32, 32, 47, 47, false);
             Draw_SetColour(kBlue);
             Draw_Rectangle(32, 32, 47, 47, false);
             GR_RenderState_Set(kGR_RS_ZFunc, func);
             GR_RenderState_Set(kGR_RS_ZTest, 0);
             GR_RenderState_Set(kGR_RS_ZWrite, 0);
         },
         nullptr, {{40, kBlue}, {12, kWhite}},
         [] { Real("surface_depth_disable", {MakeReal(1)}); }},
    };
    // What the case's own reading must give, the same at both sizes.
    const std::vector<uint32_t> expectedReads[] = {
        {}, {}, {kWhite, kBlack}, {}, {}, {kWhite, kBlack}, {kWhite, kBlack},
        {0xBF7F7F7Fu, 0xFFFFFFFFu, 0xFF000000u}, {0x5F5F9Fu, kWhite}, {},
    };

    int index = 0;
    for (const Case& c : cases) {
        const std::vector<uint32_t>& wantRead = expectedReads[index++];
        for (int size : {kWindow, kWindow / 2}) {
            SCOPED_TRACE(std::string(c.name) + (size == kWindow ? ", at the window's size" : ", smaller"));
            auto world = std::make_unique<RoomDrawWorld>();
            ASSERT_TRUE(world->loaded);
            Run_Room->m_Width = Run_Room->m_Height = kWindow;
            Run_Room->m_ShowColour = true;
            Run_Room->m_Colour = 0x000000;
            Run_Room->m_ClearDisplayBuffer = true;
            world->Add(RoomDrawWorld::kPlain, 8, 8, 0);
            CInstance* events = world->Add(RoomDrawWorld::kDrawer, -100, -100, 10);
            RoomDrawWorld::GiveDrawEvent(RoomDrawWorld::kDrawer, kDrawGui);
            if (c.subtype >= 0) RoomDrawWorld::GiveDrawEvent(RoomDrawWorld::kDrawer, c.subtype);
            world->onEvent = [&](CInstance* self, int32_t type, int32_t subtype) {
                if (self != events || type != 8) return;
                if (subtype == kDrawGui) {
                    // The GUI takes the surface's size: the square lands on
                    // the same window pixels at both sizes.
                    const float from = float(24 * size / kWindow), to = float(32 * size / kWindow) - 1.0f;
                    Draw_SetColour(kBlue);
                    Draw_Rectangle(from, from, to, to, false);
                }
                if (subtype == c.subtype && c.during) c.during(size);
            };
            g_ApplicationSurfacePendingWidth = g_ApplicationSurfacePendingHeight = size;
            g_ApplicationSurfaceResizePending = size != kWindow;
            if (c.before) c.before();
            other = Real("surface_create", {MakeReal(size), MakeReal(size)});
            read.clear();

            std::vector<uint32_t> seen;
            for (int frame = 0; frame < 2; ++frame) {
                seen = Frame(c.window);
                ASSERT_EQ(Surface_GetWidth(g_ApplicationSurface), size);
                if (c.between) c.between(size);
            }
            for (size_t i = 0; i < seen.size(); ++i)
                EXPECT_EQ(seen[i], c.window[i].second) << "window at " << c.window[i].first << std::hex;
            EXPECT_EQ(read, wantRead);

            g_ApplicationSurfaceDrawn = true;
            Real("surface_depth_disable", {MakeReal(0)});
            Surface_FreeAll();
            g_ApplicationSurface = kNoSurface;
            world.reset();
            Draw_ResetColour();
            m_gl.ResetDrawing();
        }
    }
}

// A room that does not clear draws each frame over the last: the window and
// the surface keep the block where it stood in the first frame as well as
// where it stands in the second, at the window's size as below it, and the
// surface has none of the GUI drawn over the window.
TEST_F(AppSurfaceGLTest, ARoomThatDoesNotClearDrawsOverItsLastFrame)
{
    for (int size : {kWindow, kWindow / 2}) {
        SCOPED_TRACE(size == kWindow ? "at the window's size" : "smaller");
        auto world = std::make_unique<RoomDrawWorld>();
        ASSERT_TRUE(world->loaded);
        Run_Room->m_Width = Run_Room->m_Height = kWindow;
        Run_Room->m_ShowColour = false;
        Run_Room->m_ClearDisplayBuffer = true;
        CInstance* block = world->Add(RoomDrawWorld::kPlain, 8, 8, 0);
        CInstance* events = world->Add(RoomDrawWorld::kDrawer, -100, -100, 10);
        RoomDrawWorld::GiveDrawEvent(RoomDrawWorld::kDrawer, kDrawGui);
        world->onEvent = [&](CInstance* self, int32_t type, int32_t subtype) {
            if (self != events || type != 8 || subtype != kDrawGui) return;
            const float from = float(24 * size / kWindow), to = float(32 * size / kWindow) - 1.0f;
            Draw_SetColour(kBlue);
            Draw_Rectangle(from, from, to, to, false);
        };
        g_ApplicationSurfacePendingWidth = g_ApplicationSurfacePendingHeight = size;
        g_ApplicationSurfaceResizePending = size != kWindow;

        Frame({});
        block->x = block->y = 40;
        const std::vector<uint32_t> seen = Frame({{12, 0}, {44, 0}, {28, 0}, {60, 0}});
        EXPECT_EQ(seen, (std::vector<uint32_t>{kWhite, kWhite, kBlue, kBlack}));
        EXPECT_EQ(SurfaceColour(g_ApplicationSurface, 12, size), kWhite);
        EXPECT_EQ(SurfaceColour(g_ApplicationSurface, 44, size), kWhite);
        EXPECT_EQ(SurfaceColour(g_ApplicationSurface, 28, size), kBlack);

        Surface_FreeAll();
        g_ApplicationSurface = kNoSurface;
        world.reset();
        Draw_ResetColour();
        m_gl.ResetDrawing();
    }
}

}  // namespace
