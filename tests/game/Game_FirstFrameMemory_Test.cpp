// The game started as a player starts it: the executable itself, with the
// options.ini the build puts beside it, on SDL's offscreen video driver and
// with as many render threads as the GL library chooses. The swap counter of
// the benchmarks (preloaded) ends it once its first frame, the start screen,
// is presented; the kernel's account of the finished process gives its peak
// resident memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "support/TempFolder.h"

extern char** environ;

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
std::vector<std::string> ChildEnvironment(const TempFolder& folder)
{
    const std::vector<std::string> set = {
        "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "SWAPFPS_SKIP=0", "SWAPFPS_FRAMES=1",
        std::string("LD_PRELOAD=") + ORBIT_FRAME_STOP,
        // Saves and settings go to the test's folder, not the user's.
        "XDG_DATA_HOME=" + folder.Join("data")};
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

} // namespace

TEST(FirstFrame, ThePeakMemoryOfTheStartToTheFirstFrameStaysUnder250MB)
{
    if (kSanitized)
        GTEST_SKIP() << "under the address sanitizer the peak is its shadow memory and quarantine, not the game's; "
                        "the Release build's run of this test measures the game";
    TempFolder folder{"first_frame_memory"};
    std::vector<std::string> environment = ChildEnvironment(folder);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = ORBIT_EXECUTABLE;
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0) << program;
    int status = 0;
    struct rusage usage {};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    // The swap counter ends the game with 0 after the frame; anything else
    // means the frame was never presented.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const double megabytes = double(usage.ru_maxrss) / 1024.0;  // the kernel counts kilobytes
    EXPECT_LT(megabytes, 250.0);
}
