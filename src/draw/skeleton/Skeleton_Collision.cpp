/*
 * Tests a skeleton's bounding-box polygons against shapes, sprite masks and other skeletons, and
 * gives their integer box. The functions share one path: Posed puts the skeleton at its placement,
 * and the test then reads the polygons and limits from the instance's bounds, so that instance
 * must not be posed again in between. Point, line, rectangle and skeleton tests work on the
 * geometry itself, while the ellipse and sprite tests walk the whole pixels where two boxes
 * overlap until one hits.
 */
#include "draw/skeleton/Skeleton_Collision.h"

#include <algorithm>
#include <cmath>

#include "draw/Sprite_Class.h"
#include "draw/skeleton/Skeleton_Events.h"
#include "draw/skeleton/Skeleton_Instance.h"

namespace {

// Posed with bounding boxes to test against.
bool Posed(CSkeletonInstance* s, const SkeletonPlacement& p)
{
    // The polygons are looked at last because they belong to the pose just made; a null state or a
    // failed pose ends the test as no hit.
    return s != nullptr &&
           CSkeletonInstance_Pose(s, p.frame, p.x, p.y, p.xscale, p.yscale, p.angle) &&
           !s->bounds.polygons.empty();
}

// The pixel columns or rows lo..hi of two spans' overlap, limits truncated.
bool Overlap(float a0, float a1, float b0, float b1, int32_t& lo, int32_t& hi)
{
    const float from = std::max(a0, b0), to = std::min(a1, b1);
    // Written as a negation so that a NaN limit fails too. The outer limits keep the conversions
    // inside int32_t: spans 1.7..5.9 and 3..10 give the columns 3..5.
    if (!(from <= to) || from < -2147483520.0f || to > 2147483520.0f) return false;
    lo = int32_t(from);
    hi = int32_t(to);
    return lo <= hi;
}

}  // namespace

bool CSkeletonInstance_GetBoundingBox(CSkeletonInstance* s, const SkeletonPlacement& p, SpriteRect& box)
{
    if (!Posed(s, p)) return false;
    const SkBounds& b = s->bounds;
    // The clamp comes before the conversion because a float beyond int32_t has no defined integer
    // value. An edge at 10.6 becomes 11.1 and is cut to 11.
    auto edge = [](float v) { return int32_t(std::clamp(v + 0.5f, -2147483520.0f, 2147483520.0f)); };
    box = {edge(b.minX), edge(b.minY), edge(b.maxX), edge(b.maxY)};
    return true;
}

bool CSkeletonInstance_CollidePoint(CSkeletonInstance* s, const SkeletonPlacement& p, float x, float y)
{
    return Posed(s, p) && SkBounds_ContainsPoint(s->bounds, x, y);
}

bool CSkeletonInstance_CollideLine(CSkeletonInstance* s, const SkeletonPlacement& p, float x1, float y1, float x2,
                                   float y2)
{
    return Posed(s, p) && SkBounds_IntersectsSegment(s->bounds, x1, y1, x2, y2);
}

bool CSkeletonInstance_CollideRectangle(CSkeletonInstance* s, const SkeletonPlacement& p, float x1, float y1,
                                        float x2, float y2)
{
    if (!Posed(s, p)) return false;
    const SkBounds& b = s->bounds;
    // The diagonal goes first: it can meet a polygon that lies inside the rectangle and touches
    // none of the four sides.
    return SkBounds_IntersectsSegment(b, x1, y1, x2, y2) || SkBounds_IntersectsSegment(b, x1, y1, x2, y1) ||
           SkBounds_IntersectsSegment(b, x2, y1, x2, y2) || SkBounds_IntersectsSegment(b, x2, y2, x1, y2) ||
           SkBounds_IntersectsSegment(b, x1, y2, x1, y1);
}

bool CSkeletonInstance_CollideEllipse(CSkeletonInstance* s, const SkeletonPlacement& p, SpriteRect rect)
{
    if (!Posed(s, p)) return false;
    const SkBounds& b = s->bounds;
    int32_t left, right, top, bottom;
    if (!Overlap(b.minX, b.maxX, float(rect.left), float(rect.right), left, right) ||
        !Overlap(b.minY, b.maxY, float(rect.top), float(rect.bottom), top, bottom))
        return false;
    // The sums are 64-bit so that far edges cannot overflow, and the halves are whole: edges 0 and
    // 5 give centre 2 and radius 2.
    const double cx = (int64_t(rect.left) + rect.right) / 2, cy = (int64_t(rect.top) + rect.bottom) / 2;
    const double rx = (int64_t(rect.right) - rect.left) / 2, ry = (int64_t(rect.bottom) - rect.top) / 2;
    for (int32_t j = top; j <= bottom; ++j) {
        for (int32_t i = left; i <= right; ++i) {
            // A radius of 0 would divide by zero. The centre column then counts as 0 and the
            // others as 2, whose square already exceeds 1.
            const double dx = rx != 0 ? (i - cx) / rx : (i == cx ? 0.0 : 2.0);
            const double dy = ry != 0 ? (j - cy) / ry : (j == cy ? 0.0 : 2.0);
            if (dx * dx + dy * dy <= 1.0 && SkBounds_ContainsPoint(b, float(i), float(j))) return true;
        }
    }
    return false;
}

bool CSkeletonInstance_CollideSprite(CSkeletonInstance* s, const SkeletonPlacement& p, CSprite* sprite,
                                     const SpritePlacement& sp)
{
    if (sprite == nullptr || sprite->frameCount < 1 || !Posed(s, p)) return false;
    const SkBounds& b = s->bounds;
    int32_t left, right, top, bottom;
    if (!Overlap(b.minX, b.maxX, float(sp.box.left), float(sp.box.right), left, right) ||
        !Overlap(b.minY, b.maxY, float(sp.box.top), float(sp.box.bottom), top, bottom))
        return false;
    // Overlap keeps bottom and right below the largest int32_t, so the counters can step past them
    // without overflow.
    for (int32_t j = top; j <= bottom; ++j)
        for (int32_t i = left; i <= right; ++i)
            if (SkBounds_ContainsPoint(b, float(i), float(j)) && CSprite_CollidePoint(sprite, sp, i, j)) return true;
    return false;
}

bool CSkeletonInstance_CollideSkeleton(CSkeletonInstance* s, const SkeletonPlacement& p, CSkeletonInstance* other,
                                       const SkeletonPlacement& op)
{
    if (!Posed(other, op) || !Posed(s, p)) return false;
    for (const std::vector<float>& poly : other->bounds.polygons) {
        const size_t n = poly.size() / 2;
        // j trails i by one point and starts at the last, so the closing edge is tested first: a
        // triangle gives 2-0, 0-1, 1-2.
        for (size_t i = 0, j = n - 1; i < n; j = i++)
            if (SkBounds_IntersectsSegment(s->bounds, poly[2 * j], poly[2 * j + 1], poly[2 * i], poly[2 * i + 1]))
                return true;
    }
    return false;
}
