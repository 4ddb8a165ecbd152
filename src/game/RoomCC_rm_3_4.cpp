// The instance creation code of rm_3_4, compiled: what sets its laser mounts apart from their
// objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Laser_Common.h"

// The laser mount at (4192, 3584), instance 110867: starts dark, 120 steps on, 120 off, beam at 270
// degrees.
void fsl_RoomCC_rm_3_4_843_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_3_4_843_Create");
    Laser_SetMount(self, 270, 120, 120, 0);
}

// The laser mount at (4320, 4608), instance 110868: starts lit, 120 steps on, 120 off, beam at 270
// degrees.
void fsl_RoomCC_rm_3_4_844_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_3_4_844_Create");
    Laser_SetMount(self, 270, 120, 120, 1);
}

// The laser mount at (2688, 3584), instance 110869: starts lit, 120 steps on, 120 off, beam at 0
// degrees.
void fsl_RoomCC_rm_3_4_845_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_3_4_845_Create");
    Laser_SetMount(self, 0, 120, 120, 1);
}
