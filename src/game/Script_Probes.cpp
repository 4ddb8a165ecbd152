// Collision-line probes: compiled scripts of the game. The fixed laser
// mounts measure their beams with the first three; they run with the mount as
// self, so their tests leave the mount out. battery_direction tells the
// energizer whether a battery faces it with an open side.
#include <cmath>

#include "code/Function_Math.h"
#include "code/Game_LinkRecord.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"

namespace {

// How far from a battery its sides are probed for walls.
constexpr double kBatteryProbe = 67;

struct ProbeArgs {
    double x0, y0, dir, len;
};

ProbeArgs ArgsOf(int argc, RValue** args)
{
    return {Game_ToReal(Game_Arg(argc, args, 0)), Game_ToReal(Game_Arg(argc, args, 1)),
            Game_ToReal(Game_Arg(argc, args, 2)), Game_ToReal(Game_Arg(argc, args, 3))};
}

double EndX(const ProbeArgs& a, double len)
{
    return a.x0 + Math_LengthdirX(float(len), float(a.dir));
}

double EndY(const ProbeArgs& a, double len)
{
    return a.y0 + Math_LengthdirY(float(len), float(a.dir));
}

// The id a collision test found, or 0 for none.
double IdOrZero(double found)
{
    return Game_RealToInt32(found) == kNoone ? 0 : found;
}

double SolidOnLine(CInstance* self, CInstance* other, const ProbeArgs& a, double len)
{
    return IdOrZero(Access_Call(self, other, bf::collision_line,
                                {a.x0, a.y0, EndX(a, len), EndY(a, len), double(Obj::obj_solid), 1, 1}));
}

} // namespace

// checkLine(x0, y0, dir, len): the solid on the line of len along dir, or 0.
RValue* fsl_Script_checkLine(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    GameFrame frame("fsl_Script_checkLine");
    Game_ScriptResultInit(result);
    RValue_SetReal(result, SolidOnLine(self, other, ArgsOf(argc, args), ArgsOf(argc, args).len));
    return result;
}

// checkEndPoint(x0, y0, dir, len): the solid at the point len along dir, or 0.
RValue* fsl_Script_checkEndPoint(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    GameFrame frame("fsl_Script_checkEndPoint");
    Game_ScriptResultInit(result);
    const ProbeArgs a = ArgsOf(argc, args);
    RValue_SetReal(result, IdOrZero(Access_Call(self, other, bf::collision_point,
                                                {EndX(a, a.len), EndY(a, a.len), double(Obj::obj_solid), 1, 1})));
    return result;
}

// findCollisionPoint(x0, y0, dir, len): the distance to within about a pixel
// short of the first solid along dir, found by halving the step; len when
// the whole line is clear.
RValue* fsl_Script_findCollisionPoint(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    GameFrame frame("fsl_Script_findCollisionPoint");
    Game_ScriptResultInit(result);
    const ProbeArgs a = ArgsOf(argc, args);
    double step = a.len;
    ProbeArgs from = a;
    bool hit = false;
    frame.SetLine(4);
    while (std::fabs(step) > 1) {
        frame.SetLine(5);
        step *= 0.5;
        frame.SetLine(6);
        if (SolidOnLine(self, other, from, step) == 0) {
            const double nextX = EndX(from, step), nextY = EndY(from, step);
            from.x0 = nextX;
            from.y0 = nextY;
        } else {
            hit = true;
        }
    }
    frame.SetLine(12);
    RValue_SetReal(result, hit ? std::fabs(Access_Call(self, other, bf::point_distance, {a.x0, a.y0, from.x0, from.y0}))
                               : a.len);
    return result;
}

// battery_direction(), run by a battery: 1 when the energizer lies beyond the
// battery's first open side (left, right, up, down: no wall a probe's length
// that way), else 0. With no energizer no side faces one.
RValue* fsl_Script_battery_direction(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_battery_direction");
    Game_ScriptResultInit(result);
    if (!Ship_Exists(self, other, Obj::obj_energizer)) return result;
    struct Side {
        double dx, dy;
        int32_t axis;  // the position compared: bv::x or bv::y
        bool beyondIsLess;
    };
    const Side sides[] = {{-kBatteryProbe, 0, bv::x, true},
                          {kBatteryProbe, 0, bv::x, false},
                          {0, -kBatteryProbe, bv::y, true},
                          {0, kBatteryProbe, bv::y, false}};
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    int32_t line = 0;
    for (const Side& side : sides) {
        frame.SetLine(line);
        line += 3;
        if (Access_Call(self, other, bf::place_meeting, {x + side.dx, y + side.dy, double(Obj::obj_wall)}) > 0.5)
            continue;
        frame.SetLine(line - 2);
        const double energizer = Access_BuiltinOf(Obj::obj_energizer, side.axis, 0);
        const double battery = Access_Builtin(self, side.axis);
        const bool beyond = side.beyondIsLess ? Access_Below(energizer, battery) : Access_Above(energizer, battery);
        RValue_SetReal(result, beyond ? 1 : 0);
        return result;
    }
    return result;
}
