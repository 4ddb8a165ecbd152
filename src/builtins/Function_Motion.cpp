#include "builtins/Function_Motion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "builtins/Function_Game.h"
#include "code/Code_Function.h"
#include "foundation/RValue.h"
#include "foundation/Random.h"
#include "foundation/Timing.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Room_Main.h"
#include "world/World_Services.h"

namespace {

constexpr float kFarAway = 1000000.0f;

// A random candidate from lo upwards within the range, snapped down to the
// grid. An empty range (lo equal to hi) leaves only lo: the generator answers
// 0 for a modulus of 0 instead of dividing by it. The range and the sums are
// taken wide and end at the ends of the integer range: a far instance's
// bounds lie there.
int32_t RandomCoordinate(int32_t lo, int32_t hi, int snap)
{
    const int32_t span = int32_t(std::clamp<int64_t>(int64_t(hi) - lo, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max()));
    int32_t value = Real_TruncToInt32(double(lo) + Random_IRandom(span));
    if (snap > 0) value = Real_TruncToInt32(snap * std::floor(double(value) / snap));
    return value;
}

bool BoxAtRangeEnd(const CInstance* instance)
{
    constexpr int32_t kLow = std::numeric_limits<int32_t>::min(), kHigh = std::numeric_limits<int32_t>::max();
    for (const int32_t edge : {instance->bbox_left, instance->bbox_top, instance->bbox_right, instance->bbox_bottom})
        if (edge == kLow || edge == kHigh) return true;
    return false;
}

// A real bound rounded to the nearest integer, halves away from zero; past
// the ends of the integer range the end.
int32_t RoundBound(double bound)
{
    return Real_TruncToInt32(std::round(bound));
}

} // namespace

void Move_Random(CInstance* instance, int hsnap, int vsnap, int attempts)
{
    if (Run_Room == nullptr) return;
    int32_t xmin = 0, xmax = Run_Room->m_Width;
    int32_t ymin = 0, ymax = Run_Room->m_Height;
    if (WorldSprite_Exists(instance->sprite_index) || WorldSprite_Exists(instance->mask_index)) {
        Instance_RefreshBBox(instance);
        // A box that stops at an end of the integer range says nothing of
        // where the origin lies within it: the offsets are then measured with
        // the instance standing at the room's origin.
        const float x = instance->x, y = instance->y;
        const bool clamped = BoxAtRangeEnd(instance);
        if (clamped) {
            Instance_SetPosition(instance, 0.0f, 0.0f);
            Instance_RefreshBBox(instance);
        }
        const float at = clamped ? 0.0f : x, down = clamped ? 0.0f : y;
        xmin = RoundBound(at - float(instance->bbox_left));
        xmax = RoundBound(float(Run_Room->m_Width) + at - float(instance->bbox_right));
        ymin = RoundBound(down - float(instance->bbox_top));
        ymax = RoundBound(float(Run_Room->m_Height) + down - float(instance->bbox_bottom));
        if (clamped) Instance_SetPosition(instance, x, y);
    }
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const int32_t x = RandomCoordinate(xmin, xmax, hsnap);
        const int32_t y = RandomCoordinate(ymin, ymax, vsnap);
        if (Collision_PlaceFree(instance, float(x), float(y))) {
            Instance_SetPosition(instance, float(x), float(y));
            return;
        }
    }
}

float Instance_BoxDistance(CInstance* instance, CInstance* from)
{
    if (instance == nullptr || from == nullptr || instance == from || !Instance_IsLive(instance))
        return kFarAway;
    Instance_RefreshBBox(instance);
    Instance_RefreshBBox(from);
    // Gaps taken as reals: boxes at both ends of the integer range lie
    // further apart than an integer holds.
    double dx = 0.0, dy = 0.0;
    if (instance->bbox_right < from->bbox_left) dx = double(instance->bbox_right) - from->bbox_left;
    else if (from->bbox_right < instance->bbox_left) dx = double(instance->bbox_left) - from->bbox_right;
    if (instance->bbox_bottom < from->bbox_top) dy = double(instance->bbox_bottom) - from->bbox_top;
    else if (from->bbox_bottom < instance->bbox_top) dy = double(instance->bbox_top) - from->bbox_bottom;
    return float(std::sqrt(dx * dx + dy * dy));
}

