// The motion model, path following and the bounding box of an instance.
#include <algorithm>
#include <cmath>

#include "draw/skeleton/Skeleton_Collision.h"
#include "foundation/RValue.h"
#include "world/Instance_Class.h"
#include "world/Instance_Skeleton.h"
#include "foundation/Profiler.h"
#include "world/World_Services.h"

namespace {

constexpr double kPi = 3.1415927;
constexpr double kSnapTolerance = 0.0001;

double Radians(double degrees)
{
    return degrees * kPi / 180.0;
}

// Values within the tolerance of an integer become that integer, so that
// direction 90 gives an hspeed of exactly 0.
double Snap(double value)
{
    double nearest = std::round(value);
    return std::fabs(value - nearest) < kSnapTolerance ? nearest : value;
}

// Angles into 0 … 360 (360 itself becomes 0).
float NormaliseDegrees(double degrees)
{
    // fmod keeps the sign of its first operand, so -90 stays -90 here and becomes 270 below. A
    // tiny negative angle such as -0.000000001 becomes a double just under 360 that rounds up to
    // 360 as a float, which is why the last test is made on the stored float.
    double reduced = std::fmod(degrees, 360.0);
    if (reduced < 0.0) reduced += 360.0;
    float stored = float(reduced);
    return stored >= 360.0f ? 0.0f : stored;
}

} // namespace

// Derives direction and speed from hspeed and vspeed, the reverse of Instance_UpdateComponents.
// The speed comes from a square root, so it is never negative: an instance that had a negative
// speed ends up with a positive one and the opposite direction. The components themselves are left
// unsnapped.
void Instance_UpdateFromComponents(CInstance* instance)
{
    double h = instance->hspeed;
    double v = instance->vspeed;
    double direction;
    if (h != 0.0) {
        double a = std::atan2(v, h) * 180.0 / kPi;
        // Room y grows downwards while directions turn anticlockwise, so the angle is mirrored.
        // hspeed 3 with vspeed -3 gives a = -45 and direction 45; vspeed 3 gives a = 45 and
        // direction 315.
        direction = a <= 0.0 ? -a : 360.0 - a;
    } else {
        // Without horizontal motion the direction is exactly 270 (down) or 90 (up). With no motion
        // at all it becomes 0, so stopping an instance through its components loses its old
        // direction.
        direction = v > 0.0 ? 270.0 : v < 0.0 ? 90.0 : 0.0;
    }
    instance->direction = NormaliseDegrees(Snap(direction));
    instance->speed = float(Snap(std::sqrt(h * h + v * v)));
    Instance_MarkMoved(instance);
}

// Derives hspeed and vspeed from direction and speed, with the sine negated because y grows
// downwards. Speed 4 at direction 90 gives a cosine term that snaps to 0 and a vspeed of -4. Speed
// 0 clears both components but leaves the direction alone.
void Instance_UpdateComponents(CInstance* instance)
{
    double angle = Radians(instance->direction);
    instance->hspeed = float(Snap(instance->speed * std::cos(angle)));
    instance->vspeed = float(Snap(-instance->speed * std::sin(angle)));
    Instance_MarkMoved(instance);
}

void Instance_SetSpeed(CInstance* instance, float speed)
{
    // An unchanged speed leaves the components untouched and does not mark the instance as moved.
    if (instance->speed == speed) return;
    instance->speed = speed;
    Instance_UpdateComponents(instance);
}

void Instance_SetDirection(CInstance* instance, float direction)
{
    // An infinite or NaN direction has no angle; stepping it towards the
    // range would never end.
    if (!std::isfinite(direction)) return;
    instance->direction = NormaliseDegrees(direction);
    Instance_UpdateComponents(instance);
}

void Instance_SetHSpeed(CInstance* instance, float hspeed)
{
    if (instance->hspeed == hspeed) return;
    instance->hspeed = hspeed;
    Instance_UpdateFromComponents(instance);
}

void Instance_SetVSpeed(CInstance* instance, float vspeed)
{
    if (instance->vspeed == vspeed) return;
    instance->vspeed = vspeed;
    Instance_UpdateFromComponents(instance);
}

// Adds a vector to the components and then derives direction and speed from the sum. An instance
// moving right at 3 that gets speed 4 at direction 90 ends with hspeed 3, vspeed -4, speed 5 and a
// direction of about 53.13.
void Instance_AddMotion(CInstance* instance, float direction, float speed)
{
    double angle = Radians(direction);
    instance->hspeed = float(instance->hspeed + std::cos(angle) * speed);
    instance->vspeed = float(instance->vspeed - std::sin(angle) * speed);
    Instance_UpdateFromComponents(instance);
}

