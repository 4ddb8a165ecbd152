// The edge arrow and the energizer beams: compiled scripts of the game. The
// arrow points from the edge of view 0 at an instance outside it; the beam is
// a bolt from the energizer to a battery with one jittered bend.
#include <cstddef>
#include <utility>

#include "code/Function_Math.h"
#include "code/Game_LinkRecord.h"
#include "code/Variable_Target.h"
#include "draw/Draw_State.h"
#include "draw/Sprite_Main.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Hud_Draw.h"
#include "game/Ship_Common.h"

namespace {

// The bend lies this far from both ends at least, and this many degrees off
// the straight line at most.
constexpr int32_t kBendMargin = 5;
constexpr int32_t kBendAngle = 13;

// The beam's state, copied from the energizer onto the battery it is drawn to.
constexpr int32_t kBeamVariables[] = {iv::lines, iv::x1, iv::y1, iv::x2, iv::y2, iv::x3, iv::y3};

double Var(CInstance* self, int32_t slot)
{
    return Access_Real(self, slot);
}

} // namespace

// Arrow(sprite): with the pointed-at instance as self and the HUD as other.
RValue* fsl_Script_Arrow(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    GameFrame frame("fsl_Script_Arrow");
    Game_ScriptResultInit(result);
    // The margin and scale come from the caller's HUD; without one there is
    // no arrow to place.
    if (other == nullptr) return result;
    Hud_CopyArrowSize(self, other);
    frame.SetLine(2);
    Hud_PlaceArrow(self, Game_ToInt32(Game_Arg(argc, args, 0)));
    return result;
}

// line_energizer_random(): with the energizer as self, a new bend of the bolt
// towards the nearest battery. Without a battery the bolt keeps its shape.
RValue* fsl_Script_line_energizer_random(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_line_energizer_random");
    Game_ScriptResultInit(result);
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    const int32_t nearest =
        Game_RealToInt32(Access_Call(self, other, bf::instance_nearest, {x, y, double(Obj::obj_battery)}));
    if (nearest == kNoone) return result;
    const double nx = Access_BuiltinOf(nearest, bv::x, x), ny = Access_BuiltinOf(nearest, bv::y, y);
    Access_SetReal(self, iv::len, Access_Call(self, other, bf::point_distance, {x, y, nx, ny}));
    Access_SetReal(self, iv::dir, Math_PointDirection(float(x), float(y), float(nx), float(ny)));
    frame.SetLine(1);
    Access_SetReal(self, iv::lines, 2);
    frame.SetLine(2);
    if (!Access_Equals(Access_Var(self, iv::lines), 2)) return result;
    frame.SetLine(4);
    Access_SetReal(self, iv::lt, Math_IRandomRange(kBendMargin, Game_RealToInt32(Var(self, iv::len) - kBendMargin)));
    frame.SetLine(5);
    Access_SetReal(self, iv::dt, Var(self, iv::dir) + Math_IRandomRange(-kBendAngle, kBendAngle));
    const float lt = float(Var(self, iv::lt)), dt = float(Var(self, iv::dt));
    frame.SetLine(6);
    Access_SetReal(self, iv::x1, x + Math_LengthdirX(lt, dt));
    frame.SetLine(7);
    Access_SetReal(self, iv::y1, y + Math_LengthdirY(lt, dt));
    return result;
}

// line_energizer_draw(): with a battery as self, the energizer's bolt drawn
// from the energizer over its bend to the battery. Without an energizer
// there is no bolt.
RValue* fsl_Script_line_energizer_draw(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_line_energizer_draw");
    Game_ScriptResultInit(result);
    if (!Ship_Exists(self, other, Obj::obj_energizer)) return result;
    for (size_t k = 0; k < std::size(kBeamVariables); ++k) {
        frame.SetLine(int32_t(k));
        RValue value;
        RValue_SetUndefined(&value);
        if (Variable_GetSlotFromTarget(Obj::obj_energizer, kBeamVariables[k], ARRAY_INDEX_NONE, &value))
            RValue_Assign(Access_Var(self, kBeamVariables[k]), &value);
        RValue_Release(&value);
    }
    frame.SetLine(8);
    if (Access_Equals(Access_Var(self, iv::lines), 2)) {
        const double ex = Access_BuiltinOf(Obj::obj_energizer, bv::x, 0);
        const double ey = Access_BuiltinOf(Obj::obj_energizer, bv::y, 0);
        const double bx = Var(self, iv::x1), by = Var(self, iv::y1);
        const double segments[2][4] = {{ex, ey, bx, by}, {bx, by, Access_Builtin(self, bv::x), Access_Builtin(self, bv::y)}};
        int32_t line = 9;
        for (const auto& s : segments) {
            // A thin bright core, then a wider faint glow over it.
            for (const auto& [alpha, width] : {std::pair{1.0f, 1.0}, std::pair{0.5f, 3.0}}) {
                frame.SetLine(line++);
                Draw_SetAlpha(alpha);
                Access_Call(self, other, bf::draw_line_width, {s[0], s[1], s[2], s[3], width});
            }
        }
    }
    frame.SetLine(14);
    Draw_SetAlpha(1);
    return result;
}
