// The instance creation code of rm_options_controls_custom, compiled: what sets its back button
// apart from their objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The back button at (272, 80), instance 100087: leads to rm_options.
void fsl_RoomCC_rm_options_controls_custom_632_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_options_controls_custom_632_Create");
    Access_SetReal(self, iv::rm, Rm::rm_options);
}
