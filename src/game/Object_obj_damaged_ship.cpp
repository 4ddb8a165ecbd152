// The events of obj_damaged_ship, compiled: the marker that makes the ship's
// thrusters misfire. Every 120 to 240 steps it picks one of the ship's
// thrusters and holds its command at 1 for 15 to 35 steps, whatever the
// player does, then drops it to 0.
#include "code/Function_Math.h"
#include "code/Game_LinkRecord.h"
#include "code/Variable_Target.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"

namespace {

// global.thrust[n], n taken as a whole number.
void SetMisfiring(CInstance* self, double command)
{
    Access_SetItemReal(Access_Global(gv::thrust), Game_RealToInt32(Access_Real(self, iv::n)), command);
}

} // namespace

void fsl_Object_obj_damaged_ship_Other_4(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_damaged_ship_Other_4");
    Access_SetReal(self, iv::on, 0);
    frame.SetLine(1);
    Ship_SetAlarm(self, 0, Math_IRandomRange(120, 240));
}

void fsl_Object_obj_damaged_ship_Alarm_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_damaged_ship_Alarm_0");
    // The player's ship's highest thruster index; without a ship it reads as
    // undefined, which counts as 0.
    RValue count;
    RValue_SetUndefined(&count);
    Variable_GetSlotFromTarget(Obj::obj_ship, iv::thrusterCount, ARRAY_INDEX_NONE, &count);
    Access_Assign(Access_Var(self, iv::thrusterCount), &count);
    RValue_Release(&count);
    frame.SetLine(1);
    const RValue* copied = Access_Var(self, iv::thrusterCount);
    const double highest = RValue_Kind(copied) == VALUE_UNDEFINED ? 0 : Access_Real(self, iv::thrusterCount);
    Access_SetReal(self, iv::n, double(Math_IRandom(Game_RealToInt32(highest))));
    frame.SetLine(2);
    Access_SetReal(self, iv::dur, Math_IRandomRange(15, 35));
    frame.SetLine(3);
    Access_SetReal(self, iv::dist, Math_IRandomRange(120, 240));
    frame.SetLine(4);
    Access_SetReal(self, iv::on, 1);
    frame.SetLine(5);
    SetMisfiring(self, 1);
    frame.SetLine(6);
    Ship_SetAlarm(self, 1, Access_Real(self, iv::dur));
    frame.SetLine(7);
    Ship_SetAlarm(self, 0, Access_Real(self, iv::dist));
}

// The misfire holds: the keyboard drops a released key's command every step.
void fsl_Object_obj_damaged_ship_Step_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_damaged_ship_Step_0");
    if (Access_Equals(Access_Var(self, iv::on), 1)) SetMisfiring(self, 1);
}

void fsl_Object_obj_damaged_ship_Alarm_1(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_damaged_ship_Alarm_1");
    SetMisfiring(self, 0);
    frame.SetLine(1);
    Access_SetReal(self, iv::on, 0);
}
