// The instance creation code of rm_options_controls, compiled: what sets its back button apart from
// their objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The back button at (272, 80), instance 100078: leads to rm_options.
void fsl_RoomCC_rm_options_controls_631_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_options_controls_631_Create");
    Access_SetReal(self, iv::rm, Rm::rm_options);
}
