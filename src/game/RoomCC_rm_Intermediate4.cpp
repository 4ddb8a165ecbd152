// The instance creation code of rm_Intermediate4, compiled: what sets its laser mounts and movers
// apart from their objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Laser_Common.h"

// The laser mount at (2784, 4160), instance 104941: starts lit, 60 steps on, 60 off, beam at 270
// degrees.
void fsl_RoomCC_rm_Intermediate4_725_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Intermediate4_725_Create");
    Laser_SetMount(self, 270, 60, 60, 1);
}

// The pole at (1856, 3776), instance 104959: y speed 4 pixels a step at the start.
void fsl_RoomCC_rm_Intermediate4_726_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Intermediate4_726_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 4);
}

// The pole at (2304, 3936), instance 104975: x speed 5 pixels a step at the start.
void fsl_RoomCC_rm_Intermediate4_727_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Intermediate4_727_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 5);
}

// The laser mount at (3648, 4032), instance 104990: starts dark, 60 steps on, 60 off, beam at 270
// degrees.
void fsl_RoomCC_rm_Intermediate4_728_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Intermediate4_728_Create");
    Laser_SetMount(self, 270, 60, 60, 0);
}

// The laser mount at (3904, 4288), instance 104991: starts dark, 60 steps on, 60 off, beam at 90
// degrees.
void fsl_RoomCC_rm_Intermediate4_729_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Intermediate4_729_Create");
    Laser_SetMount(self, 90, 60, 60, 0);
}

// The block at (1952, 5312), instance 104993: y speed 4 pixels a step at the start.
void fsl_RoomCC_rm_Intermediate4_730_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Intermediate4_730_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 4);
}

// The laser mount at (1600, 4096), instance 104994: starts lit, 9999 steps on, 1 off, beam at 0
// degrees.
void fsl_RoomCC_rm_Intermediate4_731_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Intermediate4_731_Create");
    Laser_SetMount(self, 0, 9999, 1, 1);
}

// The laser mount at (1600, 3712), instance 104995: starts lit, 9999 steps on, 1 off, beam at 0
// degrees.
void fsl_RoomCC_rm_Intermediate4_732_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Intermediate4_732_Create");
    Laser_SetMount(self, 0, 9999, 1, 1);
}

// The laser mount at (3200, 5120), instance 105023: starts lit, 9999 steps on, 1 off, beam at 270
// degrees.
void fsl_RoomCC_rm_Intermediate4_733_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Intermediate4_733_Create");
    Laser_SetMount(self, 270, 9999, 1, 1);
}

// The laser mount at (1600, 5184), instance 105029: starts lit, 9999 steps on, 1 off, beam at 0
// degrees.
void fsl_RoomCC_rm_Intermediate4_734_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Intermediate4_734_Create");
    Laser_SetMount(self, 0, 9999, 1, 1);
}

// The laser mount at (1600, 4960), instance 105030: starts lit, 9999 steps on, 1 off, beam at 0
// degrees.
void fsl_RoomCC_rm_Intermediate4_735_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Intermediate4_735_Create");
    Laser_SetMount(self, 0, 9999, 1, 1);
}

// The laser mount at (1600, 5408), instance 105031: starts lit, 9999 steps on, 1 off, beam at 0
// degrees.
void fsl_RoomCC_rm_Intermediate4_736_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Intermediate4_736_Create");
    Laser_SetMount(self, 0, 9999, 1, 1);
}

// The laser mount at (2496, 3456), instance 105075: starts lit, 60 steps on, 240 off, beam at 0
// degrees.
void fsl_RoomCC_rm_Intermediate4_737_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Intermediate4_737_Create");
    Laser_SetMount(self, 0, 60, 240, 1);
}
