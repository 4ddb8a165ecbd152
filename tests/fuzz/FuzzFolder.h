// A fuzz target's own folder in $TMPDIR, removed however the process ends: a
// crash or a sanitizer report ends it with no destructor run, so a small
// watcher process removes the folder once the target is gone.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

// Makes the folder `$TMPDIR/<prefix>XXXXXX` and answers its path. The watcher
// holds the read end of a pipe whose write end only the target holds: when
// the target ends, by any means, the read answers nothing and the watcher
// removes the folder. The watcher allocates nothing (another of the target's
// threads may hold the allocator's lock at the fork): it waits, then becomes
// `rm`. Any failure ends the process.
inline std::string FuzzFolder_Make(const char* prefix)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) std::abort();
    const pid_t watcher = fork();
    if (watcher < 0) std::abort();
    if (watcher == 0) {
        // Let go of the target's output, so that nothing reading it waits on
        // the watcher; then wait for the target to end.
        const int quiet = open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2; ++fd) dup2(quiet, fd);
        close(ends[1]);
        char byte;
        while (read(ends[0], &byte, 1) < 0 && errno == EINTR) {
        }
        execl("/bin/rm", "rm", "-rf", "--", pattern.c_str(), static_cast<char*>(nullptr));
        _exit(0);
    }
    close(ends[0]);  // the write end stays open for the target's whole life
    return pattern;
}
