// The events of obj_ship, compiled: the common ship of every model. Its create
// event sets up the ship's state, its step applies gravity, electric areas,
// the win hold, the brake and the hit cool-down, its collisions cost stars
// and crash the ship, alarm 0 fires the guns and alarm 1 samples the
// direction of motion; the space key stops the ship.
#include <cmath>
#include <string>

#include "code/Function_Math.h"
#include "builtins/Function_Misc.h"
#include "code/Game_LinkRecord.h"
#include "code/Variable_Target.h"
#include "data/Ini_Main.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "game/Game_Code.h"
#include "game/Game_Access.h"
#include "game/Gun_Common.h"
#include "game/Ship_Common.h"
#include "world/Instance_Class.h"

namespace {

// Keeps the ship's state in instance variables and the level's in globals, which the events hand
// on to each other. Create loads the gravity, clears the thrust slots and starts alarm 1, and
// alarm 0 if the gun is on; both alarms re-arm themselves. Step may take new gravity from a field,
// clears thrust in electric areas, then applies gravity and the brake, and counts
// collision_counter down. Both collisions look at that counter before they cost a star, and the
// crashing one also creates obj_ship_crashed, whose presence holds off a second crash.
constexpr double kCollisionCount = 80;
// Read in pairs by index: 0 to 2 are the row at y 192, 3 to 5 the row at y 80, each from left to
// right.
constexpr int32_t kKeyX[6] = {80, 192, 304, 80, 192, 304};
constexpr int32_t kKeyY[6] = {192, 192, 192, 80, 80, 80};

// Run both when the ship is destroyed and at room end, so that a thruster sound does not play on
// without its ship.
void StopThrusterSounds(CInstance* self, CInstance* other, GameFrame& frame)
{
    int32_t line = 0;
    for (int32_t sound : {Snd::snd_thruster_fire, Snd::snd_thruster1}) {
        frame.SetLine(line++);
        if (Access_Call(self, other, bf::audio_is_playing, {double(sound)}) > 0.5)
            Access_Call(self, other, bf::audio_stop_sound, {double(sound)});
    }
}

// The impact call graded by the ship's speed; it does nothing on this platform.
void ImpactCall(CInstance* self, CInstance* other)
{
    const double sx = std::fabs(Access_Builtin(self, bv::phy_speed_x));
    const double sy = std::fabs(Access_Builtin(self, bv::phy_speed_y));
    auto either = [&](double limit) { return Access_Above(sx, limit) || Access_Above(sy, limit); };
    // The faster axis decides, and the limits are tried from the highest down: speeds 4 and 7 pass
    // the limit of 6 but not of 10, which gives 4.
    const double level = either(10) ? 5 : either(6) ? 4 : either(3) ? 3 : either(1.5) ? 2 : 1;
    Access_Call(self, other, bf::extension_stubfunc_real, {300, level});
}

// The training zone counts a hit once per cool-down instead of costing stars.
bool CountTrainingHit(CInstance* self, GameFrame& frame)
{
    // The result says whether the zone is 0, not whether a hit was counted: it is true during the
    // cool-down too, so the callers never go on to take a star there.
    if (!Access_Equals(Access_Global(gv::zone), 0)) return false;
    frame.SetLine(12);
    if (Access_Equals(Access_Var(self, iv::collision_counter), 0)) {
        frame.SetLine(13);
        // Starts the cool-down at collision_count, 80 from create; the step takes off one at a
        // time, so the next hit counts 80 steps later.
        RValue_Assign(Access_Var(self, iv::collision_counter), Access_Var(self, iv::collision_count));
        frame.SetLine(14);
        Game_AddInPlace(Access_Global(gv::hits), 1);
    }
    return true;
}

} // namespace

