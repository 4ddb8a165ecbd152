// A program started with its standard output and error dropped, from an
// argument vector and an environment (this process's by default); the caller
// waits for it. The tests run outside tools (the Ogg encoders) and the game
// itself this way.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

extern char** environ;

// The child's id, or -1 when it could not be started. With `searchPath` the
// program is looked for in PATH, as a shell would.
inline pid_t QuietChild_Start(std::vector<std::string> arguments, char* const* environment = environ,
                              bool searchPath = false)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = searchPath ? posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environment)
                                   : posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : -1;
}
