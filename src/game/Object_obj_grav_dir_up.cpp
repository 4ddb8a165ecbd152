// The events of obj_grav_dir_up, compiled.
#include "game/Game_Code.h"

// Mouse 4: not written yet (testing room settings).
void fsl_Object_obj_grav_dir_up_Mouse_4(CInstance* self, CInstance* other)
{
}
