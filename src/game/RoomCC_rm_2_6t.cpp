// The instance creation code of rm_2_6t, compiled: what sets its guns apart from their objects'
// defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The gun at (3712, 2432), instance 109470: fixed, aimed at 90 degrees.
void fsl_RoomCC_rm_2_6t_821_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_2_6t_821_Create");
    Access_SetReal(self, iv::fixed, 1);
    Game_SetLine(1);
    Access_SetBuiltin(self, bv::image_angle, 90);
}
