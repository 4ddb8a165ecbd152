// The instance creation code of rm_2_3, compiled: what sets its movers apart from their objects'
// defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The pole at (3392, 3776), instance 108800: x speed 6 pixels a step at the start.
void fsl_RoomCC_rm_2_3_813_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_3_813_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 6);
}
