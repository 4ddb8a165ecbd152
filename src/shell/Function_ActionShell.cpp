// The drag-and-drop actions that reach the window and the input: the mouse
// condition, full-screen switching, the cursor, the pause that may show the
// room first, and the game information (which only forgets the input).
#include <algorithm>
#include <cmath>

#include "builtins/Action_Support.h"
#include "code/Code_Function.h"
#include "code/GameData_Info.h"
#include "foundation/Game_State.h"
#include "foundation/RValue.h"
#include "foundation/Timing.h"
#include "gpu/GR_Frame.h"
#include "shell/IO_Main.h"
#include "shell/Window_Main.h"
#include "world/Room_Draw.h"

namespace {

void F_ShowInfo(RValue&, CInstance*, CInstance*, int, RValue*)
{
    IO_Clear();
}

// 1, 2 and 3 ask for that button held or let go this frame; anything else
// for no button held.
void F_IfMouse(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const int32_t button = VVGetInt32(BuiltinArgs(argc, argv), 0);
    if (button >= 1 && button <= 3) {
        Action_SetCondition(result, IO_MouseButtonDown(button, 0) || IO_MouseButtonReleased(button, 0));
        return;
    }
    bool anyHeld = false;
    for (int32_t b = 1; b <= 3; ++b) anyHeld = anyHeld || IO_MouseButtonDown(b, 0);
    Action_SetCondition(result, !anyHeld);
}

void F_Fullscreen(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const int32_t mode = VVGetInt32(BuiltinArgs(argc, argv), 0);
    Window_SetFullscreen(mode == 1 ? false : mode == 2 ? true : !Window_GetFullscreen());
}

void F_SetCursor(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    g_CursorSprite = VVGetInt32(args, 0);
    g_GameOptions.showCursor = VVGetInt32(args, 1) > 0;
    Window_SetCursor(g_GameOptions.showCursor ? 0 : -1);
}

// At most three seconds; with redraw, the room is shown first.
void F_Sleep(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const double milliseconds = VVGetReal(args, 0);
    const bool redraw = VVGetBool(args, 1);
    if (redraw) {
        Room_Draw();
        GR_D3D_EndFrame(true);
        GR_D3D_StartFrame();
    }
    if (milliseconds > 0) Timing_Sleep(std::llround(std::min(milliseconds, 3000.0) * 1000.0));
}

} // namespace

void Function_ActionShell_Register()
{
    Function_Bind("action_show_info", F_ShowInfo);
    Function_Bind("action_if_mouse", F_IfMouse);
    Function_Bind("action_fullscreen", F_Fullscreen);
    Function_Bind("action_set_cursor", F_SetCursor);
    Function_Bind("action_sleep", F_Sleep);
}
