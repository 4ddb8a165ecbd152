// The events of obj_ship, compiled: the common ship of every model. Its create
// event sets up the ship's state, its step applies gravity, electric areas,
// the win hold, the brake and the hit cool-down, its collisions cost stars
// and crash the ship, alarm 0 fires the guns and alarm 1 samples the
// direction of motion; the space key stops the ship.
#include <cmath>
#include <string>

#include "builtins/Function_Math.h"
#include "builtins/Function_Misc.h"
#include "code/Game_LinkRecord.h"
#include "code/Variable_Target.h"
#include "data/Ini_Main.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "game/Game_Code.h"
#include "game/Ship_Access.h"
#include "game/Ship_Common.h"
#include "world/Instance_Class.h"

namespace {

constexpr double kCollisionCount = 80;
constexpr int32_t kKeyX[6] = {80, 192, 304, 80, 192, 304};
constexpr int32_t kKeyY[6] = {192, 192, 192, 80, 80, 80};

void StopThrusterSounds(CInstance* self, CInstance* other)
{
    for (int32_t sound : {kSoundThrusterFire, kSoundThruster1})
        if (Ship_Call(self, other, bf::audio_is_playing, {double(sound)}) > 0.5)
            Ship_Call(self, other, bf::audio_stop_sound, {double(sound)});
}

// string(value) through the builtin, as the sandbox ship file's names are made.
std::string TextOf(CInstance* self, CInstance* other, RValue* value)
{
    GameTemp text;
    Game_Call(self, other, &text, bf::string, {value});
    return Game_ToText(&text);
}

// The impact call graded by the ship's speed; it does nothing on this platform.
void ImpactCall(CInstance* self, CInstance* other)
{
    const double sx = std::fabs(Ship_Builtin(self, bv::phy_speed_x));
    const double sy = std::fabs(Ship_Builtin(self, bv::phy_speed_y));
    auto either = [&](double limit) { return Ship_Above(sx, limit) || Ship_Above(sy, limit); };
    const double level = either(10) ? 5 : either(6) ? 4 : either(3) ? 3 : either(1.5) ? 2 : 1;
    Ship_Call(self, other, bf::extension_stubfunc_real, {300, level});
}

// The training zone counts a hit once per cool-down instead of costing stars.
bool CountTrainingHit(CInstance* self)
{
    if (!Ship_Equals(Ship_Global(gv::zone), 0)) return false;
    if (Ship_Equals(Ship_Var(self, iv::collision_counter), 0)) {
        RValue_Assign(Ship_Var(self, iv::collision_counter), Ship_Var(self, iv::collision_count));
        Game_AddInPlace(Ship_Global(gv::hits), 1);
    }
    return true;
}

} // namespace

void fsl_Object_obj_ship_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_Create_0");
    Ship_Call(self, other, bf::physics_world_update_speed, {60});
    Ship_Call(self, other, bf::physics_world_update_iterations, {7});
    Ship_Create(0, 0, Ship_ObjectIndex("obj_gui"));

    RValue* thrust = Ship_Global(gv::thrust);
    RValue* table = Ship_Var(self, iv::thrustProp);
    for (int32_t i = 0; i < 6; ++i) {
        Ship_SetReal(self, iv::i, i);
        Ship_SetItemReal(thrust, i, 0);
        Ship_SetCellString(table, i, 0, "");
        Ship_SetCellReal(table, i, 1, 0);
        Ship_SetCellReal(table, i, 2, 0);
    }
    Ship_SetReal(self, iv::i, 6);

    Ship_Call(self, other, bf::physics_mass_properties, {41, 0, 0, Ship_Builtin(self, bv::phy_inertia)});
    Ship_SetReal(self, iv::grav, 0);
    Ship_SetReal(self, iv::grav_dir, 0);
    Ship_SetReal(self, iv::field, 0);

    if (!Ship_Equals(Ship_Global(gv::zone), 0)) {
        const int32_t rowSlot = Ship_Equals(Ship_Global(gv::zone), 4) ? gv::ironman_level : gv::level;
        const int32_t row = Game_RealToInt32(Ship_GlobalReal(rowSlot));
        RValue* levels = Ship_Global(gv::levelData);
        if (RValue* strength = Ship_Cell(levels, row, 4)) RValue_Assign(Ship_Global(gv::grav), strength);
        if (RValue* direction = Ship_Cell(levels, row, 5)) RValue_Assign(Ship_Global(gv::grav_dir), direction);
    }

    Ship_SetReal(self, iv::old_speed_x, 0);
    Ship_SetReal(self, iv::old_speed_y, 0);
    if (Ship_Equals(Ship_Global(gv::gun), 1)) Ship_SetAlarm(self, 0, 60);
    for (int32_t k = 0; k < 6; ++k) {
        Ship_SetItemReal(Ship_Var(self, iv::keyX), k, kKeyX[k]);
        Ship_SetItemReal(Ship_Var(self, iv::keyY), k, kKeyY[k]);
    }
    if (Ship_Equals(Ship_Global(gv::zone), 4))
        RValue_Assign(Ship_Var(self, iv::stars), Ship_Global(gv::ironman_stars));
    else
        Ship_SetReal(self, iv::stars, 3);
    Ship_SetReal(self, iv::collision_count, kCollisionCount);
    Ship_SetReal(self, iv::collision_counter, 0);
    Ship_SetAlarm(self, 1, 15);
    if (!Ship_Equals(Ship_Global(gv::zone), 4)) Ship_SetGlobalReal(gv::hits, 0);

    // Every flown ship is marked in the sandbox ship file.
    Ini_Open(Game_ToText(Ship_Global(gv::sandbox_ship_file)));
    const std::string name = TextOf(self, other, Ship_Global(gv::ship));
    Ini_WriteReal(name.c_str(), name.c_str(), 1);
    Ini_Close();

    Ship_SetGlobalReal(gv::checkpointX, Ship_Builtin(self, bv::x));
    Ship_SetGlobalReal(gv::checkpointY, Ship_Builtin(self, bv::y));
    Ship_SetBuiltin(self, bv::phy_fixed_rotation, Ship_Real(self, iv::fixed_rot));
}

