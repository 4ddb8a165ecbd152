// The instance creation code of rm_level_select_training, compiled.
#include "game/Game_Code.h"

// Not written yet: the creation code of one placed instance.
void fsl_RoomCC_rm_level_select_training_635_Create(CInstance* self, CInstance* other)
{
}
