// The instance creation code of rm_zone_select, compiled.
#include "game/Game_Code.h"

// Not written yet: the creation code of one placed instance.
void fsl_RoomCC_rm_zone_select_633_Create(CInstance* self, CInstance* other)
{
}
