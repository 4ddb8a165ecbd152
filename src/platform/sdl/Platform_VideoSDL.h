// The start of the SDL video subsystem shared by the window and GL layers.
#pragma once

#include <string>

struct SDL_Window;

// Takes one start of the video subsystem (the caller ends it with
// SDL_QuitSubSystem). The first success of the process keeps a start of its
// own and the GL driver loaded until the process ends, so the display stays
// open from the first query to the last window. False, with the reason in
// error, when video cannot start or could only start a driver that shows
// nothing (unless SDL_VIDEODRIVER named it).
bool Platform_SDL_StartVideo(std::string& error);
// The GL version, profile and buffers the runner's windows and contexts ask for.
void Platform_SDL_SetGLAttributes();
// The size a full-screen window has on the display server, where that differs
// from what SDL reports; false when SDL's own answer stands.
bool Platform_SDL_FullScreenServerSize(SDL_Window* window, int& width, int& height);
// Records, for a window just made, the size of the GL surface it keeps when
// the video driver fixes that surface at the window's first size.
void Platform_SDL_NoteSurfaceSize(SDL_Window* window);