void fsl_Object_obj_ship_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_Create_0");
    Access_Call(self, other, bf::physics_world_update_speed, {60});
    frame.SetLine(1);
    Access_Call(self, other, bf::physics_world_update_iterations, {7});
    frame.SetLine(2);
    Ship_Create(0, 0, Obj::obj_gui);

    frame.SetLine(3);
    RValue* thrust = Access_Global(gv::thrust);
    RValue* table = Access_Var(self, iv::thrustProp);
    // Six thrust slots are zeroed and six table rows are set to an empty string and two zeros. The
    // instance variable i follows the loop and is left at 6 after it.
    for (int32_t i = 0; i < 6; ++i) {
        Access_SetReal(self, iv::i, i);
        frame.SetLine(4);
        Access_SetItemReal(thrust, i, 0);
        frame.SetLine(5);
        Access_SetCellString(table, i, 0, "");
        frame.SetLine(6);
        Access_SetCellReal(table, i, 1, 0);
        frame.SetLine(7);
        Access_SetCellReal(table, i, 2, 0);
        frame.SetLine(3);
    }
    Access_SetReal(self, iv::i, 6);

    frame.SetLine(9);
    // Sets the mass to 41 with the centre of mass at the body's origin; the current inertia is
    // passed back in so that it stays as it was.
    Access_Call(self, other, bf::physics_mass_properties, {41, 0, 0, Access_Builtin(self, bv::phy_inertia)});
    frame.SetLine(10);
    Access_SetReal(self, iv::grav, 0);
    frame.SetLine(11);
    Access_SetReal(self, iv::grav_dir, 0);
    frame.SetLine(12);
    Access_SetReal(self, iv::field, 0);

    frame.SetLine(13);
    // Zone 0 reads no level row, so the global gravity stays as it was before the room. Zone 4
    // takes its row from ironman_level instead of level.
    if (!Access_Equals(Access_Global(gv::zone), 0)) {
        const bool ironman = Access_Equals(Access_Global(gv::zone), 4);
        const int32_t rowSlot = ironman ? gv::ironman_level : gv::level;
        const int32_t row = Game_RealToInt32(Access_GlobalReal(rowSlot));
        RValue* levels = Access_Global(gv::levelData);
        frame.SetLine(ironman ? 15 : 18);
        // Column 4 is the strength and column 5 the direction. Where the table has no such cell,
        // the global keeps its earlier value.
        if (RValue* strength = Access_Cell(levels, row, 4)) RValue_Assign(Access_Global(gv::grav), strength);
        frame.SetLine(ironman ? 16 : 19);
        if (RValue* direction = Access_Cell(levels, row, 5)) RValue_Assign(Access_Global(gv::grav_dir), direction);
    }

    frame.SetLine(22);
    Access_SetReal(self, iv::old_speed_x, 0);
    frame.SetLine(23);
    Access_SetReal(self, iv::old_speed_y, 0);
    frame.SetLine(24);
    // Only this starts the firing cycle; alarm 0 keeps itself going from then on.
    if (Access_Equals(Access_Global(gv::gun), 1)) Ship_SetAlarm(self, 0, 60);
    for (int32_t k = 0; k < 6; ++k) {
        frame.SetLine(25 + 2 * k);
        Access_SetItemReal(Access_Var(self, iv::keyX), k, kKeyX[k]);
        frame.SetLine(26 + 2 * k);
        Access_SetItemReal(Access_Var(self, iv::keyY), k, kKeyY[k]);
    }
    frame.SetLine(37);
    // Zone 4 carries its stars over from a global, and further down its hits are not reset either;
    // in the other zones each ship starts with 3 stars and no hits.
    if (Access_Equals(Access_Global(gv::zone), 4))
        RValue_Assign(Access_Var(self, iv::stars), Access_Global(gv::ironman_stars));
    else
        Access_SetReal(self, iv::stars, 3);
    frame.SetLine(39);
    Access_SetReal(self, iv::collision_count, kCollisionCount);
    frame.SetLine(40);
    Access_SetReal(self, iv::collision_counter, 0);
    frame.SetLine(41);
    Ship_SetAlarm(self, 1, 15);
    frame.SetLine(42);
    if (!Access_Equals(Access_Global(gv::zone), 4)) Access_SetGlobalReal(gv::hits, 0);

    // Every flown ship is marked in the sandbox ship file.
    frame.SetLine(43);
    Ini_Open(Game_ToText(Access_Global(gv::sandbox_ship_file)));
    frame.SetLine(44);
    const std::string name = Access_String(self, other, Access_Global(gv::ship));
    // The ship's name serves as both section and key: ship "3" writes key 3 with the value 1 in
    // section 3.
    Ini_WriteReal(name.c_str(), name.c_str(), 1);
    frame.SetLine(45);
    Ini_Close();

    frame.SetLine(46);
    // Until something moves the checkpoint, a crash puts the ship back where it was created.
    Access_SetGlobalReal(gv::checkpointX, Access_Builtin(self, bv::x));
    frame.SetLine(47);
    Access_SetGlobalReal(gv::checkpointY, Access_Builtin(self, bv::y));
    frame.SetLine(48);
    // fixed_rot is only read here, so it must be set before this event runs. The crash restores
    // the rotation lock from the same variable.
    Access_SetBuiltin(self, bv::phy_fixed_rotation, Access_Real(self, iv::fixed_rot));
}

