// The events of obj_gravity_up, compiled.
#include "game/Game_Code.h"

// Mouse 4: not written yet (testing room settings).
void fsl_Object_obj_gravity_up_Mouse_4(CInstance* self, CInstance* other)
{
}
