// The events of obj_player_block, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (moving blocks and player blocks).
void fsl_Object_obj_player_block_Create_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (moving blocks and player blocks).
void fsl_Object_obj_player_block_Step_0(CInstance* self, CInstance* other)
{
}
