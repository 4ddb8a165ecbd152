#include "data/LoadSave.h"

#include <algorithm>

#include "data/IBuffer.h"
#include "data/Save_Area.h"
#include "data/Support_File.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "platform/Platform_File.h"

LoadSaveServices g_LoadSaveServices;
Whitelist g_ReadWhitelist;
Whitelist g_SaveWhitelist;

namespace {

// Whole-file reads go through a stream buffer of this size.
constexpr size_t kReadBufferSize = 32 * 1024;

std::string s_parentSaveFolder; // folded; empty when not launched by another game
LoadSaveChangeHook s_changeHook = nullptr;

// An absolute path with "." and ".." folded and no trailing separator ("/"
// stays "/"). ".." at the top stays at the top, as the system does.
std::string Fold(const std::string& absolute)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= absolute.size()) {
        size_t end = absolute.find('/', start);
        if (end == std::string::npos) end = absolute.size();
        const std::string part = absolute.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    if (parts.empty()) return "/";
    std::string folded;
    for (const std::string& part : parts)
        folded += "/" + part;
    return folded;
}

// A folder the shell told, folded; empty while unknown.
std::string FolderFrom(const std::string& (*source)())
{
    if (source == nullptr) return std::string();
    const std::string& folder = source();
    return folder.empty() ? std::string() : LoadSave_FullPath(folder.c_str());
}

std::string GameFolder() { return FolderFrom(g_LoadSaveServices.gameFolder); }
std::string WorkingFolder() { return FolderFrom(g_LoadSaveServices.workingFolder); }
std::string SaveFolder() { return LoadSave_FullPath(SaveArea_GetFolder().c_str()); }

// The full path of a name against a folded current directory ("" when the
// current directory is unknown and the name is relative).
std::string FullPathAgainst(const char* name, const std::string& current)
{
    if (name == nullptr || *name == '\0') return std::string();
    std::string path(name);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.front() != '/') {
        if (current.empty()) return std::string();
        path = current + "/" + path;
    }
    return Fold(path);
}

std::string CurrentFolder()
{
    const std::string current = Platform_CurrentDirectory();
    return current.empty() ? current : Fold(current);
}

std::string Join(const std::string& folder, const std::string& rest)
{
    if (rest.empty()) return folder;
    return folder == "/" ? "/" + rest : folder + "/" + rest;
}

// How much of a mapped path is resolved: all of it for reading and writing
// (the system follows every link there), its folders only for removing (a
// link is then removed itself).
enum class Resolve { Whole, Folders };

// The path `rest` below `folder`, once every link in the part that exists is
// resolved; false when that leads out of the folder, so a link in the save
// area cannot hand out a file elsewhere. Where it led then goes to `escaped`.
bool Confine(const std::string& folder, const std::string& rest, Resolve how, std::string& out,
             std::string* escaped = nullptr)
{
    std::string realFolder;
    if (!Platform_ResolvePath(folder, realFolder)) return false;
    const std::string mapped = Join(folder, rest);
    std::string real;
    if (how == Resolve::Whole || rest.empty()) {
        if (!Platform_ResolvePath(mapped, real)) return false;
    } else {
        const size_t slash = mapped.find_last_of('/');
        std::string realParent;
        if (!Platform_ResolvePath(slash == 0 ? "/" : mapped.substr(0, slash), realParent))
            return false;
        real = Join(realParent, mapped.substr(slash + 1));
    }
    if (!LoadSave_PathWithin(realFolder, real)) {
        if (escaped != nullptr) *escaped = real;
        return false;
    }
    out = real;
    return true;
}

// The first link on the way from `folder` down to `path` (below it); "" when
// none is there.
std::string FirstLinkBelow(const std::string& folder, const std::string& path)
{
    std::string rest;
    if (!LoadSave_PathWithin(folder, path, &rest)) return std::string();
    std::string at = folder;
    for (size_t start = 0; start < rest.size();) {
        const size_t slash = rest.find('/', start);
        const size_t end = slash == std::string::npos ? rest.size() : slash;
        at = Join(at, rest.substr(start, end - start));
        PlatformFileInfo info;
        if (Platform_FileStat(at.c_str(), info, false) && info.kind == PlatformFileKind::Link) return at;
        start = end + 1;
    }
    return std::string();
}

const WhitelistEntry* FindWhitelisted(const Whitelist& list, const std::string& fullPath,
                                      bool foldersOnly)
{
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->folder ? LoadSave_PathWithin(it->path, fullPath)
                       : !foldersOnly && it->path == fullPath)
            return &*it;
    }
    return nullptr;
}

// A whitelisted path as it is mapped: a picked file stays where the player
// picked it; a path in a whitelisted folder stays inside that folder.
std::string MapWhitelisted(const WhitelistEntry& entry, const std::string& fullPath, Resolve how)
{
    if (!entry.folder) return fullPath;
    std::string rest, out;
    LoadSave_PathWithin(entry.path, fullPath, &rest);
    return Confine(entry.path, rest, how, out) ? out : std::string();
}

