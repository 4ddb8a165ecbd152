// The events of spr_time_mode1, compiled: the "Pro" time mode (global
// time_mode 1), highlighted while chosen.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_spr_time_mode1_Mouse_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_spr_time_mode1_Mouse_4");
    Access_SetGlobalReal(gv::time_mode, 1);
}

void fsl_Object_spr_time_mode1_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_spr_time_mode1_Draw_0");
    Switch_SmallButton(self, other, Switch_GlobalIs(gv::time_mode, 1), "Pro");
}