void fsl_Object_obj_ship_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_Destroy_0");
    StopThrusterSounds(self, other);
}

void fsl_Object_obj_ship_Other_5(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_Other_5");
    StopThrusterSounds(self, other);
}

void fsl_Object_obj_ship_Draw_0(CInstance*, CInstance*)
{
    // The models draw themselves; a child without a draw event draws nothing.
}

void fsl_Object_obj_ship_KeyPress_32(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_ship_KeyPress_32");
    if (Ship_Equals(Ship_Global(gv::slow), 1)) Ship_SetGlobalReal(gv::slow, 2);
    Ship_SetBuiltin(self, bv::phy_speed_x, 0);
    Ship_SetBuiltin(self, bv::phy_speed_y, 0);
    Ship_SetBuiltin(self, bv::phy_angular_velocity, 0);
}

void fsl_Object_obj_ship_KeyRelease_32(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_ship_KeyRelease_32");
    if (Ship_Equals(Ship_Global(gv::slow), 2)) Ship_SetGlobalReal(gv::slow, 1);
}

void fsl_Object_obj_ship_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_Step_0");
    const double px = Ship_Builtin(self, bv::phy_position_x);
    const double py = Ship_Builtin(self, bv::phy_position_y);

    // Gravity fields replace the level's gravity until another one is met.
    if (Ship_Call(self, other, bf::place_meeting, {px, py, double(Obj::obj_gravityField)}) > 0.5) {
        Ship_SetReal(self, iv::gravityScale, 9);
        Ship_SetReal(self, iv::field,
                     Ship_Call(self, other, bf::instance_nearest, {px, py, double(Obj::obj_gravityField)}));
        const int32_t field = Game_RealToInt32(Ship_Real(self, iv::field));
        RValue value;
        RValue_SetUndefined(&value);
        Variable_GetSlotFromTarget(field, iv::mag, ARRAY_INDEX_NONE, &value);
        Ship_SetGlobalReal(gv::grav, Game_ToReal(&value) * Ship_Real(self, iv::gravityScale));
        RValue_Release(&value);
        RValue_SetUndefined(&value);
        Variable_GetSlotFromTarget(field, iv::dir, ARRAY_INDEX_NONE, &value);
        RValue_Assign(Ship_Global(gv::grav_dir), &value);
        RValue_Release(&value);
    }

    // Electric areas cut every thruster of the model.
    const int32_t electric = Ship_ObjectIndex("obj_electric");
    if (electric >= 0 && Ship_Call(self, other, bf::place_meeting, {px, py, double(electric)}) > 0.5) {
        Ship_SetReal(self, iv::field, 1);
        if (!Ship_Exists(self, other, Obj::obj_inside_field)) Ship_Create(0, 0, Obj::obj_inside_field);
        Ship_SetReal(self, iv::i, 0);
        const int32_t count = Game_RealToInt32(Ship_Real(self, iv::thrusterCount) + 1);
        for (int32_t n = 0; n < count; ++n) {
            Ship_SetItemReal(Ship_Global(gv::thrust), Game_RealToInt32(Ship_Real(self, iv::i)), 0);
            Game_AddInPlace(Ship_Var(self, iv::i), 1);
        }
    } else if (Ship_Equals(Ship_Var(self, iv::field), 1)) {
        Ship_SetReal(self, iv::field, 0);
        Ship_Destroy(self, other, Obj::obj_inside_field);
    }

    if (Ship_Exists(self, other, Obj::obj_win)) {
        Ship_SetBuiltin(self, bv::phy_speed_x, 0);
        Ship_SetBuiltin(self, bv::phy_speed_y, 0);
        Ship_SetBuiltin(self, bv::phy_angular_velocity, 0);
    }

    // The level gravity, at the centre of mass so that it adds no spin.
    const float grav = float(Ship_GlobalReal(gv::grav));
    const float gravDir = float(Ship_GlobalReal(gv::grav_dir));
    Ship_SetReal(self, iv::xcomp, Math_LengthdirX(grav, gravDir));
    Ship_SetReal(self, iv::ycomp, Math_LengthdirY(grav, gravDir));
    Ship_Call(self, other, bf::physics_apply_impulse,
              {Ship_Builtin(self, bv::phy_com_x), Ship_Builtin(self, bv::phy_com_y), Ship_Real(self, iv::xcomp),
               Ship_Real(self, iv::ycomp)});

    // The brake acts on an axis only while nothing else changed its speed.
    if (Ship_Equals(Ship_Global(gv::fric), 1) || Ship_Equals(Ship_Global(gv::slow), 2)) {
        struct Axis {
            int32_t oldSlot;
            int32_t speed;
            double ix, iy;
        };
        for (const Axis& axis : {Axis{iv::old_speed_x, bv::phy_speed_x, 20, 0}, Axis{iv::old_speed_y, bv::phy_speed_y, 0, 20}}) {
            const double speed = Ship_Builtin(self, axis.speed);
            if (Ship_Equals(Ship_Var(self, axis.oldSlot), speed)) {
                if (Ship_Above(speed, 0.2))
                    Ship_Call(self, other, bf::physics_apply_local_impulse, {0, 0, -axis.ix, -axis.iy});
                else if (Ship_Below(speed, -0.2))
                    Ship_Call(self, other, bf::physics_apply_local_impulse, {0, 0, axis.ix, axis.iy});
                else
                    Ship_SetBuiltin(self, axis.speed, 0);
            }
        }
        Ship_SetReal(self, iv::old_speed_x, Ship_Builtin(self, bv::phy_speed_x));
        Ship_SetReal(self, iv::old_speed_y, Ship_Builtin(self, bv::phy_speed_y));
    }

    if (Ship_Above(Ship_Real(self, iv::collision_counter), 0)) Game_AddInPlace(Ship_Var(self, iv::collision_counter), -1);
    Ship_SetBuiltin(self, bv::depth, -Ship_Builtin(self, bv::y) + Ship_Builtin(self, bv::room_height));
}