void Instance_ApplyFrictionGravity(CInstance* instance)
{
    // Friction comes before gravity, and the components are rebuilt in between because
    // Instance_AddMotion works on them and would otherwise add gravity to the unslowed motion.
    // Speed 0.3 with friction 0.5 would reach -0.2, so it becomes 0. Gravity also acts on an
    // instance that stands still.
    if (instance->friction != 0.0f && instance->speed != 0.0f) {
        float speed = instance->speed;
        float slowed = speed > 0.0f ? speed - instance->friction : speed + instance->friction;
        // Friction stops an instance; it never sends it backwards.
        bool reversed = (speed > 0.0f && slowed < 0.0f) || (speed < 0.0f && slowed > 0.0f);
        instance->speed = reversed ? 0.0f : slowed;
        Instance_UpdateComponents(instance);
    }
    if (instance->gravity != 0.0f) Instance_AddMotion(instance, instance->gravity_direction, instance->gravity);
}

void Instance_SetPathPosition(CInstance* instance, float position)
{
    instance->path_position = std::clamp(position, 0.0f, 1.0f);
}

void Instance_SetPathPositionPrevious(CInstance* instance, float position)
{
    instance->path_positionprevious = std::clamp(position, 0.0f, 1.0f);
}

void Instance_SetPathSpeed(CInstance* instance, float speed)
{
    instance->path_speed = speed;
}

namespace {

// A path offset turned by the orientation and scaled, in room pixels.
void Path_Transform(const CInstance* instance, double dx, double dy, double& outX, double& outY)
{
    // Uses the same turning sense as directions: an orientation of 90 takes the offset (10, 0) to
    // (0, -10), which is up in the room. The scale is applied after the turn.
    double theta = Radians(instance->path_orientation);
    double c = std::cos(theta);
    double s = std::sin(theta);
    outX = (c * dx + s * dy) * instance->path_scale;
    outY = (c * dy - s * dx) * instance->path_scale;
}

bool Path_Usable(IWorldPaths* paths, int32_t path)
{
    // The length must be positive because Instance_AdvancePath divides by it. The order matters
    // too: the pointer and the index are tested before the path is looked up.
    return paths != nullptr && path >= 0 && paths->Exists(path) && paths->Length(path) > 0.0;
}

} // namespace

void Instance_StartPath(CInstance* instance, int32_t path, float speed, float scale, float orientation,
                        bool relative, int32_t endAction)
{
    // The index is stored before any test, so a negative path ends the one being followed and
    // leaves the other path fields as they were.
    instance->path_index = path;
    if (path < 0) return;
    IWorldPaths* paths = World_GetPaths();
    if (!Path_Usable(paths, path) || scale < 0.0f) {
        instance->path_index = -1;
        return;
    }
    instance->path_speed = speed;
    // A negative speed starts at the far end, position 1, and travels back towards 0. The previous
    // position is set to the same value, so no movement shows between the two.
    instance->path_position = instance->path_positionprevious = speed >= 0.0f ? 0.0f : 1.0f;
    instance->path_scale = scale;
    instance->path_orientation = orientation;
    instance->path_endaction = endAction;
    // A relative path is pinned to the place where the instance stands, and the instance is not
    // moved here.
    if (relative) {
        instance->path_xstart = instance->x;
        instance->path_ystart = instance->y;
        return;
    }
    double x, y, factor;
    paths->PointAt(path, instance->path_position, x, y, factor);
    Instance_SetPosition(instance, float(x), float(y));
    // The instance was placed at its starting position on the path, which is the last point for a
    // negative speed. The stored start must still be the point at position 0, because
    // Instance_AdvancePath measures its offsets from there.
    paths->PointAt(path, 0.0, x, y, factor);
    instance->path_xstart = float(x);
    instance->path_ystart = float(y);
}

