// The events of obj_allow_collision, compiled: the collision assist: the ship keeps its last star.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_allow_collision_Mouse_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_allow_collision_Mouse_4");
    Switch_Assist(gv::die);
}

void fsl_Object_obj_allow_collision_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_allow_collision_Draw_0");
    Switch_AssistDraw(self, other, gv::die, "Allow Collision");
}
