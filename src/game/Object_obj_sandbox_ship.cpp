// The events of obj_sandbox_ship, compiled: the "Select Ship" button of
// sandbox mode, which leaves its room kept for the return and opens the
// sandbox ship room. In any other mode it draws nothing and does nothing.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Ship_Common.h"

void fsl_Object_obj_sandbox_ship_Step_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_sandbox_ship_Step_0");
    if (Access_Builtin(self, bv::room_persistent) == 1) Access_SetBuiltin(self, bv::room_persistent, 0);
}

void fsl_Object_obj_sandbox_ship_Mouse_7(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_sandbox_ship_Mouse_7");
    if (!Menu_ModeIs("Sandbox")) return;
    frame.SetLine(1);
    Access_SetBuiltin(self, bv::room_persistent, 1);
    frame.SetLine(2);
    Access_Call(self, other, bf::room_goto, {double(Rm::rm_sandbox_ship)});
}

void fsl_Object_obj_sandbox_ship_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_sandbox_ship_Draw_0");
    if (!Menu_ModeIs("Sandbox")) return;
    frame.SetLine(1);
    Menu_DrawSelf(self);
    Ship_FontSet(self, other, Fnt::font48, 1, 1, kColourWhite);
    Menu_Text(self, other, Access_Builtin(self, bv::x), Access_Builtin(self, bv::y), "Select Ship");
}
