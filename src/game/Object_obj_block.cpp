// The events of obj_block, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (moving blocks and player blocks).
void fsl_Object_obj_block_Create_0(CInstance* self, CInstance* other)
{
}
