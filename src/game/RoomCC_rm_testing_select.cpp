// The instance creation code of rm_testing_select, compiled.
#include "game/Game_Code.h"

// Not written yet: the creation code of one placed instance.
void fsl_RoomCC_rm_testing_select_634_Create(CInstance* self, CInstance* other)
{
}
