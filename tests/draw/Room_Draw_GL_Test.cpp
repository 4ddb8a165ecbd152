// A room drawn on the offscreen GL device: instances of a small white sprite
// land at their places with their blend colour and alpha, the nearer one
// over the farther. Small golden checks of single pixels. Skipped where no GL
// context can be made.
#include <gtest/gtest.h>

#include <vector>

#include "../world/RoomDrawWorld.h"
#include "draw/Background_Class.h"
#include "draw/Background_Main.h"
#include "draw/Draw_State.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "support/GLDeviceScope.h"
#include "world/Room_Backgrounds.h"
#include "world/Room_Class.h"

namespace {

constexpr int kSize = 64;

class RoomDrawGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (m_device == nullptr) GTEST_SKIP() << "no GL context can be made here";
        GR_Texture_ResetTable();
        GR_State_Init();
        m_world = std::make_unique<RoomDrawWorld>();
        ASSERT_TRUE(m_world->loaded);
        Run_Room->m_Width = Run_Room->m_Height = kSize;
        Run_Room->m_ShowColour = true;
        Run_Room->m_Colour = 0x000000;
    }
    void TearDown() override
    {
        if (m_device == nullptr) return;
        Draw_ResetColour();
        m_world.reset();
    }

    // Draws one frame and reads the whole target back (rows top-down).
    std::vector<uint32_t> DrawFrame()
    {
        std::vector<uint32_t> pixels(kSize * kSize);
        EXPECT_TRUE(GR_D3D_StartFrame());
        Room_Draw();
        GR_FlushBatch();
        EXPECT_TRUE(m_device->ReadRenderTarget(0, 0, kSize, kSize, pixels.data(), kSize * 4));
        GR_D3D_EndFrame(false);
        return pixels;
    }

    GLDeviceScope m_gl{kSize, kSize};
    IGRDevice* m_device = m_gl.Device();
    std::unique_ptr<RoomDrawWorld> m_world;
};

TEST_F(RoomDrawGLTest, InstancesShowAtTheirPlacesWithColourAndAlpha)
{
    struct Placed {
        float x, y, depth;
        int32_t blend; // stored order: red and blue exchanged
        float alpha;
    } placed[] = {
        {8, 8, 0, 0xFFFFFF, 1.0f},   // white
        {40, 8, 0, 0xFF0000, 1.0f},  // red
        {8, 40, 0, 0xFFFFFF, 0.5f},  // half white over black
        {40, 40, 1, 0x00FF00, 1.0f}, // green, behind
        {44, 44, 0, 0x0000FF, 1.0f}, // blue, in front, overlapping the green
    };
    for (const Placed& p : placed) {
        CInstance* instance = m_world->Add(RoomDrawWorld::kPlain, p.x, p.y, p.depth);
        instance->image_blend = p.blend;
        instance->image_alpha = p.alpha;
    }
    const std::vector<uint32_t> pixels = DrawFrame();
    auto at = [&](int x, int y) { return pixels[size_t(y) * kSize + size_t(x)] & 0x00FFFFFFu; };

    struct Check {
        int x, y;
        uint32_t rgb; // red in bits 16-23
        int tolerance;
    } checks[] = {
        {10, 10, 0xFFFFFF, 0}, {15, 15, 0xFFFFFF, 0}, {16, 16, 0x000000, 0},
        {7, 7, 0x000000, 0},   {42, 10, 0xFF0000, 0}, {10, 42, 0x7F7F7F, 1},
        {41, 41, 0x00FF00, 0}, {46, 46, 0x0000FF, 0}, {30, 30, 0x000000, 0},
    };
    for (const Check& c : checks) {
        const uint32_t got = at(c.x, c.y);
        for (int shift : {0, 8, 16}) {
            const int want = int((c.rgb >> shift) & 0xFF), have = int((got >> shift) & 0xFF);
            EXPECT_NEAR(have, want, c.tolerance)
                << "(" << c.x << ", " << c.y << ") got " << std::hex << got;
        }
    }
}

TEST_F(RoomDrawGLTest, ShapesOfADrawEventCoverTheirPixels)
{
    m_world->onEvent = [](CInstance*, int32_t type, int32_t subtype) {
        if (type != 8 || subtype != 0) return;
        Draw_SetColour(0x00FF00);
        Draw_Rectangle(10, 10, 19, 19, false); // the far edge reaches pixel 19
        Draw_SetColour(0x0000FF);
        Draw_SetAlpha(0.5f);
        Draw_Rectangle(30, 30, 39, 39, false);
        Draw_SetAlpha(1.0f);
    };
    m_world->Add(RoomDrawWorld::kDrawer, 0, 0, 0);
    const std::vector<uint32_t> pixels = DrawFrame();
    auto at = [&](int x, int y) { return pixels[size_t(y) * kSize + size_t(x)] & 0x00FFFFFFu; };
    EXPECT_EQ(at(10, 10), 0x00FF00u);
    EXPECT_EQ(at(19, 19), 0x00FF00u);
    EXPECT_EQ(at(20, 20), 0x000000u);
    EXPECT_EQ(at(9, 9), 0x000000u);
    EXPECT_NEAR(int(at(35, 35) >> 16), 0x7F, 1) << std::hex << at(35, 35);
    EXPECT_EQ(at(35, 35) & 0xFFFFu, 0u);
}

TEST_F(RoomDrawGLTest, BackgroundSlotsDrawBehindAndInFrontOfInstances)
{
    // A green background tiled behind, a 4 x 4 red one in front at (40, 40).
    const int32_t behind = Background_AddEmpty(), front = Background_AddEmpty();
    CBackground_CreateColour(Background_Get(behind), 8, 8, 0x00FF00, true);
    CBackground_CreateColour(Background_Get(front), 4, 4, 0x0000FF, true);
    Background_InstallRoomHooks();
    RoomBackground& back = Run_Room->m_Backgrounds[0];
    back.visible = true;
    back.index = behind;
    RoomBackground& fore = Run_Room->m_Backgrounds[1];
    fore.visible = true;
    fore.foreground = true;
    fore.index = front;
    fore.x = fore.y = 40;
    fore.tileH = fore.tileV = false;
    m_world->Add(RoomDrawWorld::kPlain, 8, 8, 0);    // white, 8 x 8 over the green
    m_world->Add(RoomDrawWorld::kPlain, 38, 38, 0);  // partly under the red
    const std::vector<uint32_t> pixels = DrawFrame();
    auto at = [&](int x, int y) { return pixels[size_t(y) * kSize + size_t(x)] & 0x00FFFFFFu; };
    EXPECT_EQ(at(2, 2), 0x00FF00u) << "the tiled background";
    EXPECT_EQ(at(60, 20), 0x00FF00u) << "tiled over the whole view";
    EXPECT_EQ(at(10, 10), 0xFFFFFFu) << "an instance over the background";
    EXPECT_EQ(at(39, 39), 0xFFFFFFu) << "the instance beside the foreground";
    EXPECT_EQ(at(41, 41), 0xFF0000u) << "the foreground over the instance";
    EXPECT_EQ(at(44, 44), 0xFFFFFFu) << "past the untiled foreground";
    Background_DeleteAll();
}

} // namespace
