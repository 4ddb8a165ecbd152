// The events of obj_asteroid_block, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (asteroids).
void fsl_Object_obj_asteroid_block_Create_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (asteroids).
void fsl_Object_obj_asteroid_block_Step_0(CInstance* self, CInstance* other)
{
}
