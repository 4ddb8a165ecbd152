// Room drawing on the null device: the order of the passes, instances back
// to front with their draw event or their own sprite, the merge with tiles,
// particle systems and background slots, views and their ports, view
// following, and a frame that ends with surfaces still set.
#include "world/Room_Draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../gpu/NullDeviceScope.h"
#include "RoomDrawWorld.h"
#include "draw/Camera_Class.h"
#include "draw/Draw_State.h"
#include "foundation/Game_State.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Surface.h"
#include "foundation/Shell_Services.h"
#include "gpu/GR_Texture.h"
#include "support/ErrorCapture.h"
#include "world/Room_Class.h"
#include "world/Tile_Main.h"

namespace {

constexpr int32_t kEventDraw = 8;

class RoomDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_GRDevice.backBufferWidth = 640;
        g_GRDevice.backBufferHeight = 480;
        GR_State_Init();
        ASSERT_TRUE(m_world.loaded);
        Run_Room->m_ShowColour = false;
        s_log = &m_log;
        // The room's own drawing, straight into the back buffer, unless a
        // test installs hooks of its own.
        RoomDrawHooks hooks = Room_GetDrawHooks();
        hooks.appSurfaceEnabled = [] { return false; };
        Room_SetDrawHooks(hooks);
    }
    void TearDown() override
    {
        s_log = nullptr;
        g_GRDevice.backBufferWidth = g_GRDevice.backBufferHeight = 0;
    }

    // What was drawn, in order: a sprite quad by its left edge, a point (the
    // draw events below draw one) by its x without the pixel offset.
    std::vector<float> DrawnItems()
    {
        GR_FlushBatch();
        std::vector<float> items;
        for (const CNullDevice::DrawRecord& draw : m_device->draws) {
            const size_t stride = draw.vertices.size() / size_t(draw.vertexCount);
            const int per = draw.primitive == kGR_PointList ? 1 : 6;
            for (int i = 0; i < draw.vertexCount; i += per) {
                float left = 1e9f;
                for (int k = 0; k < per; ++k) {
                    float x;
                    std::memcpy(&x, draw.vertices.data() + size_t(i + k) * stride, 4);
                    left = std::min(left, x);
                }
                items.push_back(per == 1 ? left - 1.0f : left);
            }
        }
        m_device->draws.clear();
        return items;
    }

    // Logs the draw events as "i<x>" and the hooks' drawing.
    void LogDrawEvents()
    {
        m_world.onEvent = [this](CInstance* self, int32_t type, int32_t subtype) {
            if (type == kEventDraw && subtype == 0)
                m_log.push_back("i" + std::to_string(int(self->x)));
        };
    }

    static void Log(const std::string& entry)
    {
        if (s_log != nullptr) s_log->push_back(entry);
    }

    NullDeviceScope m_device;
    RoomDrawWorld m_world;
    std::vector<std::string> m_log;
    static inline std::vector<std::string>* s_log = nullptr;
};

TEST_F(RoomDrawTest, PassesRunInFrameOrder)
{
    for (int32_t subtype : {72, 73, 76, 77, 74, 64, 75})
        RoomDrawWorld::GiveDrawEvent(RoomDrawWorld::kDrawer, subtype);
    m_world.Add(RoomDrawWorld::kDrawer, 0, 0, 0);
    std::vector<int32_t> seen;
    m_world.onEvent = [&](CInstance*, int32_t type, int32_t subtype) {
        EXPECT_EQ(type, kEventDraw);
        seen.push_back(subtype);
    };
    Room_Draw();
    EXPECT_EQ(seen, (std::vector<int32_t>{76, 72, 0, 73, 77, 74, 64, 75}));
}

