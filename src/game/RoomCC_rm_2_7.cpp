// The instance creation code of rm_2_7, compiled: what sets its laser mounts and guns apart from
// their objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Laser_Common.h"

// The laser mount at (4096, 4480), instance 109098: starts lit, 75 steps on, 75 off, beam at 45
// degrees.
void fsl_RoomCC_rm_2_7_814_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_7_814_Create");
    Laser_SetMount(self, 45, 75, 75, 1);
}

// The laser mount at (4288, 4672), instance 109099: starts dark, 75 steps on, 75 off, beam at 45
// degrees.
void fsl_RoomCC_rm_2_7_815_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_7_815_Create");
    Laser_SetMount(self, 45, 75, 75, 0);
}

// The gun at (5120, 3904), instance 109108: fixed, aimed at 180 degrees.
void fsl_RoomCC_rm_2_7_816_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_7_816_Create");
    Access_SetReal(self, iv::fixed, 1);
    Game_SetLine(1);
    Access_SetBuiltin(self, bv::image_angle, 180);
}

// The laser mount at (4800, 2880), instance 109160: starts dark, 75 steps on, 75 off, beam at 0
// degrees.
void fsl_RoomCC_rm_2_7_817_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_7_817_Create");
    Laser_SetMount(self, 0, 75, 75, 0);
}

// The laser mount at (5564, 2176), instance 109161: starts dark, 75 steps on, 75 off, beam at 270
// degrees.
void fsl_RoomCC_rm_2_7_818_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_7_818_Create");
    Laser_SetMount(self, 270, 75, 75, 0);
}
