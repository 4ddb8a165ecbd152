#include "shell/Run_Main.h"

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Console.h"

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
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return ".";
    path[n] = '\0';
    std::string full(path);
    size_t slash = full.rfind('/');
    return slash == std::string::npos ? "." : full.substr(0, slash);
}

// The game data to run: "-game FILE", else "data.fgd" beside the executable.
// Empty when there is none (the embedded data arrives with the packer).
std::string FindGameData(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-game") == 0) return argv[i + 1];
    std::string beside = ExecutableFolder() + "/data.fgd";
    return FileExists(beside) ? beside : std::string();
}

}  // namespace

int Run_Main(int argc, char** argv)
{
    g_pDebugConsole->Output("Orbit Courier - %s %d.%d\n", kRunnerName, kVersionMajor,
                            kVersionMinor);
    std::string data = FindGameData(argc, argv);
    if (data.empty()) {
        g_pDebugConsole->Output("No game data to run: this build carries none, there is no "
                                "data.fgd beside the executable and no -game FILE was given.\n");
        return 1;
    }
    if (!FileExists(data)) {
        g_pDebugConsole->Output("Game data file %s not found.\n", data.c_str());
        return 1;
    }
    g_pDebugConsole->Output("Game data %s found, but this build cannot run games yet.\n",
                            data.c_str());
    return 1;
}
