/*
 * Wraps the POSIX file calls so that failures come back as false, null or an empty string. Paths
 * are split into a folder and a last name where work must happen beside or below that folder:
 * replacing a file goes through a temporary neighbour and a rename, and removing a tree walks down
 * from an open parent folder. Links met while listing or removing are reported or unlinked as
 * links, not followed. Resolving a path also accepts one whose last parts do not exist yet.
 */
#include "platform/Platform_File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

PlatformFileKind KindOf(mode_t mode)
{
    if (S_ISREG(mode)) return PlatformFileKind::File;
    if (S_ISDIR(mode)) return PlatformFileKind::Folder;
    if (S_ISLNK(mode)) return PlatformFileKind::Link;
    return PlatformFileKind::Other;
}

PlatformFileKind KindOf(unsigned char type)
{
    switch (type) {
    case DT_REG: return PlatformFileKind::File;
    case DT_DIR: return PlatformFileKind::Folder;
    case DT_LNK: return PlatformFileKind::Link;
    default: return PlatformFileKind::Other;
    }
}

// The kind of a folder entry without following it.
PlatformFileKind EntryKind(int folderFd, const dirent* entry)
{
    // Some file systems leave d_type unknown; only then is the extra stat made. An entry that has
    // vanished by then is None.
    if (entry->d_type != DT_UNKNOWN) return KindOf(entry->d_type);
    struct stat st{};
    if (fstatat(folderFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return PlatformFileKind::None;
    return KindOf(st.st_mode);
}

bool IsDotEntry(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The folder part and the last name of a path ("/" for a name at the top).
void SplitLast(const std::string& path, std::string& folder, std::string& name)
{
    // "/a/b" gives "/a" and "b", "/b" gives "/" and "b", a bare "b" gives "." and "b". A path
    // ending in a slash gives an empty name, which callers refuse.
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder.assign(1, '.');
        name = path;
        return;
    }
    folder.assign(path, 0, slash == 0 ? 1 : slash);
    name.assign(path, slash + 1);
}

std::string WithoutTrailingSlashes(std::string path)
{
    // The size test keeps "/" itself from becoming empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool WriteAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // One write may take only part of the data, so the loop goes on from where it stopped; a
        // signal before any byte was written just repeats it.
        const ssize_t n = write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

// Removes the folder `name` of the open folder `parentFd` with its contents.
bool RemoveTreeAt(int parentFd, const char* name)
{
    // O_NOFOLLOW makes this fail on a link, so the removal cannot wander into a folder outside the
    // tree.
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // On success the stream owns the descriptor and closedir closes it; only the failure path
    // closes it by hand.
    DIR* folder = fdopendir(fd);
    if (folder == nullptr) {
        close(fd);
        return false;
    }
    bool ok = true;
    while (const dirent* entry = readdir(folder)) {
        if (IsDotEntry(entry->d_name)) continue;
        if (EntryKind(dirfd(folder), entry) == PlatformFileKind::Folder)
            ok = RemoveTreeAt(dirfd(folder), entry->d_name);
        else
            ok = unlinkat(dirfd(folder), entry->d_name, 0) == 0;
        // The first failure ends the walk at every level. What was already removed stays removed.
        if (!ok) break;
    }
    closedir(folder);
    // A folder can only be removed once it is empty, hence after its contents.
    return ok && unlinkat(parentFd, name, AT_REMOVEDIR) == 0;
}

} // namespace

bool Platform_FileStat(const char* path, PlatformFileInfo& info, bool followLinks)
{
    // Reset before any check, so a failed call leaves default values and not those of an earlier
    // one.
    info = PlatformFileInfo{};
    struct stat st{};
    if (path == nullptr || *path == '\0') return false;
    if ((followLinks ? stat(path, &st) : lstat(path, &st)) != 0) return false;
    info.kind = KindOf(st.st_mode);
    info.device = uint64_t(st.st_dev);
    info.inode = uint64_t(st.st_ino);
    info.size = uint64_t(st.st_size);
    info.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    info.changedNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return true;
}

FILE* Platform_FileOpen(const char* path, const char* mode)
{
    if (path == nullptr || *path == '\0' || mode == nullptr) return nullptr;
    // The "e" flag of the C library opens the file close-on-exec, so programs started later do not
    // inherit it.
    const std::string withCloseOnExec = std::string(mode) + "e";
    return std::fopen(path, withCloseOnExec.c_str());
}

bool Platform_FileRename(const char* from, const char* to)
{
    return from != nullptr && to != nullptr && std::rename(from, to) == 0;
}

bool Platform_FileRemove(const char* path)
{
    return path != nullptr && unlink(path) == 0;
}

// Writes the whole content to a temporary file first, then renames it over the path: a reader
// opening the path finds the old content or the new, never half of it.
bool Platform_FileReplace(const char* path, const void* data, size_t size)
{
    if (path == nullptr || *path == '\0') return false;
    std::string folder, name;
    SplitLast(path, folder, name);
    if (name.empty()) return false;
    // A hidden name of our own in the same folder, so the rename stays within
    // one file system; O_EXCL never takes over a file that is there.
    static std::atomic<unsigned> s_counter{0};
    std::string temporary;
    int fd = -1;
    // A name already taken moves on to the next counter value, at most 100 times; any other error
    // would only repeat, so it ends the call.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder + "/.orbit-" + std::to_string(getpid()) + "-" +
                    std::to_string(s_counter++) + ".tmp";
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    const bool written = WriteAll(fd, data, size);
    // Closed even after a failed write, and its result counts because some file systems report
    // write errors only here.
    const bool closed = close(fd) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool Platform_FolderMake(const char* path)
{
    return path != nullptr && mkdir(path, 0777) == 0;
}

bool Platform_FolderRemove(const char* path)
{
    return path != nullptr && rmdir(path) == 0;
}

bool Platform_FolderRemoveTree(const char* path)
{
    if (path == nullptr || *path == '\0') return false;
    std::string folder, name;
    SplitLast(WithoutTrailingSlashes(path), folder, name);
    // "/" leaves an empty name, and "." or ".." would not name an entry that can be removed from
    // its parent.
    if (name.empty() || IsDotEntry(name.c_str())) return false;
    const int parentFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return false;
    const bool removed = RemoveTreeAt(parentFd, name.c_str());
    close(parentFd);
    return removed;
}

bool Platform_FolderList(const char* path, std::vector<PlatformFolderEntry>& entries)
{
    entries.clear();
    if (path == nullptr || *path == '\0') return false;
    DIR* folder = opendir(path);
    if (folder == nullptr) return false;
    while (const dirent* entry = readdir(folder)) {
        if (IsDotEntry(entry->d_name)) continue;
        entries.push_back({entry->d_name, EntryKind(dirfd(folder), entry)});
    }
    closedir(folder);
    return true;
}

std::string Platform_CurrentDirectory()
{
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof(buffer)) == nullptr) return std::string();
    return buffer;
}

// Finds the longest existing front part, resolves its links and puts the missing rest back. If
// only "/data" exists and links to "/mnt/d", "/data/new/file" becomes "/mnt/d/new/file".
bool Platform_ResolvePath(const std::string& absolutePath, std::string& resolved)
{
    if (absolutePath.empty() || absolutePath.front() != '/') return false;
    std::string existing = WithoutTrailingSlashes(absolutePath);
    std::string rest; // "/name/name": the part found missing so far
    while (true) {
        struct stat st{};
        // lstat also finds a link whose target is missing; the walk stops there and realpath then
        // fails, so such a path is refused.
        if (lstat(existing.c_str(), &st) == 0) break;
        if (errno != ENOENT && errno != ENOTDIR) return false;
        const size_t slash = existing.find_last_of('/');
        const std::string name = existing.substr(slash + 1);
        // Appended as it stands, a ".." would climb out of what was resolved.
        if (name == "." || name == "..") return false;
        rest = "/" + name + rest;
        // The walk ends at "/" at the latest, since the root exists.
        existing = slash == 0 ? "/" : existing.substr(0, slash);
    }
    char* real = realpath(existing.c_str(), nullptr);
    if (real == nullptr) return false;
    resolved = real;
    std::free(real);
    // Joining "/" and "/name" directly would give "//name".
    if (resolved == "/" && !rest.empty())
        resolved = rest;
    else
        resolved += rest;
    return true;
}

bool Platform_FileWritable(const char* path)
{
    // access checks with the real user and group ids of the process, not the effective ones.
    return path != nullptr && access(path, W_OK) == 0;
}
