// The events of obj_android_overlay_hor, compiled.
#include "game/Game_Code.h"

// Step 1: not written yet (touch thrust buttons and control overlay).
void fsl_Object_obj_android_overlay_hor_Step_1(CInstance* self, CInstance* other)
{
}
