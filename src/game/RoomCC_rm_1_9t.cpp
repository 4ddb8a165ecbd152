// The instance creation code of rm_1_9t, compiled: what sets its guns and movers apart from their
// objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The gun at (2944, 3712), instance 108086: fixed, aimed at 90 degrees.
void fsl_RoomCC_rm_1_9t_790_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_9t_790_Create");
    Access_SetReal(self, iv::fixed, 1);
    Game_SetLine(1);
    Access_SetBuiltin(self, bv::image_angle, 90);
}

// The pole at (2624, 2784), instance 108087: x speed 6 pixels a step at the start.
void fsl_RoomCC_rm_1_9t_791_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_9t_791_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 6);
}

// The pole at (3360, 3008), instance 108106: y speed 3 pixels a step at the start.
void fsl_RoomCC_rm_1_9t_792_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_9t_792_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 3);
}

// The pole at (4736, 3328), instance 108125: y speed 2 pixels a step at the start.
void fsl_RoomCC_rm_1_9t_793_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_9t_793_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 2);
}

// The pole at (4736, 2304), instance 108126: y speed 2 pixels a step at the start.
void fsl_RoomCC_rm_1_9t_794_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_9t_794_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 2);
}

// The pole at (5184, 3008), instance 108127: y speed 2 pixels a step at the start.
void fsl_RoomCC_rm_1_9t_795_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_9t_795_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 2);
}

// The pole at (5184, 2624), instance 108128: y speed 2 pixels a step at the start.
void fsl_RoomCC_rm_1_9t_796_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_9t_796_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 2);
}
