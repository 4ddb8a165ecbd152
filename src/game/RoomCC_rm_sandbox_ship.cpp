// The instance creation code of rm_sandbox_ship, compiled.
#include "game/Game_Code.h"

// Not written yet: the creation code of one placed instance.
void fsl_RoomCC_rm_sandbox_ship_640_Create(CInstance* self, CInstance* other)
{
}
