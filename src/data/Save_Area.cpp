#include "data/Save_Area.h"

#include <filesystem>
#include <system_error>

#include "foundation/Console.h"
#include "platform/Platform_Process.h"

namespace {

constexpr const char* kGameFolder = "orbit-courier/";

std::string s_folder;  // empty until set or first asked for

std::string WithSlash(std::string path)
{
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string DefaultFolder()
{
    std::string base;
    if (Platform_GetEnv("XDG_DATA_HOME", base) && !base.empty()) return WithSlash(base) + kGameFolder;
    std::string home;
    if (!Platform_GetEnv("HOME", home)) home.clear();
    return WithSlash(home) + ".local/share/" + kGameFolder;
}

// A name relative to the save folder whose every segment is a real name:
// not empty and not "..".
bool NameStaysInside(const std::string& name)
{
    if (name.empty() || name.front() == '/') return false;
    size_t start = 0;
    while (true) {
        const size_t end = name.find('/', start);
        const std::string segment = name.substr(start, end == std::string::npos ? end : end - start);
        if (segment.empty() || segment == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

} // namespace

void SaveArea_SetFolder(const std::string& path)
{
    s_folder = path.empty() ? std::string() : WithSlash(path);
}

std::string SaveArea_GetFolder()
{
    if (s_folder.empty()) s_folder = DefaultFolder();
    return s_folder;
}

bool SaveArea_ResolveWrite(const std::string& name, std::string* out)
{
    if (!NameStaysInside(name)) {
        g_pDebugConsole->Output("Error! not allowing save with filename '%s'.\n", name.c_str());
        return false;
    }
    const std::string full = SaveArea_GetFolder() + name;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path(), error);
    if (error) {
        g_pDebugConsole->Output("Cannot make the folder for '%s': %s\n", full.c_str(),
                                error.message().c_str());
        return false;
    }
    if (out != nullptr) *out = full;
    return true;
}
