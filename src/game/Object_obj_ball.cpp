// The events of obj_ball, compiled: a ball the tractor beam can carry to the
// ship; each ball placed in a room is one to collect.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The held form and the free form; kept through every change of form.
void fsl_Object_obj_ball_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_ball_Create_0");
    Access_SetReal(self, iv::in, Obj::obj_ball_in);
    frame.SetLine(1);
    Access_SetReal(self, iv::out, Access_Builtin(self, bv::object_index));
}

void fsl_Object_obj_ball_Other_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_ball_Other_4");
    Game_AddInPlace(Access_Global(gv::ball_count), 1);
}
