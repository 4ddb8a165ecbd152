// The display and window builtins of the graphics category, and the switch
// of the frame's draw pass: thin readers of their arguments over the display
// settings of the device and the main window's services.
#include <vector>

#include "code/Code_Function.h"
#include "code/Function_Table.h"
#include "foundation/Game_State.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "foundation/Timing.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_D3D.h"
#include "platform/Platform_Window.h"
#include "shell/Run_Frame.h"
#include "shell/Window_Main.h"

namespace {

// display_get_timing_method's flag; nothing else reads it.
bool s_timingFlag = false;

// Reads argument i as an integer through a fresh view of the arguments. The view is cheap to name
// but not kept, so functions with several arguments simply call this once for each.
int32_t I(int argc, RValue* argv, int i)
{
    return VVGetInt32(BuiltinArgs(argc, argv), i);
}

// The same for a flag, with the conversion to true or false left to VVGetBool.
bool B(int argc, RValue* argv, int i)
{
    return VVGetBool(BuiltinArgs(argc, argv), i);
}

// Flags go back to scripts as the numbers 1 and 0, not as a separate boolean type.
void SetBool(RValue& result, bool value)
{
    RValue_SetReal(&result, value ? 1.0 : 0.0);
}

// The device is reset at the start of the next frame.
void RequestDisplayReset()
{
    // The countdown is set and not added to, so several requests within one frame still leave it
    // at 1 and lead to a single reset.
    g_ResizeCountdown = 1;
}

// A display setting that took answers true and brings the device to it.
void AfterDisplaySet(RValue& result, bool done)
{
    // The answer is stored first, then the device is restored. The restore runs for a refused
    // setting as well as for an accepted one, so callers need not tell the two apart.
    SetBool(result, done);
    GR_D3D_RestoreDevice();
}

// Reads no argument and leaves the result as the caller prepared it. It lets scripts call window
// settings that have no counterpart here.
void F_NoEffect(RValue&, CInstance*, CInstance*, int, RValue*) {}

// Unlike F_NoEffect this writes the result, so a script that uses the value gets a definite 0.
void F_ReturnZero(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, 0.0);
}

// The counterpart for queries whose fixed answer is true.
void F_ReturnOne(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, 1.0);
}

// A getter of one integer.
template <int32_t (*Get)()>
void F_GetInt(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // Script numbers are doubles, which hold every 32-bit integer exactly, so nothing is lost
    // here.
    RValue_SetReal(&result, double(Get()));
}

// A setter of one integer.
template <void (*Set)(int32_t)>
void F_SetInt(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Writes no result. The value goes on unchecked, so any range rule is the setter's own.
    Set(I(argc, argv, 0));
}

// A setter of two integers.
template <void (*Set)(int32_t, int32_t)>
void F_SetTwo(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Argument 0 goes first and argument 1 second, so a setter bound here must take its pair in
    // the order of the script call, such as x before y or width before height.
    Set(I(argc, argv, 0), I(argc, argv, 1));
}

// Fixes the argument of Window_MouseRoomX at 0, which gives the function the empty parameter list
// that F_GetInt needs.
int32_t ViewsMouseX()
{
    return Window_MouseRoomX(0);
}

// The vertical partner, wrapped for the same reason.
int32_t ViewsMouseY()
{
    return Window_MouseRoomY(0);
}

// display_set_size(w, h)
void F_DisplaySetSize(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The setting is tried before AfterDisplaySet runs, since its outcome is that function's
    // argument. The other display setters below rely on the same order.
    AfterDisplaySet(result, Display_SetSize(I(argc, argv, 0), I(argc, argv, 1)));
}

// display_set_colordepth(depth)
void F_DisplaySetColourDepth(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    AfterDisplaySet(result, Display_SetColourDepth(I(argc, argv, 0)));
}

// display_set_frequency(frequency)
void F_DisplaySetFrequency(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    AfterDisplaySet(result, Display_SetFrequency(I(argc, argv, 0)));
}

// display_set_all(w, h, frequency, depth)
void F_DisplaySetAll(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Frequency comes before depth here and in display_test_all. Both are plain integers, so the
    // compiler would not notice them swapped.
    AfterDisplaySet(result, Display_SetAll(I(argc, argv, 0), I(argc, argv, 1), I(argc, argv, 2), I(argc, argv, 3)));
}

