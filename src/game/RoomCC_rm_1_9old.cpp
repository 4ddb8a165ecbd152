// The instance creation code of rm_1_9old, compiled: what sets its movers, guns and laser mounts
// apart from their objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Laser_Common.h"

// The pole at (2176, 5184), instance 108229: x speed 2 pixels a step at the start.
void fsl_RoomCC_rm_1_9old_797_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_9old_797_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 2);
}

// The block at (3200, 5088), instance 108230: x speed 1.5 pixels a step at the start.
void fsl_RoomCC_rm_1_9old_798_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_9old_798_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 1.5);
}

// The pole at (2240, 4320), instance 108233: x speed 8 pixels a step at the start.
void fsl_RoomCC_rm_1_9old_799_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_9old_799_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 8);
}

// The block at (3871, 4448), instance 108244: y speed 4 pixels a step at the start.
void fsl_RoomCC_rm_1_9old_800_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_9old_800_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 4);
}

// The gun at (1088, 4096), instance 108248: fixed, aimed at 90 degrees.
void fsl_RoomCC_rm_1_9old_801_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_9old_801_Create");
    Access_SetReal(self, iv::fixed, 1);
    Game_SetLine(1);
    Access_SetBuiltin(self, bv::image_angle, 90);
}

// The laser mount at (2240, 3840), instance 108283: starts lit, 140 steps on, 140 off, beam at 270
// degrees.
void fsl_RoomCC_rm_1_9old_802_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_9old_802_Create");
    Laser_SetMount(self, 270, 140, 140, 1);
}

// The laser mount at (2432, 4480), instance 108284: starts lit, 140 steps on, 140 off, beam at 270
// degrees.
void fsl_RoomCC_rm_1_9old_803_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_9old_803_Create");
    Laser_SetMount(self, 270, 140, 140, 1);
}

// The laser mount at (3360, 4800), instance 108285: starts lit, 999 steps on, 1 off, beam at 270
// degrees.
void fsl_RoomCC_rm_1_9old_804_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_9old_804_Create");
    Laser_SetMount(self, 270, 999, 1, 1);
}