TEST_F(RoomDrawTest, InstancesDrawBackToFrontByEventOrOwnSprite)
{
    m_world.onEvent = [](CInstance* self, int32_t type, int32_t subtype) {
        // Off its own place, so a draw event cannot pass for the sprite.
        if (type == kEventDraw && subtype == 0) Draw_Point(self->x + 5, 0);
    };
    m_world.Add(RoomDrawWorld::kPlain, 10, 0, 0);
    m_world.Add(RoomDrawWorld::kDrawer, 20, 0, 10);
    m_world.Add(RoomDrawWorld::kPlain, 30, 0, 5)->visible = 0;
    m_world.Add(RoomDrawWorld::kDrawer, 40, 0, 4)->visible = 0;
    m_world.Add(RoomDrawWorld::kPlain, 50, 0, 3)->deactivated = 1;
    m_world.Add(RoomDrawWorld::kPlain, 60, 0, 2)->marked = 1;
    CInstance* tinted = m_world.Add(RoomDrawWorld::kPlain, 70, 0, -10);
    tinted->image_blend = 0xFF0000; // red, stored with red and blue exchanged
    tinted->image_alpha = 0.5f;
    CInstance* noSprite = m_world.Add(RoomDrawWorld::kPlain, 80, 0, -20);
    noSprite->sprite_index = -1;
    m_device->draws.clear();

    Room_Draw();
    GR_FlushBatch();
    // The tinted sprite is the last quad: red at half alpha in vertex order.
    ASSERT_FALSE(m_device->draws.empty());
    const CNullDevice::DrawRecord& last = m_device->draws.back();
    uint32_t colour;
    std::memcpy(&colour, last.vertices.data() + last.vertices.size() - 24 + 12, 4);
    EXPECT_EQ(colour, 0x7FFF0000u);
    EXPECT_EQ(DrawnItems(), (std::vector<float>{25, 10, 70}));
}

TEST_F(RoomDrawTest, TilesParticlesAndBackgroundsMergeWithInstancesByDepth)
{
    LogDrawEvents();
    Tile_SetBackgroundExists([](int32_t background) { return background >= 0; });
    RoomDrawHooks hooks;
    hooks.drawBackgroundPart = [](int32_t background, int32_t, int32_t, int32_t, int32_t, float,
                                  float, float, float, int32_t,
                                  float) { Log("t" + std::to_string(background)); };
    hooks.drawBackgroundTiled = [](const RoomBackground& slot, float, float, float, float) {
        Log((slot.foreground ? "f" : "b") + std::to_string(slot.index));
    };
    hooks.particleMaxDepth = [] { return 5.0f; };
    hooks.particleNextDepth = [](float) { return -1e9f; };
    hooks.particleDrawAtDepth = [](float depth) { Log("p" + std::to_string(int(depth))); };
    Room_SetDrawHooks(hooks);

    CRoom* room = Run_Room;
    room->m_Backgrounds[0].visible = true;
    room->m_Backgrounds[0].index = 7;
    room->m_Backgrounds[1].visible = true;
    room->m_Backgrounds[1].foreground = true;
    room->m_Backgrounds[1].index = 8;
    room->m_Backgrounds[2].index = 9; // not visible
    struct TileCase {
        int32_t background;
        float depth, x;
        uint8_t visible;
    } tiles[] = {{3, 0, 0, 1}, {1, 10, 0, 1}, {4, 0, 0, 0}, {2, 5, 0, 1}, {5, 0, 2000, 1}};
    for (const TileCase& t : tiles) {
        RoomTile tile{};
        tile.x = t.x;
        tile.background = t.background;
        tile.width = tile.height = 16;
        tile.depth = t.depth;
        tile.xscale = tile.yscale = 1.0f;
        tile.alpha = 1.0f;
        tile.visible = t.visible;
        Room_InsertTile(&room->m_Tiles, tile);
    }
    // Two instances at the depth of a tile and of the particles come first.
    m_world.Add(RoomDrawWorld::kDrawer, 1, 0, 5);
    m_world.Add(RoomDrawWorld::kDrawer, 2, 0, 5);
    m_world.Add(RoomDrawWorld::kDrawer, 3, 0, -1);

    Room_Draw();
    EXPECT_EQ(m_log,
              (std::vector<std::string>{"b7", "t1", "i2", "i1", "p5", "t2", "t3", "i3", "f8"}));
}

