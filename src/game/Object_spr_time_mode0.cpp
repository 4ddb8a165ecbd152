// The events of spr_time_mode0, compiled: the "Standard" time mode (global
// time_mode 0), highlighted while chosen.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_spr_time_mode0_Mouse_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_spr_time_mode0_Mouse_4");
    Access_SetGlobalReal(gv::time_mode, 0);
}

void fsl_Object_spr_time_mode0_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_spr_time_mode0_Draw_0");
    Switch_SmallButton(self, other, Switch_GlobalIs(gv::time_mode, 0), "Standard");
}
