// The instance creation code of rm_testing, compiled: what sets its movers apart from their
// objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The pole at (5120, 3072), instance 100443: y speed -3 pixels a step at the start.
void fsl_RoomCC_rm_testing_651_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_testing_651_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, -3);
}

// The pole at (5952, 3328), instance 100444: y speed -5 pixels a step at the start.
void fsl_RoomCC_rm_testing_652_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_testing_652_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, -5);
}

// The pole at (6848, 4608), instance 100458: x speed -5 pixels a step at the start.
void fsl_RoomCC_rm_testing_653_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_testing_653_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, -5);
}

// The pole at (6656, 4320), instance 100459: x speed -3 pixels a step at the start.
void fsl_RoomCC_rm_testing_654_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_testing_654_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, -3);
}

// The pole at (6848, 4032), instance 100460: x speed -5 pixels a step at the start.
void fsl_RoomCC_rm_testing_655_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_testing_655_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, -5);
}

// The pole at (2944, 6912), instance 100891: x speed -7 pixels a step at the start.
void fsl_RoomCC_rm_testing_656_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_testing_656_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, -7);
}

// The pole at (2880, 7808), instance 100892: x speed -4 pixels a step at the start.
void fsl_RoomCC_rm_testing_657_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_testing_657_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, -4);
}

// The pole at (2816, 8064), instance 100893: x speed -4 pixels a step at the start.
void fsl_RoomCC_rm_testing_658_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_testing_658_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, -4);
}

// The pole at (2560, 6464), instance 100894: x speed -7 pixels a step at the start.
void fsl_RoomCC_rm_testing_659_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_testing_659_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, -7);
}