TEST_F(RoomDrawTest, EachVisibleViewDrawsThroughItsScaledPort)
{
    struct Seen {
        int32_t view;
        RoomDrawRect rect;
        int viewport[4];
    };
    std::vector<Seen> seen;
    m_world.onEvent = [&](CInstance*, int32_t type, int32_t subtype) {
        if (type != kEventDraw || subtype != 0) return;
        Seen s{g_ViewCurrent, g_RoomDraw.viewRect, {}};
        GR_GetViewport(s.viewport);
        seen.push_back(s);
    };
    m_world.Add(RoomDrawWorld::kDrawer, 0, 0, 0);
    CRoom* room = Run_Room;
    room->m_Width = 1000;
    room->m_Height = 800;

    // Without views: once, through the whole room, over the whole surface.
    Room_Draw();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].view, 0);
    EXPECT_EQ(seen[0].rect.right, 1000.0f);
    EXPECT_EQ(seen[0].rect.bottom, 800.0f);
    EXPECT_EQ(seen[0].viewport[2], 640);
    EXPECT_EQ(seen[0].viewport[3], 480);

    // Two ports side by side, 240 high: stretched twice in height to fill 480.
    seen.clear();
    room->m_ViewsEnabled = true;
    room->m_Views[0] = RoomView{true, 0, 0, 320, 240, 0, 0, 320, 240};
    room->m_Views[2] = RoomView{true, 100, 50, 320, 240, 320, 0, 320, 240};
    Room_Draw();
    ASSERT_EQ(seen.size(), 2u);
    const struct {
        int32_t view;
        RoomDrawRect rect;
        int viewport[4];
    } expected[] = {{0, {0, 0, 320, 240}, {0, 0, 320, 480}},
                    {2, {100, 50, 420, 290}, {320, 0, 320, 480}}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(seen[i].view, expected[i].view);
        EXPECT_EQ(seen[i].rect.left, expected[i].rect.left) << i;
        EXPECT_EQ(seen[i].rect.right, expected[i].rect.right) << i;
        EXPECT_EQ(seen[i].rect.bottom, expected[i].rect.bottom) << i;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(seen[i].viewport[k], expected[i].viewport[k]) << i << " " << k;
    }
    EXPECT_EQ(g_ViewCurrent, 0);
}

TEST_F(RoomDrawTest, ViewsFollowTheirInstanceWithinTheRoom)
{
    struct Case {
        const char* name;
        float start, width;
        int32_t border, speed, roomWidth;
        float target, expected;
    } cases[] = {
        {"border half the width centres", 0, 100, 50, -1, 1000, 500, 450},
        {"speed limits the move", 0, 100, 10, 4, 1000, 500, 4},
        {"inside the border stays", 100, 200, 20, -1, 1000, 150, 100},
        {"wider than the room", 0, 800, 32, -1, 640, 100, -160},
        {"not before the room's start", 300, 100, 50, -1, 1000, 20, 0},
    };
    CInstance* followed = m_world.Add(RoomDrawWorld::kPlain, 0, 240, 0);
    CRoom* room = Run_Room;
    room->m_ViewsEnabled = true;
    room->m_Height = 480;
    for (const Case& c : cases) {
        room->m_Width = c.roomWidth;
        RoomView& view = room->m_Views[0];
        view = RoomView{true, c.start, 0, c.width, 480, 0, 0, 640, 480};
        view.borderH = c.border;
        view.speedH = c.speed;
        view.objectFollowing = followed->id;
        followed->x = c.target;
        View_UpdateFollow();
        EXPECT_EQ(view.viewX, c.expected) << c.name;
        EXPECT_EQ(view.viewY, 0.0f) << c.name;
    }
}

TEST_F(RoomDrawTest, AViewFollowingAnObjectFollowsTheFirstLiveInstanceOfItOrItsChildren)
{
    // obj_drawer becomes a child of obj_plain: following obj_plain finds the
    // drawer, as every other object target does, passing over instances that
    // are destroyed or deactivated.
    CObject* child = Object_Get(RoomDrawWorld::kDrawer);
    child->parent_index = RoomDrawWorld::kPlain;
    child->parent = Object_Get(RoomDrawWorld::kPlain);
    CInstance* destroyed = m_world.Add(RoomDrawWorld::kDrawer, 900, 0, 0);
    destroyed->marked = true;
    CInstance* inactive = m_world.Add(RoomDrawWorld::kDrawer, 800, 0, 0);
    inactive->deactivated = true;
    m_world.Add(RoomDrawWorld::kDrawer, 700, 400, 0);
    m_world.Add(RoomDrawWorld::kDrawer, 100, 100, 0);
    CRoom* room = Run_Room;
    room->m_ViewsEnabled = true;
    room->m_Width = 2000;
    room->m_Height = 1000;
    RoomView& view = room->m_Views[0];
    view = RoomView{true, 0, 0, 200, 100, 0, 0, 640, 480};
    view.borderH = 200;
    view.borderV = 100;
    view.objectFollowing = RoomDrawWorld::kPlain;
    View_UpdateFollow();
    EXPECT_EQ(view.viewX, 600.0f);
    EXPECT_EQ(view.viewY, 350.0f);
}

