// The events of obj_menu_options, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (mode screens and options screen).
void fsl_Object_obj_menu_options_Create_0(CInstance* self, CInstance* other)
{
}

// Destroy 0: not written yet (mode screens and options screen).
void fsl_Object_obj_menu_options_Destroy_0(CInstance* self, CInstance* other)
{
}
