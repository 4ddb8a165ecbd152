// The instance creation code of rm_testing_select, compiled: what sets its back button apart from
// their objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The back button at (272, 80), instance 100112: leads to rm_zone_select.
void fsl_RoomCC_rm_testing_select_634_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_testing_select_634_Create");
    Access_SetReal(self, iv::rm, Rm::rm_zone_select);
}
