// The events of obj_zone_title, compiled.
#include "game/Game_Code.h"

// Draw 73: not written yet (zone screen and level screen).
void fsl_Object_obj_zone_title_Draw_73(CInstance* self, CInstance* other)
{
}
