// The instance creation code of rm_2_5t, compiled: what sets its movers apart from their objects'
// defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The block at (4000, 4288), instance 109385: y speed 3 pixels a step at the start.
void fsl_RoomCC_rm_2_5t_819_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_5t_819_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 3);
}

// The block at (4736, 4800), instance 109390: x speed 3 pixels a step at the start.
void fsl_RoomCC_rm_2_5t_820_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_5t_820_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 3);
}
