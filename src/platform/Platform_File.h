// The file system as the runtime's file code uses it: open, stat, rename,
// remove, make and walk folders, and the resolution of links in a path.
// Paths are UTF-8 byte strings handed to the system as they are. Nothing
// here decides which paths a game may use; the save-area rules above do.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum class PlatformFileKind : uint8_t { None, File, Folder, Link, Other };

// What stat tells of one path. Device, inode, size and the two change times
// together tell whether a file is still the one seen earlier.
struct PlatformFileInfo {
    PlatformFileKind kind = PlatformFileKind::None;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;

    bool SameFileAs(const PlatformFileInfo& other) const
    {
        return kind == other.kind && device == other.device && inode == other.inode &&
               size == other.size && modifiedNs == other.modifiedNs &&
               changedNs == other.changedNs;
    }
};

// False (kind None) when the path does not exist or cannot be examined. With
// followLinks false a link is reported as a link, not as what it leads to.
bool Platform_FileStat(const char* path, PlatformFileInfo& info, bool followLinks);

// fopen, with the close-on-exec flag so helper programs inherit no files.
FILE* Platform_FileOpen(const char* path, const char* mode);

// Renames within one file system, replacing a file at `to`.
bool Platform_FileRename(const char* from, const char* to);

// Removes a file, or a link itself: never what a link leads to.
bool Platform_FileRemove(const char* path);

// Writes the bytes to a new file beside `path` and renames it over `path`,
// so that a write that fails half-way leaves the earlier file whole. A link
// at `path` is replaced, not followed.
bool Platform_FileReplace(const char* path, const void* data, size_t size);

bool Platform_FolderMake(const char* path);
// Removes an empty folder.
bool Platform_FolderRemove(const char* path);

// Removes the folder and everything in it, entry by entry in listing order; a
// link inside is removed as a link and never followed, and a link given as
// the folder itself is not removed. The first failure stops the walk with
// false, leaving the rest in place.
bool Platform_FolderRemoveTree(const char* path);

struct PlatformFolderEntry {
    std::string name;
    PlatformFileKind kind = PlatformFileKind::None; // links reported as links
};
// The entries of a folder other than "." and "..", in listing order; false
// when it cannot be listed.
bool Platform_FolderList(const char* path, std::vector<PlatformFolderEntry>& entries);

// The process's current folder, without a trailing separator (empty when it
// cannot be told).
std::string Platform_CurrentDirectory();

// The absolute path with every link and "."/".." resolved in the part of it
// that exists; the missing rest is appended as it stands. False when a part
// that exists cannot be resolved (a dangling link, a loop, no permission),
// since what it would lead to cannot be told.
bool Platform_ResolvePath(const std::string& absolutePath, std::string& resolved);

// True when the process may write the path (a link is followed).
bool Platform_FileWritable(const char* path);
