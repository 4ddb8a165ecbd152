// The events of obj_mode_sandbox, compiled.
#include "game/Game_Code.h"

// Step 0: not written yet (mode buttons).
void fsl_Object_obj_mode_sandbox_Step_0(CInstance* self, CInstance* other)
{
}
