// The events of obj_menu_stage3, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (zone screen and level screen).
void fsl_Object_obj_menu_stage3_Create_0(CInstance* self, CInstance* other)
{
}

// Destroy 0: not written yet (zone screen and level screen).
void fsl_Object_obj_menu_stage3_Destroy_0(CInstance* self, CInstance* other)
{
}