TEST_F(RoomDrawTest, ClearsTheWindowBeforeTheFirstPreDrawOnceAndTheViewToTheRoomColour)
{
    RoomDrawHooks hooks;
    hooks.windowColour = [] { return 0x0000FFu; };
    Room_SetDrawHooks(hooks);
    RoomDrawWorld::GiveDrawEvent(RoomDrawWorld::kDrawer, 76);
    m_world.Add(RoomDrawWorld::kPlain, 0, 0, 3);
    m_world.Add(RoomDrawWorld::kDrawer, 0, 0, 2);
    m_world.Add(RoomDrawWorld::kDrawer, 0, 0, 1);
    std::vector<size_t> clearsAtEvent;
    m_world.onEvent = [&](CInstance*, int32_t, int32_t) {
        clearsAtEvent.push_back(size_t(m_device->CountCalls("Clear")));
    };
    ASSERT_TRUE(GR_D3D_StartFrame());
    m_device->log.clear();

    const RoomDrawRect window{0, 0, 640, 480};
    EXPECT_TRUE(Event_PreDrawPass(window, kEventDraw, 76, true));
    EXPECT_EQ(clearsAtEvent, (std::vector<size_t>{1, 1}));
    ASSERT_EQ(m_device->CountCalls("Clear"), 1);
    EXPECT_NE(m_device->LogText().find("Clear(7, 0xFFFF0000"), std::string::npos)
        << m_device->LogText();
    EXPECT_FALSE(Event_PreDrawPass(window, kEventDraw, 76, false));
    EXPECT_EQ(m_device->CountCalls("Clear"), 1);

    // The room's colour, opaque, with depth and stencil.
    m_device->log.clear();
    Run_Room->m_ShowColour = true;
    Run_Room->m_Colour = 0x123456;
    Room_DrawView(window);
    EXPECT_EQ(m_device->CountCalls("Clear"), 1);
    EXPECT_NE(m_device->LogText().find("Clear(7, 0xFF563412"), std::string::npos)
        << m_device->LogText();
    GR_D3D_EndFrame(false);
}

