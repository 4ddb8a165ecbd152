// The events of obj_tut, compiled.
#include "game/Game_Code.h"

// Mouse 4: not written yet (level buttons).
void fsl_Object_obj_tut_Mouse_4(CInstance* self, CInstance* other)
{
}
