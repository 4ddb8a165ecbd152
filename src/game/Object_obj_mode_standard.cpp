// The events of obj_mode_standard, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (mode buttons).
void fsl_Object_obj_mode_standard_Create_0(CInstance* self, CInstance* other)
{
}
