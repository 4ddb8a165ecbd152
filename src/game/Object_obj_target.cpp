// The events of obj_target, compiled, which its three children share: a
// target counts itself into the level's objectives at room start. It shows
// frame 0 until a bullet hits it and turns it to frame 1.
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Objective_Common.h"

void fsl_Object_obj_target_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_target_Create_0");
    Access_SetBuiltin(self, bv::image_speed, 0);
    frame.SetLine(1);
    Objective_ResetCounts(gv::target_count, gv::targets_hit);
}

void fsl_Object_obj_target_Other_4(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_target_Other_4");
    RValue state;
    RValue_SetReal(&state, Access_Builtin(self, bv::image_index));
    Objective_Register(self, other, gv::target_count, &state);
}
