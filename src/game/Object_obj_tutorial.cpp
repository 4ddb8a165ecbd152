// The events of obj_tutorial, compiled: the parent of the tutorial signs. A
// sign lower in the room is drawn over those above it, and over an angled
// wall piece at its own height.
#include "code/Game_LinkRecord.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"

void fsl_Object_obj_tutorial_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_tutorial_Create_0");
    Access_SetBuiltin(self, bv::depth, Access_Builtin(self, bv::room_height) - Access_Builtin(self, bv::y) - 1);
}
