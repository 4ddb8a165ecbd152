// The events of obj_level2, compiled: level button 2 of the level menu, with the crafts that finished level 2.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_level2_Mouse_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_level2_Mouse_4");
    Access_SetGlobalReal(gv::level, 2);
}

void fsl_Object_obj_level2_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_level2_Draw_0");
    Switch_LevelRecord(self, other, 2);
}
