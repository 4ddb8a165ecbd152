// The events of obj_unpause, compiled: the pause room shows the picture of
// the paused game and, when Space is released, frees it and returns to the
// paused room, which was kept as it was (persistent); the pause room itself
// is not kept.
#include "code/Game_LinkRecord.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Start_Common.h"

void fsl_Object_obj_unpause_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_unpause_Draw_0");
    GameTemp frameIndex, x, y, ignored;
    RValue_SetReal(&frameIndex, 0);
    RValue_SetReal(&x, 0);
    RValue_SetReal(&y, 0);
    Start_CallNamed(self, other, &ignored, "draw_sprite", {Access_Global(gv::back_pause), &frameIndex, &x, &y});
}

void fsl_Object_obj_unpause_KeyRelease_32(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_unpause_KeyRelease_32", 8);
    GameTemp ignored;
    Game_Call(self, other, &ignored, bf::sprite_delete, {Access_Global(gv::back_pause)});
    Game_Call(self, other, &ignored, bf::room_goto, {Access_Global(gv::RoomBeforePause)});
    Access_SetBuiltin(self, bv::room_persistent, 0);
}
