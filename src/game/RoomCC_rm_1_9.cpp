// The instance creation code of rm_1_9, compiled: what sets its laser mounts and guns apart from
// their objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Laser_Common.h"

// The laser mount at (3264, 4864), instance 106383: starts lit, 160 steps on, 160 off, beam at 0
// degrees.
void fsl_RoomCC_rm_1_9_760_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_9_760_Create");
    Laser_SetMount(self, 0, 160, 160, 1);
}

// The gun at (3968, 5632), instance 106424: fixed, keeps its angle of 0.
void fsl_RoomCC_rm_1_9_761_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_9_761_Create");
    Access_SetReal(self, iv::fixed, 1);
}

// The laser mount at (4224, 4288), instance 106426: starts lit, 160 steps on, 160 off, beam at 90
// degrees.
void fsl_RoomCC_rm_1_9_762_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_9_762_Create");
    Laser_SetMount(self, 90, 160, 160, 1);
}
