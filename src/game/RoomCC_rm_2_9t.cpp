// The instance creation code of rm_2_9t, compiled: what sets its movers apart from their objects'
// defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The pole at (4928, 2912), instance 109777: x speed 3 pixels a step at the start.
void fsl_RoomCC_rm_2_9t_824_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_9t_824_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 3);
}

// The pole at (5504, 2400), instance 109778: x speed 3 pixels a step at the start.
void fsl_RoomCC_rm_2_9t_825_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_9t_825_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 3);
}

// The pole at (3936, 1664), instance 109779: y speed 3 pixels a step at the start.
void fsl_RoomCC_rm_2_9t_826_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_9t_826_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 3);
}

// The pole at (4352, 1472), instance 109780: y speed 3 pixels a step at the start.
void fsl_RoomCC_rm_2_9t_827_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_9t_827_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 3);
}

// The pole at (4672, 1216), instance 109781: y speed 3 pixels a step at the start.
void fsl_RoomCC_rm_2_9t_828_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_9t_828_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 3);
}

// The pole at (5216, 1376), instance 109782: y speed 3 pixels a step at the start.
void fsl_RoomCC_rm_2_9t_829_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_9t_829_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 3);
}

// The block at (3392, 1888), instance 109783: y speed 6 pixels a step at the start.
void fsl_RoomCC_rm_2_9t_830_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_9t_830_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 6);
}
