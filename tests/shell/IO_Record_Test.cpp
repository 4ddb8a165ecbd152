// Input recording and playback: a run's input state comes back frame for
// frame, a run of the real game replays to the same world, and a recording
// that is cut, damaged or of another game is refused with a message.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/Console.h"
#include "foundation/Hashing.h"
#include "foundation/Shell_Services.h"
#include "game/Game_Link.h"
#include "shell/IO_Main.h"
#include "shell/IO_Record.h"
#include "shell/Run_CommandLine.h"
#include "shell/Run_FrameServices.h"
#include "shell/Run_Services.h"
#include "shell/Runner_Form.h"
#include "support/CaptureConsole.h"
#include "support/ManualClock.h"
#include "support/RunMain.h"
#include "support/TempFolder.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

namespace {

using Frame = std::vector<uint8_t>;

// Takes the whole input state as one byte vector, so a step is compared with a single equality
// check. The tests call it right after IO_Update, in recording and in playback alike.
Frame CurrentFrame()
{
    uint8_t bytes[kInputRecordFrameSize];
    IO_RecordWriteFrameBytes(bytes);
    return Frame(bytes, bytes + sizeof bytes);
}

// Gives an empty vector when the file can't be opened. The stream-buffer iterators keep whitespace
// bytes, which formatted reading would skip.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the caller opens it again. Old contents are replaced.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The player's hands on step i of a run.
void Act(int step)
{
    if (step % 3 == 0) IO_KeyDown('A' + step % 20, 0, false);
    // Releases the key pressed two steps earlier: step 5 lets go of 'A' + 3, which step 3 pressed.
    if (step % 3 == 2) IO_KeyUp('A' + (step - 2) % 20, 0);
    if (step % 4 == 1) IO_CharInput(uint16_t('a' + step % 26));
    if (step % 5 == 0) IO_MouseDown(1 + step % 3, step * 7, step * 3);
    // Releases the button pressed three steps earlier: step 5 presses button 3 and step 8 computes
    // 1 + 5 % 3 = 3 again.
    if (step % 5 == 3) IO_MouseUp(1 + (step - 3) % 3, step, step);
    if (step == 6) {
        bool handled = false;
        IO_WheelUp(0, 0, 0, handled);
    }
    // The pointer moves on every step, so no two steps share a position and a playback that
    // slipped by one frame would show.
    IO_MouseMove(step * 11, 400 - step);
}

class InputRecording : public testing::Test {
protected:
    void SetUp() override
    {
        IO_ResetForTests();
        g_IOServices = IOServices{};
        IO_InstallServices();
        file = folder.Join("run.rec");
        g_RunnerSwitches.inputFile = file;
    }
    void TearDown() override
    {
        // Also reached after a failed ASSERT, when the test's own IO_End was skipped; otherwise
        // this is a repeated call, which IO_End has to bear.
        IO_End();
        g_RunnerSwitches.recordInput = g_RunnerSwitches.playbackInput = false;
        g_RunnerSwitches.inputFile.clear();
        g_IOServices = IOServices{};
        IO_ResetForTests();
    }
    // Recording and playback exclude each other here. The switches and the cleared state must be
    // in place before IO_Init runs.
    void Start(bool record)
    {
        g_RunnerSwitches.recordInput = record;
        g_RunnerSwitches.playbackInput = !record;
        IO_ResetForTests();
        IO_Init();
    }

    TempFolder folder{"input_record"};
    std::string file;
    ScopedConsoleCapture debug{g_pDebugConsole};
};

} // namespace

TEST_F(InputRecording, PlaybackGivesEachStepTheRecordedStateAndLiveInputStaysOff)
{
    constexpr int kSteps = 24;
    Start(true);
    std::vector<Frame> recorded;
    for (int step = 0; step < kSteps; ++step) {
        Act(step);
        IO_Update();
        recorded.push_back(CurrentFrame());
    }
    IO_End();
    // Each step adds one state plus four bytes to the file, after a single head.
    EXPECT_EQ(ReadAll(file).size(), kInputRecordHeadSize + kSteps * (kInputRecordFrameSize + 4));

    Start(false);
    for (int step = 0; step < kSteps; ++step) {
        // Act stays within 'A' to 'T', so 'Z' is never in the recording and could only come from
        // live input.
        IO_KeyDown('Z', 0, false);  // live input is not sampled
        IO_Update();
        ASSERT_EQ(CurrentFrame(), recorded[size_t(step)]) << "step " << step;
    }
    // Past the end: no edges, the rest as in the last frame.
    IO_Update();
    EXPECT_FALSE(IO_AnyKeyPressed());
    EXPECT_FALSE(IO_KeyHeld('Z'));
    EXPECT_EQ(IO_GetMouseX(0), g_InputState.mouse[0].x);
    EXPECT_EQ(debug.Text().find("refused"), std::string::npos) << debug.Text();
}

