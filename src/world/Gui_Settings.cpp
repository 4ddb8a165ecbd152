/*
 * Keeps the one set of GUI settings and derives the window-to-GUI matrix from it.
 * GUI_UpdateTransform rebuilds the matrix from the current sizes. GUI_WindowToGui only reads it,
 * so its answers follow the last update, or the identity matrix after a reset.
 */
#include "world/Gui_Settings.h"

#include <algorithm>

#include "foundation/Game_State.h"
#include "gpu/GR_D3D.h"

GuiSettings g_GuiSettings;

void GUI_ResetSettings()
{
    g_GuiSettings = GuiSettings();
}

RoomDrawRect GUI_UpdateTransform()
{
    GuiSettings& gui = g_GuiSettings;
    const float windowW = float(std::max(1, g_GRDevice.backBufferWidth));
    const float windowH = float(std::max(1, g_GRDevice.backBufferHeight));
    RoomDrawRect rect;
    float(&m)[4][4] = gui.windowToGui;
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
    m[0][1] = m[1][0] = m[3][0] = m[3][1] = 0.0f;
    if (gui.maximise) {
        // A scale of zero counts as 1, since both the rectangle and the matrix divide by it.
        const float scaleX = gui.scaleX != 0.0f ? gui.scaleX : 1.0f;
        const float scaleY = gui.scaleY != 0.0f ? gui.scaleY : 1.0f;
        const float offsetX = gui.offsetX == kGuiNoOffset ? 0.0f : gui.offsetX;
        const float offsetY = gui.offsetY == kGuiNoOffset ? 0.0f : gui.offsetY;
        // With scale 2, offset 100 and a window 800 wide, left is -50 and right 350; window x 100
        // lands on GUI x 0.
        rect.left = -offsetX / scaleX;
        rect.top = -offsetY / scaleY;
        rect.right = rect.left + windowW / scaleX;
        rect.bottom = rect.top + windowH / scaleY;
        m[0][0] = 1.0f / scaleX;
        m[1][1] = 1.0f / scaleY;
        m[3][0] = rect.left;
        m[3][1] = rect.top;
    } else {
        // A GUI of no size still needs a projection of some size to draw into.
        const float width = float(std::max(1, gui.width >= 0 ? gui.width : g_ApplicationSurfaceWidth));
        const float height = float(std::max(1, gui.height >= 0 ? gui.height : g_ApplicationSurfaceHeight));
        rect = {0.0f, 0.0f, width, height};
        // A GUI 320 wide in a window 1280 wide gives 0.25: window x 640 becomes 160.
        m[0][0] = width / windowW;
        m[1][1] = height / windowH;
    }
    gui.transformReady = true;
    return rect;
}

void GUI_WindowToGui(float x, float y, float& guiX, float& guiY)
{
    const float(&m)[4][4] = g_GuiSettings.windowToGui;
    guiX = float(double(x) * m[0][0] + double(y) * m[1][0] + m[3][0]);
    guiY = float(double(x) * m[0][1] + double(y) * m[1][1] + m[3][1]);
}
