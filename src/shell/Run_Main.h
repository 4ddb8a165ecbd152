// The program's start: the banner, finding the game data, and the exit code.
// Start-up, the frame loop and shutdown grow here as the shell is built.
#pragma once

int Run_Main(int argc, char** argv);
