// The instance creation code of rm_2_8t, compiled: what sets its movers apart from their objects'
// defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The block at (3968, 3968), instance 109707: y speed 12 pixels a step at the start.
void fsl_RoomCC_rm_2_8t_822_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_8t_822_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 12);
}

// The pole at (3744, 3072), instance 109719: y speed 4 pixels a step at the start.
void fsl_RoomCC_rm_2_8t_823_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_8t_823_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 4);
}
