// The events of obj_stop, compiled: the stop assist flag.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_stop_Mouse_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_stop_Mouse_4");
    Switch_Assist(gv::stop);
}

void fsl_Object_obj_stop_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_stop_Draw_0");
    Switch_AssistDraw(self, other, gv::stop, "Stop Button");
}
