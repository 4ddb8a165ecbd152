// The instance creation code of rm_100_3, compiled: what sets its movers apart from their objects'
// defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The pole at (4640, 6656), instance 110689: y speed 3 pixels a step at the start.
void fsl_RoomCC_rm_100_3_840_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_100_3_840_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 3);
}
