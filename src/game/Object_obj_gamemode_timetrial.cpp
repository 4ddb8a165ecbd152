// The events of obj_gamemode_timetrial, compiled.
#include "game/Game_Code.h"

// Draw 0: not written yet (first level-select room and game modes).
void fsl_Object_obj_gamemode_timetrial_Draw_0(CInstance* self, CInstance* other)
{
}
