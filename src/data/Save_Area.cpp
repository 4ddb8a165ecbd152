#include "data/Save_Area.h"

#include "data/LoadSave.h"
#include "data/Support_File.h"
#include "foundation/Console.h"
#include "platform/Platform_Process.h"

namespace {

constexpr const char* kGameFolder = "orbit-courier/";

std::string s_folder;  // empty until set
SaveAreaPrefixSource s_prefixSource = nullptr;

std::string WithSlash(std::string path)
{
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string DefaultFolder()
{
    if (s_prefixSource != nullptr) {
        const std::string& prefix = s_prefixSource();
        if (!prefix.empty()) return WithSlash(prefix);
    }
    return WithSlash(Platform_GetUserDataFolder()) + kGameFolder;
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

void SaveArea_SetPrefixSource(SaveAreaPrefixSource source)
{
    s_prefixSource = source;
}

std::string SaveArea_GetFolder()
{
    return s_folder.empty() ? DefaultFolder() : s_folder;
}

bool SaveArea_ResolveWrite(const std::string& name, std::string* out)
{
    // A full path is left to the save mapping, which keeps one inside the
    // save area where it is and refuses one elsewhere; its segments follow
    // the same rule as a relative name's.
    const bool absolute = !name.empty() && name.front() == '/';
    if (!NameStaysInside(absolute ? name.substr(1) : name)) {
        g_pDebugConsole->Output("Error! not allowing save with filename '%s'.\n", name.c_str());
        return false;
    }
    // The same rules as every other file the game writes (a link in the save
    // area cannot lead the file out of it).
    const std::string full = LoadSave_MapSavePath(name.c_str());
    if (full.empty()) return false;
    File_CreateParentDirectories(full.c_str());
    if (!Directory_Exists(File_GetDirectoryPart(full.c_str()).c_str())) {
        g_pDebugConsole->Output("Cannot make the folder for '%s'\n", full.c_str());
        return false;
    }
    if (out != nullptr) *out = full;
    return true;
}

bool SaveArea_NameStaysInside(const std::string& name)
{
    return NameStaysInside(name);
}
