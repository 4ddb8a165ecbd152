// The events of obj_beginner_zone, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (zone buttons).
void fsl_Object_obj_beginner_zone_Create_0(CInstance* self, CInstance* other)
{
}
