// The game's music through a real output driver: the embedded game, run with
// its audio on SDL's disk driver, streams its music from the Ogg file beside
// the program from the start on, and what comes out is sound, not silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/EmbeddedRun.h"
#include "game/ShipLevel.h"
#include "foundation/Game_State.h"
#include "gpu/GR_Frame.h"
#include "platform/Platform_Clock.h"
#include "support/CaptureConsole.h"
#include "support/DiskAudio.h"
#include "support/ErrorCapture.h"
#include "world/Room_Main.h"

using namespace ship_game;

namespace {

// The disk driver writes stereo 16-bit frames at 48 kHz, in real time, on a
// thread of its own from the moment the output opens: how much silence comes
// before the game's first frame is as long as the machine takes to load the
// game. The output is looked at from the end of the game's first frame on
// (`s_mark`, in bytes), and the game is held there until its music comes out.
constexpr long kBytesPerFrame = 4;
constexpr size_t kSamplesPerSecond = 48000;
constexpr int kLoud = 500;  // louder than any silence the mixer writes
std::string s_diskFile;
int32_t s_frames = 0;
long s_mark = -1;
long s_startScreenMark = -1;  // the same when the start screen's first frame ended
bool s_heldMusic = false;     // the music came out while the game was held
long s_looked = 0;            // bytes past the mark looked at for the music

size_t FirstLoud(const std::vector<int16_t>& left)
{
    size_t i = 0;
    while (i < left.size() && std::abs(left[i]) < kLoud) ++i;
    return i;
}

// True once the music came out after the mark; each look reads only what was
// written since the last.
bool MusicCameOut()
{
    const std::vector<int16_t> left = DiskAudio_Left(s_diskFile, s_mark + s_looked);
    if (FirstLoud(left) < left.size()) return true;
    s_looked += long(left.size()) * kBytesPerFrame;
    return false;
}

// The samples from the mark on that the test looks at: from the music's
// start, two seconds, and at least one second past the start screen's first
// frame.
size_t HeardUntil(size_t start)
{
    const size_t startScreen = size_t((s_startScreenMark - s_mark) / kBytesPerFrame);
    return std::max(start + 2 * kSamplesPerSecond, startScreen + kSamplesPerSecond);
}

// Waits until `ready` holds, looking 6,000 times at most, 10 ms apart: a
// count that only a hang runs through, however slow the machine.
bool WaitFor(const std::function<bool()>& ready)
{
    for (int look = 0; look < 6000; ++look) {
        if (ready()) return true;
        Platform_Sleep(10);
    }
    return ready();
}

void EndFrame(bool present)
{
    GR_D3D_EndFrame(present);
    if (s_frames++ == 0) {
        // The game start has asked for the music: it comes out with no
        // further frame of the game's.
        s_mark = DiskAudio_FileSize(s_diskFile) / kBytesPerFrame * kBytesPerFrame;
        s_heldMusic = WaitFor(MusicCameOut);
    }
    if (s_startScreenMark < 0 && g_CurrentRoomIndex == Rm::rm_start_windows) {
        s_startScreenMark = DiskAudio_FileSize(s_diskFile);
        const size_t start = FirstLoud(DiskAudio_Left(s_diskFile, s_mark));
        const long wanted = s_mark + long(HeardUntil(start)) * kBytesPerFrame;
        if (s_heldMusic) WaitFor([wanted] { return DiskAudio_FileSize(s_diskFile) >= wanted; });
    }
    if (s_startScreenMark >= 0 || s_frames >= 300) g_PendingRoomChange = kRoomChangeEndGame;
}

} // namespace

TEST(GameMusic, PlaysFromTheStartScreen)
{
    TempFolder folder("game_music");
    s_diskFile = folder.Join("out.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", s_diskFile.c_str(), 1);
    ErrorCapture errors;
    ScopedConsoleCapture debug(g_pDebugConsole);
    s_frames = 0;
    s_mark = s_startScreenMark = -1;
    s_heldMusic = false;
    s_looked = 0;
    const int exitCode = RunEmbedded(EndFrame, folder, false, true);
    unsetenv("SDL_DISKAUDIOFILE");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(exitCode, 0) << errors.Take();
    EXPECT_EQ(debug.Text().find("could not find audio file"), std::string::npos) << debug.Text();
    ASSERT_GE(s_startScreenMark, 0) << "the start screen was not reached";

    // The music sets in while the game is held at its first frame, and then
    // holds through the start screen: no quarter second is silent.
    EXPECT_TRUE(s_heldMusic) << "no music while the game was held at its first frame";
    const std::vector<int16_t> left = DiskAudio_Left(s_diskFile, s_mark);
    const size_t start = FirstLoud(left);
    ASSERT_LT(start, left.size()) << "no music after the game's first frame";
    const size_t until = HeardUntil(start);
    ASSERT_GE(left.size(), until) << "too little sound was written";
    constexpr size_t kQuarter = kSamplesPerSecond / 4;
    for (size_t from = start; from + kQuarter <= until; from += kQuarter) {
        int peak = 0;
        for (size_t i = from; i < from + kQuarter; ++i) peak = std::max(peak, std::abs(int(left[i])));
        EXPECT_GT(peak, 1000) << "quarter second " << (from - start) / kQuarter;
    }
}
