// Helper programs of the runtime (the file dialog, the browser): started with
// an argument vector, never through a shell, and waited for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// True when an executable file of that name lies in a folder of PATH.
bool Platform_FindOnPath(const char* program);

// True when a graphical display is reachable (DISPLAY or WAYLAND_DISPLAY set).
bool Platform_HasDisplay();

// Runs args[0], looked up on PATH, with the arguments, and waits for it: its
// standard output is captured into `output`, its standard error discarded,
// its standard input empty. False when it could not be started; otherwise
// exitCode holds its exit status (-1 when a signal ended it).
bool Platform_RunCapture(const std::vector<std::string>& args, std::string& output, int& exitCode);

// Starts args[0] (looked up on PATH when it holds no "/") with the arguments,
// never through a shell; its standard input is empty, its output goes where
// ours goes. The process id, or -1 when it could not be started. A program
// started with `detach` is waited for by a thread of its own, so it never
// lingers once it ends; any other must be waited for with Platform_ProgramDone.
int64_t Platform_StartProgram(const std::vector<std::string>& args, bool detach);
// True once the program has ended (it is then reaped, and exitCode holds its
// status, -1 for a signal); false while it runs. Never blocks.
bool Platform_ProgramDone(int64_t process, int& exitCode);
