// Connects the start-up, shutdown and frame hooks, and the seams that lower
// layers leave open (error reports, named constants, builtin variables,
// options), to the components that exist: the main window, the graphics
// device and its frame bracket, the message pump and the input state. Called
// once at the start of every pass, before any hook is used. Main thread only.
#pragma once

void Run_InstallServices();
