// The events of obj_level5, compiled: level button 5 of the level menu, with the crafts that finished level 5.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_level5_Mouse_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_level5_Mouse_4");
    Access_SetGlobalReal(gv::level, 5);
}

void fsl_Object_obj_level5_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_level5_Draw_0");
    Switch_LevelRecord(self, other, 5);
}
