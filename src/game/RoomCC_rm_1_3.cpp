// The instance creation code of rm_1_3, compiled: what sets its guns and movers apart from their
// objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The gun at (1920, 4416), instance 105920: fixed, keeps its angle of 0.
void fsl_RoomCC_rm_1_3_749_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_3_749_Create");
    Access_SetReal(self, iv::fixed, 1);
}

// The pole at (1600, 3968), instance 105944: x speed 2 pixels a step at the start.
void fsl_RoomCC_rm_1_3_750_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_3_750_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 2);
}

// The pole at (1952, 2944), instance 105945: x speed 2 pixels a step at the start.
void fsl_RoomCC_rm_1_3_751_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_3_751_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 2);
}
