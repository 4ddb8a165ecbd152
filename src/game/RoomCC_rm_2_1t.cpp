// The instance creation code of rm_2_1t, compiled: what sets its movers apart from their objects'
// defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The pole at (3200, 4448), instance 108521: x speed 3 pixels a step at the start.
void fsl_RoomCC_rm_2_1t_809_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_1t_809_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 3);
}

// The pole at (3008, 3936), instance 108522: x speed 3 pixels a step at the start.
void fsl_RoomCC_rm_2_1t_810_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_1t_810_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 3);
}

// The pole at (2336, 3008), instance 108529: y speed 3 pixels a step at the start.
void fsl_RoomCC_rm_2_1t_811_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_1t_811_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 3);
}

// The pole at (1824, 3456), instance 108553: y speed 3 pixels a step at the start.
void fsl_RoomCC_rm_2_1t_812_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_1t_812_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 3);
}
