#include "shell/Run_Unflatten.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/Console.h"

namespace {

// The parts of a flattened name; empty when the name holds no "@" or any
// part could lead outside the folder.
std::vector<std::string> SafeParts(const std::string& name)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = name.find('@', start);
        parts.push_back(name.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    if (parts.size() < 2) return {};
    for (const std::string& part : parts) {
        if (part.empty() || part == "." || part == ".." ||
            part.find_first_of("/\\") != std::string::npos)
            return {};
    }
    return parts;
}

// Makes the folder under dirFd (or finds it) and opens it; -1 when it exists
// as anything but a real folder (a link could lead out of the game folder).
int OpenSubfolder(int dirFd, const std::string& part)
{
    if (mkdirat(dirFd, part.c_str(), 0755) != 0 && errno != EEXIST) return -1;
    return openat(dirFd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool IsCandidate(int dirFd, const char* name)
{
    if (name[0] == '.') return false;  // hidden
    struct stat st{};
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    // Folders, links, devices and read-only files stay where they are.
    return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) != 0;
}

// Moves without ever replacing: the link fails when the target exists.
bool MoveNoReplace(int fromFd, const std::string& from, int toFd, const std::string& to)
{
    if (linkat(fromFd, from.c_str(), toFd, to.c_str(), 0) != 0) return false;
    return unlinkat(fromFd, from.c_str(), 0) == 0;
}

bool Unflatten(int folderFd, const std::string& folder, const std::string& name)
{
    const std::vector<std::string> parts = SafeParts(name);
    if (parts.empty() || !IsCandidate(folderFd, name.c_str())) return false;

    int dirFd = dup(folderFd);
    std::string target;
    for (size_t i = 0; i + 1 < parts.size() && dirFd >= 0; ++i) {
        const int next = OpenSubfolder(dirFd, parts[i]);
        close(dirFd);
        dirFd = next;
        target += parts[i] + "/";
    }
    if (dirFd < 0) {
        g_pDebugConsole->Output("Cannot unflatten %s: a folder of it cannot be made\n", name.c_str());
        return false;
    }
    target += parts.back();
    const bool moved = MoveNoReplace(folderFd, name, dirFd, parts.back());
    close(dirFd);
    if (moved)
        g_pDebugConsole->Output("Unflattened %s%s to %s\n", folder.c_str(), name.c_str(),
                                target.c_str());
    else
        g_pDebugConsole->Output("Cannot unflatten %s: %s exists or cannot be written\n",
                                name.c_str(), target.c_str());
    return moved;
}

std::string WithSlash(const std::string& folder)
{
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

bool Win32_UnflattenFileName(const std::string& folder, const std::string& name)
{
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return false;
    const bool moved = Unflatten(folderFd, WithSlash(folder), name);
    close(folderFd);
    return moved;
}

int Win32_UnflattenAllFiles(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return 0;
    // The names are taken first: moving while listing could show a name twice.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name(entry->d_name);
        if (name.find('@') != std::string::npos) names.push_back(name);
    }
    int moved = 0;
    const int folderFd = dirfd(dir);
    for (const std::string& name : names)
        if (Unflatten(folderFd, WithSlash(folder), name)) ++moved;
    closedir(dir);
    return moved;
}
