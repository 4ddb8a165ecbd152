/*
 * Checks the state a run starts from and leaves behind: the temporary folder, the arguments of the
 * next pass, the save prefix, the game and per-run globals, the report on standard error and the
 * optional services. The code under test works on environment variables and globals of the whole
 * process, so a value changed here and not put back is seen by later tests. The save prefix is
 * also kept between calls: an empty one is made from the user data folder and the project name
 * when asked for, and setting it to an empty string forces that again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "foundation/Game_State.h"
#include "foundation/Shell_Services.h"
#include "shell/GameData_Header.h"
#include "shell/Run_CommandLine.h"
#include "shell/Run_Frame.h"
#include "shell/Run_Main.h"
#include "shell/Run_Services.h"
#include "shell/Run_StartUp.h"

namespace {

using Arguments = std::vector<std::string>;

// The folder always ends in one slash: "/var/scratch" gains it and "/var/scratch/" stays as it is.
TEST(RunStartUp, TheTemporaryFolderComesFromTmpdirElseTmp)
{
    std::string saved;
    const char* had = std::getenv("TMPDIR");
    // The text is copied because setenv and unsetenv may invalidate what getenv returned;
    // afterwards the pointer only tells whether the variable was set.
    if (had != nullptr) saved = had;
    struct Case {
        // No value means the variable is unset, which differs from set but empty; both must lead
        // to "/tmp/".
        std::optional<std::string> tmpdir;
        const char* expected;
    } cases[] = {
        {std::nullopt, "/tmp/"},
        {"", "/tmp/"},
        {"/var/scratch", "/var/scratch/"},
        {"/var/scratch/", "/var/scratch/"},
    };
    for (const Case& c : cases) {
        if (c.tmpdir) setenv("TMPDIR", c.tmpdir->c_str(), 1);
        else unsetenv("TMPDIR");
        Run_FindTempDirectory();
        EXPECT_EQ(Run_GetTempDirectory(), c.expected) << c.tmpdir.value_or("(unset)");
    }
    if (had != nullptr) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
    // Runs after the variable is back, so that the folder kept for later tests is again the one of
    // the real environment.
    Run_FindTempDirectory();
}

// Keeps the runner's switches over a test and gives every case the same start. The error exit code
// is not covered, so the test sets it back itself.
class RestartArguments : public testing::Test {
protected:
    void SetUp() override
    {
        m_switches = g_RunnerSwitches;
        Reset();
    }
    // Called for each case as well as by SetUp, because Run_SetRestartArguments changes the
    // arguments, the flags and the save prefix that the next case would otherwise inherit.
    void Reset()
    {
        g_RestartRequested = false;
        g_LaunchedGame = false;
        Run_Arguments() = {"orbit-courier", "-game", "first.fgd"};
        Win32_SetSavePrefix("/save/first/");
    }
    void TearDown() override
    {
        g_RunnerSwitches = m_switches;
        g_LaunchedGame = false;
        g_RestartRequested = false;
        Win32_SetSavePrefix(std::string());
        Run_TakeOtherGameRequest();
    }
    RunnerSwitches m_switches;
};

TEST_F(RestartArguments, TheNextPassIsTheOtherGameTheWayBackOrNothing)
{
    const std::string exe = Win32_GetExePath();
    // Spaces, quotes and "-exit" within a file name must stay inside one argument, neither
    // splitting it nor counting as a switch.
    const std::string tricky = "/games/a \"b\" -exit c.fgd";
    struct Case {
        const char* name;
        std::optional<OtherGameRequest> request;
        std::string exitGame;
        bool restart;
        Arguments arguments;
        bool launched;
        std::string savePrefix;
    } cases[] = {
        {"other game, coming back", OtherGameRequest{tricky, "/save/other/", "/save/first/", "/games/first.fgd"},
         "", true, {exe, "-game", tricky, "-exit", "/games/first.fgd"}, true, "/save/other/"},
        {"other game, no way back", OtherGameRequest{"/games/b.fgd", "/save/b/", "", ""}, "", true,
         {exe, "-game", "/games/b.fgd"}, true, "/save/b/"},
        {"the other game ended", std::nullopt, "/games/first.fgd", true,
         {exe, "-game", "/games/first.fgd"}, false, ""},
        {"nothing follows", std::nullopt, "", false, {"orbit-courier", "-game", "first.fgd"}, false,
         "/save/first/"},
    };
    for (const Case& c : cases) {
        Reset();
        if (c.request) Run_RequestOtherGame(*c.request);
        g_RunnerSwitches.exitGame = c.exitGame;
        // A game to go back to implies that this one was launched by another, so both are set
        // together; the way back must then clear the flag.
        g_LaunchedGame = !c.exitGame.empty();
        g_ErrorExitCode = c.exitGame.empty() ? 0 : kErrorFatalExitCode;

        Run_SetRestartArguments();
        EXPECT_EQ(g_RestartRequested, c.restart) << c.name;
        EXPECT_EQ(Run_Arguments(), c.arguments) << c.name;
        EXPECT_EQ(g_LaunchedGame, c.launched) << c.name;
        EXPECT_FALSE(Run_OtherGameRequested()) << c.name << ": the request is forgotten";
        EXPECT_TRUE(g_RunnerSwitches.exitGame.empty()) << c.name;
        // With a project name, an empty prefix would be filled in by the getter; clearing the name
        // lets the way back show its "".
        g_GameDataHeader.projectName.clear();
        EXPECT_EQ(Win32_GetSavePrefix(), c.savePrefix) << c.name;
        if (!c.exitGame.empty()) {
            EXPECT_EQ(g_ErrorExitCode, 0) << "the other game's error stays behind";
        }
    }
    g_ErrorExitCode = 0;
}

TEST(RunStartUp, TheSavePrefixLiesUnderTheUserDataFolderOnlyWithAProjectName)
{
    std::string saved;
    const char* had = std::getenv("XDG_DATA_HOME");
    if (had != nullptr) saved = had;
    setenv("XDG_DATA_HOME", "/data/home", 1);
    const std::string project = g_GameDataHeader.projectName;

    g_GameDataHeader.projectName.clear();
    Win32_SetSavePrefix(std::string());
    EXPECT_EQ(Win32_GetSavePrefix(), "");
    g_GameDataHeader.projectName = "OrbitCourier";
    EXPECT_EQ(Win32_GetSavePrefix(), "/data/home/OrbitCourier/") << "tried again on the next call";

    // Drops the prefix made from the test's folder and name; otherwise "/data/home/OrbitCourier/"
    // would still be returned to later tests.
    Win32_SetSavePrefix(std::string());
    g_GameDataHeader.projectName = project;
    if (had != nullptr) setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

// The project name comes from the game data: it becomes one folder name below
// the user data folder whatever it holds, so the save area can never be the
// data folder itself, a folder above it or one beside it.
TEST(RunStartUp, TheProjectNameBecomesOneSafeFolderName)
{
    std::string saved;
    const char* had = std::getenv("XDG_DATA_HOME");
    if (had != nullptr) saved = had;
    setenv("XDG_DATA_HOME", "/data/home", 1);
    const std::string project = g_GameDataHeader.projectName;
    // Slashes, backslashes and control characters each become "_", while dots stay unless the
    // whole name is "." or "..". So "../.." becomes ".._..", a single folder, and "..." is kept.
    const struct {
        std::string name;
        std::string prefix;
    } cases[] = {
        {"Orbit Courier", "/data/home/Orbit Courier/"},
        {"orbit-courier_2.1", "/data/home/orbit-courier_2.1/"},
        {"..", "/data/home/__/"},
        {".", "/data/home/_/"},
        {"../..", "/data/home/.._../"},
        {"../../../..", "/data/home/.._.._.._../"},
        {"/etc", "/data/home/_etc/"},
        {"saves/../../x", "/data/home/saves_.._.._x/"},
        {"a\\..\\..", "/data/home/a_.._../"},
        {std::string("tab\tline\nend\x7f"), "/data/home/tab_line_end_/"},
        {"...", "/data/home/.../"},
    };
    for (const auto& c : cases) {
        g_GameDataHeader.projectName = c.name;
        // Without this the prefix of the first case would be returned for all the others, since a
        // new project name alone does not replace one already made.
        Win32_SetSavePrefix(std::string());
        EXPECT_EQ(Win32_GetSavePrefix(), c.prefix) << c.name;
    }

    Win32_SetSavePrefix(std::string());
    g_GameDataHeader.projectName = project;
    if (had != nullptr) setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

TEST(RunStartUp, GameStateIsResetAndThePerRunGlobalsFreed)
{
    // Each value set here differs from the one expected after the reset, so a global that the
    // reset skips fails its check.
    g_GameRunning = true;
    g_QuitRequested = true;
    g_PausedByDebugger = true;
    g_StepCounter = 12;
    g_DrawEnabled = false;
    g_Health = 3.0;
    g_Score = 40;
    Run_ResetGameState();
    EXPECT_FALSE(g_GameRunning);
    EXPECT_FALSE(g_QuitRequested);
    EXPECT_FALSE(g_PausedByDebugger);
    EXPECT_EQ(g_StepCounter, 0);
    EXPECT_TRUE(g_DrawEnabled);
    EXPECT_EQ(g_Health, 100.0);
    EXPECT_EQ(g_Score, 0);
    EXPECT_NE(g_CaptionScore, nullptr);

    const RunnerSwitches saved = g_RunnerSwitches;
    g_RunnerSwitches.gameFile = "/games/first.fgd";
    // Asked for before the globals are freed, so that the empty result afterwards shows the folder
    // was dropped along with the game file.
    EXPECT_EQ(Win32_GetWorkingDirectory(), "/games/");
    g_GameId = 7;
    g_ApplicationSurface = 3;
    g_ApplicationSurfaceWidth = 640;
    g_ApplicationSurfaceResizePending = true;
    Run_FreeGlobals();
    EXPECT_TRUE(g_RunnerSwitches.gameFile.empty());
    EXPECT_EQ(Win32_GetWorkingDirectory(), "") << "made again from the next game file";
    EXPECT_EQ(g_GameId, 0);
    EXPECT_EQ(g_ApplicationSurface, kNoSurface);
    EXPECT_EQ(g_ApplicationSurfaceWidth, -1);
    EXPECT_FALSE(g_ApplicationSurfaceResizePending);
    EXPECT_TRUE(g_ApplicationSurfaceDrawn);
    g_RunnerSwitches = saved;
}

TEST(RunStartUp, ASwitchTheGamesDataLeavesWithoutEffectIsNamedOnStandardError)
{
    const RunnerSwitches savedSwitches = g_RunnerSwitches;
    const uint8_t savedDebugOff = g_GameDataHeader.debugOff;
    struct Case {
        const char* name;
        uint8_t debugOff;
        const char* dumpFile;
        // True only when both conditions meet: the data turns the profiler off and a dump file was
        // named.
        bool told;
    } cases[] = {
        {"the data turns the profiler off", 1, "profile.txt", true},
        {"the profiler is on", 0, "profile.txt", false},
        {"no dump asked for", 1, "", false},
    };
    for (const Case& c : cases) {
        g_GameDataHeader.debugOff = c.debugOff;
        g_RunnerSwitches.profileDumpFile = c.dumpFile;
        // Each capture must be ended by GetCapturedStderr before the next begins, as googletest
        // allows one at a time.
        testing::internal::CaptureStderr();
        Run_ReportIdleSwitches();
        const std::string text = testing::internal::GetCapturedStderr();
        EXPECT_EQ(text.find("-profiledump has no effect for this game") != std::string::npos, c.told)
            << c.name << ": " << text;
    }
    g_RunnerSwitches = savedSwitches;
    g_GameDataHeader.debugOff = savedDebugOff;
}

TEST(RunStartUp, AServiceLeftEmptySucceedsAndASetOneAnswers)
{
    RunServices services;
    // An unset service counts as success, with or without arguments, so a caller can treat false
    // as a real failure.
    EXPECT_TRUE(Run_CallService(services.initGraphics));
    EXPECT_TRUE(Run_CallService(services.createMainWindow, 1, 2));
    services.initGraphics = [] { return false; };
    EXPECT_FALSE(Run_CallService(services.initGraphics));
    // Static, so that the lambda can write to it without a capture. The lambda returns nothing,
    // and such a service also counts as having succeeded.
    static int s_precision = 0;
    services.setCirclePrecision = [](int32_t precision) { s_precision = precision; };
    EXPECT_TRUE(Run_CallService(services.setCirclePrecision, 24));
    EXPECT_EQ(s_precision, 24);
}

}  // namespace
