/*
 * Holds what sets one ship model apart from another as constant tables, and works out from a row
 * and the current commands which forces to apply and which sprite frames to draw. A model's
 * thruster, push and flame lists are tied together by thruster number, which is the row in the
 * thruster list and the index into the commands, so reordering one list means renumbering the
 * others. The spawner's names map onto the model rows by position. The functions only read the
 * tables and keep no state between calls.
 */
#include "game/Ship_Models.h"

#include <cstring>

#include <iterator>

#include "code/Function_Math.h"
#include "game/Game_Assets.h"

namespace {

using T = ShipThruster;
using F = ShipFlame;
// A Fixed push acts at the px and py of its own entry; for the other two kinds ShipModel_Pushes
// replaces them with a point from the step's state.
constexpr ShipPushPoint kFixed = ShipPushPoint::Fixed;
constexpr ShipPushPoint kFromCentre = ShipPushPoint::FromCentre;
constexpr ShipPushPoint kCentre = ShipPushPoint::CentreOfMass;

// A straight push at (px, py): (sx, sy) * F * c, then times `factor`.
constexpr ShipPush Straight(int32_t t, float px, float py, double sx, double sy, double factor = 1.0)
{
    // sx and sy are signs, -1, 0 or 1. As y grows downwards, sy = -1 pushes up. The direction
    // stays 0 because it is read for slanted pushes only.
    return {t, kFixed, px, py, false, sx, sy, factor, 0.0, false};
}
constexpr ShipPush StraightAt(int32_t t, ShipPushPoint point, double sx, double sy)
{
    return {t, point, 0, 0, false, sx, sy, 1.0, 0.0, false};
}
// A slanted push of length F * c in direction d.
constexpr ShipPush Slanted(int32_t t, double d, ShipPushPoint point = kFixed, bool roomFrame = false)
{
    return {t, point, 0, 0, true, 0, 0, 1.0, d, roomFrame};
}

// Thruster tables.
constexpr T kThrustEmpty[] = {{"", nullptr, 0, 0}};
// An entry is key, alternate key, angle and rot. Thruster 0 here has angle 180 and its push in
// kPush1 has sx = -1, so the angle matches the way the ship is pushed.
constexpr T kThrust1[] = {{"A", "D", 180, 0}, {"D", "A", 0, 0}};
constexpr T kThrust2[] = {{"W", "S", 90, 0}};
constexpr T kThrust3[] = {{"W", "S", 90, 0}, {"S", "W", 270, 0}, {"A", "D", 180, 0}, {"D", "A", 0, 0}};
constexpr T kThrust4[] = {{"A", "D", 180, 0}, {"W", "S", 90, 0}, {"D", "A", 0, 0}};
constexpr T kThrust5[] = {{"W", "S", 90, 0}, {"D", "Q", 330, 0}, {"A", "E", 210, 0}};
constexpr T kThrust6[] = {{"A", "E", 225, 0}, {"W", "S", 90, 0}, {"D", "A", 0, 0}, {"S", "W", 270, 0}};
constexpr T kThrust7[] = {{"D", "A", 0, 0}, {"W", "S", 135, 0}, {"A", "D", 180, 0}, {"S", "W", 315, 0}};
constexpr T kThrust8[] = {{"S", "W", 270, 0}, {"D", "A", 0, 0}, {"E", "S", 45, 0}, {"Q", "D", 135, 0}};
// A null alternate key makes the create event write the main key in its place. The angles keep the
// order 90, 270, 180, 0 of kThrust3, because obj_ship9 shares kPush3 and kFlame3 with obj_ship3.
constexpr T kThrust9[] = {{"E", nullptr, 90, 0}, {"A", nullptr, 270, 0}, {"Q", nullptr, 180, 0}, {"D", nullptr, 0, 0}};
constexpr T kThrust12[] = {{"D", nullptr, 0, 0}, {"A", nullptr, 225, 0}, {"Q", nullptr, 150, 0}, {"E", nullptr, 45, 0}};
constexpr T kThrust13[] = {{"W", "A", 60, 0}, {"A", "D", 180, 0}};
constexpr T kThrust15[] = {{"A", "A", -1, -1}, {"W", "S", 90, 0}, {"S", "W", 270, 0}, {"D", "D", -1, 1}};
constexpr T kThrust16[] = {{"D", "D", 90, 1}, {"W", "W", 270, 0}, {"A", "A", 90, -1}};
constexpr T kThrust21[] = {{"D", "D", -1, 1}, {"A", "A", 360, -1}, {"W", "W", 225, 0}};

// Pushes, in the order the step applies them.
constexpr ShipPush kPushEmpty[] = {Straight(0, 0, 0, 0, -1)};
constexpr ShipPush kPush1[] = {Straight(0, 0, 0, -1, 0), Straight(1, 0, 0, 1, 0)};
// The factor 1.2 comes on top of force and command: at force 1500 and command 1 the upward push is
// 1800.
constexpr ShipPush kPush2[] = {Straight(0, 0, 0, 0, -1, 1.2)};
constexpr ShipPush kPush3[] = {Straight(0, 0, -32, 0, -1), Straight(1, 0, 32, 0, 1), Straight(2, 32, 0, -1, 0),
                               Straight(3, 32, 0, 1, 0)};
constexpr ShipPush kPush4[] = {Straight(0, 32, 0, -1, 0), Straight(1, 0, 0, 0, -1, 1.2), Straight(2, 32, 0, 1, 0)};
constexpr ShipPush kPush5[] = {Straight(0, 0, 0, 0, -1), Slanted(1, 330), Slanted(2, 210)};
constexpr ShipPush kPush6[] = {Slanted(0, 225), Straight(1, 0, 0, 0, -1, 1.2), Straight(2, 32, 0, 1, 0),
                               Straight(3, 0, 0, 0, 1)};
constexpr ShipPush kPush7[] = {Slanted(0, 0), Slanted(1, 135), Slanted(2, 180), Slanted(3, 315)};
constexpr ShipPush kPush8[] = {Slanted(0, 270, kFromCentre), Slanted(1, 0, kFromCentre), Slanted(2, 45, kFromCentre),
                               Slanted(3, 135, kFromCentre, true)};
constexpr ShipPush kPush12[] = {Straight(0, 0, 0, 1, 0), Slanted(1, 225), Slanted(2, 150), Slanted(3, 45)};
constexpr ShipPush kPush13[] = {Slanted(0, 60, kCentre), StraightAt(1, kCentre, -1, 0)};
// Thrusters 0 and 3 each have two opposite pushes at opposite corners, which cancel as movement
// and leave a turn. By x * fy - y * fx, thruster 0 sums to -3 - 3 = -6 and thruster 3 to 3 + 3 =
// 6, so they turn opposite ways.
constexpr ShipPush kPush15[] = {Straight(0, -3, 3, 1, 0),  Straight(0, 3, -3, -1, 0), Straight(1, 0, -32, 0, -1),
                                Straight(2, 0, 32, 0, 1),  Straight(3, -3, -3, 1, 0), Straight(3, 3, 3, -1, 0)};
// Thrusters 0 and 2 each push up with half the force from either side. With equal commands they
// add up to one full push, and their turns about the body's origin cancel, 3 against -3.
constexpr ShipPush kPush16[] = {Straight(0, -6, 6, 0, -1, 0.5), Straight(1, 0, -3, 0, 1), Straight(2, 6, 6, 0, -1, 0.5)};
// Thruster 0 is a pair whose forces cancel, so it only turns the ship, while thruster 1 is a
// single push and moves it as well.
constexpr ShipPush kPush21[] = {Straight(0, -3, -3, 1, 0), Straight(0, 3, 3, -1, 0), Straight(1, -3, 3, 1, 0),
                                Slanted(2, 225)};

// Flame tests, in the order the draw event makes them.
constexpr F kFlameEmpty[] = {{0, true, 1}};
// An entry is thruster, sign and frame. A negative command on thruster 1 lights frame 1, the flame
// of thruster 0, since the reversed push goes the same way as that thruster's.
constexpr F kFlame1[] = {{0, true, 1}, {1, true, 2}, {1, false, 1}};
constexpr F kFlame2[] = {{0, true, 1}};
constexpr F kFlame3[] = {{0, true, 1}, {0, false, 2}, {1, true, 2}, {1, false, 1},
                         {3, true, 3}, {3, false, 4}, {2, true, 4}, {2, false, 3}};
constexpr F kFlame4[] = {{0, true, 1}, {1, true, 2}, {2, true, 3}, {2, false, 1}};
constexpr F kFlame5[] = {{0, true, 1}, {1, true, 2}, {2, true, 3}};
constexpr F kFlame6[] = {{0, true, 1}, {1, true, 2}, {2, true, 3}, {2, false, 1}, {3, true, 4}};
constexpr F kFlame7[] = {{0, true, 1}, {0, false, 3}, {1, true, 2}, {2, true, 3}, {3, true, 4}, {3, false, 1}};
constexpr F kFlame8[] = {{0, true, 1}, {1, true, 2}, {2, true, 3}, {3, true, 4}};
constexpr F kFlame13[] = {{0, true, 1}, {1, true, 2}};
constexpr F kFlame15[] = {{0, true, 4}, {0, false, 1}, {1, true, 2}, {1, false, 3}, {2, true, 3}, {3, true, 1}};
constexpr F kFlame16[] = {{0, true, 1}, {1, true, 2}, {2, true, 3}, {2, false, 1}};
constexpr F kFlame21[] = {{0, true, 1}, {1, true, 2}, {2, true, 3}};

using SR = ShipStartRotation;
using SI = ShipInherit;
using SL = ShipLock;

// object, index | fixed_rot, lock first, force, by room speed, thrusters sprite, table, lock, default
// gravity, start rotation, temp, stop animation | pushes, scratch x_force, release rotation | draw
// self, inherit, flames
constexpr ShipModel kModels[] = {
    {"obj_ship_empty", Obj::obj_ship_empty, 1, true, 2000, false, Spr::spr_tut_controls, kThrustEmpty, SL::None, false, SR::None, -1, false,
     kPushEmpty, false, true, true, SI::None, kFlameEmpty},
    {"obj_ship1", Obj::obj_ship1, 1, true, 2000, true, Spr::spr_ship1, kThrust1, SL::Y, false, SR::None, -1, false,
     kPush1, false, false, true, SI::Last, kFlame1},
    {"obj_ship2", Obj::obj_ship2, 1, true, 1500, false, Spr::spr_ship2, kThrust2, SL::X, true, SR::None, -1, false,
     kPush2, false, false, true, SI::Last, kFlame2},
    {"obj_ship3", Obj::obj_ship3, 1, true, 2000, true, Spr::spr_ship3, kThrust3, SL::None, false, SR::None, -1, false,
     kPush3, false, false, true, SI::First, kFlame3},
    {"obj_ship4", Obj::obj_ship4, 1, true, 2000, false, Spr::spr_ship4, kThrust4, SL::None, true, SR::None, -1, false,
     kPush4, false, false, true, SI::Last, kFlame4},
    {"obj_ship5", Obj::obj_ship5, 1, true, 2000, false, Spr::spr_ship5, kThrust5, SL::None, false, SR::None, -1, false,
     kPush5, true, false, false, SI::First, kFlame5},
    {"obj_ship6", Obj::obj_ship6, 1, true, 2000, false, Spr::spr_ship6, kThrust6, SL::None, false, SR::None, -1, false,
     kPush6, false, false, false, SI::First, kFlame6},
    {"obj_ship7", Obj::obj_ship7, 1, true, 2000, false, Spr::spr_ship7, kThrust7, SL::None, false, SR::None, -1, false,
     kPush7, false, false, false, SI::None, kFlame7},
    {"obj_ship8", Obj::obj_ship8, 1, true, 2000, false, Spr::spr_ship8, kThrust8, SL::None, false, SR::None, -1, false,
     kPush8, false, false, false, SI::None, kFlame8},
    {"obj_ship9", Obj::obj_ship9, 1, true, 2000, false, Spr::spr_ship3, kThrust9, SL::None, false, SR::Fixed45, -1, false,
     kPush3, false, false, false, SI::Last, kFlame3},
    {"obj_ship12", Obj::obj_ship12, 1, true, 2000, false, Spr::spr_ship12, kThrust12, SL::None, false, SR::None, -1, false,
     kPush12, false, false, true, SI::None, kFlame8},
    {"obj_ship13", Obj::obj_ship13, 1, true, 2000, false, Spr::spr_ship13, kThrust13, SL::None, true, SR::None, -1, false,
     kPush13, false, false, false, SI::First, kFlame13},
    {"obj_ship15", Obj::obj_ship15, 0, false, 2000, false, Spr::spr_ship15, kThrust15, SL::None, false, SR::FromGravity15, 0, false,
     kPush15, false, false, false, SI::None, kFlame15},
    {"obj_ship16", Obj::obj_ship16, 0, false, 2000, false, Spr::spr_ship16, kThrust16, SL::None, false, SR::Ship16, 1, true,
     kPush16, false, false, true, SI::None, kFlame16},
    {"obj_ship21", Obj::obj_ship21, 0, false, 2000, false, Spr::spr_ship21, kThrust21, SL::None, false, SR::FromGravity21, 0, false,
     kPush21, false, false, true, SI::None, kFlame21},
};

// Evaluated at compile time by the static_assert below, so a row too long for the fixed lists
// stops the build instead of overrunning them in play.
constexpr bool FitsTheLists()
{
    for (const ShipModel& model : kModels)
        if (model.pushes.size() > kShipMaxPushes || model.flames.size() > kShipMaxFlames) return false;
    return true;
}
static_assert(FitsTheLists(), "a model pushes or draws more than the step's lists hold");

// global.ship values in the order the spawner tests them.
constexpr const char* kSpawnNames[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "12", "13", "15", "16", "21"};

} // namespace

