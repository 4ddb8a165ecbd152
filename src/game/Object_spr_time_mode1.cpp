// The events of spr_time_mode1, compiled.
#include "game/Game_Code.h"

// Mouse 4: not written yet (first level-select room and game modes).
void fsl_Object_spr_time_mode1_Mouse_4(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (first level-select room and game modes).
void fsl_Object_spr_time_mode1_Draw_0(CInstance* self, CInstance* other)
{
}
