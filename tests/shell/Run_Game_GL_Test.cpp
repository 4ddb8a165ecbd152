// A whole run of a small game in a real window on the offscreen video driver:
// the room's instances of a sprite are drawn at their places with their
// colour and alpha, and a snapshot of the screen holds the same pixels.
// Small golden checks of single pixels. Skipped where no GL context can be
// made.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "code/Game_LinkRecord.h"
#include "draw/Image_File.h"
#include "draw/Screen_Save.h"
#include "foundation/Shell_Services.h"
#include "gpu/GR_D3D.h"
#include "support/FormWriter.h"
#include "support/GameRunGL.h"
#include "support/TempFolder.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr int kSpriteSize = 8;
constexpr uint32_t kRoomColour = 0x402010;  // stored order: blue in bits 16-23

// What the watcher saw on its second step: the frame the first one drew.
int s_steps = 0;
bool s_read = false;
bool s_saved = false;
std::vector<uint32_t> s_frame;

void fsl_watcher_Step(CInstance*, CInstance*)
{
    if (++s_steps < 2) return;
    s_read = GameRun_ReadFrame(kWidth, kHeight, s_frame);
    s_saved = Screen_SaveToFile("shots/room.png");
    g_PendingRoomChange = kRoomChangeEndGame;
}

LinkCodeEntry s_codeTable[] = {
    {"fsl_watcher_Step", {fsl_watcher_Step}},
};

// One white 8 x 8 sprite on a raw page; obj_block shows it, obj_watcher (no
// sprite) steps. The room holds three blocks: white, red, and blue at half
// alpha; instance colours are stored with alpha on top and red in the low byte.
std::vector<uint8_t> GameData()
{
    FormWriter form;
    Form_AddBlockGameHead(form, kWidth, kHeight, kSpriteSize);
    FormCode code;
    code.blocks = {{0, 0, 0, 0}};
    code.entries = {{"fsl_watcher_Step", 0}};
    form.AddCODE(code);
    FormObject blockObject;
    blockObject.name = "obj_block";
    blockObject.sprite = 0;
    FormObject watcher;
    watcher.name = "obj_watcher";
    watcher.events[3] = {{0, {0}}};
    form.AddOBJT({blockObject, watcher});
    FormRoom room;
    room.name = "rm_show";
    room.width = kWidth;
    room.height = kHeight;
    room.colour = kRoomColour;
    room.instances = {
        {8, 8, 0, 100001},
        {40, 8, 0, 100002},
        {24, 28, 0, 100003},
        {0, 0, 1, 100004},
    };
    room.instances[0].colour = 0xFFFFFFFF;
    room.instances[1].colour = 0xFF0000FF;
    room.instances[2].colour = 0x80FF0000;
    form.AddROOM({room});
    form.AddSTRG();
    return form.Finish();
}

class RunGameGL : public GameRunGL {
protected:
    void SetUp() override
    {
        s_steps = 0;
        s_read = s_saved = false;
        s_frame.clear();
        Start(kWidth, kHeight, GameData(), GameRun_FillRecord<s_codeTable>);
    }
    void TearDown() override
    {
        Screen_SetReadHook(nullptr);
        GameRunGL::TearDown();
    }
};

TEST_F(RunGameGL, TheRoomShowsInTheWindowAndASnapshotHoldsIt)
{
    ASSERT_EQ(Run(), 0) << debug.Text();
    ASSERT_EQ(s_steps, 2) << debug.Text();
    ASSERT_TRUE(s_read);
    EXPECT_EQ(GR_Device(), nullptr) << "released at shutdown";

    auto at = [&](int x, int y) { return s_frame[size_t(y) * kWidth + size_t(x)] & 0x00FFFFFFu; };
    const uint32_t room = 0x102040;  // red in bits 16-23
    // Blue at half alpha over the room colour.
    const uint32_t halfBlue = (0x10 / 2) << 16 | (0x20 / 2) << 8 | (0x40 + 0xFF) / 2;
    struct Check {
        int x, y;
        uint32_t rgb;
    } checks[] = {
        {8, 8, 0xFFFFFF},   {15, 15, 0xFFFFFF}, {7, 8, room},  {16, 15, room}, {8, 16, room},
        {40, 8, 0xFF0000},  {47, 15, 0xFF0000}, {48, 8, room}, {39, 15, room},
        {24, 28, halfBlue}, {31, 35, halfBlue}, {32, 35, room}, {24, 36, room},
        {0, 0, room},       {63, 47, room},
    };
    for (const Check& c : checks) {
        const uint32_t got = at(c.x, c.y);
        for (int shift : {0, 8, 16}) {
            const int want = int((c.rgb >> shift) & 0xFF), have = int((got >> shift) & 0xFF);
            EXPECT_NEAR(have, want, 1) << "(" << c.x << ", " << c.y << ") got " << std::hex << got;
        }
    }

    // The snapshot is the same frame, pixel for pixel.
    ASSERT_TRUE(s_saved) << debug.Text();
    const std::string png = TempFolder::Read(folder.Join("save/shots/room.png"));
    DecodedImage image;
    ASSERT_TRUE(Image_Decode(png.data(), png.size(), image)) << debug.Text();
    EXPECT_EQ(image.width, kWidth);
    EXPECT_EQ(image.height, kHeight);
    EXPECT_EQ(image.pixels, s_frame);
}

}  // namespace
