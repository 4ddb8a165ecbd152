// The builtins of the GUI space and of the device pointers in it: the GUI's
// size or the whole window at a scale and an offset, and a device's raw
// window position and its GUI position.
#include <cmath>

#include "code/Code_Function.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "gpu/GR_D3D.h"
#include "shell/IO_Main.h"
#include "shell/Window_Main.h"
#include "world/Gui_Settings.h"

namespace {

constexpr int32_t kDevices = 10;

void ApplyAtOnce()
{
    if (g_GuiSettings.transformReady) GUI_UpdateTransform();
}

// display_set_gui_size(width, height)
void F_DisplaySetGuiSize(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    GuiSettings& gui = g_GuiSettings;
    gui.width = VVGetInt32(args, 0);
    gui.height = VVGetInt32(args, 1);
    gui.offsetX = gui.offsetY = kGuiNoOffset;
    gui.maximise = false;
    gui.scaleX = gui.scaleY = 1.0f;
    ApplyAtOnce();
    RValue_SetReal(&result, 0);
}

// display_set_gui_maximise(scale x, scale y, offset x, offset y), each optional
void F_DisplaySetGuiMaximise(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    GuiSettings& gui = g_GuiSettings;
    gui.offsetX = gui.offsetY = kGuiNoOffset;
    gui.maximise = true;
    gui.scaleX = gui.scaleY = 1.0f;
    gui.width = gui.height = -1;
    float* const fields[] = {&gui.scaleX, &gui.scaleY, &gui.offsetX, &gui.offsetY};
    for (int at = 0; at < argc && at < 4; ++at) *fields[at] = float(VVGetReal(args, at));
    ApplyAtOnce();
}

// Without a GUI size of its own the GUI reads as the display's drawing size.
void F_DisplayGetGuiWidth(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    const int32_t width = g_GuiSettings.width;
    RValue_SetReal(&result, width >= 0 ? width : g_GRDevice.backBufferWidth);
}

void F_DisplayGetGuiHeight(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    const int32_t height = g_GuiSettings.height;
    RValue_SetReal(&result, height >= 0 ? height : g_GRDevice.backBufferHeight);
}

bool Device(int argc, RValue* argv, int32_t& device)
{
    device = VVGetInt32(BuiltinArgs(argc, argv), 0);
    return device >= 0 && device < kDevices;
}

template <bool Y> void F_DeviceMouseRaw(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    int32_t device;
    const bool known = Device(argc, argv, device);
    RValue_SetReal(&result, !known ? 0 : Y ? IO_GetMouseY(device) : IO_GetMouseX(device));
}

// A device outside 0-9 leaves the result as it is.
template <bool Y> void F_DeviceMouseToGui(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    int32_t device;
    if (!Device(argc, argv, device)) return;
    float guiX, guiY;
    GUI_WindowToGui(float(IO_GetMouseX(device)), float(IO_GetMouseY(device)), guiX, guiY);
    RValue_SetReal(&result, std::floor(Y ? guiY : guiX));
}

// application_get_position(): where the application surface lies in the
// window, as [left, top, right, bottom]
void F_ApplicationGetPosition(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    const WindowRect rect = Window_GetAppSurfaceRect();
    const double values[] = {double(rect.left), double(rect.top), double(rect.right), double(rect.bottom)};
    Array_CreateFromReals(result, 4, values);
}

} // namespace

void Function_Gui_Register()
{
    Function_Bind("display_set_gui_size", F_DisplaySetGuiSize);
    Function_Bind("display_set_gui_maximise", F_DisplaySetGuiMaximise);
    Function_Bind("display_set_gui_maximize", F_DisplaySetGuiMaximise);
    Function_Bind("display_get_gui_width", F_DisplayGetGuiWidth);
    Function_Bind("display_get_gui_height", F_DisplayGetGuiHeight);
    Function_Bind("device_mouse_raw_x", F_DeviceMouseRaw<false>);
    Function_Bind("Tavi_MouseXRaw", F_DeviceMouseRaw<false>);
    Function_Bind("device_mouse_raw_y", F_DeviceMouseRaw<true>);
    Function_Bind("Tavi_MouseYRaw", F_DeviceMouseRaw<true>);
    Function_Bind("device_mouse_x_to_gui", F_DeviceMouseToGui<false>);
    Function_Bind("device_mouse_y_to_gui", F_DeviceMouseToGui<true>);
    Function_Bind("application_get_position", F_ApplicationGetPosition);
}
