// The path rules every file of the game goes through. Reads come from the
// game folder, from files the player picked, and (through the save mapping)
// from the save area; writes land in the save area unless a dialog or a
// folder option whitelisted the place. The rules are the game's sandbox: a
// mapped path never leaves the folder it was mapped into, not by "..", not by
// a link. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The folders of the running game, told by the shell: the game folder (the
// game file's folder) and the working folder (what working_directory shows).
// Either may be empty while no game is loaded; a name is then never mapped
// into it.
struct LoadSaveServices {
    const std::string& (*gameFolder)() = nullptr;
    const std::string& (*workingFolder)() = nullptr;
};
extern LoadSaveServices g_LoadSaveServices;

// The save area of the game that launched this one (a game may write there);
// empty when this game was not launched by another.
void LoadSave_SetParentSaveFolder(const std::string& folder);

struct WhitelistEntry {
    std::string path;   // a full path, folded
    bool folder = false; // true: the folder and everything under it
};
using Whitelist = std::vector<WhitelistEntry>;
// Files picked in open dialogs; files picked in save dialogs and folders that
// options opened for writing. Entries stay for the whole run.
extern Whitelist g_ReadWhitelist;
extern Whitelist g_SaveWhitelist;

void LoadSave_AddToWhitelist(Whitelist& list, const char* path, bool folder);
// A file entry matches the same path exactly (names are case-sensitive here);
// a folder entry matches the folder and every path below it.
bool LoadSave_IsWhitelisted(const Whitelist& list, const std::string& fullPath);
bool LoadSave_IsUnderWhitelistedFolder(const Whitelist& list, const std::string& fullPath);

// The full path of a name: relative names resolve against the current
// directory, backslashes are separators, "." and ".." are folded away
// without looking at the disk. Empty for a null or empty name.
std::string LoadSave_FullPath(const char* name);

// True when `path` is `folder` or lies below it, whole names compared: the
// folder "/a/b" holds "/a/b/c" but not "/a/bc". The part below goes to rest
// ("" for the folder itself). Both are full, folded paths.
bool LoadSave_PathWithin(const std::string& folder, const std::string& path,
                         std::string* rest = nullptr);

// The path to read the name from, or "" when reading it is refused.
std::string LoadSave_MapReadPath(const char* name);
// The path to write the name to, or "" when writing it is refused (with a
// line on the debug console).
std::string LoadSave_MapSavePath(const char* name);
// The same mapping for reading the name from the save area: its refusal line
// speaks of a read.
std::string LoadSave_MapSavePathToRead(const char* name);
// The save mapping for removing the name: its folders are resolved, its last
// part is not, so that a link is removed itself and never what it leads to.
std::string LoadSave_MapRemovePath(const char* name);

// True when the mapped path exists as a file that opens for reading.
bool LoadSave_ReadPathExists(const char* name);
bool LoadSave_SavePathExists(const char* name);
// Where a reader of game files takes the name from: the save area's copy when
// there is one, else the read mapping's; "" when neither exists.
std::string LoadSave_FindToRead(const char* name);

// Whole files in memory-manager blocks.
struct LoadSaveBlockFree {
    void operator()(uint8_t* block) const;
};
using LoadSaveBlock = std::unique_ptr<uint8_t, LoadSaveBlockFree>;

// The whole file at a path (no mapping), in a zero-filled block of its size
// (one byte for an empty file); null when it does not open, and null with a
// line on the debug console when it is larger than a buffer holds
// (kBufferMaxSize), so that its size fits every 32-bit size it is put in.
// size may be null.
LoadSaveBlock LoadSave_ReadWholeFile(const char* path, size_t* size);
LoadSaveBlock LoadSave_ReadFromReadPath(const char* name, size_t* size);
LoadSaveBlock LoadSave_ReadFromSaveArea(const char* name, size_t* size);
// The whole file where LoadSave_FindToRead finds the name; null when neither
// mapping holds it.
LoadSaveBlock LoadSave_ReadFound(const char* name, size_t* size);
// Writes the whole file at the save mapping of the name, making its missing
// folders first; an earlier file is replaced only once every byte is written.
// False when the mapping refused the name or the write failed. The path
// written goes to writtenPath when given.
bool LoadSave_WriteToSaveArea(const char* name, const void* data, size_t size,
                              std::string* writtenPath = nullptr);
// Removes the file at the remove mapping of the name (a link is removed
// itself); true when it was removed.
bool LoadSave_DeleteInSaveArea(const char* name);

// Opens a path as it is (no mapping); null on failure.
FILE* LoadSave_OpenUtf8(const char* path, const char* mode);
bool LoadSave_CanOpenForRead(const char* path);

// True when the folder is one the mappings map into (the save area, the game
// and working folders, the parent save folder, a whitelisted folder, the
// current directory), or holds one of them. Such folders are never removed.
bool LoadSave_IsRootOrAbove(const std::string& fullPath);

// Told of every file or folder the rules change (written, removed), with its
// full path, so that copies kept in memory can be dropped. One listener.
using LoadSaveChangeHook = void (*)(const std::string& path);
void LoadSave_SetChangeHook(LoadSaveChangeHook hook);
void LoadSave_NotifyChanged(const std::string& path);
