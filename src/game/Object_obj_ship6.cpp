// The events of obj_ship6, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (ship models: hulls and thrusters).
void fsl_Object_obj_ship6_Create_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (ship models: thrust per step).
void fsl_Object_obj_ship6_Step_0(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (ship models: drawing).
void fsl_Object_obj_ship6_Draw_0(CInstance* self, CInstance* other)
{
}
