// The events of obj_back_and_forth, compiled.
#include "game/Game_Code.h"

// Step 1: not written yet (moving blocks and player blocks).
void fsl_Object_obj_back_and_forth_Step_1(CInstance* self, CInstance* other)
{
}

// Collision 2: not written yet (moving blocks and player blocks).
void fsl_Object_obj_back_and_forth_Collision_2(CInstance* self, CInstance* other)
{
}

// Collision 18: not written yet (moving blocks and player blocks).
void fsl_Object_obj_back_and_forth_Collision_18(CInstance* self, CInstance* other)
{
}

// Other 4: not written yet (moving blocks and player blocks).
void fsl_Object_obj_back_and_forth_Other_4(CInstance* self, CInstance* other)
{
}
