// The instance creation code of rm_1_12tt, compiled: what sets its movers and laser mounts apart
// from their objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Laser_Common.h"

// The pole at (3776, 4672), instance 107343: x speed -2 pixels a step at the start.
void fsl_RoomCC_rm_1_12tt_776_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_12tt_776_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, -2);
}

// The laser mount at (3744, 4928), instance 107344: starts lit, 9999999 steps on, 1 off, beam at 90
// degrees.
void fsl_RoomCC_rm_1_12tt_777_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_12tt_777_Create");
    Laser_SetMount(self, 90, 9999999, 1, 1);
}

// The laser mount at (3424, 4352), instance 107355: starts lit, 9999999 steps on, 1 off, beam at
// 270 degrees.
void fsl_RoomCC_rm_1_12tt_778_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_12tt_778_Create");
    Laser_SetMount(self, 270, 9999999, 1, 1);
}
