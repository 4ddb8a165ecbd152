// Saving what the screen shows to an image file (action_snapshot).
#pragma once

#include <cstdint>
#include <vector>

// The graphics device's side: the current render target at the window's
// size, row by row from the top, four bytes a pixel.
struct ScreenPixels {
    int32_t width = 0;
    int32_t height = 0;
    bool bgra = false;  // blue first instead of red
    std::vector<uint8_t> pixels;
};
// False when there is no screen to read.
using ScreenReadHook = bool (*)(ScreenPixels& screen);
// Null: no screen.
void Screen_SetReadHook(ScreenReadHook hook);

class CBitmap32;

// The rectangle (x, y, w, h) of the screen as a 32-bit bitmap; what lies
// outside the screen reads as transparent black. False without a screen or
// for a size below 1.
bool Screen_GrabBitmap(int32_t x, int32_t y, int32_t w, int32_t h, CBitmap32& out);

// Writes the screen as a PNG file named below the save folder; an empty
// name is a (non-fatal) error, a name outside the save folder or a missing
// screen a note on the debug console, and then nothing is written.
bool Screen_SaveToFile(const char* name);
