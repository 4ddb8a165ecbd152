// The instance creation code of rm_options_controls, compiled: its back button leads to
// the options room.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

void fsl_RoomCC_rm_options_controls_631_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_options_controls_631_Create");
    Access_SetReal(self, iv::rm, Rm::rm_options);
}