// display_test_all(w, h, frequency, depth)
void F_DisplayTestAll(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Only asks, so it answers through SetBool and skips the device restore that the setters go
    // through.
    SetBool(result, Display_TestAll(I(argc, argv, 0), I(argc, argv, 1), I(argc, argv, 2), I(argc, argv, 3)));
}

// display_reset(antialias, vsync)
void F_DisplayReset(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Only the low byte is kept: 4 stays 4, 256 becomes 0 and 260 becomes 4.
    Display_SetAntialias(I(argc, argv, 0) & 0xFF);
    Display_SetVSync(B(argc, argv, 1));
    // Asked for after both values are stored, so that the coming reset finds the new ones. The
    // call itself returns with the device not yet reset.
    RequestDisplayReset();
}

// display_set_windows_vertex_buffer_method(method): values other than 0 to 2 change nothing.
void F_DisplaySetVertexBufferMethod(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The answer is 0 whether or not the method was accepted; a script can read the method back
    // with display_get_windows_vertex_buffer_method.
    GR_Batch_SetMethod(I(argc, argv, 0));
    RValue_SetReal(&result, 0.0);
}

// display_get_windows_alternate_sync()
void F_DisplayGetAlternateSync(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    SetBool(result, g_GRDevice.alternateSync);
}

// display_set_windows_alternate_sync(flag)
void F_DisplaySetAlternateSync(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The getter shows the new flag at once, while the device is reset only at the start of the
    // next frame.
    g_GRDevice.alternateSync = B(argc, argv, 0);
    RequestDisplayReset();
    RValue_SetReal(&result, 0.0);
}

// display_set_timing_method(method): 0 sets the flag, 1 clears it.
void F_DisplaySetTimingMethod(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Read once and compared twice. A value such as 2 matches neither case and leaves the flag as
    // it was.
    const int32_t method = I(argc, argv, 0);
    if (method == 0) s_timingFlag = true;
    else if (method == 1) s_timingFlag = false;
}

// display_get_timing_method()
void F_DisplayGetTimingMethod(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // Gives 0 until display_set_timing_method has been called with 0, as the flag starts cleared.
    SetBool(result, s_timingFlag);
}

// draw_enable_drawevent(flag)
void F_DrawEnableDrawEvent(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Stays in force until it is set again; this call draws nothing itself.
    g_DrawEnabled = B(argc, argv, 0);
}

// application_surface_enable(flag): the size it has now is remembered for
// the window's aspect while it is off.
void F_AppSurfaceEnable(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The size must be taken before the switch below, while the surface still counts as enabled.
    // When it is already off, the remembered size is kept, so switching off twice does not
    // overwrite it, and neither does switching on again.
    if (Window_AppSurfaceEnabled()) Window_SetAppSurfaceSize(g_ApplicationSurfaceWidth, g_ApplicationSurfaceHeight);
    Window_SetAppSurfaceEnabled(B(argc, argv, 0));
}

// application_surface_draw_enable(flag): whether room drawing puts the
// surface into the window itself.
void F_AppSurfaceDrawEnable(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Separate from the enabled state: this call neither creates nor removes the surface, and
    // F_AppSurfaceEnable leaves this flag alone.
    g_ApplicationSurfaceDrawn = B(argc, argv, 0);
}

void F_AppSurfaceIsEnabled(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    SetBool(result, Window_AppSurfaceEnabled());
}

// window_set_fullscreen(flag)
void F_WindowSetFullscreen(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Sets the state outright and never toggles it, so repeating the call with the same flag asks
    // for the same state.
    Window_SetFullscreen(B(argc, argv, 0));
}

// window_get_fullscreen()
void F_WindowGetFullscreen(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    SetBool(result, Window_GetFullscreen());
}

// window_set_caption(text)
void F_WindowSetCaption(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // A missing text becomes an empty caption, so Window_SetCaption is not handed a null pointer.
    const char* text = VVGetString(BuiltinArgs(argc, argv), 0);
    Window_SetCaption(text != nullptr ? text : "");
}

// window_get_caption()
void F_WindowGetCaption(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetString(&result, Window_GetCaption().c_str());
}

// window_set_colour(colour)
void F_WindowSetColour(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The cast keeps the bit pattern of a negative number: -1 becomes 0xFFFFFFFF.
    Window_SetColour(uint32_t(I(argc, argv, 0)));
}

