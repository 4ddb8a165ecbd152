// The game started as a player starts it: the executable itself, copied alone
// into a folder of its own (it carries its options; no options.ini beside it
// may be what holds the figure), on SDL's offscreen video driver and with as
// many render threads as the GL library chooses. The swap counter of
// the benchmarks (preloaded) ends it once its first frame, the start screen,
// is presented; the kernel's account of the finished process gives its peak
// resident memory. The level's peak is measured the same way on the level
// benchmark's flight, which goes from the start screen into the beginner
// zone's first level as its level screen enters it and ends after its frames.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/QuietChild.h"
#include "support/TempFolder.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// The environment of this process without the variables the test sets, then
// those.
std::vector<std::string> ChildEnvironment(const TempFolder& folder, const std::vector<std::string>& extra)
{
    std::vector<std::string> set = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                    // Saves and settings go to the test's folder, not the user's.
                                    "XDG_DATA_HOME=" + folder.Join("data")};
    set.insert(set.end(), extra.begin(), extra.end());
    std::vector<std::string> out;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool replaced = name == "LP_NUM_THREADS";  // the tests' single render thread is no player's
        for (const std::string& mine : set) replaced = replaced || mine.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced) out.push_back(text);
    }
    out.insert(out.end(), set.begin(), set.end());
    return out;
}

// Runs the program to its end with its output dropped; its peak resident
// memory in megabytes, or a negative figure when it did not end with 0.
double PeakMegabytes(const std::vector<std::string>& words, const std::vector<std::string>& extraEnvironment)
{
    TempFolder folder{"peak_memory"};
    std::vector<std::string> environment = ChildEnvironment(folder, extraEnvironment);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const pid_t child = QuietChild_Start(words, envp.data());
    if (child < 0) return -1.0;
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    return double(usage.ru_maxrss) / 1024.0;  // the kernel counts kilobytes
}

constexpr const char* kSanitizedSkip =
    "under the address sanitizer the peak is its shadow memory and quarantine, not the game's; "
    "the Release build's run of this test measures the game";

} // namespace

TEST(FirstFrame, ThePeakMemoryOfTheStartToTheFirstFrameStaysUnder250MB)
{
    if (kSanitized) GTEST_SKIP() << kSanitizedSkip;
    TempFolder alone{"first_frame"};
    const std::string executable = alone.Join("orbit-courier");
    std::filesystem::copy_file(ORBIT_EXECUTABLE, executable);
    // The swap counter ends the game with 0 after the frame; anything else
    // means the frame was never presented.
    const double megabytes = PeakMegabytes(
        {executable}, {"SWAPFPS_SKIP=0", "SWAPFPS_FRAMES=1", std::string("LD_PRELOAD=") + ORBIT_FRAME_STOP});
    ASSERT_GE(megabytes, 0.0) << executable << " (a copy of " << ORBIT_EXECUTABLE << ") did not present its first frame";
    EXPECT_LT(megabytes, 250.0);
}

#if defined(ORBIT_SHIP_LEVEL)
// The level draws its own art, the display's and the effects' on top of the
// start screen's: none of the menus' full-screen pictures may come with it.
TEST(FirstFrame, ThePeakMemoryInALevelStaysUnder250MB)
{
    if (kSanitized) GTEST_SKIP() << kSanitizedSkip;
    const double megabytes = PeakMegabytes({ORBIT_SHIP_LEVEL, "--fly", "3", "--frames", "120"}, {});
    ASSERT_GE(megabytes, 0.0) << ORBIT_SHIP_LEVEL << " did not fly its frames";
    EXPECT_LT(megabytes, 250.0);
}
#endif
