// The events of obj_tutorial, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (tutorial signs, gravity fields and the laser and shader controllers).
void fsl_Object_obj_tutorial_Create_0(CInstance* self, CInstance* other)
{
}
