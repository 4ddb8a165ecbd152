// The events of obj_ship12, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (ship models: hulls and thrusters).
void fsl_Object_obj_ship12_Create_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (ship models: thrust per step).
void fsl_Object_obj_ship12_Step_0(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (ship models: drawing).
void fsl_Object_obj_ship12_Draw_0(CInstance* self, CInstance* other)
{
}
