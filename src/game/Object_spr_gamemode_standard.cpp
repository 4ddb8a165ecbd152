// The events of spr_gamemode_standard, compiled: the level-select room's
// Standard mode; choosing it takes the sandbox ship choices away.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Menu_Switches.h"

void fsl_Object_spr_gamemode_standard_Mouse_7(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_spr_gamemode_standard_Mouse_7");
    Menu_SetMode("Normal");
    frame.SetLine(1);
    Menu_DestroyAll(self, other, {Obj::obj_ship_preview_sandbox, Obj::obj_star_sandbox});
}

void fsl_Object_spr_gamemode_standard_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_spr_gamemode_standard_Draw_0");
    Switch_Button(self, other, Menu_ModeIs("Normal"), "Standard");
}
