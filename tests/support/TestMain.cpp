// The entry of every test program.
#include "support/TestMain.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "code/Code_Error.h"
#include "code/Code_ErrorLog.h"
#include "foundation/Shell_Services.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "services/Network_ConnectionLog.h"
#include "shell/IO_Main.h"
#include "shell/Run_Frame.h"
#include "shell/Window_Main.h"

namespace {

// Every test leaves the graphics device, the main window, the input and the
// runner's switches and logs as a fresh process has them, whatever its
// fixture put back: a program run whole then gives each test what it gets
// alone under ctest. A run of the game changes more than its fixture knows
// of (the windowed size the device remembers, the full-screen flag, the
// sizes in use, a pending resize, the screen size, the "-headless" switch of
// its command line), and the next run opens with them.
class ProcessAsFound : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override
    {
        Window_ResetForTests();
        g_ResizeCountdown = 0;
        // The keys, buttons and pointer as no input has moved them: a run
        // that left the pointer over the room has the game draw under it.
        IO_ResetForTests();
        // A device still alive belongs to a scope that ends later and puts
        // its own settings back.
        if (g_GRDevice.device == nullptr) {
            g_GRDevice = GR_DeviceContext{};
            GR_Frame_ResetForTests();
        }
        // "-noerrors" on a run's command line turns the error and input
        // dialogs off for the process, as in a player's process that was
        // started with it; the next run here is a process of its own, whose
        // dialogs (a name prompt the test answers) are on.
        g_ErrorDialogEnabled = true;
        // A headless run ends the process once its first room's code has
        // run: a room test after it would end the program.
        g_Headless = false;
        // The end a game or a test asked for: while one is pending, the
        // event passes filter every instance out.
        g_PendingRoomChange = kRoomChangeNone;
        // The errors and connections a test left counted are said now,
        // under its name, and the next test's are new to the logs, whose
        // seconds and allowance start afresh.
        ErrorLog_ResetForTests();
        ConnectionLog_End();
    }
};

// A program that ends before its last test has ended fails, saying which test
// was running: a test (or the code under it) that ends the process would
// otherwise end it with that test's status, often 0, and nothing would tell
// that the tests after it never ran. The watch covers `exit` and the
// runtime's own end, which leaves through `quick_exit`.
const pid_t s_programProcess = getpid();
bool s_testsUnderWay = false;
bool s_endAllowed = false;
std::string s_runningTest;

void ProgramEndedEarly()
{
    // A child made by fork ends as it likes; so does the test that said so.
    if (getpid() != s_programProcess || !s_testsUnderWay || s_endAllowed) return;
    if (s_runningTest.empty())
        std::fprintf(stderr, "\nThe test program ended between two tests: the tests after them never ran.\n");
    else
        std::fprintf(stderr, "\nThe test program ended while %s ran: the tests after it never ran.\n",
                     s_runningTest.c_str());
    std::fflush(stderr);
    std::_Exit(kProgramEndedEarlyStatus);
}

class ProgramEndWatch : public testing::EmptyTestEventListener {
    void OnTestProgramStart(const testing::UnitTest&) override { s_testsUnderWay = true; }
    void OnTestStart(const testing::TestInfo& test) override
    {
        s_runningTest = std::string(test.test_suite_name()) + "." + test.name();
    }
    void OnTestEnd(const testing::TestInfo&) override { s_runningTest.clear(); }
    void OnTestProgramEnd(const testing::UnitTest&) override { s_testsUnderWay = false; }
};

} // namespace

void TestProgram_AllowEnd()
{
    s_endAllowed = true;
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new ProcessAsFound);
    // A death test's child is meant to end inside its test.
    if (GTEST_FLAG_GET(internal_run_death_test).empty()) {
        listeners.Append(new ProgramEndWatch);
        std::atexit(ProgramEndedEarly);
        std::at_quick_exit(ProgramEndedEarly);
    }
    return RUN_ALL_TESTS();
}
