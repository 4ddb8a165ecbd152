// Helper programs of the runtime (the file dialog, the browser): started with
// an argument vector, never through a shell, and waited for.
#pragma once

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
