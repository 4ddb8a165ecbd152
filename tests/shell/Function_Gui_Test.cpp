// The GUI space's builtins: its size or the whole window at a scale and an
// offset, and the device pointers read in it.
#include <gtest/gtest.h>

#include <cmath>

#include "gpu/GR_D3D.h"
#include "shell/IO_Main.h"
#include "support/BuiltinCall.h"
#include "world/Gui_Settings.h"

namespace {

class GuiBuiltins : public testing::Test {
protected:
    void SetUp() override
    {
        m_width = g_GRDevice.backBufferWidth;
        m_height = g_GRDevice.backBufferHeight;
        g_GRDevice.backBufferWidth = 800;
        g_GRDevice.backBufferHeight = 600;
        GUI_ResetSettings();
        IO_ResetForTests();
    }
    void TearDown() override
    {
        g_GRDevice.backBufferWidth = m_width;
        g_GRDevice.backBufferHeight = m_height;
        GUI_ResetSettings();
        IO_ResetForTests();
    }

    // The device's pointer at a window point, read through the GUI.
    static double ToGui(const char* builtin, int32_t device, int32_t x, int32_t y)
    {
        g_InputState.mouse[device].x = x;
        g_InputState.mouse[device].y = y;
        return CallForReal(builtin, {double(device)});
    }

    BuiltinRegistryScope m_registry;
    int32_t m_width = 0, m_height = 0;
};

} // namespace

TEST_F(GuiBuiltins, TheGuiSizeFallsBackToTheDisplayOnlyWhenNoneIsSet)
{
    EXPECT_EQ(CallForReal("display_get_gui_width", {}), 800);
    EXPECT_EQ(CallForReal("display_get_gui_height", {}), 600);
    EXPECT_EQ(CallForReal("display_set_gui_size", {0, 0}), 0);
    EXPECT_EQ(CallForReal("display_get_gui_width", {}), 0) << "a size of 0 is a size";
    EXPECT_EQ(CallForReal("display_set_gui_size", {400, 300}), 0);
    EXPECT_EQ(CallForReal("display_get_gui_height", {}), 300);
    CallForReal("display_set_gui_maximise", {});
    EXPECT_EQ(CallForReal("display_get_gui_width", {}), 800) << "maximising clears the size set before";
    EXPECT_TRUE(g_GuiSettings.maximise);
    EXPECT_EQ(g_GuiSettings.scaleX, 1.0f);
    EXPECT_EQ(g_GuiSettings.offsetX, kGuiNoOffset);
}

TEST_F(GuiBuiltins, DevicePointersMapThroughTheGuiTransform)
{
    EXPECT_EQ(ToGui("device_mouse_raw_x", 3, 5, 7), 5);
    EXPECT_EQ(ToGui("device_mouse_raw_y", 3, 5, 7), 7);
    EXPECT_EQ(CallForReal("device_mouse_raw_x", {10}), 0);
    EXPECT_EQ(CallForReal("Tavi_MouseXRaw", {-1}), 0);
    EXPECT_TRUE(std::isnan(CallForReal("device_mouse_x_to_gui", {10}))) << "past the devices the result stays unset";

    // A GUI half the window's width halves x; rounding goes down.
    CallForReal("display_set_gui_size", {400, 600});
    GUI_UpdateTransform();
    EXPECT_EQ(ToGui("device_mouse_x_to_gui", 0, 5, 9), 2);
    EXPECT_EQ(ToGui("device_mouse_y_to_gui", 0, 5, 9), 9);

    // The whole window at scale 2, its origin 100 pixels in: gui = (window - 100) / 2.
    CallForReal("display_set_gui_maximise", {2, 2, 100, 40});
    EXPECT_EQ(ToGui("device_mouse_x_to_gui", 1, 301, 0), 100) << "set at once once the transform is ready";
    EXPECT_EQ(ToGui("device_mouse_y_to_gui", 1, 0, 39), -1) << "rounding toward negative infinity";
}
