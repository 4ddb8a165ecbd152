// The events of obj_craftC, compiled: the craft button of letter "C".
#include "game/Game_Code.h"
#include "game/Piece_Common.h"

void fsl_Object_obj_craftC_Mouse_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_craftC_Mouse_4");
    Piece_CraftPick("C");
}

void fsl_Object_obj_craftC_Draw_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_craftC_Draw_0");
    Piece_CraftDraw(self, "C");
}
