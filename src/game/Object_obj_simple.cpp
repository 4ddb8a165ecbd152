// The events of obj_simple, compiled.
#include "game/Game_Code.h"

// Mouse 4: not written yet (control schemes).
void fsl_Object_obj_simple_Mouse_4(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (control schemes).
void fsl_Object_obj_simple_Draw_0(CInstance* self, CInstance* other)
{
}

// KeyPress 8: not written yet (control schemes).
void fsl_Object_obj_simple_KeyPress_8(CInstance* self, CInstance* other)
{
}

// KeyPress 27: not written yet (control schemes).
void fsl_Object_obj_simple_KeyPress_27(CInstance* self, CInstance* other)
{
}
