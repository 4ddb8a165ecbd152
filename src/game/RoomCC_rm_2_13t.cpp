// The instance creation code of rm_2_13t, compiled: what sets its movers, guns and laser mounts
// apart from their objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Laser_Common.h"

// The pole at (6400, 4544), instance 110194: x speed -4 pixels a step at the start.
void fsl_RoomCC_rm_2_13t_831_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_13t_831_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, -4);
}

// The pole at (6464, 5248), instance 110195: x speed 4 pixels a step at the start.
void fsl_RoomCC_rm_2_13t_832_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_13t_832_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 4);
}

// The gun at (2816, 1856), instance 110340: aims at the mouse.
void fsl_RoomCC_rm_2_13t_833_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_13t_833_Create");
    Access_SetReal(self, iv::fixed, 0);
}

// The laser mount at (3584, 4224), instance 110352: starts dark, 75 steps on, 75 off, beam at 270
// degrees.
void fsl_RoomCC_rm_2_13t_834_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_13t_834_Create");
    Laser_SetMount(self, 270, 75, 75, 0);
}

// The laser mount at (3840, 4192), instance 110353: starts dark, 75 steps on, 75 off, beam at 0
// degrees.
void fsl_RoomCC_rm_2_13t_835_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_13t_835_Create");
    Laser_SetMount(self, 0, 75, 75, 0);
}

// The laser mount at (3776, 4672), instance 110354: starts dark, 75 steps on, 75 off, beam at 0
// degrees.
void fsl_RoomCC_rm_2_13t_836_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_13t_836_Create");
    Laser_SetMount(self, 0, 75, 75, 0);
}
