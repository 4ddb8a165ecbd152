// The events of obj_placement_preview, compiled.
#include "game/Game_Code.h"

// Step 0: not written yet (level editor objects and placement cursor).
void fsl_Object_obj_placement_preview_Step_0(CInstance* self, CInstance* other)
{
}
