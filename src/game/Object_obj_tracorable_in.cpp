// The events of obj_tracorable_in, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (tractor beam and tractorable objects).
void fsl_Object_obj_tracorable_in_Create_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (tractor beam and tractorable objects).
void fsl_Object_obj_tracorable_in_Step_0(CInstance* self, CInstance* other)
{
}

// Collision 20: not written yet (tractor beam and tractorable objects).
void fsl_Object_obj_tracorable_in_Collision_20(CInstance* self, CInstance* other)
{
}

// Collision 83: not written yet (tractor beam and tractorable objects).
void fsl_Object_obj_tracorable_in_Collision_83(CInstance* self, CInstance* other)
{
}