TEST_F(InputRecording, ACutDamagedOrForeignRecordingIsRefusedWhole)
{
    Start(true);
    for (int step = 0; step < 2; ++step) {
        Act(step * 5);
        IO_Update();
    }
    IO_End();
    const std::vector<uint8_t> whole = ReadAll(file);
    const InputRecordGame game = IO_RecordCurrentGame();
    std::vector<const uint8_t*> frames;
    std::string error;
    ASSERT_TRUE(IO_RecordParse(whole.data(), whole.size(), game, frames, error)) << error;
    ASSERT_EQ(frames.size(), 2u);
    // Cut at any byte: refused, never read past the end; a cut between two
    // frames leaves a whole recording of fewer steps.
    const size_t frameRecord = kInputRecordFrameSize + 4;
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        // An exact-size copy, so a read past the cut leaves the allocation instead of finding the
        // rest of the recording.
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
        // The first test keeps the unsigned subtraction from wrapping for cuts inside the head.
        // Two cuts pass: right after the head (0 frames) and one frame record later (1 frame).
        const bool between = cut >= kInputRecordHeadSize && (cut - kInputRecordHeadSize) % frameRecord == 0;
        EXPECT_EQ(IO_RecordParse(part.data(), part.size(), game, frames, error), between) << "cut at " << cut;
        if (between) {
            // The vector still holds two entries from the parse of the whole file, so the parser
            // must replace its contents, not append.
            EXPECT_EQ(frames.size(), (cut - kInputRecordHeadSize) / frameRecord);
        }
    }

    struct Case {
        const char* name;
        size_t offset;
        const char* reason;
    } cases[] = {
        {"magic", 0, "not an input recording"},
        {"frame size", 4, "frames of"},
        {"game id", 8, "another game"},
        {"a key of frame 1", kInputRecordHeadSize + kInputRecordFrameSize + 4 + 2100, "frame 1 is damaged"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = whole;
        // XOR with a non-zero value changes the byte whatever it held.
        bad[c.offset] ^= 0x5A;
        WriteAll(file, bad);
        // Without this, the previous case's refusal would satisfy the checks below.
        debug.console.text.clear();
        Start(false);
        IO_KeyDown('Q', 0, false);
        IO_Update();
        EXPECT_NE(debug.Text().find("Input playback refused"), std::string::npos) << c.name;
        EXPECT_NE(debug.Text().find(c.reason), std::string::npos) << c.name << ": " << debug.Text();
        EXPECT_FALSE(IO_KeyHeld('Q')) << c.name << ": live input stays off";
        EXPECT_FALSE(IO_AnyKeyHeld()) << c.name << ": nothing of the file reaches the game";
        IO_End();
    }
}

// A run of the real game recorded with input, then played back: every frame
// has the same world.
namespace {

std::vector<uint32_t> s_worldHashes;
int s_frames = 0;
bool s_acting = false;
constexpr int kRealFrames = 40;

// Hashes five floats per instance in active order, then the list's length, which also counts null
// slots. A changed order changes the hash; with no room, only a single 0 is hashed.
uint32_t WorldHash()
{
    std::vector<float> values;
    if (Run_Room != nullptr)
        for (CInstance* inst : Run_Room->m_ActiveOrder)
            if (inst != nullptr) values.insert(values.end(), {float(inst->id), float(inst->object_index), inst->x, inst->y, inst->image_index});
    values.push_back(float(Run_Room != nullptr ? Run_Room->m_ActiveOrder.size() : 0));
    return MurmurHash3(values.data(), int(values.size() * sizeof(float)), 0);
}

void WatchedUpdate()
{
    // Playback injects nothing, so matching hashes must come from the file. Input is fed before
    // IO_Update so that the same frame samples it.
    if (s_acting) {
        // Clicks and keys over the menu, only while recording.
        if (s_frames % 10 == 2) IO_MouseDown(1, 160 + s_frames * 3, 120 + s_frames);
        if (s_frames % 10 == 5) IO_MouseUp(1, 160 + s_frames * 3, 120 + s_frames);
        if (s_frames % 15 == 0) IO_KeyDown(32, 0, false);
        if (s_frames % 15 == 7) IO_KeyUp(32, 0);
        IO_MouseMove(100 + s_frames * 4, 80 + s_frames * 2);
    }
    IO_Update();
    s_worldHashes.push_back(WorldHash());
    // The hash is stored first, so the run ends with exactly kRealFrames hashes.
    if (++s_frames >= kRealFrames) g_PendingRoomChange = kRoomChangeEndGame;
}

} // namespace

TEST_F(InputRecording, ARunOfTheRealGameReplaysToTheSameWorldEveryFrame)
{
    // The run is started with -headless, so the flag is put back after each pass for later tests.
    const bool headless = g_Headless;
    std::vector<uint32_t> runs[2];
    for (int pass = 0; pass < 2; ++pass) {
        ManualClock clock;
        clock.SetStep(1000);
        Runner_SetLinkRecordInit([](GameLinkRecord* record) { Game_InitLinkRecord(record); });
        s_worldHashes.clear();
        s_frames = 0;
        s_acting = pass == 0;
        // Replaces the frame loop's input step; it must be set before Run_MainWith and is undone
        // afterwards.
        g_RunFrameServices.ioUpdate = WatchedUpdate;
        const int status = Run_MainWith({"orbit-courier", "-headless", "-noaudio", "-game", ORBIT_GAMEDATA_FILE,
                                         pass == 0 ? "-record" : "-playback", file});
        g_RunFrameServices = RunFrameServices{};
        g_RunServices = RunServices{};
        Runner_SetLinkRecordInit(nullptr);
        g_Headless = headless;
        EXPECT_EQ(status, 0) << debug.Text();
        runs[pass] = s_worldHashes;
    }
    EXPECT_EQ(runs[0].size(), size_t(kRealFrames));
    EXPECT_EQ(runs[0], runs[1]);
    // Two runs of a world that never changes would match trivially, so the first and last hashes
    // must differ.
    EXPECT_NE(runs[0].front(), runs[0].back()) << "the world changed during the run";
    EXPECT_EQ(debug.Text().find("refused"), std::string::npos) << debug.Text();
}
