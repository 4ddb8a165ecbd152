// The events of obj_star, compiled: the selected level's standard stars as
// three large stars, drawn only in the menu room.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"

// Each step looks up the star count for the globally selected zone and level and stores it on the
// instance; the draw-end pass turns that stored count into pictures. Create sets it to zero, so a
// draw that comes before the first step still has a number to read.
void fsl_Object_obj_star_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_star_Create_0");
    Access_SetReal(self, iv::stars, 0);
    Access_SetBuiltin(self, bv::image_speed, 0);
}

void fsl_Object_obj_star_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_star_Step_0");
    Access_SetReal(self, iv::stars, Menu_Stars(self, other, Access_Global(gv::zone), Access_Global(gv::level)));
}

// Defined but empty, so the default sprite drawing does not add another star in the normal pass.
void fsl_Object_obj_star_Draw_0(CInstance*, CInstance*)
{
}

void fsl_Object_obj_star_Draw_73(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_star_Draw_73");
    if (Access_Builtin(self, bv::room) != Rm::rm_start_windows) return;
    frame.SetLine(1);
    Access_SetReal(self, iv::index, 0);
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    const double angle = Access_Builtin(self, bv::image_angle), blend = Access_Builtin(self, bv::image_blend);
    const double alpha = Access_Builtin(self, bv::image_alpha);
    const int32_t hollow = Game_RealToInt32(Access_Builtin(self, bv::sprite_index));
    const double columns[] = {x, x + 200, x + 400};
    frame.SetLine(2);
    // All three hollow stars go down first, so the filled ones land on top.
    for (double column : columns) Menu_Sprite(hollow, 0, column, y, 0.9, 0.9, angle, blend, alpha);
    frame.SetLine(3);
    const double stars = Access_Real(self, iv::stars);
    // The comparison is strict: 2 stars fill columns 0 and 1 but not 2, and 0 fills none.
    for (int32_t k = 0; k < 3; ++k)
        if (Game_RealGreater(stars, k)) Menu_Sprite(Spr::spr_star_fill, 0, columns[k], y, 0.9, 0.9, angle, blend, alpha);
}
