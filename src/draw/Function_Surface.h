// The surface, screen-save and pixel-read builtins. What they read of the
// window and the room comes through hooks installed at start-up; a null hook
// stands for a window the size of the back buffer and a room of size 0.
#pragma once

#include <cstdint>

struct SurfaceBuiltinHooks {
    // Where the application surface is shown in the back buffer.
    void (*appSurfaceRect)(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) = nullptr;
    void (*clientSize)(int32_t& width, int32_t& height) = nullptr;
    // A room position through the view being drawn to a pixel of the target.
    void (*roomToPixel)(float x, float y, int32_t& pixelX, int32_t& pixelY) = nullptr;
    void (*roomSize)(int32_t& width, int32_t& height) = nullptr;
};
void Surface_SetBuiltinHooks(const SurfaceBuiltinHooks& hooks);

// surface_set_target as compiled game code calls it.
bool Surface_SetTargetDirect(int32_t surface);

void Function_Surface_Register();
