/*
 * Checks what the file dialog functions ask of a dialog program and what they make of its answer,
 * then tries the real program runner on ordinary command line tools. The fixture installs
 * ScriptedDialog as the runner. A test loads s_script with an answer, calls a dialog function, and
 * compares both the returned path and the argument vectors kept in s_script.calls. The
 * PlatformSpawn test uses neither the fixture nor the script.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Shell_Services.h"
#include "platform/Platform_Spawn.h"
#include "shell/Dialog_File.h"

namespace {

// The scripted dialog program: what it was started with, and its answer.
struct Script {
    // One argument vector per start, program name first; the size tells how often a dialog was
    // asked for.
    std::vector<std::vector<std::string>> calls;
    bool started = true;
    std::string output;
    int exitCode = 0;
};
Script s_script;

bool ScriptedDialog(const std::vector<std::string>& args, std::string& output, int& exitCode)
{
    s_script.calls.push_back(args);
    output = s_script.output;
    exitCode = s_script.exitCode;
    return s_script.started;
}

class FileDialog : public testing::Test {
protected:
    void SetUp() override
    {
        s_script = Script{};
        // Dialogs must be allowed here, since a headless call returns before it reaches the
        // runner.
        m_savedHeadless = g_Headless;
        g_Headless = false;
        Dialog_SetFileDialogRunner(ScriptedDialog);
    }
    void TearDown() override
    {
        Dialog_SetFileDialogRunner(nullptr);
        g_Headless = m_savedHeadless;
    }

private:
    bool m_savedHeadless = false;
};

TEST_F(FileDialog, AskGameFileAnswersThePickedPathOrNothing)
{
    struct Case {
        const char* name;
        bool started;
        const char* output;
        int exitCode;
        bool headless;
        const char* expected; // null: cancelled
    } cases[] = {
        {"picked", true, "/home/p/My Games/g.fgd\n", 0, false, "/home/p/My Games/g.fgd"},
        {"cancelled", true, "", 1, false, nullptr},
        {"failed with output", true, "/x\n", 255, false, nullptr},
        {"empty answer", true, "\n", 0, false, nullptr},
        {"no program", false, "", 0, false, nullptr},
        {"headless", true, "/home/p/g.fgd\n", 0, true, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh script also empties calls, which the count at the end of the loop relies on.
        s_script = Script{{}, c.started, c.output, c.exitCode};
        g_Headless = c.headless;
        std::optional<std::string> path = Win32_AskGameFile();
        if (c.expected == nullptr)
            EXPECT_FALSE(path.has_value()) << c.name;
        else
            EXPECT_EQ(path.value_or("<none>"), c.expected) << c.name;
        // A headless run shows no dialog at all.
        EXPECT_EQ(s_script.calls.size(), c.headless ? 0u : 1u) << c.name;
    }
}

TEST_F(FileDialog, ArgumentsCarryTheFilters)
{
    // Labels and patterns alternate between bars. Semicolons become spaces and "*.*" becomes "*";
    // a label without a pattern, or a pattern of only ";", adds no argument.
    struct Case {
        const char* filter;
        std::vector<std::string> args;
    } cases[] = {
        {"All Files (*.*)|*.*",
         {"zenity", "--file-selection", "--file-filter=All Files (*.*) | *"}},
        {"Images|*.png;*.jpg|Text|*.txt",
         {"zenity", "--file-selection", "--file-filter=Images | *.png *.jpg",
          "--file-filter=Text | *.txt"}},
        {"", {"zenity", "--file-selection"}},
        {"Dangling", {"zenity", "--file-selection"}},
        {"Nothing|;", {"zenity", "--file-selection"}},
    };
    char buffer[64];
    for (const Case& c : cases) {
        s_script = Script{{}, true, "", 1};
        Win32_OpenFileDialog(nullptr, c.filter, buffer, sizeof(buffer));
        ASSERT_EQ(s_script.calls.size(), 1u) << c.filter;
        EXPECT_EQ(s_script.calls[0], c.args) << c.filter;
    }
}

TEST_F(FileDialog, ThePathMustFitTheBuffer)
{
    s_script.output = "/abc\n";
    // Five bytes hold "/abc" and its NUL exactly. Told of four, the call must fail and leave an
    // empty string, not a cut path.
    char buffer[5] = "xxxx";
    EXPECT_FALSE(Win32_OpenFileDialog(nullptr, "All|*.*", buffer, sizeof(buffer) - 1));
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(Win32_OpenFileDialog(nullptr, "All|*.*", buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "/abc");
}

// The real program runner, with standard tools in place of the dialog.
TEST(PlatformSpawn, RunsWithAnArgumentVectorAndCapturesOutput)
{
    std::string output;
    int exitCode = 0;
    // A shell in between would end the command at the semicolon and replace $(echo no) with its
    // output.
    ASSERT_TRUE(Platform_RunCapture({"printf", "%s|%s", "a b; $(echo no)", "c"}, output, exitCode));
    EXPECT_EQ(output, "a b; $(echo no)|c");
    EXPECT_EQ(exitCode, 0);

    // A program that runs and fails still counts as run, and the output of the call before is
    // gone.
    ASSERT_TRUE(Platform_RunCapture({"false"}, output, exitCode));
    EXPECT_EQ(output, "");
    EXPECT_EQ(exitCode, 1);

    EXPECT_FALSE(Platform_RunCapture({"orbit-no-such-program"}, output, exitCode));
    EXPECT_FALSE(Platform_RunCapture({}, output, exitCode));

    // The lookup takes bare names; one with a slash is not found.
    EXPECT_TRUE(Platform_FindOnPath("printf"));
    EXPECT_FALSE(Platform_FindOnPath("orbit-no-such-program"));
    EXPECT_FALSE(Platform_FindOnPath("/usr/bin/printf"));
}

} // namespace
