// The instance creation code of rm_Beginner1, compiled.
#include "game/Game_Code.h"

// Not written yet: the creation code of one placed instance.
void fsl_RoomCC_rm_Beginner1_682_Create(CInstance* self, CInstance* other)
{
}
