// The instance creation code of rm_2_1, compiled: what sets its movers apart from their objects'
// defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The pole at (2368, 4448), instance 108480: x speed 3 pixels a step at the start.
void fsl_RoomCC_rm_2_1_805_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_1_805_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 3);
}

// The pole at (2688, 3936), instance 108481: x speed 3 pixels a step at the start.
void fsl_RoomCC_rm_2_1_806_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_1_806_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 3);
}

// The pole at (3680, 3264), instance 108482: y speed 3 pixels a step at the start.
void fsl_RoomCC_rm_2_1_807_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_1_807_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 3);
}

// The pole at (4192, 3072), instance 108483: y speed 3 pixels a step at the start.
void fsl_RoomCC_rm_2_1_808_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_1_808_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 3);
}
