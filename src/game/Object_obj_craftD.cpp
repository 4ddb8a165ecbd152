// The events of obj_craftD, compiled: the craft button of letter "D".
#include "game/Game_Code.h"
#include "game/Piece_Common.h"

void fsl_Object_obj_craftD_Mouse_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_craftD_Mouse_4");
    Piece_CraftPick("D");
}

void fsl_Object_obj_craftD_Draw_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_craftD_Draw_0");
    Piece_CraftDraw(self, "D");
}
