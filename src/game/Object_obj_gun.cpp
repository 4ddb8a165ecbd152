// The events of obj_gun, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (gun and bullets).
void fsl_Object_obj_gun_Create_0(CInstance* self, CInstance* other)
{
}

// Step 1: not written yet (gun and bullets).
void fsl_Object_obj_gun_Step_1(CInstance* self, CInstance* other)
{
}

// Mouse 53: not written yet (gun and bullets).
void fsl_Object_obj_gun_Mouse_53(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (gun and bullets).
void fsl_Object_obj_gun_Draw_0(CInstance* self, CInstance* other)
{
}
