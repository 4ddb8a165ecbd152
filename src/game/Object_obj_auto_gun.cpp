// The events of obj_auto_gun, compiled: the auto-gun assist: the ship fires by itself.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_auto_gun_Mouse_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_auto_gun_Mouse_4");
    Switch_Assist(gv::gun);
}

void fsl_Object_obj_auto_gun_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_auto_gun_Draw_0");
    Switch_AssistDraw(self, other, gv::gun, "Auto Gun");
}