namespace {

// move_random(hsnap, vsnap)
void F_MoveRandom(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t hsnap = VVGetInt32(args, 0);
    const int32_t vsnap = VVGetInt32(args, 1);
    if (self != nullptr) Move_Random(self, hsnap, vsnap);
}

// place_snapped(hsnap, vsnap): whether x and y lie on the grid; a snap of 0
// or less passes that axis.
void F_PlaceSnapped(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const double hsnap = VVGetReal(args, 0);
    const double vsnap = VVGetReal(args, 1);
    bool snapped = true;
    if (self != nullptr) {
        auto off = [](double value, double snap) {
            return snap > 0.0 && std::fabs(value - std::round(value / snap) * snap) >= 0.001;
        };
        snapped = !off(self->x, hsnap) && !off(self->y, vsnap);
    }
    RValue_SetReal(&result, snapped ? 1.0 : 0.0);
}

// move_contact(direction): into contact with solid instances, or out of one
// along the direction when it starts inside.
void F_MoveContactSolidOrOut(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float direction = VVGetFloat(args, 0);
    if (self == nullptr) return;
    if (Collision_PlaceFree(self, self->x, self->y)) Move_Contact(self, direction, -1.0f, false);
    else Move_Outside(self, direction, -1.0f, false);
}

// move_wrap(hor, vert, margin): an instance more than margin beyond an edge
// comes back in at the opposite one.
void F_MoveWrap(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const bool horizontal = VVGetBool(args, 0);
    const bool vertical = VVGetBool(args, 1);
    const float margin = VVGetFloat(args, 2);
    if (self == nullptr || Run_Room == nullptr) return;
    auto wrap = [margin](float value, float size) {
        if (value < -margin) value = size + value + 2.0f * margin;
        if (value > size + margin) value = value - size - 2.0f * margin;
        return value;
    };
    float x = self->x, y = self->y;
    if (horizontal) x = wrap(x, float(Run_Room->m_Width));
    if (vertical) y = wrap(y, float(Run_Room->m_Height));
    Instance_SetPosition(self, x, y);
}

// motion_set(direction, speed)
void F_MotionSet(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float direction = VVGetFloat(args, 0);
    const float speed = VVGetFloat(args, 1);
    if (self == nullptr) return;
    Instance_SetDirection(self, direction);
    Instance_SetSpeed(self, speed);
}

// motion_add(direction, speed)
void F_MotionAdd(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float direction = VVGetFloat(args, 0);
    const float speed = VVGetFloat(args, 1);
    if (self != nullptr) Instance_AddMotion(self, direction, speed);
}

// distance_to_point(x, y): from the nearest point of the bounding box.
void F_DistanceToPoint(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const double x = VVGetReal(args, 0);
    const double y = VVGetReal(args, 1);
    if (self == nullptr) {
        RValue_SetReal(&result, kFarAway);
        return;
    }
    Instance_RefreshBBox(self);
    double dx = 0.0, dy = 0.0;
    if (x < self->bbox_left) dx = x - self->bbox_left;
    else if (x > self->bbox_right) dx = x - self->bbox_right;
    if (y < self->bbox_top) dy = y - self->bbox_top;
    else if (y > self->bbox_bottom) dy = y - self->bbox_bottom;
    RValue_SetReal(&result, std::sqrt(dx * dx + dy * dy));
}

// distance_to_object(target): the smallest box gap to a live instance of the
// target other than the caller.
void F_DistanceToObject(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t target = VVGetInt32(args, 0);
    float best = kFarAway;
    Instance_ForEachLive(self, other, target, [&](CInstance* instance) {
        const float distance = Instance_BoxDistance(instance, self);
        if (distance <= best) best = distance;
        return true;
    });
    RValue_SetReal(&result, best);
}

// path_start(path, speed, endaction, absolute)
void F_PathStart(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t path = VVGetInt32(args, 0);
    const float speed = VVGetFloat(args, 1);
    const int32_t endAction = VVGetInt32(args, 2);
    const bool absolute = VVGetBool(args, 3);
    if (self != nullptr) Instance_StartPath(self, path, speed, 1.0f, 0.0f, !absolute, endAction);
}

// path_end(): leaves the path where the instance stands.
void F_PathEnd(RValue&, CInstance* self, CInstance*, int, RValue*)
{
    if (self != nullptr) Instance_StartPath(self, -1, 0.0f, 1.0f, 0.0f, false, 0);
}

// transition_define and transition_exists are kept for old game code only.
void F_TransitionNone(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, -1.0);
}

// sleep(ms): at most 3 seconds, nothing for 0 or less.
void F_Sleep(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Timing_Sleep(int64_t(VVGetInt32(args, 0)) * 1000);
}

} // namespace

void Function_Motion_Register()
{
    Function_Bind("move_random", F_MoveRandom);
    Function_Bind("place_snapped", F_PlaceSnapped);
    Function_Bind("move_contact", F_MoveContactSolidOrOut);
    Function_Bind("move_wrap", F_MoveWrap);
    Function_Bind("motion_set", F_MotionSet);
    Function_Bind("motion_add", F_MotionAdd);
    Function_Bind("distance_to_point", F_DistanceToPoint);
    Function_Bind("distance_to_object", F_DistanceToObject);
    Function_Bind("path_start", F_PathStart);
    Function_Bind("path_end", F_PathEnd);
    Function_Bind("transition_define", F_TransitionNone);
    Function_Bind("transition_exists", F_TransitionNone);
    Function_Bind("sleep", F_Sleep);
}
