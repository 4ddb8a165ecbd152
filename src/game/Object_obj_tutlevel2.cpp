// The events of obj_tutlevel2, compiled: tutorial level 2, flown with ship "1"; on every entry of the room the ship follows the chosen level.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_tutlevel2_Mouse_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_tutlevel2_Mouse_4");
    Switch_TutorialChoose(2, "1");
}

void fsl_Object_obj_tutlevel2_Other_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_tutlevel2_Other_4");
    if (Switch_GlobalIs(gv::level, 2)) RValue_SetString(Access_Global(gv::ship), "1");
}

void fsl_Object_obj_tutlevel2_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_tutlevel2_Draw_0");
    Switch_LevelButton(self, other, 2);
}
