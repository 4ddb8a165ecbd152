// The events of obj_tutlevel10, compiled: tutorial level 10, flown with ship "B"; on every entry of the room the ship follows the chosen level.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_tutlevel10_Mouse_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_tutlevel10_Mouse_4");
    Switch_TutorialChoose(10, "B");
}

void fsl_Object_obj_tutlevel10_Other_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_tutlevel10_Other_4");
    if (Switch_GlobalIs(gv::level, 10)) RValue_SetString(Access_Global(gv::ship), "B");
}

void fsl_Object_obj_tutlevel10_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_tutlevel10_Draw_0");
    Switch_LevelButton(self, other, 10);
}
