// The events of obj_menu_stage1, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (menu buttons, start screen and blurred backdrop).
void fsl_Object_obj_menu_stage1_Create_0(CInstance* self, CInstance* other)
{
}

// Destroy 0: not written yet (menu buttons, start screen and blurred backdrop).
void fsl_Object_obj_menu_stage1_Destroy_0(CInstance* self, CInstance* other)
{
}
