#include "shell/Run_Main.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Console.h"
#include "foundation/Variable_BuiltIn.h"
#include "code/Code_Constant.h"
#include "shell/Dialog_Message.h"
#include "shell/Run_CommandLine.h"
#include "shell/Runner_Form.h"

namespace {

constexpr const char* kRunnerName = "Forgeloom runner";
constexpr int kVersionMajor = 0;
constexpr int kVersionMinor = 1;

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

// Loads the game and prepares it; false after telling the player why not.
bool LoadAndPrepare()
{
    if (!RunnerLoadGame()) return false;
    g_pTraceConsole->Output("Get Resolution\n");
    if (!GameData_ReadHeaders(Runner_GameData(), Runner_GameDataSize())) {
        Dialog_ShowMessage("The game data is damaged and cannot be read: see the debug output.");
        return false;
    }
    if (!LoadGameData()) {
        g_pDebugConsole->Output("Failed to load the game\n");
        Dialog_ShowMessage("Failed to load the game: see the debug output.");
        return false;
    }
    g_pTraceConsole->Output("PrepareGame()\n");
    return PrepareGame();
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

int Run_Main(int argc, char** argv)
{
    g_pDebugConsole->Output("Orbit Courier - %s %d.%d\n", kRunnerName, kVersionMajor,
                            kVersionMinor);
    // "data.fgd" beside the executable is the game file unless "-game" names another.
    const std::string beside = ExecutableFolder() + "/data.fgd";
    g_RunnerSwitches.gameFile = FileExists(beside) ? beside : std::string();
    Run_ParseCommandLineArgs(argc, argv);
    Variable_Init();
    Constant_RegisterBuiltins();

    const bool loaded = LoadAndPrepare();
    if (loaded)
        g_pDebugConsole->Output("The game data %s is loaded, but this build cannot run games "
                                "yet: the frame loop is still to come.\n",
                                Runner_GameFilePath().c_str());
    Runner_FreeGameData();
    return loaded ? 0 : 1;
}
