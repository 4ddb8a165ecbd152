// The instance creation code of rm_options_controls, compiled.
#include "game/Game_Code.h"

// Not written yet: the creation code of one placed instance.
void fsl_RoomCC_rm_options_controls_631_Create(CInstance* self, CInstance* other)
{
}
