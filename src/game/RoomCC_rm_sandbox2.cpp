// The instance creation code of rm_sandbox2, compiled: what sets its guns apart from their objects'
// defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The gun at (7744, 6400), instance 102223: aims at the mouse.
void fsl_RoomCC_rm_sandbox2_661_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox2_661_Create");
    Access_SetReal(self, iv::fixed, 0);
}
