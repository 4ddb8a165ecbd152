#include "shell/Run_Main.h"

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_ErrorLog.h"
#include "foundation/Console.h"
#include "foundation/Shell_Services.h"
#include "platform/Platform_Process.h"
#include "shell/GameData_Header.h"
#include "shell/Run_CommandLine.h"
#include "shell/Run_Frame.h"
#include "shell/Run_FrameServices.h"
#include "shell/Run_StartUp.h"
#include "shell/Run_Unflatten.h"

namespace {

constexpr const char* kBesideDataFile = "data.fgd";
// The exit status of a run that did not start or ended in an error.
constexpr int kFailedRunStatus = 1;
// Freed memory held for reuse: a frame's driver scene with tens of thousands
// of sprites stays well under it.
constexpr size_t kFreedMemoryKept = size_t(64) << 20;

std::string s_workingDirectory;
std::string s_savePrefix;

// The project name as one folder name: separators and control characters
// become "_", and a name that would mean this folder or the one above it
// ("." or "..") is made of "_" instead. The game data is outside input; its
// name must not move the save area out of the user data folder.
std::string SafeFolderName(const std::string& name)
{
    std::string safe = name;
    for (char& c : safe) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) c = '_';
    }
    if (safe == "." || safe == "..") safe.assign(safe.size(), '_');
    return safe;
}

bool FileExists(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ExecutableFolder()
{
    const std::string full(Win32_GetExePath());
    const size_t slash = full.rfind('/');
    return slash == std::string::npos ? "." : full.substr(0, slash);
}

// Parses the pass's argument vector. The text form of the command line cannot
// carry a double quote, so the game paths are taken again from the vector as
// they stand.
void ParseArguments(const std::vector<std::string>& arguments)
{
    std::vector<const char*> argv;
    argv.reserve(arguments.size());
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    Run_ParseCommandLineArgs(int(argv.size()), argv.data());
    for (size_t i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "-game") g_RunnerSwitches.gameFile = arguments[i + 1];
        else if (arguments[i] == "-exit") g_RunnerSwitches.exitGame = arguments[i + 1];
    }
}

std::string& FirstGameFile()
{
    static std::string s_file;
    return s_file;
}

// Whether the game of the pass under way started.
bool s_passStarted = false;

}  // namespace

bool Run_BeginPass()
{
    g_RestartRequested = false;
    s_passStarted = false;
    const std::string beside = ExecutableFolder() + "/" + kBesideDataFile;
    g_RunnerSwitches.gameFile = FileExists(beside) ? beside : std::string();
    ParseArguments(Run_Arguments());
    if (!g_RunnerSwitches.gameFile.empty()) {
        std::error_code error;
        const std::filesystem::path full =
            std::filesystem::absolute(g_RunnerSwitches.gameFile, error);
        if (!error) g_RunnerSwitches.gameFile = full.string();
    }

    if (g_FirstPass) FirstGameFile() = g_RunnerSwitches.gameFile;
    if (!Run_InitSubsystems()) return false;
    g_PendingRoomChange = kRoomChangeNone;
    Run_StartUp();
    s_passStarted = g_GameRunning;
    return true;
}

void Run_TurnMainLoop()
{
    if (g_RunFrameServices.copyTouchPoints != nullptr) g_RunFrameServices.copyTouchPoints();
    Run_Frame();
    ErrorLog_Flush();
    Win32_PumpMessages();
}

bool Run_EndPass()
{
    const bool started = s_passStarted;
    // Another game to run also ends this one with the error-end code.
    const bool errorEnd = !started || g_ErrorExitCode != 0 ||
                          (g_PendingRoomChange == kRoomChangeErrorEnd && !Run_OtherGameRequested());
    if (!started) {
        g_pDebugConsole->Output("The game could not be started.\n");
        // A headless run shows neither boxes nor standard output; one line on
        // standard error says why the status is a failure, unless the step that
        // failed has already said so there.
        if (g_Headless && !Run_StartFailureReported())
            std::fprintf(stderr, "The game could not be started: see the debug output "
                                 "(-debugoutput <file>).\n");
    }

    Run_EndGame();
    Run_StopDevices();
    Win32_PostQuit();
    Run_Shutdown();
    Run_SetRestartArguments();
    Run_FreeGlobals();
    // The errors of the next game are new to it.
    ErrorLog_End();
    g_FirstPass = false;
    s_passStarted = false;
    return errorEnd;
}

namespace {

// One whole run of a game; answers whether it ended in an error (or never
// started).
bool RunPass()
{
    if (!Run_BeginPass()) return false;
    while (g_GameRunning) Run_TurnMainLoop();
    return Run_EndPass();
}

}  // namespace

const char* Win32_GetExePath()
{
    static const std::string s_path = [] {
        char path[4096];
        const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
        return n > 0 ? std::string(path, size_t(n)) : std::string();
    }();
    return s_path.c_str();
}

const std::string& Win32_GetWorkingDirectory()
{
    if (s_workingDirectory.empty()) {
        const std::string& game = g_RunnerSwitches.gameFile;
        const size_t slash = game.rfind('/');
        if (slash != std::string::npos) s_workingDirectory = game.substr(0, slash + 1);
    }
    return s_workingDirectory;
}

void Win32_FreeWorkingDirectory()
{
    s_workingDirectory.clear();
}

const std::string& Win32_GetSavePrefix()
{
    if (!s_savePrefix.empty() || g_GameDataHeader.projectName.empty()) return s_savePrefix;
    // The local and the roaming application-data folders are the same here.
    const std::string folder = Platform_GetUserDataFolder();
    if (folder.empty()) return s_savePrefix;
    s_savePrefix = folder + "/" + SafeFolderName(g_GameDataHeader.projectName) + "/";
    g_pTraceConsole->Output("SavePrePend = %s\n", s_savePrefix.c_str());
    return s_savePrefix;
}

void Win32_SetSavePrefix(const std::string& prefix)
{
    s_savePrefix = prefix;
}

const std::string& Run_FirstGameFile()
{
    return FirstGameFile();
}

int Run_Main(int argc, char** argv)
{
    Run_Arguments().assign(argv, argv + argc);
    // Once per process: the heap's setting stays, and later passes find the
    // files already in place.
    static bool s_unflattened = false;
    if (!s_unflattened) {
        s_unflattened = true;
        Platform_KeepFreedMemory(kFreedMemoryKept);
        Win32_UnflattenAllFiles(ExecutableFolder());
    }
    g_FirstPass = true;
    bool failed = false;
    do {
        failed = RunPass();
    } while (g_RestartRequested);
    if (!failed) return 0;
    return g_ErrorExitCode != 0 ? g_ErrorExitCode : kFailedRunStatus;
}
