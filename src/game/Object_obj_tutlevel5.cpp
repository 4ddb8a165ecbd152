// The events of obj_tutlevel5, compiled: tutorial level 5, flown with ship "2"; on every entry of the room the ship follows the chosen level.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_tutlevel5_Mouse_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_tutlevel5_Mouse_4");
    Switch_TutorialChoose(5, "2");
}

void fsl_Object_obj_tutlevel5_Other_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_tutlevel5_Other_4");
    if (Switch_GlobalIs(gv::level, 5)) RValue_SetString(Access_Global(gv::ship), "2");
}

void fsl_Object_obj_tutlevel5_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_tutlevel5_Draw_0");
    Switch_LevelButton(self, other, 5);
}