// Moves the instance one step along its path and answers true when a path with a nonzero speed
// reached an end in this step. The index is kept in a local, since an end action may clear
// path_index while the final place still has to be worked out from the path.
bool Instance_AdvancePath(CInstance* instance)
{
    int32_t path = instance->path_index;
    IWorldPaths* paths = World_GetPaths();
    if (!Path_Usable(paths, path)) return false;

    double x, y, factor;
    paths->PointAt(path, instance->path_position, x, y, factor);
    // The speed is in pixels per step, the factor is a percentage, and the position is a fraction
    // of the scaled length. Speed 5, factor 100, scale 1 and length 200 advance it by 0.025; a
    // scale of 2 halves that, so the pixel speed stays the same.
    double position = instance->path_position +
                      instance->path_speed * (factor / 100.0) / (instance->path_scale * paths->Length(path));
    bool reachedEnd = false;
    if (position >= 1.0 || position <= 0.0) {
        reachedEnd = instance->path_speed != 0.0f;
        // A position of exactly 0 is the start end, as it is for entering here.
        bool atStart = position <= 0.0;
        switch (instance->path_endaction) {
        case 0:
            // The path ends at the end the speed points to, with the overshoot dropped. A speed of
            // 0 neither ends the path nor moves the position.
            if (instance->path_speed < 0.0f) {
                position = 0.0;
                instance->path_index = -1;
            } else if (instance->path_speed > 0.0f) {
                position = 1.0;
                instance->path_index = -1;
            }
            break;
        case 1:
            // Starts again from the other end and keeps the overshoot: 1.02 becomes 0.02 and -0.02
            // becomes 0.98.
            position += atStart ? 1.0 : -1.0;
            break;
        case 2: {
            double firstX, firstY, lastX, lastY, unused;
            paths->PointAt(path, 0.0, firstX, firstY, unused);
            paths->PointAt(path, 1.0, lastX, lastY, unused);
            double shiftX, shiftY;
            // Carries on from where the path ended. The start moves by the turned and scaled
            // distance from first to last point, so for a plain path from (0, 0) to (100, 0) it
            // moves 100 to the right, and position 1.02 becomes 0.02 without a jump.
            Path_Transform(instance, lastX - firstX, lastY - firstY, shiftX, shiftY);
            double sign = atStart ? -1.0 : 1.0;
            instance->path_xstart = float(instance->path_xstart + sign * shiftX);
            instance->path_ystart = float(instance->path_ystart + sign * shiftY);
            position -= sign;
            break;
        }
        case 3:
            // Turns round and reflects the overshoot: 1.02 becomes 0.98 and -0.02 becomes 0.02.
            // The sign of the speed is set from the end reached, not flipped, so it points back
            // into the path.
            if (atStart) {
                position = -position;
                instance->path_speed = std::fabs(instance->path_speed);
            } else {
                position = 2.0 - position;
                instance->path_speed = -std::fabs(instance->path_speed);
            }
            break;
        default:
            // Any other end action finishes at the path's last point, even when the instance was
            // travelling backwards.
            position = 1.0;
            instance->path_index = -1;
            break;
        }
    }
    instance->path_position = float(position);

    double firstX, firstY, pointX, pointY, unused;
    paths->PointAt(path, 0.0, firstX, firstY, unused);
    paths->PointAt(path, instance->path_position, pointX, pointY, unused);
    double offsetX, offsetY;
    Path_Transform(instance, pointX - firstX, pointY - firstY, offsetX, offsetY);
    float targetX = float(instance->path_xstart + offsetX);
    float targetY = float(instance->path_ystart + offsetY);
    // The components give the direction of travel; the speed is then dropped
    // so the instance moves only along the path.
    Instance_SetHSpeed(instance, targetX - instance->x);
    Instance_SetVSpeed(instance, targetY - instance->y);
    // The speed is cleared directly because Instance_UpdateComponents keeps the direction just
    // found. Setting both components to 0 through their setters would reset it to 0.
    instance->speed = 0.0f;
    Instance_UpdateComponents(instance);
    Instance_SetPosition(instance, targetX, targetY);
    return reachedEnd;
}

namespace {

// Boxes are truncated only under the collision tree without its rounding
// option; otherwise rounded, halves to even. The edge stays a real: the
// arithmetic after it (the width added, the one taken off the far edges) is
// done before the ends of the integer range clamp it, so a far box keeps its
// order and nothing wraps.
double BoxEdge(double value)
{
    // Truncation takes 2.9 to 2 and -2.9 to -2; rounding takes 2.5 to 2 and 3.5 to 4.
    if (g_CollisionTreeInUse && !g_CollisionRounding) return std::trunc(value);
    return std::nearbyint(value);
}

} // namespace