TEST_F(RoomDrawTest, TheViewsDrawIntoTheApplicationSurfaceWhichThenFillsTheWindow)
{
    Room_SetDrawHooks(RoomDrawHooks());
    Run_Room->m_ViewsEnabled = true;
    Run_Room->m_Views[0] = RoomView{true, 0, 0, 320, 240, 0, 0, 640, 480};
    RoomDrawWorld::GiveDrawEvent(RoomDrawWorld::kDrawer, 77);
    m_world.Add(RoomDrawWorld::kPlain, 10, 0, 0);
    m_world.Add(RoomDrawWorld::kDrawer, 20, 0, 0);
    std::string logAtPostDraw;
    m_world.onEvent = [&](CInstance*, int32_t, int32_t subtype) {
        if (subtype == 77) logAtPostDraw = m_device->LogText();
    };
    ASSERT_TRUE(GR_D3D_StartFrame());

    // At the window's size too the room goes into the surface's texture
    // here: the post-draw pass draws into the window, where the surface must
    // cover it (and this device cannot copy its back buffer).
    m_device->log.clear();
    Room_Draw();
    const int32_t surface = g_ApplicationSurface;
    ASSERT_TRUE(Surface_Exists(surface));
    EXPECT_EQ(g_ApplicationSurfaceWidth, 640);
    EXPECT_EQ(g_ApplicationSurfaceHeight, 480);
    const std::string setWindowSized =
        "SetRenderTarget(0, " + std::to_string(GR_Texture_Get(Surface_GetTexture(surface))->texture) + ")";
    EXPECT_NE(m_device->LogText().find(setWindowSized), std::string::npos) << m_device->LogText();
    EXPECT_EQ(Surface_StackDepth(), 0);

    // A resize asked for takes effect at the next frame, under the same id;
    // then the views draw into the surface, which is drawn over the window.
    g_ApplicationSurfacePendingWidth = 320;
    g_ApplicationSurfacePendingHeight = 200;
    g_ApplicationSurfaceResizePending = true;
    m_device->log.clear();
    m_device->draws.clear();
    Room_Draw();
    GR_FlushBatch();
    EXPECT_EQ(g_ApplicationSurface, surface);
    EXPECT_EQ(Surface_GetWidth(surface), 320);
    EXPECT_EQ(Surface_GetHeight(surface), 200);
    const std::string setSurface =
        "SetRenderTarget(0, " + std::to_string(GR_Texture_Get(Surface_GetTexture(surface))->texture) + ")";
    const std::string log = m_device->LogText();
    const size_t set = log.find(setSurface), reset = log.find("SetRenderTarget(0, 0)");
    ASSERT_NE(set, std::string::npos) << log;
    ASSERT_NE(reset, std::string::npos) << log;
    EXPECT_LT(set, reset);
    EXPECT_NE(logAtPostDraw.find("SetRenderTarget(0, 0)"), std::string::npos)
        << "the post-draw pass draws into the window";
    EXPECT_EQ(Surface_StackDepth(), 0);

    ASSERT_FALSE(m_device->draws.empty());
    const CNullDevice::DrawRecord& last = m_device->draws.back();
    const size_t stride = last.vertices.size() / size_t(last.vertexCount);
    float right = 0, bottom = 0;
    for (int i = 0; i < last.vertexCount; ++i) {
        float xy[2];
        std::memcpy(xy, last.vertices.data() + size_t(i) * stride, 8);
        right = std::max(right, xy[0]);
        bottom = std::max(bottom, xy[1]);
    }
    EXPECT_NEAR(right, 640.0f, 0.01f);
    EXPECT_NEAR(bottom, 480.0f, 0.01f);
    GR_D3D_EndFrame(false);
    Surface_FreeAll();
}

// On a device that can copy its back buffer, a window-sized surface is the
// window itself only in a frame that clears it whole. A room that draws over
// what the surface held (no view clears its background) is drawn into the
// surface's texture: copying it into the window and back out again would be
// two whole-frame copies a frame.
TEST_F(RoomDrawTest, OnlyARoomThatClearsItsSurfaceIsDrawnStraightIntoTheWindow)
{
    Room_SetDrawHooks(RoomDrawHooks());
    m_device->caps.backBufferCopy = true;
    Run_Room->m_ViewsEnabled = true;
    Run_Room->m_Views[0] = RoomView{true, 0, 0, 640, 480, 0, 0, 640, 480};
    m_world.Add(RoomDrawWorld::kPlain, 10, 0, 0);
    for (const bool clears : {false, true}) {
        SCOPED_TRACE(clears ? "the views clear their background" : "the views draw over the last frame");
        Run_Room->m_ClearViewBackground = clears;
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_TRUE(GR_D3D_StartFrame());
            m_device->log.clear();
            Room_Draw();
            GR_FlushBatch();
            const std::string surfaceTarget =
                "SetRenderTarget(0, " +
                std::to_string(GR_Texture_Get(Surface_GetTexture(g_ApplicationSurface))->texture) + ")";
            const std::string log = m_device->LogText();
            EXPECT_EQ(log.find(surfaceTarget) != std::string::npos, !clears) << log;
            // Into the window, the surface takes the window's pixels once the
            // room is drawn; drawn into, it needs no copy at all.
            EXPECT_EQ(m_device->CountCalls("CopyRect"), clears ? 1 : 0) << log;
            GR_D3D_EndFrame(false);
        }
    }
    Surface_FreeAll();
}

