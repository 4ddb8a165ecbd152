// The events of obj_gui, compiled: the running level's display. Its begin
// step puts the camera on the ship (wider with speed, ahead of the motion
// when the player has those switched on), runs the level clock, which starts
// when the ship first moves (or the energizer first fires) and stops once the
// level is won or lost, samples the frame rate and keeps only the walls near
// the ship active. The display itself is drawn by its draw event.
#include <cmath>
#include <initializer_list>

#include "code/Game_LinkRecord.h"
#include "code/Variable_Target.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Hud_Draw.h"
#include "game/Ship_Common.h"

namespace {

constexpr double kIronmanZone = 4;
// delta_time in microseconds to steps of a sixtieth of a second, and steps to seconds.
constexpr double kStepsPerMicrosecond = 0.00006;
constexpr double kSecondsPerStep = 0.0166666666666667;
// The view at rest, in room pixels, and the speed zoom's and pan's curves.
constexpr double kViewWidth = 2560, kViewHeight = 1440;
constexpr double kZoomMax = 1.35, kZoomStep = 0.005, kZoomFromSpeed = 4, kZoomSpeedRange = 20, kCurve = 1.6;
constexpr double kPanStep = 0.005, kPanMax = 0.35, kPanMinSpeed = 4, kPanMaxSpeed = 20;
// The vertical pan reaches further: the view is wider than high.
constexpr double kPanVertical = 1.5625;
constexpr int32_t kFpsSteps = 30;
// Walls stay active within this square around the ship.
constexpr double kActiveHalf = 5000;

double ShipPosition(int32_t variable)
{
    return Access_BuiltinOf(Obj::obj_ship, variable, 0);
}

bool Differs(double a, double b)
{
    return Game_RealGreater(a, b) || Game_RealLess(a, b);
}

bool EnergizerFiring()
{
    RValue fire;
    RValue_SetUndefined(&fire);
    const bool read = Variable_GetSlotFromTarget(Obj::obj_energizer, iv::fire, ARRAY_INDEX_NONE, &fire);
    const bool firing = read && Access_Equals(&fire, 1);
    RValue_Release(&fire);
    return firing;
}

double Call(CInstance* self, CInstance* other, int32_t builtin, std::initializer_list<double> args)
{
    return Access_Call(self, other, builtin, args);
}

// v cut to three decimals, as the display keeps its zoom and pan.
double ThreeDecimals(CInstance* self, CInstance* other, double v)
{
    return (v * 1000 - Call(self, other, bf::frac, {v * 1000})) / 1000;
}

void SpeedZoom(CInstance* self, CInstance* other)
{
    Access_SetGlobalReal(gv::zoom_max, kZoomMax);
    Access_SetReal(self, iv::zc, kZoomStep);
    Access_SetReal(self, iv::zoom_prev, Access_GlobalReal(gv::zoom));
    const double start = Access_GlobalReal(gv::zoom_start), max = Access_GlobalReal(gv::zoom_max);
    const double speed = ShipPosition(bv::phy_speed);
    Game_SetLine(10);
    double target = start;
    if (Game_RealGreater(speed, kZoomFromSpeed)) target = start + (max - start) * ((speed - kZoomFromSpeed) / kZoomSpeedRange);
    Game_SetLine(11);
    target = (target - start) / (max - start);
    target = Call(self, other, bf::power, {target, kCurve});
    target = target * (max - start) + start;
    Game_SetLine(12);
    const double previous = Access_Real(self, iv::zoom_prev), step = Access_Real(self, iv::zc);
    double zoom = target;
    if (Game_RealGreater(previous, target) && Game_RealGreater(previous - target, step) &&
        Game_RealGreater(previous, step))
        zoom = previous - step;
    else if (Game_RealLess(previous, target) && Game_RealGreater(target - previous, step) &&
             Game_RealLess(previous, 1 - step))
        zoom = previous + step;
    Game_SetLine(13);
    zoom = ThreeDecimals(self, other, zoom);
    Access_SetGlobalReal(gv::zoom, zoom);
    Game_SetLine(14);
    Access_SetBuiltin(self, bv::view_wview, kViewWidth * zoom, 0);
    Access_SetBuiltin(self, bv::view_hview, kViewHeight * zoom, 0);
}

// One axis of the look-ahead pan: the pan moves towards the share of the view
// that the ship's speed on the axis asks for, by at most a step each step.
double PanAxis(CInstance* self, CInstance* other, int32_t pan, int32_t previous, int32_t speedVariable)
{
    Access_SetReal(self, previous, Access_Real(self, pan));
    const double speed = ShipPosition(speedVariable);
    Access_SetReal(self, iv::neg, Game_RealLess(speed, 0) ? -1 : 1);
    const double fast = std::fabs(speed) - Access_Real(self, iv::min_speed);
    const double panMax = Access_Real(self, iv::pan_max);
    double value = Game_RealGreater(fast, 0) ? panMax * (fast / Access_Real(self, iv::max_speed)) : 0;
    value = value / panMax;
    value = Call(self, other, bf::power, {value, Access_Real(self, iv::pow)});
    value = value * panMax * Access_Real(self, iv::neg);
    const double before = Access_Real(self, previous), step = Access_Real(self, iv::pc);
    if (Game_RealGreater(before, value) && Game_RealGreater(std::fabs(before - value), step)) value = before - step;
    else if (Game_RealLess(before, value) && Game_RealGreater(std::fabs(before - value), step)) value = before + step;
    value = ThreeDecimals(self, other, value);
    Access_SetReal(self, pan, value);
    return value;
}

void PlaceView(CInstance* self, CInstance* other, bool pan)
{
    const double width = Access_Builtin(self, bv::view_wview), height = Access_Builtin(self, bv::view_hview);
    double x = ShipPosition(bv::phy_position_x) - width / 2;
    double y = ShipPosition(bv::phy_position_y) - height / 2;
    if (pan) {
        Game_SetLine(15);
        Access_SetReal(self, iv::pc, kPanStep);
        Access_SetReal(self, iv::pan_max, kPanMax);
        Access_SetReal(self, iv::min_speed, kPanMinSpeed);
        Access_SetReal(self, iv::max_speed, kPanMaxSpeed);
        Access_SetReal(self, iv::pow, kCurve);
        Game_SetLine(16);
        x += width * PanAxis(self, other, iv::panx, iv::prev_panx, bv::phy_speed_x);
        Game_SetLine(22);
        y += height * PanAxis(self, other, iv::pany, iv::prev_pany, bv::phy_speed_y) * kPanVertical;
    } else {
        Game_SetLine(23);
    }
    Access_SetBuiltin(self, bv::view_xview, Call(self, other, bf::round, {x}), 0);
    Access_SetBuiltin(self, bv::view_yview, Call(self, other, bf::round, {y}), 0);
}

} // namespace

