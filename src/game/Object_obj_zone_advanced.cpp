// The events of obj_zone_advanced, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (zone buttons).
void fsl_Object_obj_zone_advanced_Create_0(CInstance* self, CInstance* other)
{
}
