// The events of obj_go, compiled: the level menu's Start label; it takes no input.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_go_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_go_Draw_0");
    Switch_Button(self, other, false, "Start");
}