void fsl_Object_obj_gui_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_gui_Create_0", 1);
    if (Ship_Exists(self, other, Obj::obj_ship)) {
        Access_SetBuiltin(self, bv::view_xview,
                          ShipPosition(bv::x) - Access_Builtin(self, bv::view_wview) / 2, 0);
        Access_SetBuiltin(self, bv::view_yview,
                          ShipPosition(bv::y) - Access_Builtin(self, bv::view_hview) / 2, 0);
    }
    frame.SetLine(2);
    Access_SetGlobalReal(gv::zoom, Access_GlobalReal(gv::zoom_start));
    frame.SetLine(3);
    // In the ironman zone the clock goes on from the previous level.
    const bool ironman = Access_Equals(Access_Global(gv::zone), kIronmanZone);
    if (!ironman) Access_SetGlobalReal(gv::timer, 0);
    frame.SetLine(5);
    Access_SetReal(self, iv::time_start, ironman ? 1 : 0);
    frame.SetLine(4);
    Access_SetReal(self, iv::panx, 0);
    Access_SetReal(self, iv::pany, 0);
    frame.SetLine(6);
    RValue_SetString(Access_Var(self, iv::objective), "ERROR");
    Access_SetReal(self, iv::draw_fps, kFpsSteps);
    Access_SetReal(self, iv::dfps, Access_Builtin(self, bv::fps));
}

