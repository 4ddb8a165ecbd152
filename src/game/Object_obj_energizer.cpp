// The events of obj_energizer, compiled: the charging gun the ship carries.
// A press starts it firing; in every drawn frame it locks on to a battery in
// reach, and while that battery is in reach, not full and open towards the
// ship, the battery gains a unit and a bolt is drawn to it. Firing stops when
// the battery leaves the reach or is full, or when none was found.
#include "draw/Draw_State.h"
#include "draw/Sprite_Main.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"

namespace {

// Batteries are in reach below this box-to-box distance.
constexpr double kReach = 112;
// The bolt takes a new shape every this many steps while firing.
constexpr double kReshapeSteps = 3;
constexpr double kNoBattery = -1;
constexpr double kOsWindows = 0;
// make_colour_rgb(255, 255, 172): a light yellow.
constexpr uint32_t kBoltColour = 0xACFFFF;

bool Firing(CInstance* self)
{
    return Access_Equals(Access_Var(self, iv::fire), 1);
}

// Firing starts the same way whoever starts it.
void StartFiring(CInstance* self, CInstance* other)
{
    Access_SetReal(self, iv::fire, 1);
    Game_SetLine(2);
    Ship_SetAlarm(self, 0, kReshapeSteps);
    Game_SetLine(3);
    Ship_RunScript(self, other, fsl_Script_line_energizer_random);
}

double DistanceToEnergizer(CInstance* battery, CInstance* energizer)
{
    return Access_Call(battery, energizer, bf::distance_to_object, {double(Obj::obj_energizer)});
}

// The locked battery (self) charged by one unit when it is not full and
// faces the energizer, with the bolt drawn to it; the energizer stops firing
// when the battery is out of reach or full.
void ChargeLocked(CInstance* battery, CInstance* energizer)
{
    Game_SetLine(12);
    if (!Game_RealLess(DistanceToEnergizer(battery, energizer), kReach)) Access_SetReal(energizer, iv::fire, 0);
    Game_SetLine(13);
    RValue* charge = Access_Var(battery, iv::charge);
    if (!Game_Less(charge, Access_Var(battery, iv::cmax))) {
        Game_SetLine(21);
        Access_SetReal(energizer, iv::fire, 0);
        return;
    }
    Game_SetLine(14);
    RValue facing;
    RValue_SetUndefined(&facing);
    Game_CallScript(fsl_Script_battery_direction, battery, energizer, &facing);
    const bool open = Access_Equals(&facing, 1);
    RValue_Release(&facing);
    if (!open) return;
    Game_SetLine(15);
    Game_AddInPlace(Access_Var(battery, iv::charge), 1);
    Game_SetLine(16);
    Draw_SetColour(kBoltColour);
    Game_SetLine(17);
    Ship_RunScript(battery, energizer, fsl_Script_line_energizer_draw);
    Game_SetLine(18);
    if (Game_Equal(Access_Var(battery, iv::charge), Access_Var(battery, iv::cmax)))
        Game_AddInPlace(Access_Global(gv::batteries_charged), 1);
}

} // namespace

void fsl_Object_obj_energizer_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_energizer_Create_0");
    Access_SetReal(self, iv::fire, 0);
    frame.SetLine(1);
    Access_SetBuiltin(self, bv::image_speed, 0.333333333333333);
    frame.SetLine(2);
    Access_SetReal(self, iv::lines, 2);
    int32_t line = 3;
    for (int32_t slot : {iv::x1, iv::y1, iv::x2, iv::y2, iv::x3, iv::y3}) {
        frame.SetLine(line++);
        Access_SetReal(self, slot, 0);
    }
    frame.SetLine(line++);
    Access_SetReal(self, iv::instance, kNoBattery);
    frame.SetLine(line++);
    Ship_RunScript(self, other, fsl_Script_line_energizer_random);
    frame.SetLine(line);
    // The on-screen fire button: off Windows, or in the debug mode; never in
    // the training zone.
    if (!Access_Equals(Access_Global(gv::zone), 0) &&
        (Access_Builtin(self, bv::os_type) != kOsWindows || Access_Equals(Access_Global(gv::androidDebug), 1)))
        Ship_Create(0, 0, Obj::obj_fire_energizer);
}

void fsl_Object_obj_energizer_Alarm_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_energizer_Alarm_0");
    Ship_RunScript(self, other, fsl_Script_line_energizer_random);
    frame.SetLine(1);
    if (Firing(self)) Ship_SetAlarm(self, 0, kReshapeSteps);
}

// The energizer rides on the ship; without a ship it stays where it is.
void fsl_Object_obj_energizer_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_energizer_Step_0");
    if (!Ship_Exists(self, other, Obj::obj_ship)) return;
    Access_SetBuiltin(self, bv::x, Access_BuiltinOf(Obj::obj_ship, bv::phy_position_x, 0));
    frame.SetLine(1);
    Access_SetBuiltin(self, bv::y, Access_BuiltinOf(Obj::obj_ship, bv::phy_position_y, 0));
}

void fsl_Object_obj_energizer_Mouse_53(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_energizer_Mouse_53");
    if (Access_Builtin(self, bv::os_type) != kOsWindows) return;
    frame.SetLine(1);
    StartFiring(self, other);
}

// Letting go of the button does not stop the firing.
void fsl_Object_obj_energizer_Mouse_56(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_energizer_Mouse_56");
}

void fsl_Object_obj_energizer_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_energizer_Draw_0");
    if (Ship_Exists(self, other, Obj::obj_ship))
        Sprite_DrawExt(Game_RealToInt32(Access_Builtin(self, bv::sprite_index)),
                       Game_RealToInt32(Access_Builtin(self, bv::image_index)),
                       float(Access_BuiltinOf(Obj::obj_ship, bv::phy_position_x, 0)),
                       float(Access_BuiltinOf(Obj::obj_ship, bv::phy_position_y, 0)), 1, 1,
                       float(Access_Builtin(self, bv::image_angle)),
                       Game_RealToUint32(Access_Builtin(self, bv::image_blend)),
                       float(Access_Builtin(self, bv::image_alpha)));
    frame.SetLine(2);
    if (Firing(self)) {
        CInstance* energizer = self;
        frame.SetLine(4);
        // Lock on: the last battery in reach that the with visits.
        if (Access_Equals(Access_Var(energizer, iv::instance), kNoBattery))
            Game_With(self, other, Obj::obj_battery, [&] {
                frame.SetLine(6);
                if (Game_RealLess(DistanceToEnergizer(self, energizer), kReach))
                    Access_SetReal(energizer, iv::instance, Access_Builtin(self, bv::id));
            });
        frame.SetLine(10);
        const double locked = Access_Real(energizer, iv::instance);
        if (Game_RealGreater(locked, kNoBattery)) {
            // A locked battery that is gone ends the firing; nothing of it is read.
            if (!Ship_Exists(energizer, other, Game_RealToInt32(locked))) Access_SetReal(energizer, iv::fire, 0);
            Game_With(self, other, Game_RealToInt32(locked), [&] { ChargeLocked(self, energizer); });
        }
    }
    frame.SetLine(26);
    if (Access_Equals(Access_Var(self, iv::instance), kNoBattery)) Access_SetReal(self, iv::fire, 0);
    frame.SetLine(27);
    if (Access_Equals(Access_Var(self, iv::fire), 0)) Access_SetReal(self, iv::instance, kNoBattery);
}
