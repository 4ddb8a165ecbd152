// The instance creation code of rm_1_18, compiled: what sets its movers and laser mounts apart from
// their objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Laser_Common.h"

// The pole at (4832, 4096), instance 107926: y speed 2 pixels a step at the start.
void fsl_RoomCC_rm_1_18_787_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_18_787_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 2);
}

// The laser mount at (4576, 6336), instance 107938: starts dark, 100 steps on, 100 off, beam at 270
// degrees.
void fsl_RoomCC_rm_1_18_788_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_18_788_Create");
    Laser_SetMount(self, 270, 100, 100, 0);
}

// The laser mount at (5024, 6336), instance 107939: starts lit, 100 steps on, 100 off, beam at 270
// degrees.
void fsl_RoomCC_rm_1_18_789_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_18_789_Create");
    Laser_SetMount(self, 270, 100, 100, 1);
}
