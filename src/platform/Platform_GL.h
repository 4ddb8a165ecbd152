// GL contexts and the display's modes. A context is made on a window of the
// window layer, or on a hidden window of its own for drawing with no display
// (the offscreen video driver gives one with no display at all). The graphics
// device's GL backend loads every entry point through Platform_GL_GetProcAddress.
#pragma once

#include <string>

// A window of the window layer; the layer that creates it passes it here.
struct PlatformWindow;
// A GL 3.3 core context and the window it draws into.
struct PlatformGLContext;

// Makes a context on the window, or, when window is null, on a hidden window
// of width x height. Returns null (and keeps the reason for
// Platform_GL_LastError) when no context can be made. The context is current
// on the calling thread afterwards.
PlatformGLContext* Platform_GL_CreateContext(PlatformWindow* window, int width, int height);
void Platform_GL_DestroyContext(PlatformGLContext* context);
bool Platform_GL_MakeCurrent(PlatformGLContext* context);
// The address of a GL entry point of the current context, or null.
void* Platform_GL_GetProcAddress(const char* name);
// 1: wait for the vertical blank on every swap; 0: swap at once. False when
// the driver refuses the setting.
bool Platform_GL_SetSwapInterval(int interval);
void Platform_GL_Swap(PlatformGLContext* context);
// The size of the context's window in pixels.
void Platform_GL_GetDrawableSize(PlatformGLContext* context, int& width, int& height);
const char* Platform_GL_LastError();

struct PlatformDisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int refreshRate = 0;  // 0 when unknown
};

// The displays and their modes; every query answers 0 or false when the video
// system cannot be started (no display).
int Platform_Display_Count();
// The mode the display is in now.
bool Platform_Display_GetDesktopMode(int display, PlatformDisplayMode& mode);
bool Platform_Display_GetBounds(int display, int& x, int& y, int& width, int& height);
int Platform_Display_GetModeCount(int display);
bool Platform_Display_GetMode(int display, int index, PlatformDisplayMode& mode);
bool Platform_Display_GetName(int display, std::string& name);
// Whether the display offers a mode that matches every value above 0.
bool Platform_Display_TestMode(int display, const PlatformDisplayMode& mode);
// Changes the desktop's mode; this platform does not change the desktop for a
// windowed program, so it answers false.
bool Platform_Display_SetMode(int display, const PlatformDisplayMode& mode);
bool Platform_Display_GetMousePosition(int& x, int& y);
void Platform_Display_SetMousePosition(int x, int y);
