// The events of obj_ship_select_training, compiled: a ship button of the
// training and sandbox ship rows. Its ship code comes from the room's creation
// code; a click (not the end of a drag of the row) makes it the selected ship.
// In the sandbox ship room it also shows the ship's sandbox stars.
#include <cstring>

#include "code/Variable_Target.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Menu_Modes.h"

namespace {

// The frame of spr_ship_preview that shows each ship code.
struct ShipFrame {
    const char* code;
    double frame;
};
constexpr ShipFrame kFrames[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4},   {"5", 5},   {"6", 6},
                                 {"7", 7}, {"9", 9}, {"C", 15}, {"D", 16}, {"E", 12}, {"F", 17}};

void DrawPlain(int32_t sprite, double frame, double x, double y)
{
    Menu_Sprite(sprite, frame, x, y, 1, 1, 0, kColourWhite, 1);
}

} // namespace

void fsl_Object_obj_ship_select_training_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_ship_select_training_Create_0");
    Access_SetBuiltin(self, bv::image_speed, 0);
    Access_SetReal(self, iv::drawx, Access_Builtin(self, bv::x));
    Access_SetReal(self, iv::drawy, Access_Builtin(self, bv::y));
    frame.SetLine(3);
    RValue_SetString(Access_Var(self, iv::ship), "");
    // No button carries "A": nothing is selected until the player picks.
    RValue_SetString(Access_Global(gv::ship), "A");
}

void fsl_Object_obj_ship_select_training_Step_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_ship_select_training_Step_0");
    Access_SetBuiltin(self, bv::x, Access_Real(self, iv::drawx) + Access_GlobalReal(gv::uiscroll));
    Access_SetBuiltin(self, bv::y, Access_Real(self, iv::drawy));
    frame.SetLine(2);
    const char* code = Game_ToText(Access_Var(self, iv::ship));
    if (code == nullptr || RValue_Kind(Access_Var(self, iv::ship)) != VALUE_STRING) return;
    for (const ShipFrame& f : kFrames)
        if (std::strcmp(code, f.code) == 0) Access_SetBuiltin(self, bv::image_index, f.frame);
}

void fsl_Object_obj_ship_select_training_Mouse_7(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_select_training_Mouse_7");
    // The release that ends a drag of the row picks nothing.
    if (!Menu_Exists(self, other, Obj::obj_training_select_scroll)) return;
    GameTemp scroll;
    Variable_GetSlotFromTarget(Obj::obj_training_select_scroll, iv::scroll, ARRAY_INDEX_NONE, &scroll);
    if (Access_Equals(&scroll, 0)) RValue_Assign(Access_Global(gv::ship), Access_Var(self, iv::ship));
}

void fsl_Object_obj_ship_select_training_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_select_training_Draw_0");
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    DrawPlain(Game_RealToInt32(Access_Builtin(self, bv::sprite_index)), 0, x, y);
    frame.SetLine(1);
    if (Game_Equal(Access_Global(gv::ship), Access_Var(self, iv::ship)))
        DrawPlain(Spr::spr_ship_preview_selected, 0, x, y);
    frame.SetLine(2);
    Menu_DrawSelf(self);
    frame.SetLine(3);
    if (Access_Builtin(self, bv::room) != Rm::rm_sandbox_ship) return;
    const double stars = Menu_SandboxStars(self, other, Access_Var(self, iv::ship));
    Access_SetReal(self, iv::stars, stars);
    Menu_StarRow(self, x + 110, y - 50, 50, 0.25, stars);
}
