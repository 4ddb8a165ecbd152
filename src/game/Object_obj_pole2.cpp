// The events of obj_pole2, compiled: a moving block (obj_back_and_forth) on the x axis.
#include "game/Game_Code.h"
#include "game/Piece_Common.h"

void fsl_Object_obj_pole2_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_pole2_Create_0");
    Piece_BlockCreate(self, 'x', -1);
}