void fsl_Object_obj_ship_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_Destroy_0");
    StopThrusterSounds(self, other, frame);
}

void fsl_Object_obj_ship_Other_5(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_Other_5");
    StopThrusterSounds(self, other, frame);
}

void fsl_Object_obj_ship_Draw_0(CInstance*, CInstance*)
{
    // The models draw themselves; a child without a draw event draws nothing.
}

void fsl_Object_obj_ship_KeyPress_32(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_ship_KeyPress_32");
    // Switches the brake from 1, ready, to 2, held, which the step looks for; the release puts it
    // back to 1. Any other value is left alone, so the key then only stops the ship.
    if (Access_Equals(Access_Global(gv::slow), 1)) Access_SetGlobalReal(gv::slow, 2);
    frame.SetLine(1);
    Access_SetBuiltin(self, bv::phy_speed_x, 0);
    frame.SetLine(2);
    Access_SetBuiltin(self, bv::phy_speed_y, 0);
    frame.SetLine(3);
    Access_SetBuiltin(self, bv::phy_angular_velocity, 0);
}

void fsl_Object_obj_ship_KeyRelease_32(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_ship_KeyRelease_32");
    if (Access_Equals(Access_Global(gv::slow), 2)) Access_SetGlobalReal(gv::slow, 1);
}

