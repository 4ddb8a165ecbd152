// The angled wall pieces of the embedded game's start screen on the GL device,
// in an offscreen window: each piece is filled through the mask shader with
// the wall texture, tiled in room space, so a point inside a piece shows the
// texture's own texel at that room position. Skipped where no GL context can
// be made.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "draw/Graphics_Builtins.h"
#include "draw/GR_TPE.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "foundation/Game_State.h"
#include "foundation/Shell_Services.h"
#include "game/EmbeddedRun.h"
#include "game/ShipLevel.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Device.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_Texture.h"
#include "shell/Window_Main.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/GLDeviceScope.h"
#include "support/ManualClock.h"

using namespace ship_game;

namespace {

constexpr int32_t kRoomWidth = 2560, kRoomHeight = 1440, kTilePeriod = 512;

// A room point inside a piece, clear of the menu drawn over the pieces and
// of the texture's plate lines.
struct Probe {
    const char* piece;
    int32_t x, y;
};
constexpr Probe kProbes[] = {
    {"obj_30_4, lower left", 94, 1180},
    {"obj_30_5, upper right", 2280, 94},
    {"obj_45_2, lower right", 2478, 1328},
};

std::vector<uint32_t> s_frame;  // blue in the low byte, as the device reads
int32_t s_width = 0, s_height = 0;
std::vector<uint32_t> s_texels;  // the wall texture's texel at each probe
int32_t s_frames = 0, s_shownFor = 0;

// The texel of Back_spr's frame at the room point wrapped to the tiling period.
uint32_t WallTexel(int32_t x, int32_t y)
{
    uint32_t texel = 0;
    CSprite* sprite = Sprite_Data(Spr::Back_spr);
    const TPE* entry = sprite != nullptr ? Draw_EntryFromHandle(CSprite_GetTexture(sprite, 0)) : nullptr;
    TextureRecord* page = entry != nullptr ? GR_Texture_Get(entry->tp) : nullptr;
    if (page == nullptr || !SetupD3DTexture(page)) return texel;
    GR_Device()->ReadTexture(page->texture, entry->x + x % kTilePeriod, entry->y + y % kTilePeriod, 1, 1, &texel,
                             4);
    return texel;
}

void EndFrame(bool present)
{
    const bool shown = g_CurrentRoomIndex == Rm::rm_start_windows && First(Obj::obj_play_windows) != nullptr;
    // A few frames after the screen first shows: the pieces are drawn by then.
    if (shown && ++s_shownFor == 3) {
        s_width = g_GRDevice.usedWidth;
        s_height = g_GRDevice.usedHeight;
        s_frame.assign(size_t(s_width) * size_t(s_height), 0);
        if (!GR_Device()->ReadRenderTarget(0, 0, s_width, s_height, s_frame.data(), s_width * 4)) s_frame.clear();
        for (const Probe& p : kProbes) s_texels.push_back(WallTexel(p.x, p.y));
    }
    GR_D3D_EndFrame(present);
    // The game start asks a desktop for the full screen; the frame is read in
    // the window's own size.
    if (s_frames++ == 0) Window_SetFullscreen(false);
    if (s_shownFor >= 3 || s_frames > 600) g_PendingRoomChange = kRoomChangeEndGame;
}

int Channel(uint32_t colour, int k)
{
    return int((colour >> (8 * k)) & 0xFF);
}

TEST(WallCorners, TheStartScreensAngledPiecesShowTheWallTexture)
{
    {
        GLDeviceScope probe(64, 64);
        if (probe.Device() == nullptr) GTEST_SKIP() << "no GL context can be made here";
    }
    ManualClock clock;
    clock.SetStep(1000);
    ErrorCapture errors;
    ScopedConsoleCapture debug{g_pDebugConsole};
    TempFolder folder{"wall_corners"};
    EXPECT_EQ(RunEmbeddedInWindow(EndFrame, folder), 0) << errors.Take();

    ASSERT_FALSE(s_frame.empty()) << "the start screen was not shown and read";
    ASSERT_EQ(s_texels.size(), std::size(kProbes));
    for (size_t i = 0; i < std::size(kProbes); ++i) {
        const Probe& p = kProbes[i];
        const int32_t x = p.x * s_width / kRoomWidth, y = p.y * s_height / kRoomHeight;
        const uint32_t shown = s_frame[size_t(y) * size_t(s_width) + size_t(x)];
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(Channel(shown, k), Channel(s_texels[i], k), 6)
                << p.piece << " channel " << k << ": shown " << std::hex << shown << ", texture " << s_texels[i];
    }
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

} // namespace
