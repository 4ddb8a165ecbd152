// The events of obj_friction, compiled: the friction assist, which brakes the ship; Backspace leaves for the tutorial menu.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_friction_Mouse_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_friction_Mouse_4");
    Switch_Assist(gv::fric);
}

void fsl_Object_obj_friction_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_friction_Draw_0");
    Switch_AssistDraw(self, other, gv::fric, "Friction");
}

void fsl_Object_obj_friction_KeyPress_8(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_friction_KeyPress_8");
    Access_Call(self, other, bf::room_goto, {double(Rm::rm_menu_tut)});
}
