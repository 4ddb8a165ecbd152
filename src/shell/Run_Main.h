// The program's start: the banner, the command line, finding and loading the
// game data, and the exit code. Start-up, the frame loop and shutdown grow
// here as the shell is built.
#pragma once

int Run_Main(int argc, char** argv);

// The executable's full path (UTF-8), made once and owned by this module.
const char* Win32_GetExePath();
