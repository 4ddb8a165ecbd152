// The instance creation code of rm_Advanced3, compiled: what sets its laser mounts, movers and guns
// apart from their objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Laser_Common.h"

// The laser mount at (1728, 4288), instance 105333: starts lit, 120 steps on, 120 off, beam at 135
// degrees.
void fsl_RoomCC_rm_Advanced3_738_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Advanced3_738_Create");
    Laser_SetMount(self, 135, 120, 120, 1);
}

// The laser mount at (1728, 4928), instance 105334: starts lit, 120 steps on, 120 off, beam at 225
// degrees.
void fsl_RoomCC_rm_Advanced3_739_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Advanced3_739_Create");
    Laser_SetMount(self, 225, 120, 120, 1);
}

// The pole at (3200, 4352), instance 105346: y speed 6 pixels a step at the start.
void fsl_RoomCC_rm_Advanced3_740_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Advanced3_740_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 6);
}

// The pole at (4160, 4608), instance 105347: y speed -6 pixels a step at the start.
void fsl_RoomCC_rm_Advanced3_741_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Advanced3_741_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, -6);
}

// The gun at (2240, 4608), instance 105390: aims at the mouse.
void fsl_RoomCC_rm_Advanced3_742_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Advanced3_742_Create");
    Access_SetReal(self, iv::fixed, 0);
}
