// The events of obj_laser_control, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (tutorial signs, gravity fields and the laser and shader controllers).
void fsl_Object_obj_laser_control_Create_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (tutorial signs, gravity fields and the laser and shader controllers).
void fsl_Object_obj_laser_control_Step_0(CInstance* self, CInstance* other)
{
}
