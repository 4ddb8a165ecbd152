// The events of obj_slow, compiled: the slow assist: Space stops and brakes the ship while held.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_slow_Mouse_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_slow_Mouse_4");
    Switch_Assist(gv::slow);
}

void fsl_Object_obj_slow_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_slow_Draw_0");
    Switch_AssistDraw(self, other, gv::slow, "Slow Button");
}
