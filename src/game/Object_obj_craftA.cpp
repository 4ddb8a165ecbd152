// The events of obj_craftA, compiled: the craft button of letter "A".
// It also picks its letter at game start and draws the heading of the row.
#include "game/Game_Code.h"
#include "game/Piece_Common.h"
#include "code/Game_LinkRecord.h"
#include "draw/Graphics_Text.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"

void fsl_Object_obj_craftA_Mouse_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_craftA_Mouse_4");
    Piece_CraftPick("A");
}

void fsl_Object_obj_craftA_Other_2(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_craftA_Other_2");
    Piece_CraftPick("A");
}

void fsl_Object_obj_craftA_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_craftA_Draw_0");
    Piece_CraftDraw(self, "A");
    // The heading: its bottom left corner 15 pixels above the button's top
    // left; the alignment and font stay set for what is drawn next.
    frame.SetLine(2);
    Draw_SetVAlign(2);
    frame.SetLine(3);
    Draw_SetHAlign(0);
    frame.SetLine(4);
    Draw_SetFont(Fnt::font54);
    frame.SetLine(5);
    GameTemp x, y, text, result;
    RValue_SetReal(&x, Access_Builtin(self, bv::x) - 96);
    RValue_SetReal(&y, Access_Builtin(self, bv::y) - 111);
    RValue_SetString(&text, "Hullcraft");
    Game_Call(self, other, &result, bf::draw_text, {&x, &y, &text});
}
