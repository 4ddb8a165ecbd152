// The instance creation code of rm_3_4, compiled.
#include "game/Game_Code.h"

// Not written yet: the creation code of one placed instance.
void fsl_RoomCC_rm_3_4_845_Create(CInstance* self, CInstance* other)
{
}
