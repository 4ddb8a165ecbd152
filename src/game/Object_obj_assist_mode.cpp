// The events of obj_assist_mode, compiled: Assist Mode, to the assist switches.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_assist_mode_Mouse_4(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_assist_mode_Mouse_4");
    Access_Call(self, other, bf::room_goto, {double(Rm::rm_assist_mode)});
}

void fsl_Object_obj_assist_mode_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_assist_mode_Draw_0");
    Switch_Button(self, other, false, "Assist Mode");
}
