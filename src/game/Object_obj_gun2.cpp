// The events of obj_gun2, compiled.
#include "game/Game_Code.h"

// Mouse 53: not written yet (gun and bullets).
void fsl_Object_obj_gun2_Mouse_53(CInstance* self, CInstance* other)
{
}
