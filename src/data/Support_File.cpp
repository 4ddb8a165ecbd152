/*
 * Asks the platform layer about files and folders, makes and removes folders, and cuts path text
 * into folder, name, drive and extension. The cutting works on the text alone and does not need
 * the path to exist. Making a path climbs through its parents until one exists, then creates
 * downwards; removing a tree first asks the save-area rules and afterwards tells the save layer.
 */
#include "data/Support_File.h"

#include "data/LoadSave.h"
#include "foundation/Console.h"
#include "platform/Platform_File.h"

namespace {

bool IsKind(const char* path, PlatformFileKind kind)
{
    PlatformFileInfo info;
    return path != nullptr && Platform_FileStat(path, info, true) && info.kind == kind;
}

std::string WithoutTrailingSeparator(std::string path)
{
    if (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

} // namespace

bool File_Exists(const char* path)
{
    return IsKind(path, PlatformFileKind::File);
}

bool Directory_Exists(const char* path)
{
    return IsKind(path, PlatformFileKind::Folder);
}

std::string File_GetDirectoryPart(const char* path)
{
    if (path == nullptr) return std::string();
    const std::string text(path);
    const size_t separator = text.find_last_of("/\\");
    if (separator == std::string::npos) return std::string();
    // "/save" has its only separator at 0 and gives "/"; "a/b.txt" gives "a".
    return separator == 0 ? std::string("/") : text.substr(0, separator);
}

bool Directory_CreateOne(const char* path)
{
    return Platform_FolderMake(path);
}

bool Directory_CreatePath(const char* path)
{
    if (path == nullptr || *path == '\0') return false;
    const std::string folder = WithoutTrailingSeparator(path);
    if (Directory_Exists(folder.c_str())) return true;
    const std::string parent = File_GetDirectoryPart(folder.c_str());
    // This ends the climb: "/" is its own parent and a bare name has none. With only "/a" there,
    // "/a/b/c" makes "/a/b" and then "/a/b/c".
    if (parent.empty() || parent == folder) return false;
    return Directory_CreatePath(parent.c_str()) && Directory_CreateOne(folder.c_str());
}

void File_CreateParentDirectories(const char* path)
{
    const std::string parent = File_GetDirectoryPart(path);
    if (!parent.empty()) Directory_CreatePath(parent.c_str());
}

bool Directory_Delete(const char* path)
{
    if (path == nullptr || *path == '\0') return false;
    const std::string full = LoadSave_FullPath(path);
    if (LoadSave_IsRootOrAbove(full)) {
        g_pDebugConsole->Output("Error! not allowing the folder '%s' to be deleted.\n", full.c_str());
        return false;
    }
    const bool removed = Platform_FolderRemoveTree(full.c_str());
    // Sent whether or not the removal succeeded.
    LoadSave_NotifyChanged(full);
    return removed;
}

std::string File_GetNamePart(const char* path)
{
    if (path == nullptr) return std::string();
    const std::string text(path);
    const size_t separator = text.find_last_of("/\\");
    return separator == std::string::npos ? text : text.substr(separator + 1);
}

std::string File_GetDrivePart(const char* path)
{
    // The test of path[0] comes first so that path[1] is not read past the end of an empty text.
    if (path == nullptr || path[0] == '\0' || path[1] != ':') return std::string();
    const char letter = path[0];
    const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    return isLetter ? std::string(path, 2) : std::string();
}

std::string File_GetExtension(const char* path)
{
    const std::string name = File_GetNamePart(path);
    const size_t dot = name.find_last_of('.');
    // Searching the name part alone keeps "v1.2/save" from yielding ".2/save"; "a.tar.gz" gives
    // ".gz".
    return dot == std::string::npos ? std::string() : name.substr(dot);
}
