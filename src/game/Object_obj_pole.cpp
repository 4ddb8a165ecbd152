// The events of obj_pole, compiled: a moving block (obj_back_and_forth) on the y axis.
#include "game/Game_Code.h"
#include "game/Piece_Common.h"

void fsl_Object_obj_pole_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_pole_Create_0");
    Piece_BlockCreate(self, 'y', -1);
}