// window_get_colour()
void F_WindowGetColour(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, double(Window_GetColour()));
}

// window_set_rectangle(x, y, w, h)
void F_WindowSetRectangle(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    Window_SetRectangle(I(argc, argv, 0), I(argc, argv, 1), I(argc, argv, 2), I(argc, argv, 3));
}

// window_center(): the window, frame and all, keeps its size and is centred
// on the display; the client area is what gets placed.
void F_WindowCenter(RValue&, CInstance*, CInstance*, int, RValue*)
{
    int top = 0, left = 0, bottom = 0, right = 0;
    // The border sizes come back in the order top, left, bottom, right. All four are int
    // references, so a mix-up would compile and only shift the window.
    Platform_Window_GetFrameSize(Window_Handle(), top, left, bottom, right);
    // The getters give the client area, so the borders on both sides are added to get the outer
    // size.
    const int32_t outerWidth = Window_GetClientWidth() + left + right;
    const int32_t outerHeight = Window_GetClientHeight() + top + bottom;
    // Half the spare room places the outer corner, and the left and top borders then lead to the
    // client corner. With a client area of 800 by 600, side and bottom borders of 8 and a top of
    // 31, the outer size is 816 by 639; on a display of 1920 by 1080 the client goes to 552 + 8 =
    // 560 and 220 + 31 = 251. A window larger than the display gets a negative outer corner and
    // hangs over evenly on both sides.
    Window_SetPosition((Display_GetWidth() - outerWidth) / 2 + left, (Display_GetHeight() - outerHeight) / 2 + top);
}

// window_get_visible_rects(x1, y1, x2, y2): eight values per monitor.
void F_WindowGetVisibleRects(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    std::vector<double> values;
    // The four numbers are the corners of a rectangle, not a corner and a size as in
    // window_set_rectangle.
    Window_GetVisibleRects(VVGetInt32(args, 0), VVGetInt32(args, 1), VVGetInt32(args, 2), VVGetInt32(args, 3),
                           values);
    // One flat array is returned, so the values for the second monitor begin at index 8 and two
    // monitors give 16 values. The vector need only last through this call if the array takes its
    // values here.
    Array_CreateFromReals(result, int32_t(values.size()), values.data());
}

// window_view_mouse_get_x(view)
void F_WindowViewMouseGetX(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The script chooses the view here, while window_views_mouse_get_x takes no argument and goes
    // through Window_MouseRoomX.
    RValue_SetReal(&result, double(Window_ViewMouseX(I(argc, argv, 0))));
}

// window_view_mouse_get_y(view)
void F_WindowViewMouseGetY(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, double(Window_ViewMouseY(I(argc, argv, 0))));
}

}  // namespace

