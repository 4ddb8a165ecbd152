// The instance creation code of rm_sandbox3, compiled: what sets its guns apart from their objects'
// defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The gun at (7680, 4608), instance 102283: aims at the mouse.
void fsl_RoomCC_rm_sandbox3_662_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox3_662_Create");
    Access_SetReal(self, iv::fixed, 0);
}
