// The events of obj_tractorable_out, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (tractor beam and tractorable objects).
void fsl_Object_obj_tractorable_out_Create_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (tractor beam and tractorable objects).
void fsl_Object_obj_tractorable_out_Step_0(CInstance* self, CInstance* other)
{
}

// Collision 18: not written yet (tractor beam and tractorable objects).
void fsl_Object_obj_tractorable_out_Collision_18(CInstance* self, CInstance* other)
{
}
