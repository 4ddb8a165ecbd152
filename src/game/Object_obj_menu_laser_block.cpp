// The events of obj_menu_laser_block, compiled.
#include "game/Game_Code.h"

// Step 0: not written yet (tutorial signs, gravity fields and the laser and shader controllers).
void fsl_Object_obj_menu_laser_block_Step_0(CInstance* self, CInstance* other)
{
}
