// The events of obj_trac, compiled.
#include "game/Game_Code.h"

// Mouse 53: not written yet (tractor beam and tractorable objects).
void fsl_Object_obj_trac_Mouse_53(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (tractor beam and tractorable objects).
void fsl_Object_obj_trac_Draw_0(CInstance* self, CInstance* other)
{
}
