// The events of obj_temp2, compiled.
#include "game/Game_Code.h"

// Step 0: not written yet (haptics test object and ship-dependent walls).
void fsl_Object_obj_temp2_Step_0(CInstance* self, CInstance* other)
{
}
