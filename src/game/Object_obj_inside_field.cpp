// The events of obj_inside_field, compiled.
#include "game/Game_Code.h"

// Step 0: not written yet (star-loss and inside-field overlays).
void fsl_Object_obj_inside_field_Step_0(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (star-loss and inside-field overlays).
void fsl_Object_obj_inside_field_Draw_0(CInstance* self, CInstance* other)
{
}
