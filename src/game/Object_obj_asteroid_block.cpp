// The events of obj_asteroid_block, compiled: a barrier only asteroids touch, drawn
// transparent and fading in as the nearest of them comes within 200 pixels.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Piece_Common.h"

void fsl_Object_obj_asteroid_block_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_asteroid_block_Create_0");
    Access_SetBuiltin(self, bv::image_alpha, 0);
}

void fsl_Object_obj_asteroid_block_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_asteroid_block_Step_0");
    Piece_FadeNear(self, other, Obj::obj_asteroid, 200, 0);
}
