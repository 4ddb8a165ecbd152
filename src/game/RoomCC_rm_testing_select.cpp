// The instance creation code of rm_testing_select, compiled: the room its back button returns to.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

void fsl_RoomCC_rm_testing_select_634_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_testing_select_634_Create");
    Access_SetReal(self, iv::rm, Rm::rm_zone_select);
}
