/*
 * Finds and starts other programs, either capturing their output or letting them run alongside.
 * Platform_RunCapture blocks until the child has closed its output and ended.
 * Platform_StartProgram returns at once with a process id, which Platform_ProgramDone can then
 * poll, unless the start was detached and a background thread collects the exit status. Each child
 * must be waited for once, or it stays behind as a zombie.
 */
#include "platform/Platform_Spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/Platform_Process.h"

extern char** environ;

namespace {

bool IsExecutableFile(const std::string& path)
{
    // Directories often carry the execute permission too, so the check for a regular file is
    // needed beside access.
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool EnvironmentSet(const char* name)
{
    std::string value;
    return Platform_GetEnv(name, value) && !value.empty();
}

// Closes the descriptor when the scope ends.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor()
    {
        if (fd >= 0) close(fd);
    }
};

} // namespace

// Walks the PATH entries in order. With PATH "/usr/bin::/bin" and program "tool" it tries
// /usr/bin/tool, ./tool and /bin/tool, since an empty entry means the current directory. A name
// containing a slash is refused, as it would not be searched for on PATH.
bool Platform_FindOnPath(const char* program)
{
    if (program == nullptr || program[0] == '\0' || std::strchr(program, '/') != nullptr)
        return false;
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    const char* start = path;
    while (true) {
        const char* end = std::strchr(start, ':');
        std::string folder(start, end != nullptr ? size_t(end - start) : std::strlen(start));
        if (folder.empty()) folder.assign(1, '.');
        folder.push_back('/');
        folder.append(program);
        if (IsExecutableFile(folder)) return true;
        if (end == nullptr) return false;
        start = end + 1;
    }
}

bool Platform_HasDisplay()
{
    return EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY");
}

// Returns true once the child has been run and waited for, whatever its exit code. exitCode stays
// -1 if it could not be started or was ended by a signal.
bool Platform_RunCapture(const std::vector<std::string>& args, std::string& output, int& exitCode)
{
    output.clear();
    exitCode = -1;
    if (args.empty() || args[0].empty()) return false;

    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    // The argument array must end with a null pointer. The pointers refer into args, which has to
    // stay unchanged until the spawn returns.
    argv.push_back(nullptr);

    int fds[2];
    // O_CLOEXEC keeps both pipe ends from leaking into the child; the copy that dup2 places on
    // standard output does not carry the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    FileDescriptor readEnd{fds[0]};
    FileDescriptor writeEnd{fds[1]};

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return false;

    // The child holds its own copy; ours must go for the read to see the end.
    close(writeEnd.fd);
    // Marks the descriptor as closed so that the destructor does not close the same number again,
    // which might by then belong to another file.
    writeEnd.fd = -1;
    char block[4096];
    // All output is read before the wait below. A child that fills the pipe would block on its
    // write and never exit if the wait came first.
    while (true) {
        const ssize_t n = read(readEnd.fd, block, sizeof(block));
        if (n > 0) {
            output.append(block, size_t(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }

    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid) return false;
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

// Returns the process id, or -1 if nothing was started. Output and errors go wherever this process
// sends its own; only standard input is replaced.
int64_t Platform_StartProgram(const std::vector<std::string>& args, bool detach)
{
    if (args.empty() || args[0].empty()) return -1;
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    if (detach) {
        // This thread exists only to collect the exit status. For a detached program
        // Platform_ProgramDone therefore competes with it and may report -1 as the code.
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    return int64_t(pid);
}

// Polls without blocking and returns false while the program runs. The call that sees the end also
// consumes the status, so keep that exitCode: a later call finds no such child and reports true
// with -1.
bool Platform_ProgramDone(int64_t process, int& exitCode)
{
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(pid_t(process), &status, WNOHANG);
    } while (waited < 0 && errno == EINTR);
    if (waited == 0) return false;
    exitCode = waited == pid_t(process) && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}
