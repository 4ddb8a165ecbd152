// The events of obj_tutlevel7, compiled: tutorial level 7, flown with ship "A"; on every entry of the room the ship follows the chosen level.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_tutlevel7_Mouse_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_tutlevel7_Mouse_4");
    Switch_TutorialChoose(7, "A");
}

void fsl_Object_obj_tutlevel7_Other_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_tutlevel7_Other_4");
    if (Switch_GlobalIs(gv::level, 7)) RValue_SetString(Access_Global(gv::ship), "A");
}

void fsl_Object_obj_tutlevel7_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_tutlevel7_Draw_0");
    Switch_LevelButton(self, other, 7);
}
