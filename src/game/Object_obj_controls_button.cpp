// The events of obj_controls_button, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (custom control layout).
void fsl_Object_obj_controls_button_Create_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (custom control layout).
void fsl_Object_obj_controls_button_Step_0(CInstance* self, CInstance* other)
{
}

// Mouse 7: not written yet (custom control layout).
void fsl_Object_obj_controls_button_Mouse_7(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (custom control layout).
void fsl_Object_obj_controls_button_Draw_0(CInstance* self, CInstance* other)
{
}
