// The instance creation code of rm_Intermediate3, compiled: what sets its movers and guns apart
// from their objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The pole at (2912, 3648), instance 104736: y speed 7 pixels a step at the start.
void fsl_RoomCC_rm_Intermediate3_720_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Intermediate3_720_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 7);
}

// The pole at (4000, 3968), instance 104737: y speed 5 pixels a step at the start.
void fsl_RoomCC_rm_Intermediate3_721_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Intermediate3_721_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 5);
}

// The pole at (3200, 4416), instance 104738: x speed 2 pixels a step at the start.
void fsl_RoomCC_rm_Intermediate3_722_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Intermediate3_722_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 2);
}

// The block at (3776, 3456), instance 104739: x speed 3 pixels a step at the start.
void fsl_RoomCC_rm_Intermediate3_723_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Intermediate3_723_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 3);
}

// The gun at (2432, 3712), instance 104902: fixed, aimed at 180 degrees.
void fsl_RoomCC_rm_Intermediate3_724_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Intermediate3_724_Create");
    Access_SetReal(self, iv::fixed, 1);
    Game_SetLine(1);
    Access_SetBuiltin(self, bv::image_angle, 180);
}