void fsl_Object_obj_ship_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_Step_0");
    const double px = Access_Builtin(self, bv::phy_position_x);
    const double py = Access_Builtin(self, bv::phy_position_y);

    // Gravity fields replace the level's gravity until another one is met.
    if (Access_Call(self, other, bf::place_meeting, {px, py, double(Obj::obj_gravityField)}) > 0.5) {
        frame.SetLine(1);
        Access_SetReal(self, iv::gravityScale, 9);
        frame.SetLine(2);
        Access_SetReal(self, iv::field,
                       Access_Call(self, other, bf::instance_nearest, {px, py, double(Obj::obj_gravityField)}));
        frame.SetLine(3);
        const int32_t field = Game_RealToInt32(Access_Real(self, iv::field));
        // One temporary serves both reads: it is set to undefined before each and released after
        // its content has been used.
        RValue value;
        RValue_SetUndefined(&value);
        Variable_GetSlotFromTarget(field, iv::mag, ARRAY_INDEX_NONE, &value);
        // The field's strength is scaled by 9, so a mag of 2 gives a gravity of 18. It goes into
        // the level's global, which is why it lasts after the ship has left the field.
        Access_SetGlobalReal(gv::grav, Game_ToReal(&value) * Access_Real(self, iv::gravityScale));
        RValue_Release(&value);
        frame.SetLine(4);
        RValue_SetUndefined(&value);
        Variable_GetSlotFromTarget(field, iv::dir, ARRAY_INDEX_NONE, &value);
        RValue_Assign(Access_Global(gv::grav_dir), &value);
        RValue_Release(&value);
    }

    // Electric areas cut every thruster of the model.
    frame.SetLine(6);
    if (Access_Call(self, other, bf::place_meeting, {px, py, double(Obj::obj_electric)}) > 0.5) {
        frame.SetLine(7);
        // The 1 marks the ship as inside an electric area; the branch below looks for it before it
        // clears the mark and removes obj_inside_field.
        Access_SetReal(self, iv::field, 1);
        frame.SetLine(8);
        // This runs on each step spent in the area, so the check keeps a single obj_inside_field.
        if (!Ship_Exists(self, other, Obj::obj_inside_field)) Ship_Create(0, 0, Obj::obj_inside_field);
        frame.SetLine(9);
        Access_SetReal(self, iv::i, 0);
        frame.SetLine(10);
        // The slots run from 0 up to and including thrusterCount: a count of 3 clears four of
        // them, 0 to 3.
        const int32_t count = Game_RealToInt32(Access_Real(self, iv::thrusterCount) + 1);
        for (int32_t n = 0; n < count; ++n) {
            frame.SetLine(11);
            Access_SetItemReal(Access_Global(gv::thrust), Game_RealToInt32(Access_Real(self, iv::i)), 0);
            frame.SetLine(12);
            Game_AddInPlace(Access_Var(self, iv::i), 1);
        }
    } else if (Access_Equals(Access_Var(self, iv::field), 1)) {
        frame.SetLine(15);
        Access_SetReal(self, iv::field, 0);
        frame.SetLine(16);
        Ship_Destroy(self, other, Obj::obj_inside_field);
    }

    frame.SetLine(18);
    // Repeated on every step while obj_win exists, because the gravity impulse below still acts on
    // the ship.
    if (Ship_Exists(self, other, Obj::obj_win)) {
        frame.SetLine(19);
        Access_SetBuiltin(self, bv::phy_speed_x, 0);
        frame.SetLine(20);
        Access_SetBuiltin(self, bv::phy_speed_y, 0);
        frame.SetLine(21);
        Access_SetBuiltin(self, bv::phy_angular_velocity, 0);
    }

    // The level gravity, at the centre of mass so that it adds no spin.
    frame.SetLine(23);
    const float grav = float(Access_GlobalReal(gv::grav));
    const float gravDir = float(Access_GlobalReal(gv::grav_dir));
    // Splits strength and direction into room axes, with angles counter-clockwise from the right
    // and y growing downwards: strength 18 at 270 gives 0 across and 18 down.
    Access_SetReal(self, iv::xcomp, Math_LengthdirX(grav, gravDir));
    frame.SetLine(24);
    Access_SetReal(self, iv::ycomp, Math_LengthdirY(grav, gravDir));
    frame.SetLine(25);
    Access_Call(self, other, bf::physics_apply_impulse,
                {Access_Builtin(self, bv::phy_com_x), Access_Builtin(self, bv::phy_com_y),
                 Access_Real(self, iv::xcomp), Access_Real(self, iv::ycomp)});

    // The brake acts on an axis only while nothing else changed its speed.
    frame.SetLine(26);
    if (Access_Equals(Access_Global(gv::fric), 1) || Access_Equals(Access_Global(gv::slow), 2)) {
        struct Axis {
            int32_t oldSlot;
            int32_t speed;
            double ix, iy;
            int32_t line;
        };
        for (const Axis& axis : {Axis{iv::old_speed_x, bv::phy_speed_x, 20, 0, 27},
                                 Axis{iv::old_speed_y, bv::phy_speed_y, 0, 20, 32}}) {
            frame.SetLine(axis.line);
            const double speed = Access_Builtin(self, axis.speed);
            // An unchanged speed since the last stored one means that no thrust, gravity or
            // contact acted on this axis, so the brake does not fight them.
            if (Access_Equals(Access_Var(self, axis.oldSlot), speed)) {
                frame.SetLine(axis.line + 1);
                // Above 0.2 or below -0.2 an impulse of 20 pushes against the motion; in between
                // the speed is set to 0, as a full impulse there could throw the ship back the
                // other way.
                if (Access_Above(speed, 0.2)) {
                    Access_Call(self, other, bf::physics_apply_local_impulse, {0, 0, -axis.ix, -axis.iy});
                } else {
                    frame.SetLine(axis.line + 2);
                    if (Access_Below(speed, -0.2)) {
                        Access_Call(self, other, bf::physics_apply_local_impulse, {0, 0, axis.ix, axis.iy});
                    } else {
                        frame.SetLine(axis.line + 3);
                        Access_SetBuiltin(self, axis.speed, 0);
                    }
                }
            }
        }
        frame.SetLine(38);
        // Stored only while the brake is on and after it has acted, so the first braked step
        // compares with speeds from the last braked one, or with the zeros from create.
        Access_SetReal(self, iv::old_speed_x, Access_Builtin(self, bv::phy_speed_x));
        frame.SetLine(39);
        Access_SetReal(self, iv::old_speed_y, Access_Builtin(self, bv::phy_speed_y));
    }

    frame.SetLine(41);
    // Stops at 0, the value the collisions wait for.
    if (Access_Above(Access_Real(self, iv::collision_counter), 0))
        Game_AddInPlace(Access_Var(self, iv::collision_counter), -1);
    frame.SetLine(42);
    // Lower on the screen means a smaller depth, drawn in front: in a room 1000 high, y 200 gives
    // 800 and y 900 gives 100.
    Access_SetBuiltin(self, bv::depth, -Access_Builtin(self, bv::y) + Access_Builtin(self, bv::room_height));
}

