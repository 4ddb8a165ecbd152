// The events of obj_battery, compiled: a battery counts itself into the
// level's objectives at room start and shows its charge between its back and
// its front; the energizer charges it.
#include "draw/Sprite_Main.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Objective_Common.h"

namespace {

constexpr double kFullCharge = 100;
// The bar's bottom edge lies this far below the battery's centre.
constexpr double kBarDrop = 29;

} // namespace

void fsl_Object_obj_battery_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_battery_Create_0");
    Access_SetReal(self, iv::charge, 0);
    frame.SetLine(1);
    Access_SetReal(self, iv::cmax, kFullCharge);
    frame.SetLine(2);
    Objective_ResetCounts(gv::battery_count, gv::batteries_charged);
}

void fsl_Object_obj_battery_Other_4(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_battery_Other_4");
    Objective_Register(self, other, gv::battery_count, Access_Var(self, iv::charge));
}

void fsl_Object_obj_battery_Draw_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_battery_Draw_0");
    const int32_t sprite = Game_RealToInt32(Access_Builtin(self, bv::sprite_index));
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    Objective_DrawSprite(sprite, 0, x, y);
    frame.SetLine(1);
    RValue* charge = Access_Var(self, iv::charge);
    RValue* cmax = Access_Var(self, iv::cmax);
    if (Game_Less(charge, cmax)) {
        frame.SetLine(2);
        Sprite_DrawExt(Spr::spr_battery_charge, 0, float(x), float(y + kBarDrop), 1,
                       float(Game_ToReal(charge) / Game_ToReal(cmax)), float(Access_Builtin(self, bv::image_angle)),
                       Game_RealToUint32(Access_Builtin(self, bv::image_blend)),
                       float(Access_Builtin(self, bv::image_alpha)));
    } else {
        frame.SetLine(4);
        Objective_DrawSprite(Spr::spr_battery_charge, 1, x, y + kBarDrop);
    }
    frame.SetLine(5);
    Objective_DrawSprite(sprite, 1, x, y);
}
