// The instance creation code of rm_1_7, compiled: what sets its laser mounts apart from their
// objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Laser_Common.h"

// The laser mount at (2784, 3712), instance 106187: starts dark, 120 steps on, 120 off, beam at 270
// degrees.
void fsl_RoomCC_rm_1_7_754_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_7_754_Create");
    Laser_SetMount(self, 270, 120, 120, 0);
}

// The laser mount at (3232, 3712), instance 106188: starts lit, 120 steps on, 120 off, beam at 270
// degrees.
void fsl_RoomCC_rm_1_7_755_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_7_755_Create");
    Laser_SetMount(self, 270, 120, 120, 1);
}
