/*
 * Leads the player to what is left to do in a level. Hud_DrawArrows sets the margin and scale on
 * the display instance, then goes through the targets, balls and batteries, or through the docking
 * sensors once the objectives are complete. Hud_PlaceArrow works on the pointed instance's own
 * fields: it turns the position into an offset from the view's corner, holds that inside the
 * margins, reads the angle off the margin it touches and draws.
 */
#include "game/Hud_Draw.h"

#include "code/Game_LinkRecord.h"
#include "draw/Sprite_Main.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Level_Docking.h"
#include "game/Ship_Common.h"

namespace {

// The arrows keep this far in from the view's edges, and are drawn at this scale.
constexpr double kMargin = 60, kArrowScale = 0.9;
// Inside the view's range an arrow stands a little right of and below its object.
constexpr double kInsideOffsetX = 64, kInsideOffsetY = 6;

bool Same(double a, double b)
{
    // Equal means neither greater nor less by the game's own comparisons, so the margin tests
    // below agree with the clamps that use the same two functions.
    return !Game_RealGreater(a, b) && !Game_RealLess(a, b);
}

// The arrow's offset on one axis from the view's corner: at the near margin
// before the view, at the far one past it, else at the object plus `inside`.
double EdgeOffset(double position, double viewStart, double viewSize, double width, double inside)
{
    // With a view from 100, 1000 long, a margin of 60 and inside 64, position 50 gives 60, 1200
    // gives 940 and 500 gives 464.
    if (Game_RealLess(position, viewStart)) return width;
    if (Game_RealGreater(position, viewStart + viewSize)) return viewSize - width;
    return position - viewStart + inside;
}

} // namespace

// Has to run before Hud_PlaceArrow for the same instance, which reads width and scale from the
// pointed instance and not from the display.
void Hud_CopyArrowSize(CInstance* pointed, CInstance* gui)
{
    RValue_Assign(Access_Var(pointed, iv::width), Access_Var(gui, iv::width));
    Game_SetLine(1);
    RValue_Assign(Access_Var(pointed, iv::scale), Access_Var(gui, iv::scale));
}

void Hud_PlaceArrow(CInstance* self, int32_t sprite)
{
    const double vx = Access_Builtin(self, bv::view_xview), vy = Access_Builtin(self, bv::view_yview);
    const double w = Access_Builtin(self, bv::view_wview), h = Access_Builtin(self, bv::view_hview);
    const double width = Access_Real(self, iv::width);
    Access_SetReal(self, iv::dx, EdgeOffset(Access_Builtin(self, bv::x), vx, w, width, kInsideOffsetX));
    Game_SetLine(1);
    Access_SetReal(self, iv::dy, EdgeOffset(Access_Builtin(self, bv::y), vy, h, width, kInsideOffsetY));
    Game_SetLine(2);
    // An object within the view's range can still land in the margin: for the view from 100, 1000
    // long, x 1080 gives 1044, which is brought back to 940. The edge tests below compare with
    // exactly these margin values.
    if (Game_RealLess(Access_Real(self, iv::dx), width)) Access_SetReal(self, iv::dx, width);
    if (Game_RealLess(Access_Real(self, iv::dy), width)) Access_SetReal(self, iv::dy, width);
    if (Game_RealGreater(Access_Real(self, iv::dx), w - width)) Access_SetReal(self, iv::dx, w - width);
    if (Game_RealGreater(Access_Real(self, iv::dy), h - width)) Access_SetReal(self, iv::dy, h - width);
    Game_SetLine(3);
    const double dx = Access_Real(self, iv::dx), dy = Access_Real(self, iv::dy);
    const bool top = Same(dy, width), bottom = Same(dy, h - width);
    // Turned towards the object: 0 points up, 90 left, -90 right, 180 down.
    double side = 0;
    if (Same(dx, width))
        side = 90;
    else if (Same(dx, w - width))
        side = -90;
    // A corner leans between two sides: 90 becomes 45 at the top left and 135 at the bottom left,
    // and -90 becomes -45 and -135 on the right. An arrow that touches no margin keeps the angle
    // it had.
    if (side != 0)
        Access_SetReal(self, iv::angle, top ? side / 2 : bottom ? side * 1.5 : side);
    else if (top)
        Access_SetReal(self, iv::angle, 0);
    else if (bottom)
        Access_SetReal(self, iv::angle, 180);
    Game_SetLine(4);
    // Any overlap of the bounding box with the view counts; a box that merely touches the border
    // does not.
    const bool inView = Game_RealGreater(Access_Builtin(self, bv::bbox_right), vx) &&
                        Game_RealLess(Access_Builtin(self, bv::bbox_left), vx + w) &&
                        Game_RealGreater(Access_Builtin(self, bv::bbox_bottom), vy) &&
                        Game_RealLess(Access_Builtin(self, bv::bbox_top), vy + h);
    if (inView) return;
    const float scale = float(Access_Real(self, iv::scale));
    // The offsets are counted from the view's corner, so the corner is added back to get a place
    // in the room.
    Sprite_DrawExt(sprite, 0, float(vx + dx), float(vy + dy), scale, scale, float(Access_Real(self, iv::angle)),
                   Game_RealToUint32(Access_Builtin(self, bv::image_blend)),
                   float(Access_Builtin(self, bv::image_alpha)));
}

void Hud_DrawArrows(CInstance* self, CInstance* other)
{
    if (Access_Equals(Access_Global(gv::zone), 0) || Ship_Exists(self, other, Obj::obj_ship_crashed) ||
        Game_RealToInt32(Access_GlobalReal(gv::UIToggle)) != 1)
        return;
    Game_SetLine(20);
    Access_SetReal(self, iv::width, kMargin);
    Access_SetReal(self, iv::scale, kArrowScale);
    Game_SetLine(21);
    auto arrow = [](CInstance* pointed, CInstance* gui, int32_t sprite) {
        GameTemp spriteArg, ignored;
        RValue_SetReal(&spriteArg, sprite);
        Game_CallScript(fsl_Script_Arrow, pointed, gui, &ignored, {&spriteArg});
    };
    if (!Level_ObjectivesComplete()) {
        // These three tests are independent, so a level with several kinds of objective shows
        // arrows for all of them at once, while the objective panel names one kind.
        if (Game_RealGreater(Access_GlobalReal(gv::target_count), 0)) {
            Game_With(self, other, Obj::obj_target, [&] {
                if (Same(Access_Builtin(self, bv::image_index), 0)) arrow(self, other, Spr::spr_objective_arrow);
            });
        }
        Game_SetLine(24);
        if (Game_RealGreater(Access_GlobalReal(gv::ball_count), 0))
            Game_With(self, other, Obj::obj_ball, [&] { arrow(self, other, Spr::spr_pickup_arrow); });
        Game_SetLine(27);
        if (Game_RealGreater(Access_GlobalReal(gv::battery_count), 0)) {
            Game_With(self, other, Obj::obj_battery, [&] {
                // A battery charged up to cmax no longer gets an arrow.
                if (Game_RealLess(Access_Real(self, iv::charge), Access_Real(self, iv::cmax)))
                    arrow(self, other, Spr::spr_charge_arrow);
            });
        }
        // The docking arrow waits until every objective is complete.
        return;
    }
    Game_SetLine(31);
    Game_With(self, other, Obj::obj_physics_sensor, [&] {
        // Done for each sensor, even one whose image_index gives it no arrow.
        Hud_CopyArrowSize(self, other);
        if (Same(Access_Builtin(self, bv::image_index), 0)) Hud_PlaceArrow(self, Spr::spr_docking_arrow);
    });
}
