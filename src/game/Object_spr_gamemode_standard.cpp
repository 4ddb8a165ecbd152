// The events of spr_gamemode_standard, compiled.
#include "game/Game_Code.h"

// Mouse 7: not written yet (first level-select room and game modes).
void fsl_Object_spr_gamemode_standard_Mouse_7(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (first level-select room and game modes).
void fsl_Object_spr_gamemode_standard_Draw_0(CInstance* self, CInstance* other)
{
}
