// The GUI space game code draws its heads-up display in: a logical size of
// its own, the application surface's size, or the whole window with a scale
// and an offset; and the matrix that turns window points into GUI points.
// The settings outlive rooms; a new game data load resets them.
#pragma once

#include <cstdint>

#include "world/Room_Draw.h"

constexpr float kGuiNoOffset = 2147483648.0f;

struct GuiSettings {
    int32_t width = -1;   // negative: the application surface's size
    int32_t height = -1;
    bool maximise = false;  // the GUI covers the window, scaled and offset
    float offsetX = kGuiNoOffset, offsetY = kGuiNoOffset;
    float scaleX = 1.0f, scaleY = 1.0f;
    bool transformReady = false;  // the first room drawing has computed it
    // Window to GUI, row-major with the translation in the fourth row:
    // gui x = x * m[0][0] + y * m[1][0] + m[3][0].
    float windowToGui[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};
extern GuiSettings g_GuiSettings;

void GUI_ResetSettings();
// Recomputes the matrix for the back buffer's size and the application
// surface's and answers the GUI's rectangle in its own coordinates, which the
// whole window shows.
RoomDrawRect GUI_UpdateTransform();
// A window point in GUI coordinates, without rounding.
void GUI_WindowToGui(float x, float y, float& guiX, float& guiY);
