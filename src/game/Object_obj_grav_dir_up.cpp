// The events of obj_grav_dir_up, compiled: turns the testing levels' gravity
// 15 degrees counter-clockwise (345 wraps to 0).
#include "game/Game_Access.h"
#include "game/Game_Code.h"

void fsl_Object_obj_grav_dir_up_Mouse_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_grav_dir_up_Mouse_4");
    if (Access_Equals(Access_Global(gv::grav_dir), 345))
        Access_SetGlobalReal(gv::grav_dir, 0);
    else
        Game_AddInPlace(Access_Global(gv::grav_dir), 15);
}
