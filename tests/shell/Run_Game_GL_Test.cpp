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
#include "data/Save_Area.h"
#include "draw/Image_File.h"
#include "draw/Screen_Save.h"
#include "foundation/Console.h"
#include "foundation/Shell_Services.h"
#include "gpu/GR_D3D.h"
#include "shell/Run_Main.h"
#include "shell/Run_Services.h"
#include "shell/Runner_Form.h"
#include "shell/Window_Main.h"
#include "support/CaptureConsole.h"
#include "support/FormWriter.h"
#include "support/GLDeviceScope.h"
#include "support/ManualClock.h"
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
    s_frame.assign(size_t(kWidth) * kHeight, 0xDEADBEEF);
    IGRDevice* device = GR_Device();
    s_read = device != nullptr &&
             device->ReadRenderTarget(0, 0, kWidth, kHeight, s_frame.data(), kWidth * 4);
    s_saved = Screen_SaveToFile("shots/room.png");
    g_PendingRoomChange = kRoomChangeEndGame;
}

LinkCodeEntry s_codeTable[] = {
    {"fsl_watcher_Step", {fsl_watcher_Step}},
};

void FillRecord(GameLinkRecord* record)
{
    record->codeCount = int32_t(std::size(s_codeTable));
    record->codeTable = s_codeTable;
}

// One white 8 x 8 sprite on a raw page; obj_block shows it, obj_watcher (no
// sprite) steps. The room holds three blocks: white, red, and blue at half
// alpha; instance colours are stored with alpha on top and red in the low byte.
std::vector<uint8_t> GameData()
{
    FormWriter form;
    FormGen8 header;
    header.width = kWidth;
    header.height = kHeight;
    header.roomOrder = {0};
    form.AddGEN8(header);
    form.AddOPTN(FormOptions{});
    const std::vector<uint8_t> white(size_t(kSpriteSize) * kSpriteSize * 4, 0xFF);
    form.AddTXTR({{0, 0, Form_RawImage(kSpriteSize, kSpriteSize, 0, white)}});
    std::vector<FormLabel> entries;
    form.AddTPAG({{0, 0, kSpriteSize, kSpriteSize, 0, 0, kSpriteSize, kSpriteSize, kSpriteSize,
                   kSpriteSize, 0}},
                 &entries);
    FormSprite block;
    block.name = "spr_block";
    block.width = block.height = kSpriteSize;
    block.right = block.bottom = kSpriteSize - 1;
    block.frames = entries;
    form.AddSPRT({block});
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

class RunGameGL : public testing::Test {
protected:
    void SetUp() override
    {
        m_headless = g_Headless;
        {
            GLDeviceScope probe(kWidth, kHeight);
            if (probe.Device() == nullptr) GTEST_SKIP() << "no GL context can be made here";
        }
        g_Headless = false;
        s_steps = 0;
        s_read = s_saved = false;
        s_frame.clear();
        // Every read of the clock moves it on, so the frame waits end without wall time.
        clock.SetStep(1000);
        Runner_SetLinkRecordInit(FillRecord);
        SaveArea_SetFolder(m_folder.Join("save"));
        m_game = m_folder.Write("show.fgd", GameData());
    }
    void TearDown() override
    {
        Runner_SetLinkRecordInit(nullptr);
        Screen_SetReadHook(nullptr);
        SaveArea_SetFolder("");
        g_RunServices = RunServices{};
        g_Headless = m_headless;
        Window_ResetForTests();
    }

    int Run(std::vector<std::string> arguments)
    {
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        return Run_Main(int(argv.size()), argv.data());
    }

    ManualClock clock;
    ScopedConsoleCapture trace{g_pTraceConsole};
    ScopedConsoleCapture debug{g_pDebugConsole};
    ScopedConsoleCapture output{g_pOutputConsole};
    TempFolder m_folder{"run_game_gl"};
    std::string m_game;

private:
    bool m_headless = false;
};

TEST_F(RunGameGL, TheRoomShowsInTheWindowAndASnapshotHoldsIt)
{
    ASSERT_EQ(Run({"orbit-courier", "-game", m_game}), 0) << debug.Text();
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
    const std::string png = TempFolder::Read(m_folder.Join("save/shots/room.png"));
    DecodedImage image;
    ASSERT_TRUE(Image_Decode(png.data(), png.size(), image)) << debug.Text();
    EXPECT_EQ(image.width, kWidth);
    EXPECT_EQ(image.height, kHeight);
    EXPECT_EQ(image.pixels, s_frame);
}

}  // namespace
