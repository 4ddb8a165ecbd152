// The program's start: the passes of the outer run loop (one whole run of a
// game each: command line, initialisation, start-up, frames until the running
// flag falls, shutdown; another pass when another game is to be run), and the
// process services the rest of the runner leans on: the executable's path,
// the game folder and the per-user save prefix.
#pragma once

#include <string>

int Run_Main(int argc, char** argv);

// One pass in its parts, for a caller that turns the main loop itself, as
// Run_Main does until the running flag falls: the pass's command line read
// (Run_Arguments) and its game started (false only when the subsystems could
// not start; the running flag says whether the game did), one turn of the
// loop (a frame, the error log's flush, the window's messages), and the end
// of the pass, answering whether it ended in an error (or never started).
bool Run_BeginPass();
void Run_TurnMainLoop();
bool Run_EndPass();

// The executable's full path (UTF-8), made once and owned by this module.
const char* Win32_GetExePath();

// The game file's folder with a trailing "/", made on first use in a pass
// (empty while no game file is known); Win32_FreeWorkingDirectory forgets it.
const std::string& Win32_GetWorkingDirectory();
void Win32_FreeWorkingDirectory();

// The per-user folder for the game's files, "<data home>/<project name>/";
// empty while the game data gives no project name or no user folder is known
// (tried again on the next call). Win32_SetSavePrefix replaces it (empty:
// made again on the next call).
const std::string& Win32_GetSavePrefix();
void Win32_SetSavePrefix(const std::string& prefix);

// The game file of the process's first pass (empty for the embedded game).
const std::string& Run_FirstGameFile();
