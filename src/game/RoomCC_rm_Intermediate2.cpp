// The instance creation code of rm_Intermediate2, compiled: what sets its movers apart from their
// objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The pole at (2368, 3712), instance 104651: x speed 2.5 pixels a step at the start.
void fsl_RoomCC_rm_Intermediate2_716_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Intermediate2_716_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 2.5);
}

// The pole at (1728, 4608), instance 104652: x speed 4 pixels a step at the start.
void fsl_RoomCC_rm_Intermediate2_717_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Intermediate2_717_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 4);
}

// The block at (1984, 4032), instance 104675: x speed 8 pixels a step at the start.
void fsl_RoomCC_rm_Intermediate2_718_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Intermediate2_718_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 8);
}

// The block at (3584, 4224), instance 104676: x speed 1 pixels a step at the start.
void fsl_RoomCC_rm_Intermediate2_719_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Intermediate2_719_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 1);
}