std::span<const ShipModel> Ship_Models()
{
    return kModels;
}

const ShipModel* Ship_ModelOf(int32_t objectIndex)
{
    // The result points into the constant table and stays valid for the whole run; an index
    // without a row gives null.
    for (const ShipModel& model : kModels)
        if (model.objectIndex == objectIndex) return &model;
    return nullptr;
}

std::span<const char* const> Ship_SpawnNames()
{
    return kSpawnNames;
}

int32_t Ship_SpawnObject(const char* ship)
{
    // Names must match exactly; a null or unknown one gives -1. Name i belongs to row i + 1, since
    // row 0 is obj_ship_empty: "13" is name 10 and yields row 11. A new model therefore has to go
    // in at the matching place in both lists.
    if (ship == nullptr) return -1;
    // The flyable models follow the blank one in the same order as the names.
    for (size_t i = 0; i < std::size(kSpawnNames); ++i)
        if (std::strcmp(ship, kSpawnNames[i]) == 0) return kModels[i + 1].objectIndex;
    return -1;
}

ShipPushes ShipModel_Pushes(const ShipModel& model, double force, const ShipStepState& state)
{
    ShipPushes pushes;
    for (const ShipPush& push : model.pushes) {
        const double command = state.commands[push.thruster];
        ShipAppliedPush applied{push.px, push.py, 0, 0, push.slanted, push.roomFrame};
        if (push.point == ShipPushPoint::FromCentre) {
            applied.px = state.offsetX;
            applied.py = state.offsetY;
        } else if (push.point == ShipPushPoint::CentreOfMass) {
            applied.px = state.centreX;
            applied.py = state.centreY;
        }
        if (push.slanted) {
            // lengthdir works in single precision, as the runtime's does.
            const float length = float(force * command);
            // Direction 210 with force 2000 and command 1 gives about -1732 across and 1000 down,
            // as the vertical part is the negated sine.
            applied.fx = Math_LengthdirX(length, float(push.direction));
            applied.fy = Math_LengthdirY(length, float(push.direction));
        } else {
            // The product of the (possibly negated) force and the command,
            // scaled afterwards; an axis the push does not use stays 0.
            auto component = [&](double sign) { return sign == 0.0 ? 0.0 : ((sign * force) * command) * push.factor; };
            // With force 2000, command -1 and sx = 1 this is -2000: a negative command reverses
            // the push.
            applied.fx = component(push.sx);
            applied.fy = component(push.sy);
        }
        // Pushes with a command of 0 are added too, so the number of entries, and with it the
        // step's line count, depends on the model alone.
        pushes.Add(applied);
    }
    return pushes;
}

ShipFrames ShipModel_Frames(const ShipModel& model, const double commands[4], double epsilon)
{
    ShipFrames frames;
    // Frame 0 is the hull; it goes in untested and first, so that the flames are drawn over it.
    frames.Add(0);
    for (const ShipFlame& flame : model.flames) {
        const double command = commands[flame.thruster];
        // Commands within epsilon of 0 light nothing. For obj_ship1, commands 0 and -1 fail the
        // first two tests and pass the third, which adds frame 1.
        if (flame.positive ? command > epsilon : command < -epsilon) frames.Add(flame.frame);
    }
    return frames;
}
