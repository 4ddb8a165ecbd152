// The display and window builtins, called by name as compiled code calls
// them: the settings they keep, what they ask of the frame loop, and the
// window settings that answer fixed values.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "code/Code_Function.h"
#include "code/Function_Table.h"
#include "foundation/Game_State.h"
#include "foundation/RefArray.h"
#include "foundation/RValue.h"
#include "foundation/Timing.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_D3D.h"
#include "shell/Run_Frame.h"
#include "shell/Window_Main.h"
#include "support/BuiltinRegistry.h"

namespace {

RValue Real(double d)
{
    return Builtin_Real(d);
}

class DisplayBuiltins : public testing::Test {
protected:
    void SetUp() override { Builtins_RegisterAll(); }
    void TearDown() override
    {
        // These settings are globals that outlive the test, so they are put back by hand. A test
        // that changes one not listed here has to restore it itself, as the one with the monitor
        // list does.
        Function_Free();
        GR_Batch_SetMethod(0);
        Timing_SetSleepMargin(10);
        g_ResizeCountdown = 0;
        g_DrawEnabled = true;
        g_GRDevice.vsync = false;
        g_GRDevice.alternateSync = false;
        Display_SetAntialias(0);
    }

    // A real result, or -999.
    double Call(const char* name, std::vector<RValue> args = {})
    {
        RValue result = Builtin_Call(name, std::move(args));
        const double value = RValue_Kind(&result) == VALUE_REAL ? result.val : -999.0;
        // The number has been copied out by now, so the result can be given up.
        RValue_Release(&result);
        return value;
    }
};

TEST_F(DisplayBuiltins, SettingsReadBackAsTheyWereLeft)
{
    // A value need not read back as it was set: timing method 0 reads as 1, and 1 as 0. The order
    // of the rows matters, because the 7 and the 3 are values the setters ignore, and their rows
    // expect what the row before them left.
    struct Case {
        const char* setter;
        double value;
        const char* getter;
        double expected;
    } cases[] = {
        {"display_set_timing_method", 0, "display_get_timing_method", 1},
        {"display_set_timing_method", 7, "display_get_timing_method", 1},  // other values change nothing
        {"display_set_timing_method", 1, "display_get_timing_method", 0},
        {"display_set_windows_vertex_buffer_method", 2, "display_get_windows_vertex_buffer_method", 2},
        {"display_set_windows_vertex_buffer_method", 3, "display_get_windows_vertex_buffer_method", 2},
        {"display_set_windows_vertex_buffer_method", 1, "display_get_windows_vertex_buffer_method", 1},
        {"display_set_windows_vertex_buffer_method", 0, "display_get_windows_vertex_buffer_method", 0},
        {"display_set_sleep_margin", 3, "display_get_sleep_margin", 3},
        {"window_set_visible", 0, "window_get_visible", 1},
        {"window_set_showborder", 1, "window_get_showborder", 0},
        {"window_set_stayontop", 1, "window_get_stayontop", 0},
    };
    for (const Case& c : cases) {
        Call(c.setter, {Real(c.value)});
        EXPECT_EQ(Call(c.getter), c.expected) << c.setter << "(" << c.value << ")";
    }
}

TEST_F(DisplayBuiltins, DisplayChangesWaitForTheNextFrame)
{
    // Both arguments are read: the registration carries them.
    Call("display_reset", {Real(4), Real(1)});
    // The call leaves a countdown for the frame loop along with the new settings: the 4 becomes
    // the multisample level and the 1 turns vsync on.
    EXPECT_EQ(g_ResizeCountdown, 1);
    EXPECT_TRUE(g_GRDevice.vsync);
    EXPECT_EQ(g_GRDevice.multisampleLevel, 4);

    // Back to 0, so that the 1 expected below can only come from the next setter.
    g_ResizeCountdown = 0;
    EXPECT_EQ(Call("display_set_windows_alternate_sync", {Real(1)}), 0.0);
    EXPECT_EQ(Call("display_get_windows_alternate_sync"), 1.0);
    EXPECT_EQ(g_ResizeCountdown, 1);

    Call("draw_enable_drawevent", {Real(0)});
    EXPECT_FALSE(g_DrawEnabled);
    Call("draw_enable_drawevent", {Real(1)});
    EXPECT_TRUE(g_DrawEnabled);
}

TEST_F(DisplayBuiltins, BothSpellingsAreOneRoutine)
{
    for (const auto& pair : {std::pair{"window_set_colour", "window_set_color"},
                             std::pair{"window_get_colour", "window_get_color"},
                             std::pair{"draw_text_colour", "draw_text_color"},
                             std::pair{"draw_set_colour_write_enable", "draw_set_color_write_enable"}}) {
        int a = -1, b = -1;
        TRoutine first = nullptr, second = nullptr;
        ASSERT_TRUE(Function_Find(pair.first, &a) && Function_Find(pair.second, &b)) << pair.first;
        // The routines are compared and not the indexes, since each spelling is looked up as a
        // name of its own.
        Function_GetInfo(a, nullptr, &first, nullptr, nullptr);
        Function_GetInfo(b, nullptr, &second, nullptr, nullptr);
        EXPECT_EQ(first, second) << pair.first;
        EXPECT_FALSE(Function_IsNotImplemented(a)) << pair.first;
    }
}

// A rectangle of far corners covers the whole monitor: each corner is held at
// the integer range's end on its side.
TEST_F(DisplayBuiltins, VisibleRectsOfFarCornersCoverTheMonitor)
{
    const std::vector<GR_AdapterInfo> saved = g_GRDevice.adapters;
    // One monitor of a known size makes the answer independent of the machine the test runs on.
    g_GRDevice.adapters.assign(1, GR_AdapterInfo{});
    g_GRDevice.adapters[0].desktopWidth = 1920;
    g_GRDevice.adapters[0].desktopHeight = 1080;
    // All four numbers lie outside the 32-bit range of about -2.1e9 to 2.1e9, where a plain
    // conversion to an integer is undefined. Held at the ends of the range, they still enclose the
    // monitor.
    RValue result = Builtin_Call("window_get_visible_rects", {Real(-1e20), Real(-3e9), Real(3e9), Real(1e20)});
    std::vector<double> rects;
    const RefArrayRow* row = Array_FirstRow(&result);
    // Without a row the loop does not run, and the comparison below fails on an empty list. The
    // values are copied here because the release that follows gives up the array.
    for (int32_t i = 0; row != nullptr && i < row->length; ++i) rects.push_back(row->elements[i].val);
    RValue_Release(&result);
    // Put back before the comparison, so the made-up monitor is gone whether or not it holds.
    g_GRDevice.adapters = saved;
    // Eight numbers for one monitor: the visible part and then the monitor itself, equal here
    // because the rectangle covers all of it.
    EXPECT_EQ(rects, (std::vector<double>{0, 0, 1920, 1080, 0, 0, 1920, 1080}));
}

}  // namespace

namespace {

// The application surface switched off and on again; drawn by the room or by the game.
TEST_F(DisplayBuiltins, ApplicationSurfaceFlags)
{
    // TearDown does not touch these two flags, so the test has to end with both switched on again.
    EXPECT_EQ(Call("application_surface_is_enabled"), 1.0);
    // The 0.4 counts as off, and the 0.6 further down as on: the line is drawn between them, and a
    // number does not count as true just for being other than zero.
    Call("application_surface_enable", {Real(0.4)});
    EXPECT_EQ(Call("application_surface_is_enabled"), 0.0);
    EXPECT_FALSE(Window_AppSurfaceEnabled());
    Call("application_surface_enable", {Real(1)});
    EXPECT_TRUE(Window_AppSurfaceEnabled());

    Call("application_surface_draw_enable", {Real(0)});
    EXPECT_FALSE(g_ApplicationSurfaceDrawn);
    Call("application_surface_draw_enable", {Real(0.6)});
    EXPECT_TRUE(g_ApplicationSurfaceDrawn);
}

} // namespace
