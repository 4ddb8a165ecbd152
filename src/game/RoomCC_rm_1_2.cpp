// The instance creation code of rm_1_2, compiled: what sets its movers apart from their objects'
// defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The pole at (3200, 1024), instance 105863: y speed 2 pixels a step at the start.
void fsl_RoomCC_rm_1_2_746_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_2_746_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 2);
}

// The pole at (3584, 1376), instance 105864: y speed 2 pixels a step at the start.
void fsl_RoomCC_rm_1_2_747_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_2_747_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 2);
}

// The pole at (4096, 1024), instance 105874: y speed 2 pixels a step at the start.
void fsl_RoomCC_rm_1_2_748_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_2_748_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 2);
}
