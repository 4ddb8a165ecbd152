// The events of obj_solid_texture_complex, compiled: a slope takes its depth
// from its height in the room, so that lower slopes are drawn over higher ones.
#include "code/Game_LinkRecord.h"
#include "game/Game_Code.h"
#include "game/Game_Access.h"

void fsl_Object_obj_solid_texture_complex_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_solid_texture_complex_Create_0");
    Access_SetBuiltin(self, bv::depth, Access_Builtin(self, bv::room_height) - Access_Builtin(self, bv::y));
}
