// The instance creation code of rm_sandbox1, compiled: what sets its guns apart from their objects'
// defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The gun at (5856, 6336), instance 101936: aims at the mouse.
void fsl_RoomCC_rm_sandbox1_660_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox1_660_Create");
    Access_SetReal(self, iv::fixed, 0);
}
