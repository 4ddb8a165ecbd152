// The events of obj_ship_crashed, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (ship collisions, damage and crash).
void fsl_Object_obj_ship_crashed_Create_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (ship collisions, damage and crash).
void fsl_Object_obj_ship_crashed_Step_0(CInstance* self, CInstance* other)
{
}