void fsl_Object_obj_ship_Collision_57(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_Collision_57");
    ImpactCall(self, other);
    if (CountTrainingHit(self)) return;
    if (Ship_Equals(Ship_Var(self, iv::collision_counter), 0)) Ship_RunScript(self, other, fsl_Script_lose_star);
}

void fsl_Object_obj_ship_Collision_18(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_Collision_18");
    ImpactCall(self, other);
    if (CountTrainingHit(self)) return;
    // While the crash object waits, further contacts cost nothing.
    if (Ship_Equals(Ship_Var(self, iv::collision_counter), 0) && !Ship_Exists(self, other, Obj::obj_ship_crashed)) {
        Ship_Create(0, 0, Obj::obj_ship_crashed);
        Ship_RunScript(self, other, fsl_Script_lose_star);
        Ship_SetBuiltin(self, bv::phy_fixed_rotation, 0);
    }
}

void fsl_Object_obj_ship_Alarm_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_Alarm_0");
    Ship_SetAlarm(self, 0, 60);
    const double px = Ship_Builtin(self, bv::phy_position_x);
    const double py = Ship_Builtin(self, bv::phy_position_y);
    const double hit = Ship_Call(self, other, bf::collision_line, {px, py, px, py - 300, double(Obj::obj_target), 0, 0});
    if (Game_RealToInt32(hit) == kNoone) return;
    // Each gun fires; inside the with blocks other is the gun.
    Game_With(self, other, Obj::obj_gun, [&] {
        CInstance* bullet = Ship_Create(Ship_Builtin(self, bv::x), Ship_Builtin(self, bv::y), Obj::obj_bullet);
        if (bullet != nullptr) {
            Game_With(self, other, bullet->id, [&] {
                const float angle = float(Ship_Builtin(other, bv::image_angle));
                Ship_SetBuiltin(self, bv::phy_rotation, -angle);
                Ship_SetBuiltin(self, bv::phy_speed_x,
                                Ship_BuiltinOf(Obj::obj_ship, bv::phy_speed_x, 0) + Math_LengthdirX(10, angle));
                Ship_SetBuiltin(self, bv::phy_speed_y,
                                Ship_BuiltinOf(Obj::obj_ship, bv::phy_speed_y, 0) + Math_LengthdirY(10, angle));
            });
        }
        Game_With(self, other, Obj::obj_ship, [&] {
            const float angle = float(Ship_Builtin(other, bv::image_angle));
            Ship_SetBuiltin(self, bv::phy_speed_x, Ship_Builtin(self, bv::phy_speed_x) + -Math_LengthdirX(0.2f, angle));
            Ship_SetBuiltin(self, bv::phy_speed_y, Ship_Builtin(self, bv::phy_speed_y) + -Math_LengthdirY(0.2f, angle));
        });
    });
}

void fsl_Object_obj_ship_Alarm_1(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_ship_Alarm_1");
    Ship_SetAlarm(self, 1, 5);
    Ship_SetReal(self, iv::col_dir,
                 Math_PointDirection(0, 0, float(Ship_Builtin(self, bv::phy_linear_velocity_x)),
                                     float(Ship_Builtin(self, bv::phy_linear_velocity_y))));
}
