// The instance creation code of rm_1_8, compiled: what sets its laser mounts apart from their
// objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Laser_Common.h"

// The laser mount at (2080, 4032), instance 106248: starts lit, 120 steps on, 120 off, beam at 270
// degrees.
void fsl_RoomCC_rm_1_8_756_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_8_756_Create");
    Laser_SetMount(self, 270, 120, 120, 1);
}

// The laser mount at (2976, 3520), instance 106249: starts lit, 160 steps on, 160 off, beam at 270
// degrees.
void fsl_RoomCC_rm_1_8_757_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_8_757_Create");
    Laser_SetMount(self, 270, 160, 160, 1);
}

// The laser mount at (3616, 3776), instance 106250: starts lit, 120 steps on, 120 off, beam at 270
// degrees.
void fsl_RoomCC_rm_1_8_758_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_8_758_Create");
    Laser_SetMount(self, 270, 120, 120, 1);
}

// The laser mount at (4000, 3776), instance 106251: starts dark, 120 steps on, 120 off, beam at 270
// degrees.
void fsl_RoomCC_rm_1_8_759_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_8_759_Create");
    Laser_SetMount(self, 270, 120, 120, 0);
}
