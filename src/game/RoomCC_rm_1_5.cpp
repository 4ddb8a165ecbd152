// The instance creation code of rm_1_5, compiled: what sets its movers apart from their objects'
// defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The pole at (4896, 3968), instance 106078: y speed 2 pixels a step at the start.
void fsl_RoomCC_rm_1_5_752_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_5_752_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 2);
}

// The pole at (4896, 3008), instance 106083: y speed 2 pixels a step at the start.
void fsl_RoomCC_rm_1_5_753_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_5_753_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 2);
}