// What a mapping is for, as its refusal line says it.
enum class Access { Read, Write };

std::string MapSave(const char* name, Resolve how, Access access)
{
    const std::string current = CurrentFolder();
    const std::string full = FullPathAgainst(name, current);
    if (full.empty()) return std::string();
    const WhitelistEntry* whitelisted = FindWhitelisted(g_SaveWhitelist, full, false);

    // The save area and the parent's come first: a path already there maps to
    // itself even when the current directory holds them (as a home folder does).
    const std::string save = SaveFolder();
    const std::string working = WorkingFolder();
    std::string rest, target;
    bool toParent = false;
    if (LoadSave_PathWithin(save, full, &rest)) {
        target = save;
    } else if (!s_parentSaveFolder.empty() && LoadSave_PathWithin(s_parentSaveFolder, full, &rest)) {
        target = s_parentSaveFolder;
        toParent = true;
    } else if ((!current.empty() && LoadSave_PathWithin(current, full, &rest)) ||
               (!working.empty() && LoadSave_PathWithin(working, full, &rest))) {
        target = save;
    }

    std::string mapped, escaped;
    if (!target.empty()) {
        Confine(target, rest, how, mapped, &escaped);
    } else if (whitelisted != nullptr) {
        mapped = MapWhitelisted(*whitelisted, full, how);
    }
    if (mapped.empty()) {
        const std::string link = escaped.empty() ? std::string() : FirstLinkBelow(target, Join(target, rest));
        if (!link.empty())
            g_pDebugConsole->Output("Error! not allowing the %s of '%s': the link '%s' leads to '%s', outside '%s'.\n",
                                    access == Access::Read ? "read" : "write", full.c_str(), link.c_str(),
                                    escaped.c_str(), target.c_str());
        else
            g_pDebugConsole->Output("Error! not allowing %s with filename '%s'.\n",
                                    access == Access::Read ? "read" : "save", full.c_str());
        return mapped;
    }
    if (whitelisted != nullptr && !target.empty()) {
        if (toParent)
            g_pDebugConsole->Output(
                "Warning! Save location - redirected to  parent app working dir: '%s'\n",
                mapped.c_str());
        else
            g_pDebugConsole->Output("Warning! Save location - redirected to: '%s'\n", mapped.c_str());
    }
    return mapped;
}

} // namespace

void LoadSave_SetParentSaveFolder(const std::string& folder)
{
    s_parentSaveFolder = folder.empty() ? std::string() : LoadSave_FullPath(folder.c_str());
}

void LoadSave_AddToWhitelist(Whitelist& list, const char* path, bool folder)
{
    const std::string full = LoadSave_FullPath(path);
    if (!full.empty()) list.push_back({full, folder});
}

bool LoadSave_IsWhitelisted(const Whitelist& list, const std::string& fullPath)
{
    return FindWhitelisted(list, fullPath, false) != nullptr;
}

bool LoadSave_IsUnderWhitelistedFolder(const Whitelist& list, const std::string& fullPath)
{
    return FindWhitelisted(list, fullPath, true) != nullptr;
}

std::string LoadSave_FullPath(const char* name)
{
    const bool relative = name != nullptr && *name != '\0' && *name != '/' && *name != '\\';
    return FullPathAgainst(name, relative ? CurrentFolder() : std::string());
}

bool LoadSave_PathWithin(const std::string& folder, const std::string& path, std::string* rest)
{
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0) return false;
    size_t restStart = folder.size();
    if (folder != "/" && path.size() > folder.size()) {
        // The folder's last name must end where the path's name ends.
        if (path[folder.size()] != '/') return false;
        ++restStart;
    }
    if (rest != nullptr) *rest = path.substr(std::min(restStart, path.size()));
    return true;
}

std::string LoadSave_MapReadPath(const char* name)
{
    const std::string current = CurrentFolder();
    const std::string full = FullPathAgainst(name, current);
    if (full.empty()) return std::string();
    // A file the player picked is read where it is, even below the current
    // directory (often the home folder here, which holds every picked file).
    const WhitelistEntry* whitelisted = FindWhitelisted(g_ReadWhitelist, full, false);
    if (whitelisted != nullptr && !whitelisted->folder) return full;
    const std::string game = GameFolder();
    const std::string working = WorkingFolder();
    std::string rest, mapped;
    if (!game.empty()) {
        // Names in the game folder read from there; other names under the
        // current directory or the working folder are taken from the game folder.
        if (LoadSave_PathWithin(game, full, &rest) ||
            (!current.empty() && LoadSave_PathWithin(current, full, &rest)) ||
            (!working.empty() && LoadSave_PathWithin(working, full, &rest))) {
            Confine(game, rest, Resolve::Whole, mapped);
            return mapped;
        }
    }
    return whitelisted != nullptr ? MapWhitelisted(*whitelisted, full, Resolve::Whole) : mapped;
}

