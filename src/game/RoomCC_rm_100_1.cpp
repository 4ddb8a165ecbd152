// The instance creation code of rm_100_1, compiled: what sets its movers apart from their objects'
// defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The pole at (2720, 3520), instance 110420: y speed 9 pixels a step at the start.
void fsl_RoomCC_rm_100_1_837_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_100_1_837_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 9);
}

// The pole at (2432, 4768), instance 110421: x speed 5 pixels a step at the start.
void fsl_RoomCC_rm_100_1_838_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_100_1_838_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 5);
}

// The pole at (2944, 5280), instance 110450: x speed 5 pixels a step at the start.
void fsl_RoomCC_rm_100_1_839_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_100_1_839_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 5);
}
