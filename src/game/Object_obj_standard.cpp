// The events of obj_standard, compiled.
#include "game/Game_Code.h"

// Mouse 4: not written yet (control schemes).
void fsl_Object_obj_standard_Mouse_4(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (control schemes).
void fsl_Object_obj_standard_Draw_0(CInstance* self, CInstance* other)
{
}
