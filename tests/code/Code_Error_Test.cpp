/*
 * Checks what the error reports write, show and leave behind. The fixture puts a scripted box, a
 * clipboard, counting services, a manual clock and console capture under the reports; a test sets
 * an event, a position or flags, calls an Error_ function or ErrorBox_Show, and reads the outcome
 * from output, dialog, calls and the globals. A fatal error raises g_FatalErrorShown, which mutes
 * the errors after it, so loops that report fatal errors lower it for each case. The EventNames
 * tests at the end run without the fixture and check the names that report headers are built from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_ErrorLog.h"
#include "code/Code_Main.h"
#include "foundation/RefString.h"
#include "foundation/Shell_Services.h"
#include "platform/Platform_Dialog.h"
#include "platform/Platform_Process.h"
#include "support/CaptureConsole.h"
#include "support/ManualClock.h"
#include "support/WorldBuilder.h"

namespace {

// A report opens with this line. With its line break that is 93 characters, the number the tests
// use to cut off or skip the first line.
const std::string kHashLine(92, '#');
const std::string kDashLine(92, '-');
// Starts the text of the box only; the report on the console has no such line. Box text breaks
// lines with \r\n, the console report with \n.
const std::string kUnderscoreLine = "\r\n" + std::string(43, '_') + "\r\n";

// The "Code Error" box as a script: answers in order (Ignore when they run
// out), and what each showing offered.
struct ScriptedDialog {
    // Taken from the front, one for each showing. Copy and Clear make the box show again, so a
    // script needs a further answer after each of them.
    std::deque<ErrorDialogButton> answers;
    std::vector<std::string> shown;
    std::vector<bool> ignoreOffered;
    std::vector<std::string> clipboard;
};
// AnswerBox and TakeClipboard are plain functions with no state of their own and find the running
// test's script through this pointer. It is set only between SetUp and TearDown, and they
// dereference it without a check.
ScriptedDialog* s_dialog = nullptr;

ErrorDialogButton AnswerBox(const char* text, bool allowIgnore)
{
    s_dialog->shown.push_back(text);
    s_dialog->ignoreOffered.push_back(allowIgnore);
    // Ignore closes the box, so a test that scripts nothing gets one showing and no endless loop.
    // It is returned even when allowIgnore is false; the offer itself is checked through
    // ignoreOffered.
    if (s_dialog->answers.empty()) return ErrorDialogButton::Ignore;
    ErrorDialogButton answer = s_dialog->answers.front();
    s_dialog->answers.pop_front();
    return answer;
}

void TakeClipboard(const char* utf8)
{
    s_dialog->clipboard.push_back(utf8);
}

// Counts the calls of the neighbours' services.
struct ServiceCalls {
    int displayChanges = 0, inputClears = 0, pauses = 0, stops = 0;
    // This flag, running and position are set by a test and read by the stubs; the counters and
    // stoppedFrame are written by the stubs and read by the test.
    bool debuggerConnected = false;
    VMFrame* stoppedFrame = nullptr;
    bool running = false;
    ErrorVMPosition position;
};
ServiceCalls* s_calls = nullptr;

// Reports with a scripted box, a stepped clock and captured output; every
// global the reports touch is put back afterwards.
class ErrorReportTest : public ::testing::Test {
protected:
    // Leaves a run with a window, the box enabled and no error raised to fatal, plus two objects:
    // obj_a has index 0 and obj_b index 1. Each test changes only what it needs from this state,
    // so a new default here changes what the other tests start from.
    void SetUp() override
    {
        s_dialog = &dialog;
        s_calls = &calls;
        Platform_SetErrorDialogHook(AnswerBox);
        Platform_SetClipboardHook(TakeClipboard);
        g_ErrorServices.applyPendingDisplayChange = [] { ++s_calls->displayChanges; };
        g_ErrorServices.ioClear = [] { ++s_calls->inputClears; };
        g_ErrorServices.debugIsConnected = [] { return s_calls->debuggerConnected; };
        // The comma operator counts the call first and then returns 0 as the result of the pause.
        g_ErrorServices.debugPauseLoop = [] { return ++s_calls->pauses, 0; };
        g_ErrorServices.vmStopFrame = [](VMFrame* frame) {
            ++s_calls->stops;
            s_calls->stoppedFrame = frame;
        };
        // While running is false the position is left as the caller passed it and the result is
        // false, so the report has no position line and keeps action number 1.
        g_ErrorServices.vmGetPosition = [](ErrorVMPosition& position) {
            if (s_calls->running) position = s_calls->position;
            return s_calls->running;
        };
        g_Headless = false;
        g_ErrorDialogEnabled = true;
        g_AllErrorsFatal = false;
        g_LaunchedGame = false;
        g_ErrorSilent = false;
        World_Build({{"obj_a", -100}, {"obj_b", -100}});
        // Event type 3, number 0, object 0 is the source of the " Step Event0" and "for object
        // obj_a:" lines that tests expect when they set no event of their own.
        SetEvent(3, 0, 0);
        ErrorLog_ResetForTests();
    }
    // gtest runs this even when an ASSERT has ended the test body early, which is why global state
    // is put back here. The hooks and services go back before s_dialog and s_calls become null,
    // because the stubs dereference those pointers. The services and g_Headless return to their
    // saved values, the other flags to fixed ones.
    void TearDown() override
    {
        ErrorLog_ResetForTests();
        Platform_SetErrorDialogHook(nullptr);
        Platform_SetClipboardHook(nullptr);
        g_ErrorServices = m_savedServices;
        g_Headless = m_savedHeadless;
        g_ErrorDialogEnabled = true;
        g_AllErrorsFatal = false;
        g_LaunchedGame = false;
        g_ErrorSilent = false;
        g_FatalErrorShown = false;
        g_ErrorFlag = false;
        g_ErrorExitCode = 0;
        g_PendingRoomChange = kRoomChangeNone;
        g_pErrorLastText = RefString_Release(g_pErrorLastText);
        SetEvent(0, 0, 0);
        g_ErrorShaderName.clear();
        g_ErrorShaderFragmentFailed = false;
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_Free();
        s_dialog = nullptr;
        s_calls = nullptr;
    }

    // The meaning of number and object depends on type: for a collision (4) number is the index of
    // the other object, and for a time line (100000) number is the time step and object the index
    // of the time line.
    static void SetEvent(int32_t type, int32_t number, int32_t object)
    {
        g_CurrentEventType = type;
        g_CurrentEventNumber = number;
        g_CurrentEventObject = object;
    }
    // The report text of the last error, taken from the output console.
    std::string TakeReport()
    {
        std::string text = output.console.text;
        output.console.text.clear();
        // Twelve characters long. They belong to the console line and not to the report, so
        // g_pErrorLastText does not have them.
        const std::string prefix = "ERROR!!! :: ";
        // rfind with position 0 matches only at the very start of the text. Missing or malformed
        // output comes back as a marked string instead of failing here, so the caller's own
        // comparison fails and prints what was really there.
        if (text.rfind(prefix, 0) != 0 || text.empty() || text.back() != '\n')
            return "<not one report: " + text + ">";
        // Drops the prefix and the final line break: "ERROR!!! :: E\n" has 14 characters, 14 - 12
        // - 1 leaves 1, and the result is "E".
        return text.substr(prefix.size(), text.size() - prefix.size() - 1);
    }

    ScriptedDialog dialog;
    ServiceCalls calls;
    // Records the waits of the box and supplies the time by which repeated errors are summed up,
    // so a test decides exactly when a second is over.
    ManualClock clock;
    ScopedConsoleCapture output{g_pOutputConsole};

private:
    // Member initialisers run while the fixture is constructed, before SetUp replaces the
    // services, so this copy holds what was there before the test. Filling it in after the stubs
    // are installed would save the stubs.
    ErrorServices m_savedServices = g_ErrorServices;
    bool m_savedHeadless = g_Headless;
};

// Spells out one whole report as the base for the other tests. The two spaces in "of  Step Event0"
// are right: the event name itself begins with a space. With no call stack, the report ends after
// the dash line.
TEST_F(ErrorReportTest, StepEventReportOfObject)
{
    g_ErrorDialogEnabled = false;
    Error_ReportRuntime("X", false);

    EXPECT_EQ(TakeReport(), kHashLine + "\n"
                                "ERROR in\n"
                                "action number 1\n"
                                "of  Step Event0\n"
                                "for object obj_a:\n"
                                "\n"
                                "\n"
                                "X\n" +
                                kHashLine + "\n" + kDashLine + "\n");
    EXPECT_TRUE(g_ErrorOccurred);
    ASSERT_NE(g_pErrorLastText, nullptr);
    // The stored text starts directly with the number-sign line, without the console prefix.
    EXPECT_EQ(std::string(g_pErrorLastText->text).substr(0, 93), kHashLine + "\n");
    EXPECT_EQ(g_PendingRoomChange, kRoomChangeNone);
}

// Runs one event of each kind that changes the header. Only the lines between the two number-sign
// lines differ, so the table holds just those and the loop adds the frame. Object 7 does not exist
// in the world built by SetUp, which gives "<undefined>".
TEST_F(ErrorReportTest, HeaderNamesWhereTheErrorHappened)
{
    struct Case {
        int32_t type, number, object;
        bool fatal;
        const char* timeLineName;  // null: no time lines yet
        const char* header;        // the report's lines between the number-sign lines
    } cases[] = {
        {3, 0, 0, true, nullptr,
         "FATAL ERROR in\naction number 1\nof  Step Event0\nfor object obj_a:\n\n\nM"},
        {4, 1, 0, false, nullptr,
         "ERROR in\naction number 1\nof Collision Event with obj_b\nfor object obj_a:\n\n\nM"},
        {9, 37, 1, false, nullptr,
         "ERROR in\naction number 1\nof Key Press Event for <Left> Key\nfor object obj_b:\n\n\nM"},
        {0, 0, 7, false, nullptr,
         "ERROR in\naction number 1\nof Create Event\nfor object <undefined>:\n\n\nM"},
        {100000, 30, 2, false, "tl_intro",
         "ERROR in\naction number 1\nat time step30\nof time line tl_intro:\n\n\nM"},
        {100000, 5, 2, true, nullptr,
         "FATAL ERROR in\naction number 1\nat time step5\nof time line <undefined>:\n\n\nM"},
    };
    // Static, so that the lambda below can read it without a capture.
    static const char* s_timeLineName;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        s_timeLineName = c.timeLineName;
        // Cleared for each case, since the service set for tl_intro would otherwise stay for the
        // next case, which expects "<undefined>" when no service is there.
        g_ErrorServices.timeLineGetName = nullptr;
        if (c.timeLineName != nullptr)
            g_ErrorServices.timeLineGetName = [](int32_t index) {
                // Any index but the one passed as the event's object gives a wrong name, so the
                // test also proves which value the report looks up.
                return index == 2 ? s_timeLineName : "wrong time line";
            };
        SetEvent(c.type, c.number, c.object);
        g_ErrorDialogEnabled = false;
        g_FatalErrorShown = false;
        Error_ReportRuntime("M", c.fatal);
        EXPECT_EQ(TakeReport(), kHashLine + "\n" + c.header + "\n" + kHashLine + "\n" +
                                    kDashLine + "\n");
    }
}

// Event type -1 switches to the shader header: no action number, event or object lines, but the
// stage that failed and the shader's name. Unlike other reports, this one has an empty line after
// the message.
TEST_F(ErrorReportTest, ShaderCompileHeader)
{
    struct Case {
        bool fragment;
        const char* header;
    } cases[] = {
        {true, "FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_glow\n\n\nbad\n"},
        {false, "FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_glow\n\n\nbad\n"},
    };
    for (const Case& c : cases) {
        SetEvent(-1, 0, 0);
        g_ErrorShaderName = "sh_glow";
        g_ErrorShaderFragmentFailed = c.fragment;
        g_ErrorDialogEnabled = false;
        g_FatalErrorShown = false;
        Error_ReportRuntime("bad", true);
        EXPECT_EQ(TakeReport(), kHashLine + "\n" + c.header + "\n" + kHashLine + "\n" +
                                    kDashLine + "\n")
            << c.fragment;
    }
}

// The position gives both the action number and a line after the message. With a line table, the
// digits that end lineName become the action number when that name starts with "fsl_Object":
// "..._Step_7" gives 7, and "..._Step_" without digits gives 0. An empty lineName falls back to
// codeName. Without a line table only "at" and codeName are written, with no leading space, and
// the number stays 1.
TEST_F(ErrorReportTest, InterpreterPositionLineAndActionNumber)
{
    struct Case {
        ErrorVMPosition position;
        const char* header;    // first two lines
        const char* position_line;
    } cases[] = {
        {{"fsl_Object_obj_a_Step_0", true, "fsl_Object_obj_a_Step_7", 4, "x = 1;"},
         "ERROR in\naction number 7\n",
         " at fsl_Object_obj_a_Step_7 (line 4) - x = 1;\n"},
        {{"fsl_Object_obj_a_Step_0", true, "fsl_Object_obj_a_Step_", 2, "y"},
         "ERROR in\naction number 0\n", " at fsl_Object_obj_a_Step_ (line 2) - y\n"},
        // The first ten characters decide: the underscore after them does not.
        {{"code", true, "fsl_ObjectX12", 1, ""}, "ERROR in\naction number 12\n",
         " at fsl_ObjectX12 (line 1) - \n"},
        {{"fsl_Script_move", true, "", 9, "move();"}, "ERROR in\naction number 1\n",
         " at fsl_Script_move (line 9) - move();\n"},
        {{"fsl_Script_move", false, "fsl_Object_obj_a_Step_7", 9, "z"},
         "ERROR in\naction number 1\n", "at fsl_Script_move\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position_line);
        calls.running = true;
        calls.position = c.position;
        g_ErrorDialogEnabled = false;
        Error_ReportRuntime("M", false);
        std::string report = TakeReport();
        // Skips the number-sign line and its break, 92 + 1 characters, to compare the first two
        // header lines.
        EXPECT_EQ(report.substr(93, std::string(c.header).size()), c.header);
        // The position line has to stand between the message and the closing number-sign line, so
        // the search covers all three at once.
        std::string tail = "for object obj_a:\n\n\nM\n" + std::string(c.position_line) +
                           kHashLine + "\n";
        EXPECT_NE(report.find(tail), std::string::npos) << report;
    }
}

// The frames are listed after the dash line, from the newest to the oldest. A line of -1 leaves
// out the "(line ...)" part, as for show_debug_message, while 0 is a real line and is printed.
TEST_F(ErrorReportTest, CallStackInnermostFirst)
{
    {
        CallFrameScope outer(g_ppCallFrameHead, "fsl_Object_obj_a_Step_0", 12);
        CallFrameScope builtin(g_ppCallFrameHead, "show_debug_message", -1);
        CallFrameScope inner(g_ppCallFrameHead, "fsl_Script_fire", 0);
        g_ErrorDialogEnabled = false;
        Error_ReportRuntime("M", false);
    }

    std::string report = TakeReport();
    std::string stack = kHashLine + "\n" + kDashLine + "\n" +
                        "called from - fsl_Script_fire (line 0)\n"
                        "called from - show_debug_message\n"
                        "called from - fsl_Object_obj_a_Step_0 (line 12)\n";
    ASSERT_GE(report.size(), stack.size());
    // Compares only the end of the report, which also proves that nothing follows the outermost
    // frame.
    EXPECT_EQ(report.substr(report.size() - stack.size()), stack);
}

// Whatever mix of \r and \n comes in, the box gets \r\n. Two line end characters in a row count as
// one break whichever order they have, so "\n\r" and "\n\n" both give a single \r\n, and
// "a\n\n\nb" gives two.
TEST_F(ErrorReportTest, BoxTextBreaksLinesAndExpandsTabs)
{
    struct Case {
        const char* text;
        std::string box;
    } cases[] = {
        {"a\r\nb\tc", kUnderscoreLine + "a\r\nb       c"},
        {"a\n\rb\rc\nd", kUnderscoreLine + "a\r\nb\r\nc\r\nd"},
        // Two line ends in a row make one break; a third starts an empty line.
        {"a\n\n\nb\r\n", kUnderscoreLine + "a\r\n\r\nb\r\n"},
        {"", kUnderscoreLine},
    };
    for (const Case& c : cases) {
        dialog.shown.clear();
        EXPECT_FALSE(ErrorBox_Show(c.text, true));
        ASSERT_EQ(dialog.shown.size(), 1u) << c.text;
        EXPECT_EQ(dialog.shown[0], c.box) << c.text;
        // The form keeps the converted text, not the text that was passed in.
        EXPECT_EQ(g_pErrorForm->text, c.box) << c.text;
    }
    // The window settles for 100 ms twice before the box takes over.
    EXPECT_EQ(clock.Sleeps(), (std::vector<uint32_t>{100, 100, 100, 100, 100, 100, 100, 100}));
}

// Follows one call through four showings. Copy shows the same text again; Clear empties the form,
// and the box then gets a single space in place of the empty text. The second Copy leaves the
// clipboard list as it was, and Abort ends the call with true, meaning that the game should end.
TEST_F(ErrorReportTest, CopyAndClearKeepTheBoxOpen)
{
    const std::string message = "Z\xC3\xA9ro \xE2\x82\xAC";  // "Zéro €"
    dialog.answers = {ErrorDialogButton::Copy, ErrorDialogButton::Clear,
                      ErrorDialogButton::Copy, ErrorDialogButton::Abort};

    EXPECT_TRUE(ErrorBox_Show(message.c_str(), true));

    const std::string box = kUnderscoreLine + message;
    EXPECT_EQ(dialog.shown, (std::vector<std::string>{box, box, " ", " "}));
    // Copied as the UTF-8 bytes it is; after Clear there is nothing to copy.
    EXPECT_EQ(dialog.clipboard, (std::vector<std::string>{box}));
    EXPECT_EQ(g_pErrorForm->text, "");
    // The pending display change is applied once for the call, not once for each showing.
    EXPECT_EQ(calls.displayChanges, 1);
}

// The game ends when the error is fatal, when all errors count as fatal, or when the player
// aborts. In the first two the box does not offer Ignore, and even an Ignore answer does not keep
// the game alive. With the box disabled a plain error lets the game go on, and a fatal one still
// ends it.
TEST_F(ErrorReportTest, AnswerDecidesWhetherTheGameEnds)
{
    struct Case {
        const char* name;
        bool allErrorsFatal, dialogEnabled, fatal;
        ErrorDialogButton answer;
        int boxes;  // showings of the box
        bool ignoreOffered, gameEnds;
    } cases[] = {
        {"ignored", false, true, false, ErrorDialogButton::Ignore, 1, true, false},
        {"aborted", false, true, false, ErrorDialogButton::Abort, 1, true, true},
        {"fatal", false, true, true, ErrorDialogButton::Abort, 1, false, true},
        {"all errors fatal", true, true, false, ErrorDialogButton::Ignore, 1, false, true},
        {"-noerrors", false, false, false, ErrorDialogButton::Abort, 0, false, false},
        {"-noerrors, fatal", false, false, true, ErrorDialogButton::Abort, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_AllErrorsFatal = c.allErrorsFatal;
        g_ErrorDialogEnabled = c.dialogEnabled;
        g_FatalErrorShown = false;
        g_PendingRoomChange = kRoomChangeNone;
        g_GameRunning = true;
        // Assigned in place, so s_dialog still points to the same object.
        dialog = ScriptedDialog{};
        dialog.answers = {c.answer};
        calls.inputClears = 0;

        Error_Show("E", c.fatal);

        ASSERT_EQ(int(dialog.shown.size()), c.boxes);
        if (c.boxes > 0) {
            EXPECT_EQ(dialog.ignoreOffered[0], c.ignoreOffered);
        }
        // Error_Show takes a finished text and writes it as it is, without the header and frame
        // that Error_ReportRuntime adds.
        EXPECT_EQ(TakeReport(), "E");
        // Input is cleared once in every case, with the box disabled too.
        EXPECT_EQ(calls.inputClears, 1);
        EXPECT_EQ(g_FatalErrorShown, c.gameEnds);
        EXPECT_EQ(g_PendingRoomChange, c.gameEnds ? kRoomChangeErrorEnd : kRoomChangeNone);
        EXPECT_EQ(g_GameRunning, !c.gameEnds);
    }
    // TearDown does not touch this flag, so the test lowers it itself.
    g_GameRunning = false;
}

// The box is still enabled here, so this shows that g_Headless alone is enough to keep it away.
TEST_F(ErrorReportTest, HeadlessShowsNoBoxAndChangesNoDisplay)
{
    g_Headless = true;
    Error_ReportRuntime("M", false);
    EXPECT_TRUE(dialog.shown.empty());
    EXPECT_EQ(calls.displayChanges, 0);
    EXPECT_NE(TakeReport().find("\nM\n"), std::string::npos);
}

// With no box and nothing on standard output, a headless run's errors go to
// standard error and the debug output, fatal or not; a run with a window
// keeps them on the output console (and in the box).
TEST_F(ErrorReportTest, AHeadlessRunSaysItsErrorsOnStandardErrorAndTheDebugOutput)
{
    ScopedConsoleCapture debug{g_pDebugConsole};
    g_ErrorDialogEnabled = false;
    for (const bool headless : {true, false}) {
        for (const bool fatal : {false, true}) {
            SCOPED_TRACE(std::string(headless ? "headless" : "window") + (fatal ? ", fatal" : ""));
            g_Headless = headless;
            g_FatalErrorShown = false;
            debug.console.text.clear();
            testing::internal::CaptureStderr();
            Error_ReportRuntime("the message", fatal);
            const std::string said = testing::internal::GetCapturedStderr();
            // Puts back the prefix and line break that TakeReport removed, because the other two
            // outputs must match the console byte for byte.
            const std::string report = "ERROR!!! :: " + TakeReport() + "\n";
            EXPECT_NE(report.find("\nthe message\n"), std::string::npos) << report;
            EXPECT_EQ(said, headless ? report : "");
            EXPECT_EQ(debug.Text(), headless ? report : "");
        }
    }
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // Goes on one character after each match, so overlapping matches would count too; the report
    // prefix cannot overlap itself.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Code that meets the same error on every step: standard error and the debug
// output get it once, then once a second how often it came again; a fatal
// error is written whole, after the count of the second it ends. The output
// console gets every error, as it always has.
TEST_F(ErrorReportTest, AHeadlessRunWritesARepeatedErrorOnceAndSumsItUpEachSecond)
{
    ScopedConsoleCapture debug{g_pDebugConsole};
    g_Headless = true;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 60; ++i)
        Error_ReportRuntime("the message", false);
    // The 60 reports are identical, so one sixtieth of the captured text is exactly one report.
    const std::string first = output.console.text.substr(0, output.console.text.size() / 60);
    // Of the 60 errors one was written and 59 were counted. The next error after a full second,
    // whatever its text, brings out that count before its own report.
    clock.AdvanceMicroseconds(1000000);
    Error_ReportRuntime("another message", false);
    Error_ReportRuntime("the message", false);
    clock.AdvanceMicroseconds(999999);
    Error_ReportRuntime("the message", false);
    // Together with the 999999 before it, this completes the second in which "the message" came
    // two more times. The fatal error therefore finds a count of 2 to write first.
    clock.AdvanceMicroseconds(1);
    Error_ReportRuntime("the message", true);
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_EQ(said.rfind(first, 0), 0u) << said;
    // Three full reports: the first "the message", "another message" and the fatal one. The two
    // summaries do not carry the prefix.
    EXPECT_EQ(Occurrences(said, "ERROR!!! :: "), 3u) << said;
    const size_t summed = said.find("the message ###");
    const size_t another = said.find("\nanother message\n");
    // A summary is a single line: the report's line breaks have become spaces, which is why three
    // spaces stand between the object and the message.
    const size_t summedAgain = said.find("for object obj_a:   the message ###", summed + 1);
    const size_t fatal = said.find("FATAL ERROR in\n");
    EXPECT_NE(said.find("came 59 more times in the last second\n"), std::string::npos) << said;
    EXPECT_NE(said.find("came 2 more times in the last second\n"), std::string::npos) << said;
    EXPECT_TRUE(summed < another && another < summedAgain && summedAgain < fatal &&
                fatal != std::string::npos)
        << said;
    EXPECT_NE(said.find("\nthe message\n", fatal), std::string::npos) << said;
    EXPECT_EQ(debug.Text(), said);
    // 60 + 1 + 3 errors were reported, and the console has them all.
    EXPECT_EQ(Occurrences(output.console.text, "ERROR!!! :: "), 64u);
}

// A text past the cut is written up to it, with a note of its whole length;
// the output console and error_last keep it whole, and so does standard
// error when the error is fatal.
TEST_F(ErrorReportTest, AHeadlessRunCutsALongErrorWithANoteOfItsLength)
{
    ScopedConsoleCapture debug{g_pDebugConsole};
    g_Headless = true;
    const std::string message = std::string(3 * kErrorTextCut, 'x') + " the end";
    for (const bool fatal : {false, true}) {
        SCOPED_TRACE(fatal ? "fatal" : "not fatal");
        g_FatalErrorShown = false;
        output.console.text.clear();
        debug.console.text.clear();
        testing::internal::CaptureStderr();
        Error_ReportRuntime(message.c_str(), fatal);
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string whole = output.console.text;
        EXPECT_NE(whole.find(" the end\n"), std::string::npos);
        // The prefix of 12 and the final line break make the 13 characters that the stored text
        // lacks.
        EXPECT_EQ(std::string(g_pErrorLastText->text), whole.substr(12, whole.size() - 13));
        EXPECT_EQ(debug.Text(), said);
        if (fatal) {
            EXPECT_EQ(said, whole);
            continue;
        }
        // The length in the note is that of the whole report without prefix and final line break,
        // not that of the part written.
        const std::string note = "\n... (the error's text is cut here: it is " +
                                 std::to_string(whole.size() - 13) + " bytes long)\n";
        // The cut counts bytes of the report only, so the 12 bytes of the prefix come on top of
        // it.
        ASSERT_EQ(said.size(), 12 + kErrorTextCut + note.size()) << said.substr(0, 200);
        EXPECT_EQ(said.substr(0, 12 + kErrorTextCut), whole.substr(0, 12 + kErrorTextCut));
        EXPECT_EQ(said.substr(12 + kErrorTextCut), note);
    }
}

// Errors that differ each time (a count in the message) are each new: what
// they write is bounded by the bytes they cost, and those past it are counted.
// Time gives the allowance back.
TEST_F(ErrorReportTest, NewErrorsPastAnAllowanceOfBytesAreCountedNotWritten)
{
    ScopedConsoleCapture debug{g_pDebugConsole};
    g_Headless = true;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 1000; ++i)
        Error_ReportRuntime(("message " + std::to_string(i)).c_str(), false);
    const std::string burst = testing::internal::GetCapturedStderr();
    const size_t written = Occurrences(burst, "ERROR!!! :: ");
    ASSERT_GT(written, 0u);
    // An average, since the number in the message has one to three digits. The 16 in the bounds
    // below leaves room for that difference.
    const int64_t each = int64_t(burst.size() / written);
    EXPECT_LE(int64_t(burst.size()), kErrorBytesAllowed);
    // Writing may stop only when another report no longer fits, so less than about one report of
    // the allowance is left over.
    EXPECT_GT(int64_t(burst.size()), kErrorBytesAllowed - each - 16);

    // A second later: the count of the second that is over, then a second's
    // worth of new errors.
    testing::internal::CaptureStderr();
    clock.AdvanceMicroseconds(1000000);
    for (int i = 0; i < 10; ++i)
        Error_ReportRuntime(("later message " + std::to_string(i)).c_str(), false);
    const std::string later = testing::internal::GetCapturedStderr();
    const std::string count =
        std::to_string(1000 - written) + " new errors of the last second were not written (";
    ASSERT_EQ(later.rfind(count, 0), 0u) << later;
    // Counts the bytes after the first line break only, because the line with the count is not one
    // of the new errors.
    const int64_t laterErrors = int64_t(later.size() - later.find('\n') - 1);
    EXPECT_LE(laterErrors, kErrorBytesPerSecond + each + 16) << later;
    EXPECT_GE(laterErrors, kErrorBytesPerSecond - each - 16) << later;
    EXPECT_EQ(debug.Text(), burst + later);
}

// Control bytes of what comes from the game (object names, the source line,
// the message) are written escaped on standard error and in the debug output;
// the report's own line breaks stay, and the message's breaks stay breaks.
// The output console, the box and error_last keep the text as it is.
TEST_F(ErrorReportTest, AHeadlessRunEscapesTheControlBytesOfTheGamesText)
{
    ScopedConsoleCapture debug{g_pDebugConsole};
    g_Headless = true;
    // A name with an escape sequence, a bell, a \r and a two-byte UTF-8 letter. The \r must come
    // out as \x0d here, while the \r in the message below becomes a line break; the letter must
    // pass unchanged.
    CObject_SetName(Object_Get(0), "obj_\x1b]0;owned\x07\x1b[2J\r\xC3\xA9");
    calls.running = true;
    calls.position.codeName = "fsl_Object_obj_a_Step_0";
    calls.position.hasLineTable = true;
    calls.position.lineName = "fsl_Object_obj_a_Step_0";
    calls.position.line = 3;
    calls.position.lineText = "show_error(\"\x1b[1A\", false)";
    testing::internal::CaptureStderr();
    Error_ReportRuntime("first\rsecond\x1b[1A", false);
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_NE(said.find("for object obj_\\x1b]0;owned\\x07\\x1b[2J\\x0d\xC3\xA9:\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("\nfirst\nsecond\\x1b[1A\n"), std::string::npos) << said;
    EXPECT_NE(said.find(" - show_error(\"\\x1b[1A\", false)\n"), std::string::npos) << said;
    // Where char is signed, the bytes of UTF-8 letters are negative, so c >= 0 keeps them from
    // being taken for control bytes.
    EXPECT_TRUE(std::none_of(said.begin(), said.end(), [](char c) {
        return (c >= 0 && c < 0x20 && c != '\n') || c == 0x7f;
    })) << said;
    EXPECT_EQ(debug.Text(), said);
    EXPECT_NE(output.console.text.find("for object obj_\x1b]0;owned\x07\x1b[2J\r\xC3\xA9:\n"),
              std::string::npos);
    EXPECT_NE(std::string(g_pErrorLastText->text).find("\nfirst\rsecond\x1b[1A\n"),
              std::string::npos);
}

// The first fatal error silences all four ways to report, fatal or not. The box, the console, the
// stored text and the exit code all stay as that first error left them.
TEST_F(ErrorReportTest, NothingAfterAFatalErrorIsShownOrLogged)
{
    Error_Fatal("first %d", 1);
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_FALSE(dialog.ignoreOffered[0]);
    EXPECT_NE(TakeReport().find("FATAL ERROR in\n"), std::string::npos);
    const std::string last = g_pErrorLastText->text;

    Error_ReportRuntime("second", false);
    Error_Show("third", true);
    Error_Fatal("fourth");
    Error_ReportVM(nullptr, "fifth");

    EXPECT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(output.console.text, "");
    EXPECT_EQ(g_pErrorLastText->text, last);
    EXPECT_EQ(g_ErrorExitCode, kErrorFatalExitCode);
}

// Both calls return to the caller; the end of the run shows only in the globals. A launched game
// ends with kRoomChangeEndGame and exit code 0, any other run with kRoomChangeErrorEnd and the
// code of its route. Only the interpreter route raises g_ErrorFlag.
TEST_F(ErrorReportTest, FatalErrorsEndTheRunAndReturn)
{
    struct Case {
        const char* name;
        bool vm, launched;
        int exitCode, status;
    } cases[] = {
        {"fatal", false, false, kErrorFatalExitCode, kRoomChangeErrorEnd},
        {"interpreter", true, false, kErrorVMExitCode, kRoomChangeErrorEnd},
        {"fatal, launched game", false, true, 0, kRoomChangeEndGame},
        {"interpreter, launched game", true, true, 0, kRoomChangeEndGame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_LaunchedGame = c.launched;
        g_FatalErrorShown = false;
        g_ErrorFlag = false;
        g_ErrorExitCode = 0;
        g_GameRunning = true;
        if (c.vm)
            Error_ReportVM(nullptr, "DoAdd :: Execution Error");
        else
            Error_Fatal("Divide by zero");
        EXPECT_NE(TakeReport().find("\n\n\n" + std::string(c.vm ? "DoAdd :: Execution Error"
                                                                : "Divide by zero") +
                                    "\n"),
                  std::string::npos);
        EXPECT_EQ(g_ErrorExitCode, c.exitCode);
        EXPECT_EQ(g_PendingRoomChange, c.status);
        EXPECT_FALSE(g_GameRunning);
        EXPECT_EQ(g_ErrorFlag, c.vm);
    }
}

// A stack overflow: headless, the runtime's fatal report; in a window, a
// message box of its own naming the run (none with "-noerrors") and one line
// in the log. The run ends with exit code 1 every way.
TEST_F(ErrorReportTest, AStackOverflowEndsTheRunWithCodeOne)
{
    // Static, so that the hook lambda can fill it without a capture; it is emptied for each case.
    static std::vector<std::string> boxes;
    Platform_SetMessageBoxHook([](const char* title, const char* text) {
        boxes.push_back(std::string(title) + "|" + text);
    });
    struct Case {
        const char* name;
        bool headless, dialogs;
        const char* box;  // null: none
        std::string logged;
    } cases[] = {
        {"headless", true, true, nullptr, "Stack overflow detected - fsl_Script_deep\n"},
        {"window", false, true, "Stack overflow...|fsl_Script_deep", "Stack overflow detected - fsl_Script_deep\n"},
        {"window, -noerrors", false, false, nullptr, "Stack overflow detected - fsl_Script_deep\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        g_Headless = c.headless;
        g_ErrorDialogEnabled = c.dialogs;
        g_FatalErrorShown = false;
        g_ErrorExitCode = 0;
        g_PendingRoomChange = kRoomChangeNone;
        Error_StackOverflow("fsl_Script_deep");
        // Read directly and not through TakeReport, because the line logged by a run with a window
        // has no "ERROR!!! :: " prefix.
        const std::string text = output.console.text;
        output.console.text.clear();
        if (c.headless) {
            EXPECT_NE(text.find("FATAL ERROR in\n"), std::string::npos) << text;
            EXPECT_NE(text.find("\n\n\n" + c.logged), std::string::npos) << text;
        } else {
            EXPECT_EQ(text, c.logged);
        }
        EXPECT_EQ(boxes, c.box != nullptr ? std::vector<std::string>{c.box} : std::vector<std::string>{});
        EXPECT_EQ(g_ErrorExitCode, kErrorFatalExitCode);
        EXPECT_EQ(g_PendingRoomChange, kRoomChangeErrorEnd);
        EXPECT_TRUE(g_FatalErrorShown);
    }
    EXPECT_TRUE(dialog.shown.empty()) << "not the Code Error box";
    // TearDown does not reset this hook. The checks above are EXPECTs, which go on after a
    // failure, so this line is reached; an ASSERT among them would skip it.
    Platform_SetMessageBoxHook(nullptr);
}

TEST_F(ErrorReportTest, SilentErrorsOnlyRaiseTheFlag)
{
    g_ErrorSilent = true;
    int frameStorage = 0;
    // Only the address matters: the vmStopFrame stub stores the pointer and the test compares it.
    auto* frame = reinterpret_cast<VMFrame*>(&frameStorage);

    Error_Fatal("quiet");
    EXPECT_TRUE(g_ErrorFlag);
    // Lowered again so that the next check proves that Error_ReportVM raises the flag by itself.
    g_ErrorFlag = false;
    Error_ReportVM(frame, "quiet %s", "too");
    EXPECT_TRUE(g_ErrorFlag);
    // Even a silent interpreter error stops its frame, and only that one: Error_Fatal before it
    // made no such call.
    EXPECT_EQ(calls.stops, 1);
    EXPECT_EQ(calls.stoppedFrame, frame);

    EXPECT_TRUE(dialog.shown.empty());
    EXPECT_EQ(output.console.text, "");
    EXPECT_FALSE(g_FatalErrorShown);
    EXPECT_EQ(g_ErrorExitCode, 0);

    // A finished text, fatal or not, neither shows, nor is logged, nor ends
    // the game: an expression the debugger evaluates only fails.
    for (bool fatal : {false, true}) {
        g_ErrorFlag = false;
        Error_Show("not shown", fatal);
        EXPECT_TRUE(g_ErrorFlag);
    }
    Error_ReportRuntime("not reported", false);
    EXPECT_TRUE(dialog.shown.empty());
    EXPECT_EQ(output.console.text, "");
    EXPECT_FALSE(g_FatalErrorShown);
}

// With a debugger connected, the form still gets the converted text and the Ignore setting, but
// the run pauses in the debugger instead of showing the box. The two settling waits are skipped as
// well, and the result is false, so the game is not asked to end.
TEST_F(ErrorReportTest, ConnectedDebuggerTakesTheBox)
{
    calls.debuggerConnected = true;
    EXPECT_FALSE(ErrorBox_Show("a\tb", false));
    EXPECT_TRUE(dialog.shown.empty());
    EXPECT_EQ(calls.pauses, 1);
    EXPECT_EQ(g_pErrorForm->text, kUnderscoreLine + "a       b");
    EXPECT_FALSE(g_pErrorForm->allowIgnore);
    EXPECT_TRUE(clock.Sleeps().empty());
}

TEST_F(ErrorReportTest, LongMessageArrivesWhole)
{
    std::string message(5000, 'x');
    // Different characters at both ends, so text lost at the start or the end would show.
    message[0] = 'A';
    message[4999] = 'Z';
    Error_Fatal("%s", message.c_str());

    const std::string report = TakeReport();
    EXPECT_NE(report.find("\n\n\n" + message + "\n"), std::string::npos);
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_NE(dialog.shown[0].find(message), std::string::npos);
    EXPECT_EQ(std::string(g_pErrorLastText->text), report);
}

// Types 11 to 13 and negative types have no name, while 14 has one. Type 7 covers two families:
// number 59 still falls under "Other Event" and 62 under "Async Event". Step events append the
// number without a space.
TEST(EventNames, ByTypeAndNumber)
{
    Object_Init();
    // The first object added gets index 0, so collision number 0 finds obj_wall and number 5 finds
    // nothing.
    CObject_SetName(Object_Get(Object_Add()), "obj_wall");
    struct Case {
        int32_t type, number;
        const char* name;
    } cases[] = {
        {0, 0, "Create Event"},
        {1, 0, "Destroy Event"},
        {2, 11, "Alarm Event for alarm 11"},
        {3, 2, " Step Event2"},
        {4, 0, "Collision Event with obj_wall"},
        {4, 5, "Collision Event with <undefined>"},
        {5, 65, "Keyboard Event for A-key Key"},
        {6, 22, "Mouse Event for Joystick 1 Button 2"},
        {7, 10, "Other Event: User Defined 0"},
        {7, 59, "Other Event: <unknown>"},
        {7, 62, "Async Event: HTTP"},
        {7, 64, "Async Event: <unknown>"},
        {8, 0, "Draw Event"},
        {9, 32, "Key Press Event for <Space> Key"},
        {10, 112, "Key Release Event for F1 Key"},
        {11, 0, "<Unknown Event>"},
        {12, 0, "<Unknown Event>"},
        {13, 0, "<Unknown Event>"},
        {14, 0, "PreCreate Event"},
        {-5, 0, "<Unknown Event>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Event_GetName(c.type, c.number), c.name) << c.type << "/" << c.number;
    Object_Free();
}

// Checks mainly the edges of each range, where an error by one would show: key 123 is F12 and 124
// is unknown. Numbered names count from a base: "User Defined" is the number minus 10, so 25 gives
// 15, and the buttons of joystick 1 are the number minus 20, so 28 gives 8.
TEST(EventNames, KeysMouseOtherAndAsync)
{
    struct Case {
        // A pointer to the function under test, so one table serves all four.
        std::string (*name)(int32_t);
        int32_t number;
        const char* expected;
    } cases[] = {
        {Event_KeyName, 112, "F1"},
        {Event_KeyName, 123, "F12"},
        {Event_KeyName, 124, "<unknown>"},
        {Event_KeyName, 65, "A-key"},
        {Event_KeyName, 90, "Z-key"},
        {Event_KeyName, 48, "0-key"},
        {Event_KeyName, 96, "Keypad-0"},
        {Event_KeyName, 105, "Keypad-9"},
        {Event_KeyName, 106, "Keypad *"},
        {Event_KeyName, 108, "<unknown>"},
        {Event_KeyName, 200, "<unknown>"},
        {Event_KeyName, 0, "<no key>"},
        {Event_KeyName, -1, "<unknown>"},
        {Event_MouseName, 0, "Left Button"},
        {Event_MouseName, 11, "Mouse Leave"},
        {Event_MouseName, 12, "<unknown>"},
        {Event_MouseName, 16, "Joystick 1 Left"},
        {Event_MouseName, 20, "<unknown>"},
        {Event_MouseName, 28, "Joystick 1 Button 8"},
        {Event_MouseName, 34, "Joystick 2 Down"},
        {Event_MouseName, 36, "Joystick 2 Button 1"},
        {Event_MouseName, 58, "Glob Middle Released"},
        {Event_MouseName, 61, "Mouse Wheel Down"},
        {Event_MouseName, 62, "<unknown>"},
        {Event_OtherName, 9, "No More Health"},
        {Event_OtherName, 25, "User Defined 15"},
        {Event_OtherName, 26, "<unknown>"},
        {Event_OtherName, 30, "Close Button"},
        {Event_OtherName, 47, "Outside View 7"},
        {Event_OtherName, 57, "Boundary View 7"},
        {Event_OtherName, 58, "Animation Update"},
        {Event_AsyncName, 60, "Image Loaded"},
        {Event_AsyncName, 65, "<unknown>"},
        {Event_AsyncName, 72, "Save-Load"},
        {Event_AsyncName, 75, "System Event"},
        {Event_AsyncName, 76, "<unknown>"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.name(c.number), c.expected) << c.number;
}

}  // namespace