void Instance_ComputeBBox(CInstance* instance, bool updateTree)
{
    int32_t oldLeft = instance->bbox_left, oldTop = instance->bbox_top;
    int32_t oldRight = instance->bbox_right, oldBottom = instance->bbox_bottom;
    // A mask sprite, when set, replaces the drawn sprite for the box and for the precise flag. The
    // old edges are saved above because the world is told both where the box was and that it
    // changed.
    int32_t maskSprite = instance->mask_index >= 0 ? instance->mask_index : instance->sprite_index;
    const SpriteFacts* facts = WorldSprite_Get(maskSprite);
    SpriteRect skeletonBox;
    if (instance->skeleton != nullptr && Skeleton_InstanceBox(instance, skeletonBox)) {
        // A skeleton's box is that of its posed bounding boxes.
        instance->bbox_left = skeletonBox.left;
        instance->bbox_top = skeletonBox.top;
        instance->bbox_right = skeletonBox.right;
        instance->bbox_bottom = skeletonBox.bottom;
        instance->bbox_precise = 1;
    } else if (facts == nullptr) {
        // Without a sprite the box shrinks to the single pixel at the instance's position.
        instance->bbox_left = instance->bbox_right = Real_TruncToInt32(instance->x);
        instance->bbox_top = instance->bbox_bottom = Real_TruncToInt32(instance->y);
        instance->bbox_precise = 0;
    } else if (instance->image_angle == 0.0f) {
        // The sprite's box and origin are the game's to set anywhere: their
        // differences are taken wide.
        const double boxLeft = facts->bbox_left, boxRight = facts->bbox_right;
        const double boxTop = facts->bbox_top, boxBottom = facts->bbox_bottom;
        double xscale = instance->image_xscale;
        double yscale = instance->image_yscale;
        double left = BoxEdge((boxLeft - facts->xorigin) * xscale + instance->x);
        // The far edge is measured from the rounded near edge, so a fraction in x does not change
        // the width of an unscaled box. Box columns 0 to 31, origin 16 and x = 100 give 84 and
        // 116, stored as 84 to 115 because stored edges are inclusive. With xscale -1 the edges
        // come out as 116 and 84, and the swap restores their order.
        double right = BoxEdge((boxRight - boxLeft + 1) * xscale + left);
        if (right < left) std::swap(left, right);
        double top = BoxEdge((boxTop - facts->yorigin) * yscale + instance->y);
        double bottom = BoxEdge((boxBottom - boxTop + 1) * yscale + top);
        if (bottom < top) std::swap(top, bottom);
        instance->bbox_left = Real_TruncToInt32(left);
        instance->bbox_right = Real_TruncToInt32(right - 1);
        instance->bbox_top = Real_TruncToInt32(top);
        instance->bbox_bottom = Real_TruncToInt32(bottom - 1);
        instance->bbox_precise = facts->collision_kind == kSpriteCollisionPrecise;
    } else {
        double xscale = instance->image_xscale;
        double yscale = instance->image_yscale;
        // These are the box's edges relative to the origin, scaled but not yet turned. Taking min
        // and max first puts a reversed sprite box in order, and the added 1 makes the far edges
        // exclusive.
        double x0 = (double(std::min(facts->bbox_left, facts->bbox_right)) - facts->xorigin) * xscale;
        double x1 = (double(std::max(facts->bbox_left, facts->bbox_right)) - facts->xorigin + 1) * xscale;
        double y0 = (double(std::min(facts->bbox_top, facts->bbox_bottom)) - facts->yorigin) * yscale;
        double y1 = (double(std::max(facts->bbox_top, facts->bbox_bottom)) - facts->yorigin + 1) * yscale;
        double angle = Radians(instance->image_angle);
        double c = std::cos(angle);
        double s = std::sin(angle);
        double x = instance->x;
        double y = instance->y;
        // The x and y terms of a turned corner vary independently, so adding their separate minima
        // or maxima gives the extremes of all four corners, negative scales included. With
        // rounding, a box from -16 to 16 across and 0 to 10 down, turned by 90 degrees, covers x
        // to x + 9 and y - 16 to y + 15 at whole positions.
        instance->bbox_left = Real_TruncToInt32(BoxEdge(x + std::min(c * x0, c * x1) + std::min(s * y0, s * y1)));
        instance->bbox_right = Real_TruncToInt32(BoxEdge(x + std::max(c * x0, c * x1) + std::max(s * y0, s * y1)) - 1);
        instance->bbox_top = Real_TruncToInt32(BoxEdge(y + std::min(c * y0, c * y1) - std::max(s * x0, s * x1)));
        instance->bbox_bottom = Real_TruncToInt32(BoxEdge(y + std::max(c * y0, c * y1) - std::min(s * x0, s * x1)) - 1);
        instance->bbox_precise = facts->collision_kind == kSpriteCollisionPrecise;
    }
    instance->bbox_dirty = 0;
    if (updateTree) World_InstanceBoxChanged(instance, oldLeft, oldTop, oldRight, oldBottom);
}

void Instance_RefreshBBox(CInstance* instance)
{
    ProfilerScope measured(kSectionComputeBoundingBox);
    // A box that is not dirty is kept, so code that changes what the box depends on must set the
    // flag first.
    if (instance->bbox_dirty) Instance_ComputeBBox(instance, true);
}
