// A whole run of a small game whose room shows a background of the game data
// in a slot, tiled across one band: the BGND chunk is read, the slot drawn
// through the background table. Skipped where no GL context can be made.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "code/Game_LinkRecord.h"
#include "foundation/Shell_Services.h"
#include "support/FormWriter.h"
#include "support/GameRunGL.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;

int s_steps = 0;
bool s_read = false;
std::vector<uint32_t> s_frame;

void fsl_band_watcher_Step(CInstance*, CInstance*)
{
    if (++s_steps < 2) return;
    s_read = GameRun_ReadFrame(kWidth, kHeight, s_frame);
    g_PendingRoomChange = kRoomChangeEndGame;
}

LinkCodeEntry s_codeTable[] = {
    {"fsl_band_watcher_Step", {fsl_band_watcher_Step}},
};

// A white 8 x 8 background "bg_band" on a raw page; the room (black) shows
// it in slot 0 at y 16, tiled across but not down.
std::vector<uint8_t> GameData()
{
    FormWriter form;
    Form_AddGameHead(form, kWidth, kHeight);
    form.AddTXTR({{0, 0, Form_RawImage(8, 8, 0, std::vector<uint8_t>(8 * 8 * 4, 0xFF))}});
    std::vector<FormLabel> entries;
    form.AddTPAG({{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0}}, &entries);
    FormBackground band;
    band.name = "bg_band";
    band.entry = entries[0];
    form.AddBGND({band});
    FormCode code;
    code.blocks = {{0, 0, 0, 0}};
    code.entries = {{"fsl_band_watcher_Step", 0}};
    form.AddCODE(code);
    FormObject watcher;
    watcher.name = "obj_band_watcher";
    watcher.events[3] = {{0, {0}}};
    form.AddOBJT({watcher});
    FormRoom room;
    room.name = "rm_band";
    room.width = kWidth;
    room.height = kHeight;
    room.colour = 0;
    // visible, foreground, background, x, y, tile across, tile down, speeds
    room.backgrounds[0] = {1, 0, 0, 0, 16, 1, 0, 0, 0, 0};
    room.instances = {{0, 0, 0, 100001}};
    form.AddROOM({room});
    form.AddSTRG();
    return form.Finish();
}

class RunBackgroundGL : public GameRunGL {
protected:
    void SetUp() override
    {
        s_steps = 0;
        s_read = false;
        s_frame.clear();
        Start(kWidth, kHeight, GameData(), GameRun_FillRecord<s_codeTable>);
    }
};

TEST_F(RunBackgroundGL, TheRoomsBackgroundSlotShowsTheGameDataBackground)
{
    ASSERT_EQ(Run(), 0) << debug.Text();
    ASSERT_TRUE(s_read) << debug.Text();
    auto at = [&](int x, int y) { return s_frame[size_t(y) * kWidth + size_t(x)] & 0x00FFFFFFu; };
    struct Check {
        int x, y;
        uint32_t rgb;
    } checks[] = {
        {0, 16, 0xFFFFFF}, {63, 16, 0xFFFFFF}, {30, 23, 0xFFFFFF},
        {0, 15, 0x000000}, {30, 24, 0x000000}, {63, 47, 0x000000},
    };
    for (const Check& c : checks) EXPECT_EQ(at(c.x, c.y), c.rgb) << "(" << c.x << ", " << c.y << ")";
}

}  // namespace
