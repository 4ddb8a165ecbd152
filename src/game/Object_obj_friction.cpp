// The events of obj_friction, compiled.
#include "game/Game_Code.h"

// Mouse 4: not written yet (assist-mode switches).
void fsl_Object_obj_friction_Mouse_4(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (assist-mode switches).
void fsl_Object_obj_friction_Draw_0(CInstance* self, CInstance* other)
{
}

// KeyPress 8: not written yet (assist-mode switches).
void fsl_Object_obj_friction_KeyPress_8(CInstance* self, CInstance* other)
{
}