void fsl_Object_obj_ship_Collision_57(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_Collision_57");
    ImpactCall(self, other);
    frame.SetLine(11);
    if (CountTrainingHit(self, frame)) return;
    frame.SetLine(18);
    // Outside zone 0 a contact costs a star only once the counter is back at 0.
    if (Access_Equals(Access_Var(self, iv::collision_counter), 0)) Ship_RunScript(self, other, fsl_Script_lose_star);
}

void fsl_Object_obj_ship_Collision_18(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_Collision_18");
    ImpactCall(self, other);
    frame.SetLine(11);
    if (CountTrainingHit(self, frame)) return;
    // While the crash object waits, further contacts cost nothing.
    frame.SetLine(18);
    if (Access_Equals(Access_Var(self, iv::collision_counter), 0) && !Ship_Exists(self, other, Obj::obj_ship_crashed)) {
        frame.SetLine(19);
        // From here on the existence check above fails, so a ship still touching the wall does not
        // crash again on the next step.
        Ship_Create(0, 0, Obj::obj_ship_crashed);
        frame.SetLine(20);
        Ship_RunScript(self, other, fsl_Script_lose_star);
        frame.SetLine(21);
        // Lets the wreck spin; obj_ship_crashed puts the lock back when it returns the ship.
        Access_SetBuiltin(self, bv::phy_fixed_rotation, 0);
    }
}

void fsl_Object_obj_ship_Alarm_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_Alarm_0");
    // Re-armed before the target test, so the return below skips one shot and not the whole cycle:
    // the guns get a chance every 60 steps.
    Ship_SetAlarm(self, 0, 60);
    frame.SetLine(1);
    const double px = Access_Builtin(self, bv::phy_position_x);
    const double py = Access_Builtin(self, bv::phy_position_y);
    // Looks along a line of 300 pixels straight up the room, whichever way the ship is turned.
    const double hit = Access_Call(self, other, bf::collision_line, {px, py, px, py - 300, double(Obj::obj_target), 0, 0});
    if (Game_RealToInt32(hit) == kNoone) return;
    // Each gun fires; inside the with blocks other is the gun.
    frame.SetLine(2);
    Game_With(self, other, Obj::obj_gun, [&] {
        Gun_Shoot(self, other, 10, 0, 3);
        frame.SetLine(9);
        Gun_Recoil(self, other, Access_Builtin(self, bv::image_angle), 0.2, 10);
    });
}

void fsl_Object_obj_ship_Alarm_1(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_ship_Alarm_1");
    // Create sets the first sample after 15 steps; from then on one is taken every 5.
    Ship_SetAlarm(self, 1, 5);
    frame.SetLine(1);
    // The velocity is read as a point seen from the origin, so its angle is the heading: 0 across
    // and -3 down, which is upwards, gives 90.
    Access_SetReal(self, iv::col_dir,
                   Math_PointDirection(0, 0, float(Access_Builtin(self, bv::phy_linear_velocity_x)),
                                       float(Access_Builtin(self, bv::phy_linear_velocity_y))));
}