TEST_F(RoomDrawTest, AnUnbalancedSurfaceStackIsResetAndTheFrameFinishes)
{
    static int s_depth, s_resets;
    s_depth = 1;
    s_resets = 0;
    RoomDrawHooks hooks;
    hooks.surfaceStackDepth = [] { return s_depth; };
    hooks.resetSurfaceStack = [] {
        s_depth = 0;
        ++s_resets;
    };
    Room_SetDrawHooks(hooks);
    RoomDrawWorld::GiveDrawEvent(RoomDrawWorld::kDrawer, 64);
    m_world.Add(RoomDrawWorld::kDrawer, 0, 0, 0);
    bool guiDrawn = false;
    m_world.onEvent = [&](CInstance*, int32_t, int32_t subtype) { guiDrawn |= subtype == 64; };

    ErrorCapture errors;
    GR_Set3DMode(true);
    Room_Draw();
    const bool threeD = GR_Get3DMode();
    GR_Set3DMode(false);

    EXPECT_NE(errors.Take().find(
                  "Unbalanced surface stack. You MUST use surface_reset_target() for each set."),
              std::string::npos);
    EXPECT_EQ(s_resets, 1);
    EXPECT_TRUE(guiDrawn);
    EXPECT_TRUE(threeD);

    // A balanced frame reports nothing.
    Room_Draw();
    EXPECT_TRUE(errors.Empty());
    EXPECT_EQ(s_resets, 1);
}

} // namespace

namespace {

// The newer runtime model draws each visible view through the camera it
// names: cameras updated first, each active while its view draws with its
// begin and end scripts around it; a room without views goes through the
// default camera set to the room's rectangle.
TEST_F(RoomDrawTest, TheNewerModelDrawsViewsThroughTheirCameras)
{
    static std::vector<std::string>* log = nullptr;
    log = &m_log;
    CameraHooks hooks;
    hooks.runScript = [](int32_t script, int32_t camera) {
        log->push_back("s" + std::to_string(script) + "c" + std::to_string(camera));
    };
    Camera_SetHooks(hooks);
    CCameraManager_Reset();
    struct Restore {
        ~Restore()
        {
            g_NewerRuntimeModel = false;
            g_DefaultCamera = -1;
            CCameraManager_Reset();
            Camera_SetHooks(CameraHooks());
        }
    } restore;
    g_NewerRuntimeModel = true;
    g_DefaultCamera = CCameraManager_CreateCamera()->id;
    CCamera* camera = CCameraManager_CreateCamera();
    camera->viewX = 100;
    camera->viewY = 50;
    camera->viewWidth = 320;
    camera->viewHeight = 240;
    camera->rebuildPending = true;
    camera->updateScript = 1;
    camera->beginScript = 2;
    camera->endScript = 3;

    std::vector<RoomDrawRect> rects;
    m_world.onEvent = [&](CInstance*, int32_t type, int32_t subtype) {
        if (type != kEventDraw || subtype != 0) return;
        const CCamera* active = CCameraManager_GetActive();
        m_log.push_back("draw c" + std::to_string(active != nullptr ? active->id : -1));
        rects.push_back(g_RoomDraw.viewRect);
    };
    m_world.Add(RoomDrawWorld::kDrawer, 0, 0, 0);
    CRoom* room = Run_Room;
    room->m_Width = 1000;
    room->m_Height = 800;
    room->m_ViewsEnabled = true;
    room->m_Views[1] = RoomView{true, 0, 0, 10, 10, 0, 0, 640, 480};
    room->m_Views[1].cameraId = camera->id;
    room->m_Views[1].objectFollowing = 0;  // the camera, not the view, follows
    Room_Draw();
    EXPECT_EQ(m_log, (std::vector<std::string>{"s1c1", "s2c1", "draw c1", "s3c1"}));
    EXPECT_EQ(CCameraManager_GetActive(), nullptr);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_NEAR(rects[0].left, 100.0f, 1.0f);
    EXPECT_NEAR(rects[0].bottom, 290.0f, 1.0f);
    EXPECT_EQ(room->m_Views[1].viewX, 0.0f);

    m_log.clear();
    rects.clear();
    room->m_ViewsEnabled = false;
    Room_Draw();
    EXPECT_EQ(m_log, (std::vector<std::string>{"draw c0"}));
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_NEAR(rects[0].right, 1000.0f, 1.0f);
    EXPECT_NEAR(rects[0].bottom, 800.0f, 1.0f);
}

} // namespace
