// The events of obj_custom, compiled.
#include "game/Game_Code.h"

// Mouse 4: not written yet (control schemes).
void fsl_Object_obj_custom_Mouse_4(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (control schemes).
void fsl_Object_obj_custom_Draw_0(CInstance* self, CInstance* other)
{
}
