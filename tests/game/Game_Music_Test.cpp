// The game's music through a real output driver: the embedded game, run with
// its audio on SDL's disk driver, streams its music from the Ogg file beside
// the program from the start on, and what comes out is sound, not silence.
#include <gtest/gtest.h>

#include <cstdlib>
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

// The disk driver writes stereo 16-bit frames at 48 kHz.
constexpr long kBytesPerSecond = 48000 * 4;
std::string s_diskFile;
int32_t s_frames = 0;

// Once the start menu is up, waits (bounded) for three seconds of output and
// ends the run.
void EndFrame(bool present)
{
    GR_D3D_EndFrame(present);
    ++s_frames;
    if (g_CurrentRoomIndex != Rm::rm_start_windows && s_frames < 300) return;
    for (int i = 0; i < 1000 && DiskAudio_FileSize(s_diskFile) < 3 * kBytesPerSecond; ++i) Platform_Sleep(10);
    g_PendingRoomChange = kRoomChangeEndGame;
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
    const int exitCode = RunEmbedded(EndFrame, folder, false, true);
    unsetenv("SDL_DISKAUDIOFILE");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(exitCode, 0) << errors.Take();
    EXPECT_EQ(debug.Text().find("could not find audio file"), std::string::npos) << debug.Text();

    const std::vector<int16_t> left = DiskAudio_Left(s_diskFile);
    ASSERT_GE(left.size(), size_t(3 * 48000)) << "too little sound was written";
    // The music sets in within the first second and then holds: no quarter
    // second of the next two is silent.
    size_t start = 0;
    while (start < left.size() && std::abs(left[start]) < 500) ++start;
    ASSERT_LT(start, size_t(48000)) << "silent for the first second";
    for (size_t window = 0; window < 8; ++window) {
        int peak = 0;
        for (size_t i = start + window * 12000; i < start + (window + 1) * 12000 && i < left.size(); ++i)
            peak = std::max(peak, std::abs(int(left[i])));
        EXPECT_GT(peak, 1000) << "quarter second " << window;
    }
}
