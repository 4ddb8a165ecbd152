// The events of obj_craftB, compiled: the craft button of letter "B".
#include "game/Game_Code.h"
#include "game/Piece_Common.h"

void fsl_Object_obj_craftB_Mouse_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_craftB_Mouse_4");
    Piece_CraftPick("B");
}

void fsl_Object_obj_craftB_Draw_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_craftB_Draw_0");
    Piece_CraftDraw(self, "B");
}
