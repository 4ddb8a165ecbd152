// The events of obj_ball, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (tractor beam and tractorable objects).
void fsl_Object_obj_ball_Create_0(CInstance* self, CInstance* other)
{
}

// Other 4: not written yet (tractor beam and tractorable objects).
void fsl_Object_obj_ball_Other_4(CInstance* self, CInstance* other)
{
}
