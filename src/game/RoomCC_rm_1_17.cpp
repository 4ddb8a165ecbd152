// The instance creation code of rm_1_17, compiled: what sets its movers apart from their objects'
// defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The pole at (4032, 4160), instance 107752: y speed 3 pixels a step at the start.
void fsl_RoomCC_rm_1_17_785_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_17_785_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 3);
}

// The pole at (5888, 3328), instance 107767: y speed 3 pixels a step at the start.
void fsl_RoomCC_rm_1_17_786_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_17_786_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 3);
}
