// The events of obj_level1, compiled: level button 1 of the level menu, with the crafts that finished level 1.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_level1_Mouse_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_level1_Mouse_4");
    Access_SetGlobalReal(gv::level, 1);
}

void fsl_Object_obj_level1_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_level1_Draw_0");
    Switch_LevelRecord(self, other, 1);
}

void fsl_Object_obj_level1_Other_2(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_level1_Other_2");
    Access_SetGlobalReal(gv::level, 1);
}
