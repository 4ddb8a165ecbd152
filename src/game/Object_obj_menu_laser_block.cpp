// The events of obj_menu_laser_block, compiled: an invisible wall piece of
// the start menu that follows the mouse, so the cursor blocks the beams.
#include "code/Game_LinkRecord.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"

void fsl_Object_obj_menu_laser_block_Step_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_menu_laser_block_Step_0");
    Access_SetBuiltin(self, bv::x, Access_Builtin(self, bv::mouse_x));
    Access_SetBuiltin(self, bv::y, Access_Builtin(self, bv::mouse_y));
}