// Ties the script names to the functions above. Plain getters and setters go straight to the
// templates; a function of its own is used where arguments, result or order need more care.
void Function_Display_Register()
{
    Function_Bind("display_get_width", F_GetInt<Display_GetWidth>);
    Function_Bind("display_get_height", F_GetInt<Display_GetHeight>);
    Function_Bind("display_get_colordepth", F_GetInt<Display_GetColourDepth>);
    Function_Bind("display_get_frequency", F_GetInt<Display_GetFrequency>);
    // Here the orientation is a constant and no display is asked.
    Function_Bind("display_get_orientation", F_ReturnZero);
    Function_Bind("display_set_size", F_DisplaySetSize);
    Function_Bind("display_set_colordepth", F_DisplaySetColourDepth);
    Function_Bind("display_set_frequency", F_DisplaySetFrequency);
    Function_Bind("display_set_all", F_DisplaySetAll);
    Function_Bind("display_test_all", F_DisplayTestAll);
    Function_Bind("display_reset", F_DisplayReset);
    Function_Bind("display_mouse_get_x", F_GetInt<Display_MouseGetX>);
    Function_Bind("display_mouse_get_y", F_GetInt<Display_MouseGetY>);
    Function_Bind("display_mouse_set", F_SetTwo<Display_MouseSet>);
    Function_Bind("draw_enable_drawevent", F_DrawEnableDrawEvent);
    Function_Bind("application_surface_enable", F_AppSurfaceEnable);
    Function_Bind("application_surface_draw_enable", F_AppSurfaceDrawEnable);
    Function_Bind("application_surface_is_enabled", F_AppSurfaceIsEnabled);
    Function_Bind("display_get_windows_vertex_buffer_method", F_GetInt<GR_Batch_GetMethod>);
    Function_Bind("display_get_windows_alternate_sync", F_DisplayGetAlternateSync);
    Function_Bind("display_set_windows_vertex_buffer_method", F_DisplaySetVertexBufferMethod);
    Function_Bind("display_set_windows_alternate_sync", F_DisplaySetAlternateSync);
    // Accepts the call, ignores its argument and answers 0.
    Function_Bind("display_set_ui_visibility", F_ReturnZero);
    Function_Bind("display_set_timing_method", F_DisplaySetTimingMethod);
    Function_Bind("display_get_timing_method", F_DisplayGetTimingMethod);
    Function_Bind("display_set_sleep_margin", F_SetInt<Timing_SetSleepMargin>);
    Function_Bind("display_get_sleep_margin", F_GetInt<Timing_GetSleepMargin>);

    // Scripts that call these keep running, but nothing changes. The matching queries below give
    // constants, so a value set here cannot be read back.
    for (const char* name : {"window_set_visible", "window_set_showborder", "window_set_showicons",
                             "window_set_stayontop", "window_set_sizeable", "window_default",
                             "window_view_mouse_set", "window_views_mouse_set"})
        Function_Bind(name, F_NoEffect);
    // Stays 1 even after window_set_visible was called with false, as that call has no effect.
    Function_Bind("window_get_visible", F_ReturnOne);
    for (const char* name :
         {"window_get_showborder", "window_get_showicons", "window_get_stayontop", "window_get_sizeable"})
        Function_Bind(name, F_ReturnZero);
    Function_Bind("window_set_fullscreen", F_WindowSetFullscreen);
    Function_Bind("window_get_fullscreen", F_WindowGetFullscreen);
    Function_Bind("window_set_caption", F_WindowSetCaption);
    Function_Bind("window_get_caption", F_WindowGetCaption);
    Function_Bind("window_set_cursor", F_SetInt<Window_SetCursor>);
    Function_Bind("window_get_cursor", F_GetInt<Window_GetCursor>);
    // Binds both spellings to one function, so the two names cannot drift apart.
    Function_BindSpellings("window_set_colour", "window_set_color", F_WindowSetColour);
    Function_BindSpellings("window_get_colour", "window_get_color", F_WindowGetColour);
    Function_Bind("window_set_min_width", F_SetInt<Window_SetMinWidth>);
    Function_Bind("window_set_max_width", F_SetInt<Window_SetMaxWidth>);
    Function_Bind("window_set_min_height", F_SetInt<Window_SetMinHeight>);
    Function_Bind("window_set_max_height", F_SetInt<Window_SetMaxHeight>);
    Function_Bind("window_set_position", F_SetTwo<Window_SetPosition>);
    Function_Bind("window_set_size", F_SetTwo<Window_SetSize>);
    Function_Bind("window_set_rectangle", F_WindowSetRectangle);
    Function_Bind("window_center", F_WindowCenter);
    Function_Bind("window_get_x", F_GetInt<Window_GetX>);
    Function_Bind("window_get_y", F_GetInt<Window_GetY>);
    // Width and height are those of the client area without the frame, the same values
    // F_WindowCenter starts from.
    Function_Bind("window_get_width", F_GetInt<Window_GetClientWidth>);
    Function_Bind("window_get_height", F_GetInt<Window_GetClientHeight>);
    Function_Bind("window_get_visible_rects", F_WindowGetVisibleRects);
    Function_Bind("window_mouse_get_x", F_GetInt<Window_MouseGetX>);
    Function_Bind("window_mouse_get_y", F_GetInt<Window_MouseGetY>);
    Function_Bind("window_mouse_set", F_SetTwo<Window_MouseSet>);
    Function_Bind("window_view_mouse_get_x", F_WindowViewMouseGetX);
    Function_Bind("window_view_mouse_get_y", F_WindowViewMouseGetY);
    // Bound through the wrappers, as the template takes only functions without parameters.
    Function_Bind("window_views_mouse_get_x", F_GetInt<ViewsMouseX>);
    Function_Bind("window_views_mouse_get_y", F_GetInt<ViewsMouseY>);
}
