/*
 * Hands command lines to the runner's parser and checks the two things it leaves behind: the
 * global switches, and the list of parameters, which keeps every token whether or not it is a
 * switch. Both outlive a parse, so the fixture puts the switches back around each test, while the
 * list stays until another parse replaces it. Tokens are taken from left to right and each switch
 * acts as it is met, which makes the order on the line matter. The later tests cover the ways in
 * beside a plain line: single tokens, an argument array, a game file set afterwards, and consoles
 * sent to files.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Main.h"
#include "foundation/Console.h"
#include "foundation/Shell_Services.h"
#include "foundation/Timing.h"
#include "foundation/VM_Context.h"
#include "shell/Run_CommandLine.h"
#include "support/CaptureConsole.h"
#include "support/TempFolder.h"

namespace {

// Copies the list through the two public calls. The count has to bound the loop, because an index
// past the end answers null and a std::string cannot be made from that.
std::vector<std::string> Parameters()
{
    std::vector<std::string> list;
    for (int32_t i = 0; i < Run_GetParameterCount(); ++i)
        list.push_back(Run_GetParameter(i));
    return list;
}

// Every switch's target back at its start value before and after each test.
class CommandLine : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        // This runs even when an ASSERT has left the test early, so neither a console still tied
        // to a file nor a changed sleep margin reaches the next test.
        Reset();
        Console_SetOutputFile(nullptr);
        Console_SetDebugOutputFile(nullptr);
        Timing_SetSleepMargin(m_savedMargin);
    }
    // Leaves three things alone: the parameter list and g_DebugOverlayFlags, which the next parse
    // sets anew, and the sleep margin, which TearDown restores.
    static void Reset()
    {
        g_RunnerSwitches = RunnerSwitches{};
        g_Headless = false;
        g_ErrorDialogEnabled = true;
        g_CodeExecutionFlag = true;
        VM_TraceFlag = false;
    }

private:
    // Read when the fixture is constructed, before SetUp and before any parse. Each test gets a
    // fixture of its own, so this is the margin from before that test.
    int32_t m_savedMargin = Timing_GetSleepMargin();
};

TEST_F(CommandLine, EachSwitchSetsItsTarget)
{
    // `holds` looks at the globals after the parse; a lambda without captures converts to the
    // plain function pointer. The overlay cases show that -debug assigns 2 while -audiodebug adds
    // 0x10: in the order "-audiodebug -debug" the 0x10 is overwritten and 2 is left, the other way
    // round gives 2 | 0x10 = 0x12. Of an fgplayer: argument, the scheme, the two slashes after it
    // and one slash at the end are dropped, so "a//" keeps "a/".
    struct Case {
        const char* line;
        bool (*holds)();
    } cases[] = {
        {"-trace", [] { return g_RunnerSwitches.scriptTrace; }},
        {"-vmtrace", [] { return VM_TraceFlag; }},
        {"-ext", [] { return g_RunnerSwitches.extensionTrace; }},
        {"-noerrors", [] { return !g_ErrorDialogEnabled; }},
        {"-oldexec", [] { return !g_CodeExecutionFlag; }},
        {"-noaudio", [] { return g_RunnerSwitches.noAudio; }},
        {"-inawindow", [] { return g_RunnerSwitches.inAWindow; }},
        {"-game g.fgd", [] { return g_RunnerSwitches.gameFile == "g.fgd"; }},
        {"-exit next.fgd", [] { return g_RunnerSwitches.exitGame == "next.fgd"; }},
        {"-dir somewhere", [] { return g_RunnerSwitches.directory == "somewhere"; }},
        {"-record in.rec",
         [] {
             // Recording and playback share inputFile, so the two flags alone tell which of them
             // was asked for.
             return g_RunnerSwitches.recordInput && !g_RunnerSwitches.playbackInput &&
                    g_RunnerSwitches.inputFile == "in.rec";
         }},
        {"-playback in.rec",
         [] {
             return g_RunnerSwitches.playbackInput && !g_RunnerSwitches.recordInput &&
                    g_RunnerSwitches.inputFile == "in.rec";
         }},
        {"-steam", [] { return g_RunnerSwitches.steam; }},
        {"-software", [] { return g_RunnerSwitches.softwareVertices; }},
        {"-intel", [] { return g_RunnerSwitches.intelWorkarounds; }},
        {"-audiodebug", [] { return g_DebugOverlayFlags == 0x10; }},
        {"-networkdebug", [] { return g_RunnerSwitches.networkDebug; }},
        {"-vanillaGFX", [] { return g_RunnerSwitches.vanillaGFX; }},
        {"-headless", [] { return g_Headless; }},
        {"-profiledump prof.txt 30",
         [] {
             // Takes two values, and both must be there: the case further down that gives only the
             // file name sets nothing.
             return g_RunnerSwitches.profileDumpFile == "prof.txt" &&
                    g_RunnerSwitches.profileDumpInterval == 30;
         }},
        {"-sleepmargin 2",
         [] { return Timing_GetSleepMargin() == 2 && g_RunnerSwitches.sleepMarginGiven; }},
        {"-multivb",
         [] {
             // The flag is checked beside the method because the method's value alone does not
             // tell whether the command line chose it.
             return g_RunnerSwitches.vertexBufferMethod == kVertexBufferMultiple &&
                    g_RunnerSwitches.vertexBufferMethodGiven;
         }},
        {"-novb",
         [] {
             return g_RunnerSwitches.vertexBufferMethod == kVertexBufferNone &&
                    g_RunnerSwitches.vertexBufferMethodGiven;
         }},
        {"-compresstextures", [] { return g_RunnerSwitches.compressTextures; }},
        {"-manualvsync",
         [] { return g_RunnerSwitches.manualVSync && g_RunnerSwitches.manualVSyncGiven; }},
        {"-nodirectinput", [] { return g_RunnerSwitches.noDirectInput; }},
        {"-debug",
         [] { return g_RunnerSwitches.debug && g_DebugOverlayFlags == 2; }},
        {"-audiodebug -debug", [] { return g_DebugOverlayFlags == 2; }},
        {"-debug -audiodebug", [] { return g_DebugOverlayFlags == 0x12; }},
        // Exact, case-sensitive comparison: these are only parameters.
        {"-Debug -vanillagfx -TRACE",
         [] {
             return !g_RunnerSwitches.debug && !g_RunnerSwitches.vanillaGFX &&
                    !g_RunnerSwitches.scriptTrace;
         }},
        // A value is the next token whatever it looks like.
        {"-game -debug",
         [] { return g_RunnerSwitches.gameFile == "-debug" && !g_RunnerSwitches.debug; }},
        // A switch whose value is missing does nothing.
        {"-game", [] { return g_RunnerSwitches.gameFile.empty(); }},
        {"-profiledump prof.txt", [] { return g_RunnerSwitches.profileDumpFile.empty(); }},
        {"fgplayer://some/args/", [] { return g_RunnerSwitches.launchArgs == "some/args"; }},
        {"fgplayer:some/args", [] { return g_RunnerSwitches.launchArgs == "some/args"; }},
        {"fgplayer:a//", [] { return g_RunnerSwitches.launchArgs == "a/"; }},
        {"fgplayer://", [] { return g_RunnerSwitches.launchArgs.empty(); }},
    };
    for (const Case& c : cases) {
        // A parse does not clear every switch, so the cases would leak into one another. The file
        // name left by "-game g.fgd", for one, would make the later -debug cases fail, since
        // -debug is ignored once a game file is known.
        Reset();
        // The first token stands for the program's name, so the switches begin at slot 1 as they
        // do in a real run.
        const std::string line = std::string("orbit ") + c.line;
        Run_ParseCommandLine(line.c_str());
        EXPECT_TRUE(c.holds()) << line;
        // Every token stays a parameter, switches and values included.
        std::istringstream words(line);
        // Counting words between blanks matches the parser's tokens only because no line in this
        // table holds a quote. "orbit -profiledump prof.txt 30" counts 4.
        int32_t count = 0;
        for (std::string word; words >> word;)
            ++count;
        EXPECT_EQ(Run_GetParameterCount(), count) << line;
    }
}

// A -game without a value must not fall back on the file found earlier: the name is emptied and
// the debug console names the switch.
TEST_F(CommandLine, AGameSwitchThatEndsTheLineDropsTheFileKnownBeforeAndSaysSo)
{
    ScopedConsoleCapture debug{g_pDebugConsole};
    g_RunnerSwitches.gameFile = "/opt/orbit/data.fgd";  // beside the executable
    Run_ParseCommandLine("orbit -game");
    EXPECT_EQ(g_RunnerSwitches.gameFile, "");
    EXPECT_NE(debug.Text().find("-game"), std::string::npos) << debug.Text();
}

TEST_F(CommandLine, TokensAndQuotes)
{
    // Quotes group and are then dropped, and an empty pair still makes a token. The control byte
    // \x01 separates like a blank, while bytes from 0x80 up belong to the token. Those are
    // negative where char is signed, so a signed comparison with the blank would split the UTF-8
    // name apart.
    struct Case {
        const char* line;
        std::vector<std::string> tokens;
    } cases[] = {
        {"orbit -game \"/home/p/My Games/g.fgd\"", {"orbit", "-game", "/home/p/My Games/g.fgd"}},
        // A quote inside a token only toggles quoting.
        {"orbit a\"b c\"d e", {"orbit", "ab cd", "e"}},
        {"orbit \"unclosed quote", {"orbit", "unclosed quote"}},
        {"orbit \"\" x", {"orbit", "", "x"}},
        {"  orbit\t\r\n x \x01 ", {"orbit", "x"}},
        {"orbit \xC3\x9C\x6E\xC3\xAF", {"orbit", "\xC3\x9C\x6E\xC3\xAF"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        Run_ParseCommandLine(c.line);
        EXPECT_EQ(Parameters(), c.tokens) << c.line;
    }
    Run_ParseCommandLine("orbit -game \"/home/p/My Games/g.fgd\" -debug");
    EXPECT_EQ(g_RunnerSwitches.gameFile, "/home/p/My Games/g.fgd");
}

TEST_F(CommandLine, LongTokensAndManyTokensStayWhole)
{
    // Far longer than a usual fixed buffer, so a token that is cut short shows in both the switch
    // and the list.
    const std::string longToken(10000, 'x');
    std::string line = "orbit -game " + longToken;
    for (int i = 0; i < 300; ++i)
        line += " t" + std::to_string(i);
    Run_ParseCommandLine(line.c_str());
    // The program's name, -game and its value make 3, and t0 to t299 make 300 more. The last index
    // is therefore 302, and 303 and -1 lie just outside on either side.
    ASSERT_EQ(Run_GetParameterCount(), 303);
    EXPECT_EQ(g_RunnerSwitches.gameFile, longToken);
    EXPECT_EQ(Parameters()[2], longToken);
    EXPECT_STREQ(Run_GetParameter(302), "t299");
    EXPECT_EQ(Run_GetParameter(303), nullptr);
    EXPECT_EQ(Run_GetParameter(-1), nullptr);
}

TEST_F(CommandLine, SplitAnswersThePositionAfterTheToken)
{
    // Empties the list first. The splitter appends each token it takes, and the final check
    // expects just the two taken here.
    Run_ParseCommandLine("");
    // Eleven characters: "ab" fills 0 and 1, the quotes stand at 4 and 8, and blanks fill 9 and
    // 10. The first call stops at 2, right after the token; the second skips the blanks and stops
    // at 9, past the closing quote.
    const char* text = "ab  \"c d\"  ";
    EXPECT_EQ(Run_SplitCommandToken(0, text), 2u);
    EXPECT_EQ(Run_CommandToken(), "ab");
    EXPECT_EQ(Run_SplitCommandToken(2, text), 9u);
    EXPECT_EQ(Run_CommandToken(), "c d");
    // Only blanks left: nothing is taken.
    EXPECT_EQ(Run_SplitCommandToken(9, text), 11u);
    // The current token is cleared when nothing is taken, so "c d" does not linger. A start beyond
    // the end, such as 500, answers the length of the text.
    EXPECT_EQ(Run_CommandToken(), "");
    EXPECT_EQ(Run_SplitCommandToken(500, text), 11u);
    EXPECT_EQ(Parameters(), (std::vector<std::string>{"ab", "c d"}));
}

TEST_F(CommandLine, DebugIsIgnoredOnceTheGameFileIsKnown)
{
    struct Case {
        const char* gameFileBefore; // "data.fgd" beside the executable
        const char* line;
        bool debug;
    } cases[] = {
        {"", "orbit -debug", true},
        {"", "orbit -debug -game g.fgd", true},
        {"", "orbit -game g.fgd -debug", false},
        {"/opt/orbit/data.fgd", "orbit -debug", false},
    };
    for (const Case& c : cases) {
        Reset();
        // Has to follow Reset, which empties the name. In the second case -debug counts because it
        // is met before -game; in the third the file is already known by then.
        g_RunnerSwitches.gameFile = c.gameFileBefore;
        Run_ParseCommandLine(c.line);
        EXPECT_EQ(g_RunnerSwitches.debug, c.debug) << c.gameFileBefore << " / " << c.line;
    }
}

TEST_F(CommandLine, EveryParseResetsThePassSwitches)
{
    Run_ParseCommandLine("orbit -debug -ext -record r -noaudio -inawindow -oldexec -trace -steam");
    // Shows that the first parse did change the flag; otherwise the check after the second parse
    // would hold without any reset.
    ASSERT_FALSE(g_CodeExecutionFlag);
    Run_ParseCommandLine("orbit");
    // A reference, so the checks below read the state after the second parse.
    const RunnerSwitches& s = g_RunnerSwitches;
    EXPECT_FALSE(s.debug || s.extensionTrace || s.recordInput || s.noAudio || s.inAWindow);
    EXPECT_EQ(g_DebugOverlayFlags, 0);
    EXPECT_TRUE(g_CodeExecutionFlag);
    // The others stay as given.
    EXPECT_TRUE(s.scriptTrace && s.steam);

    // Without a command line the parameters stay too.
    Run_ParseCommandLine("orbit -oldexec x");
    // Null still resets the pass switches, so the flag that -oldexec cleared is true again, but
    // the three parameters of the line before remain.
    Run_ParseCommandLine(nullptr);
    EXPECT_TRUE(g_CodeExecutionFlag);
    EXPECT_EQ(Run_GetParameterCount(), 3);
}

TEST_F(CommandLine, ArgumentsJoinToTheSameTokens)
{
    // Joining has to survive the splitting that follows. An empty argument or one with a space or
    // a tab is put in quotes, the others stay bare. A quote inside an argument cannot be carried,
    // as the splitter has no escape for it, so x"y arrives as xy.
    const char* argv[] = {"./orbit",   "-game", "/tmp/a b/g.fgd", "",
                          "tab\there", "x\"y",  "-noaudio"};
    const int argc = int(sizeof(argv) / sizeof(argv[0]));
    EXPECT_EQ(Run_JoinArguments(argc, argv),
              "./orbit -game \"/tmp/a b/g.fgd\" \"\" \"tab\there\" xy -noaudio");
    Run_ParseCommandLineArgs(argc, argv);
    EXPECT_EQ(Parameters(), (std::vector<std::string>{"./orbit", "-game", "/tmp/a b/g.fgd", "",
                                                      "tab\there", "xy", "-noaudio"}));
    EXPECT_EQ(g_RunnerSwitches.gameFile, "/tmp/a b/g.fgd");
    EXPECT_TRUE(g_RunnerSwitches.noAudio);
}

TEST_F(CommandLine, GameParameterFillsAnEmptySlotOne)
{
    Run_ParseCommandLine("orbit");
    Run_SetGameParameter("/games/g.fgd");
    EXPECT_EQ(Parameters(), (std::vector<std::string>{"orbit", "/games/g.fgd"}));
    // Slot 1 is taken this time, so the call leaves it as it is.
    Run_ParseCommandLine("orbit -game other.fgd");
    Run_SetGameParameter("/games/g.fgd");
    EXPECT_STREQ(Run_GetParameter(1), "-game");
}

TEST_F(CommandLine, OutputSwitchesAppendTheConsolesToFiles)
{
    TempFolder folder("orbit_cmdline");
    const std::string output = folder.Join("out.log");
    const std::string debug = folder.Join("debug.log");
    const std::string line = "orbit -headless -output " + output + " -debugoutput " + debug;
    Run_ParseCommandLine(line.c_str());

    g_pOutputConsole->Output("to the output file\n");
    g_pDebugConsole->Output("to the debug file\n");
    g_pTraceConsole->Output("the trace too\n");
    // Detached before the files are read, and here rather than in TearDown, which runs only after
    // `folder` has gone out of scope.
    Console_SetOutputFile(nullptr);
    Console_SetDebugOutputFile(nullptr);

    // The woken trace console writes where the output console writes.
    EXPECT_EQ(TempFolder::Read(output), "to the output file\nthe trace too\n");
    EXPECT_EQ(TempFolder::Read(debug), "to the debug file\n");
}

} // namespace
