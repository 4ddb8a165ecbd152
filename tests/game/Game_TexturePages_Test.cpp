// The embedded game as shipped (its options.ini beside the program) makes the
// device textures of its texture pages when they are first drawn: none after
// the load, those the start menu's first frame draws after it. Its sprites'
// collision masks stay packed in the game data: the load unpacks and copies
// none of them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/Save_Area.h"
#include "foundation/Shell_Services.h"
#include "draw/Font_Main.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "draw/Texture_Pages.h"
#include "game/Game_Link.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_Texture.h"
#include "gpu/null/GR_NullDevice.h"
#include "shell/Run_FrameServices.h"
#include "shell/Runner_Form.h"
#include "support/ErrorCapture.h"
#include "support/ManualClock.h"
#include "support/RunMain.h"
#include "support/TempFolder.h"
#include "world/Instance_Commands.h"
#include "world/Room_Main.h"
#include "world/World_Services.h"

namespace {

struct Counts {
    int pages = 0;           // texture pages of the game data
    int pagesOnDevice = 0;   // of them, those with a device texture
    int pagesDecoded = 0;    // those holding decoded pixels of their own
    int deviceTextures = 0;  // every texture the device holds
    size_t maskBytesStored = 0;  // packed masks of the game data
    size_t maskBytesHeld = 0;    // unpacked masks of the sprites and of the world's table
    int preciseSprites = 0;      // sprites with stored masks that collide precisely
    int preciseInTheWorld = 0;   // of them, those the world sees as precise
};
std::vector<Counts> s_counts;  // after the load, none, after the menu's first frame

void Count()
{
    Counts counts;
    for (int id : Texture_PageIds()) {
        ++counts.pages;
        const TextureRecord* record = GR_Texture_Get(id);
        if (record != nullptr && record->texture != 0) ++counts.pagesOnDevice;
        if (record != nullptr && !record->pixels.empty()) ++counts.pagesDecoded;
    }
    counts.deviceTextures = int(dynamic_cast<CNullDevice&>(*GR_Device()).textures.size());
    for (int32_t i = 0; i < Sprite_Number(); ++i) {
        const CSprite* sprite = Sprite_Data(i);
        if (sprite == nullptr) continue;
        counts.maskBytesStored +=
            size_t(sprite->storedMaskCount) * (size_t(sprite->width + 7) / 8) * size_t(sprite->height);
        for (const std::vector<uint8_t>& mask : sprite->masks) counts.maskBytesHeld += mask.size();
        if (const SpriteFacts* facts = WorldSprite_Get(i))
            for (const std::vector<uint8_t>& mask : facts->masks) counts.maskBytesHeld += mask.size();
        if (sprite->precise && sprite->storedMaskCount > 0) {
            ++counts.preciseSprites;
            if (WorldSprite_IsPrecise(i)) ++counts.preciseInTheWorld;
        }
    }
    s_counts.push_back(counts);
}

} // namespace

TEST(ShippedGame, TexturePagesReachTheDeviceWhenFirstDrawn)
{
    ManualClock clock;
    clock.SetStep(1000);
    ErrorCapture errors;
    TempFolder folder{"texture_pages"};
    SaveArea_SetFolder(folder.Join("save"));
    Runner_SetLinkRecordInit([](GameLinkRecord* record) { Game_InitLinkRecord(record); });
    s_counts.clear();
    g_RunFrameServices.startFrame = [] {
        if (s_counts.empty()) Count();
        GR_D3D_StartFrame();
    };
    // The game opens in a room that draws nothing; its first frame goes on to
    // the start menu, whose first frame draws the menu's buttons.
    g_RunFrameServices.endFrame = [](bool present) {
        GR_D3D_EndFrame(present);
        Font_FrameEnded();
        if (s_counts.size() == 1) {
            Room_RequestGoto(Room_Find("rm_start"));
            s_counts.push_back({});
            return;
        }
        Count();
        g_PendingRoomChange = kRoomChangeEndGame;
    };

    const int exitCode = Run_MainWith({"orbit-courier", "-headless", "-noaudio"});

    g_RunFrameServices = RunFrameServices{};
    Runner_SetLinkRecordInit(nullptr);
    SaveArea_SetFolder("");
    ASSERT_EQ(exitCode, 0) << errors.Take();
    ASSERT_EQ(s_counts.size(), 3u);
    const Counts& loaded = s_counts[0];
    const Counts& drawn = s_counts[2];
    ASSERT_GT(loaded.pages, 1);
    EXPECT_EQ(loaded.pagesOnDevice, 0) << "no page reaches the device before it is drawn";
    EXPECT_GT(drawn.pagesOnDevice, 0) << "the pages the first frame draws are made";
    EXPECT_LT(drawn.pagesOnDevice, drawn.pages) << "pages the first frame does not draw wait";
    EXPECT_EQ(loaded.pagesDecoded + drawn.pagesDecoded, 0) << "the device holds the only decoded copy";
    EXPECT_GT(drawn.deviceTextures, loaded.deviceTextures);
    ASSERT_GT(loaded.maskBytesStored, 0u);
    EXPECT_EQ(loaded.maskBytesHeld, 0u) << "of " << loaded.maskBytesStored << " packed bytes";
    EXPECT_GT(loaded.preciseSprites, 0);
    EXPECT_EQ(loaded.preciseInTheWorld, loaded.preciseSprites) << "the world still sees the packed masks";
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}
