// The events of obj_gravity_up, compiled: raises the testing levels' gravity
// by 0.9 while it is below 27 (three g).
#include "game/Game_Access.h"
#include "game/Game_Code.h"

void fsl_Object_obj_gravity_up_Mouse_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_gravity_up_Mouse_4");
    if (Game_RealLess(Access_GlobalReal(gv::grav), 27)) Game_AddInPlace(Access_Global(gv::grav), 0.9);
}
