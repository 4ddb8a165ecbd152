// The events of obj_gui, compiled: the running level's display. Of it only
// the level clock is written so far: it starts when the ship first moves (or
// the energizer first fires) and stops once the level is won or lost. The
// camera, the wall culling and the display itself are not written yet.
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

} // namespace

void fsl_Object_obj_gui_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_gui_Create_0", 3);
    // In the ironman zone the clock goes on from the previous level.
    const bool ironman = Access_Equals(Access_Global(gv::zone), kIronmanZone);
    if (!ironman) Access_SetGlobalReal(gv::timer, 0);
    frame.SetLine(5);
    Access_SetReal(self, iv::time_start, ironman ? 1 : 0);
    // What the display shows before its first frame-rate sample and objective.
    frame.SetLine(6);
    RValue_SetString(Access_Var(self, iv::objective), "ERROR");
    Access_SetReal(self, iv::draw_fps, 30);
    Access_SetReal(self, iv::dfps, Access_Builtin(self, bv::fps));
}

void fsl_Object_obj_gui_Other_4(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_gui_Other_4", 7);
    Access_SetReal(self, iv::shipx, ShipPosition(bv::phy_position_x));
    Access_SetReal(self, iv::shipy, ShipPosition(bv::phy_position_y));
}

void fsl_Object_obj_gui_Step_1(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_gui_Step_1", 24);
    if (Access_Equals(Access_Var(self, iv::time_start), 0) && Ship_Exists(self, other, Obj::obj_ship)) {
        if (Differs(ShipPosition(bv::phy_position_x), Access_Real(self, iv::shipx)) ||
            Differs(ShipPosition(bv::phy_position_y), Access_Real(self, iv::shipy)))
            Access_SetReal(self, iv::time_start, 1);
        if (Ship_Exists(self, other, Obj::obj_energizer) && EnergizerFiring()) Access_SetReal(self, iv::time_start, 1);
    }
    frame.SetLine(25);
    if (!Access_Equals(Access_Var(self, iv::time_start), 1)) return;
    Access_SetGlobalReal(gv::delta, kStepsPerMicrosecond * Access_Builtin(self, bv::delta_time));
    frame.SetLine(26);
    if (Ship_Exists(self, other, Obj::obj_win) || Ship_Exists(self, other, Obj::obj_game_over)) return;
    Access_SetGlobalReal(gv::timer, Access_GlobalReal(gv::timer) + kSecondsPerStep * Access_GlobalReal(gv::delta));
}

// Draw: the panels and texts, then the arrows at the view's edge.
void fsl_Object_obj_gui_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_gui_Draw_0", 1);
    Hud_DrawPanels(self, other);
    Hud_DrawArrows(self, other);
}
