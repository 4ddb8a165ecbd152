// The profiler's report file: its content for a small measured run, when the
// periodic reports are written, and what a failed open leaves. The clock is
// stepped by hand, so every time in the report is exact.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/Console.h"
#include "foundation/Profiler.h"
#include "foundation/Timing.h"
#include "platform/Platform_Clock.h"
#include "support/CaptureConsole.h"
#include "support/ManualClock.h"
#include "support/TempFolder.h"

namespace {

constexpr int32_t kSqrt = 3;

class ProfilerReport : public testing::Test {
protected:
    void SetUp() override
    {
        Timing_Init();  // on the stepped clock
        ProfilerNaming naming;
        naming.builtinName = [](int32_t index) -> const char* {
            return index == kSqrt ? "sqrt" : nullptr;
        };
        naming.codeName = [](int32_t index) -> const char* {
            return index == 0 ? "scr_launch_a" : index == 1 ? "scr_launch_b" : nullptr;
        };
        naming.gameFile = [] { return "fixture.fgd"; };
        Profiler_SetNaming(naming);
        file = folder.Join("profile.txt");
    }
    void TearDown() override
    {
        Profiler_Shutdown();
        Profiler_SetNaming({});
        Platform_SetClock(nullptr);
        Timing_Init();
    }

    void Wait(int64_t ms) { clock.AdvanceMicroseconds(ms * 1000); }
    void Measured(uint32_t kind, uint32_t id, int64_t ms)
    {
        Profiler_Enter(kind, id);
        Wait(ms);
    }
    // A frame of 10 ms: a step of 6 ms in which two scripts call the same
    // builtin and a script without a name runs, then 4 ms of room drawing.
    void Frame()
    {
        Profiler_FrameBegin();
        Profiler_StepBegin();
        Measured(kProfileCode, 0, 2);
        Measured(kProfileBuiltin, kSqrt, 1);
        Profiler_Leave();
        Profiler_Leave();
        Measured(kProfileCode, 1, 0);
        Measured(kProfileBuiltin, kSqrt, 3);
        Profiler_Leave();
        Profiler_Leave();
        Measured(kProfileCode, 9, 0);
        Profiler_Leave();
        Profiler_StepEnd();
        Measured(kProfileSection, kSectionDrawRoom, 4);
        Profiler_Leave();
        Profiler_FrameEnd();
    }
    // An idle frame of a whole second.
    void Second()
    {
        Profiler_FrameBegin();
        Wait(1000);
        Profiler_FrameEnd();
    }
    bool Written() const
    {
        FILE* f = std::fopen(file.c_str(), "r");
        if (f != nullptr) std::fclose(f);
        return f != nullptr;
    }
    std::string CountLine() const
    {
        const std::string text = TempFolder::Read(file);
        const size_t at = text.find("Frame Count:");
        return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
    }

    ManualClock clock;
    TempFolder folder{"profiler"};
    std::string file;
};

TEST_F(ProfilerReport, NamesMergesAndSortsWhatTheRunMeasured)
{
    Profiler_Init(file.c_str(), 0);
    Frame();
    Frame();
    EXPECT_FALSE(Written()); // no interval: only the end of the run writes
    ScopedConsoleCapture debug(g_pDebugConsole);
    Profiler_DumpIfRequested();
    EXPECT_EQ(debug.Text(), "Dumping profile data to " + file + "\n");
    // The builtin is a node under each script but one line; the nameless
    // script is "<?>"; equal times keep the order in which they first ran.
    EXPECT_EQ(
        TempFolder::Read(file),
        "fixture.fgd (Win32)\n"
        "Frame Count:                   2\n"
        "Frame total ms:                20\n"
        "Average frame time(ms):        10.00\n"
        "Average step time(ms):         6.00\n"
        "\n"
        "CALL                                               MS/FRAME     MS/CALL      CALLS/FRAME\n"
        "[DoAStep]                                          6.000        6.000        1.000\n"
        "sqrt                                               4.000        2.000        2.000\n"
        "[DrawRoom]                                         4.000        4.000        1.000\n"
        "scr_launch_a                                       3.000        3.000        1.000\n"
        "scr_launch_b                                       3.000        3.000        1.000\n"
        "<?>                                                0.000        0.000        1.000\n");
}

TEST_F(ProfilerReport, PeriodicReportsFollowTheInterval)
{
    struct Case {
        int32_t interval;
        int seconds;      // idle frames of a second each
        const char* line; // the frame count the file shows then; null: no file yet
    } cases[] = {
        {5, 5, nullptr}, // the first frame only starts the interval
        {5, 6, "Frame Count:                   6"},
        {5, 10, "Frame Count:                   6"},
        {5, 11, "Frame Count:                   11"},
        {1, 1, nullptr},
        {1, 2, "Frame Count:                   2"},
        {0, 20, nullptr},
    };
    ScopedConsoleCapture debug(g_pDebugConsole);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval << ", " << c.seconds << " s");
        std::remove(file.c_str());
        Profiler_Init(file.c_str(), c.interval);
        for (int i = 0; i < c.seconds; ++i)
            Second();
        EXPECT_EQ(Written() ? CountLine() : "", c.line != nullptr ? c.line : "");
    }
    // The end of the run writes in any case.
    Profiler_DumpIfRequested();
    EXPECT_EQ(CountLine(), "Frame Count:                   20");
}

TEST_F(ProfilerReport, PausedRunCountsNothingAndReportsNoFrame)
{
    Profiler_Init(file.c_str(), 0);
    Profiler_SetPaused(true);
    Frame();
    ScopedConsoleCapture debug(g_pDebugConsole);
    Profiler_DumpIfRequested();
    const std::string text = TempFolder::Read(file);
    EXPECT_NE(text.find("Frame Count:                   0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Average frame time(ms):        0.00\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 12), "CALLS/FRAME\n") << "no node was made";
}

TEST_F(ProfilerReport, AFileThatDoesNotOpenIsReportedAndNothingElseHappens)
{
    const std::string missing = folder.Join("no/such/folder/profile.txt");
    Profiler_Init(missing.c_str(), 0);
    Frame();
    ScopedConsoleCapture debug(g_pDebugConsole);
    Profiler_DumpIfRequested();
    EXPECT_EQ(debug.Text(), "Dumping profile data to " + missing + "\n...FAILED to open file\n");
}

} // namespace