void fsl_Object_obj_gui_Other_4(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_gui_Other_4", 7);
    Access_SetReal(self, iv::shipx, ShipPosition(bv::phy_position_x));
    Access_SetReal(self, iv::shipy, ShipPosition(bv::phy_position_y));
}

// The level clock of the begin step.
static void RunClock(CInstance* self, CInstance* other, bool ship)
{
    Game_SetLine(24);
    if (Access_Equals(Access_Var(self, iv::time_start), 0) && ship) {
        if (Differs(ShipPosition(bv::phy_position_x), Access_Real(self, iv::shipx)) ||
            Differs(ShipPosition(bv::phy_position_y), Access_Real(self, iv::shipy)))
            Access_SetReal(self, iv::time_start, 1);
        if (Ship_Exists(self, other, Obj::obj_energizer) && EnergizerFiring()) Access_SetReal(self, iv::time_start, 1);
    }
    Game_SetLine(25);
    if (!Access_Equals(Access_Var(self, iv::time_start), 1)) return;
    Access_SetGlobalReal(gv::delta, kStepsPerMicrosecond * Access_Builtin(self, bv::delta_time));
    Game_SetLine(26);
    if (Ship_Exists(self, other, Obj::obj_win) || Ship_Exists(self, other, Obj::obj_game_over)) return;
    Access_SetGlobalReal(gv::timer, Access_GlobalReal(gv::timer) + kSecondsPerStep * Access_GlobalReal(gv::delta));
}

void fsl_Object_obj_gui_Step_1(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_gui_Step_1", 8);
    // The display reads nothing of a ship that is gone: the camera and the
    // walls stay as they were.
    const bool ship = Ship_Exists(self, other, Obj::obj_ship);
    if (ship) {
        Access_SetBuiltin(self, bv::x, ShipPosition(bv::phy_position_x));
        Access_SetBuiltin(self, bv::y, ShipPosition(bv::phy_position_y));
        frame.SetLine(9);
        if (Game_ToInt32(Access_Global(gv::zoom_toggle)) > 0) SpeedZoom(self, other);
        frame.SetLine(15);
        PlaceView(self, other, Game_ToInt32(Access_Global(gv::pan_toggle)) > 0);
    }
    RunClock(self, other, ship);
    frame.SetLine(27);
    if (Game_RealGreater(Access_Real(self, iv::draw_fps), 0))
        Access_SetReal(self, iv::draw_fps, Access_Real(self, iv::draw_fps) - 1);
    frame.SetLine(28);
    if (Access_Equals(Access_Var(self, iv::draw_fps), 1)) {
        Access_SetReal(self, iv::draw_fps, kFpsSteps);
        Access_SetReal(self, iv::dfps, Access_Builtin(self, bv::fps_real));
    }
    frame.SetLine(29);
    if (!ship) return;
    Call(self, other, bf::instance_deactivate_object, {double(Obj::obj_wall)});
    frame.SetLine(30);
    Call(self, other, bf::instance_activate_region,
         {ShipPosition(bv::phy_position_x) - kActiveHalf, ShipPosition(bv::phy_position_y) - kActiveHalf,
          2 * kActiveHalf, 2 * kActiveHalf, 1});
}

// Draw: the panels and texts, then the arrows at the view's edge.
void fsl_Object_obj_gui_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_gui_Draw_0", 1);
    Hud_DrawPanels(self, other);
    Hud_DrawArrows(self, other);
}
