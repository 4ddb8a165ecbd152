// The events of obj_beam, compiled: the tractor beam hangs from the ship and
// stays while it holds something; 15 steps after it last held nothing it
// removes itself.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"
#include "game/Tractor_Common.h"

namespace {

// destroy: 0 holding or new, 1 removal asked for, -1 removal timer running.
constexpr double kHolding = 0, kRemove = 1, kTimerRunning = -1;
constexpr double kRemovalSteps = 15;

} // namespace

void fsl_Object_obj_beam_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_beam_Create_0");
    // Just behind the ship.
    double depth = 0;
    if (Tractor_ShipValue(self, other, bv::depth, &depth)) Access_SetBuiltin(self, bv::depth, depth + 1);
    frame.SetLine(1);
    Access_SetReal(self, iv::destroy, kHolding);
}

void fsl_Object_obj_beam_Alarm_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_beam_Alarm_0");
    Ship_Destroy(self, other, kSelf);
}

void fsl_Object_obj_beam_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_beam_Step_0");
    Access_SetReal(self, iv::in_beam, 0);
    frame.SetLine(1);
    CInstance* beam = self;
    Game_With(self, other, Obj::obj_tractorable, [&] {
        frame.SetLine(3);
        if (Access_Call(self, other, bf::place_meeting,
                        {Access_Builtin(self, bv::x), Access_Builtin(self, bv::y), double(Obj::obj_beam)}) != 0)
            Access_SetReal(beam, iv::in_beam, 1);
    });
    frame.SetLine(7);
    if (Access_Equals(Access_Var(self, iv::in_beam), 0) && Access_Equals(Access_Var(self, iv::destroy), kHolding))
        Access_SetReal(self, iv::destroy, kRemove);
    frame.SetLine(8);
    if (Access_Equals(Access_Var(self, iv::in_beam), 1)) {
        // An alarm of 0 runs out at the next alarm pass without firing.
        Ship_SetAlarm(self, 0, 0);
        Access_SetReal(self, iv::destroy, kHolding);
    }
    frame.SetLine(12);
    if (Access_Equals(Access_Var(self, iv::destroy), kRemove)) {
        Ship_SetAlarm(self, 0, kRemovalSteps);
        Access_SetReal(self, iv::destroy, kTimerRunning);
    }
    frame.SetLine(16);
    // The body follows the ship; without a ship the beam stays where it is.
    double x = 0, y = 0;
    if (!Tractor_ShipValue(self, other, bv::phy_position_x, &x) ||
        !Tractor_ShipValue(self, other, bv::phy_position_y, &y))
        return;
    Access_SetBuiltin(self, bv::phy_position_x, x);
    frame.SetLine(17);
    Access_SetBuiltin(self, bv::phy_position_y, y);
}
