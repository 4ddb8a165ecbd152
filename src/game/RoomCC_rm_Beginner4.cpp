// The instance creation code of rm_Beginner4, compiled: what sets its guns apart from their
// objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The gun at (3328, 3776), instance 104148: aims at the mouse.
void fsl_RoomCC_rm_Beginner4_715_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner4_715_Create");
    Access_SetReal(self, iv::fixed, 0);
}
