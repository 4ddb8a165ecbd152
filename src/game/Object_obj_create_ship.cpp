// The events of obj_create_ship, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (ship spawning and the common ship).
void fsl_Object_obj_create_ship_Create_0(CInstance* self, CInstance* other)
{
}