std::string LoadSave_MapSavePath(const char* name)
{
    return MapSave(name, Resolve::Whole, Access::Write);
}

std::string LoadSave_MapSavePathToRead(const char* name)
{
    return MapSave(name, Resolve::Whole, Access::Read);
}

std::string LoadSave_MapRemovePath(const char* name)
{
    return MapSave(name, Resolve::Folders, Access::Write);
}

bool LoadSave_ReadPathExists(const char* name)
{
    return LoadSave_CanOpenForRead(LoadSave_MapReadPath(name).c_str());
}

bool LoadSave_SavePathExists(const char* name)
{
    return LoadSave_CanOpenForRead(LoadSave_MapSavePathToRead(name).c_str());
}

std::string LoadSave_FindToRead(const char* name)
{
    std::string path = LoadSave_MapSavePathToRead(name);
    if (LoadSave_CanOpenForRead(path.c_str())) return path;
    path = LoadSave_MapReadPath(name);
    return LoadSave_CanOpenForRead(path.c_str()) ? path : std::string();
}

void LoadSaveBlockFree::operator()(uint8_t* block) const
{
    MemoryManager_Free(block);
}

LoadSaveBlock LoadSave_ReadWholeFile(const char* path, size_t* size)
{
    if (size != nullptr) *size = 0;
    if (!File_Exists(path)) return nullptr;
    FILE* file = Platform_FileOpen(path, "rb");
    if (file == nullptr) return nullptr;
    std::setvbuf(file, nullptr, _IOFBF, kReadBufferSize);
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return nullptr;
    }
    // Every reader of the block keeps its sizes in 32 bits, and many put it
    // in a buffer: a larger file is never read, rather than read in part.
    if (uint64_t(length) > uint64_t(kBufferMaxSize)) {
        std::fclose(file);
        g_pDebugConsole->Output("File %s is not read: its %lld bytes are more than the %d a buffer holds\n", path,
                                static_cast<long long>(length), kBufferMaxSize);
        return nullptr;
    }
    LoadSaveBlock block(
        static_cast<uint8_t*>(MEMORY_ALLOC_CLEAR(length > 0 ? size_t(length) : size_t(1))));
    // A file that shrank meanwhile gives what is left of it.
    const size_t read = std::fread(block.get(), 1, size_t(length), file);
    std::fclose(file);
    if (size != nullptr) *size = read;
    return block;
}

LoadSaveBlock LoadSave_ReadFromReadPath(const char* name, size_t* size)
{
    return LoadSave_ReadWholeFile(LoadSave_MapReadPath(name).c_str(), size);
}

LoadSaveBlock LoadSave_ReadFromSaveArea(const char* name, size_t* size)
{
    return LoadSave_ReadWholeFile(LoadSave_MapSavePathToRead(name).c_str(), size);
}

LoadSaveBlock LoadSave_ReadFound(const char* name, size_t* size)
{
    return LoadSave_ReadWholeFile(LoadSave_FindToRead(name).c_str(), size);
}

bool LoadSave_WriteToSaveArea(const char* name, const void* data, size_t size,
                              std::string* writtenPath)
{
    const std::string path = LoadSave_MapSavePath(name);
    if (path.empty()) return false;
    File_CreateParentDirectories(path.c_str());
    const bool written = Platform_FileReplace(path.c_str(), data, size);
    LoadSave_NotifyChanged(path);
    if (written && writtenPath != nullptr) *writtenPath = path;
    return written;
}

bool LoadSave_DeleteInSaveArea(const char* name)
{
    const std::string path = LoadSave_MapRemovePath(name);
    if (path.empty()) return false;
    const bool removed = Platform_FileRemove(path.c_str());
    LoadSave_NotifyChanged(path);
    return removed;
}

FILE* LoadSave_OpenUtf8(const char* path, const char* mode)
{
    return Platform_FileOpen(path, mode);
}

bool LoadSave_CanOpenForRead(const char* path)
{
    if (!File_Exists(path)) return false;
    FILE* file = Platform_FileOpen(path, "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

bool LoadSave_IsRootOrAbove(const std::string& fullPath)
{
    std::vector<std::string> roots = {SaveFolder(), s_parentSaveFolder, GameFolder(),
                                      WorkingFolder(), CurrentFolder()};
    for (const Whitelist* list : {&g_ReadWhitelist, &g_SaveWhitelist})
        for (const WhitelistEntry& entry : *list)
            if (entry.folder) roots.push_back(entry.path);
    for (const std::string& root : roots) {
        if (root.empty()) continue;
        std::string real;
        if (LoadSave_PathWithin(fullPath, root) ||
            (Platform_ResolvePath(root, real) && LoadSave_PathWithin(fullPath, real)))
            return true;
    }
    return false;
}

void LoadSave_SetChangeHook(LoadSaveChangeHook hook)
{
    s_changeHook = hook;
}

void LoadSave_NotifyChanged(const std::string& path)
{
    if (s_changeHook != nullptr) s_changeHook(path);
}
