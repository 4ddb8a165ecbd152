/*
 * Turns a path's defining points into a measured polyline and finds positions along it. The
 * editing functions change the points or settings and then call CPath_Recompute, which rebuilds
 * the internal points, straight or smooth, and then measures them. CPath_GetPosition reads only
 * that result, so code that writes the public fields directly must call CPath_Recompute before
 * asking for a position. Mirror, flip, rotate and rescale share AboutCentre, which moves the
 * points around their middle and rebuilds once.
 */
#include "world/Path_Class.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/ByteReader.h"

namespace {

// A curve split to depth d yields at most 2^d - 1 points, so 8 allows 255 for each curve and the
// default 4 allows 15.
constexpr int32_t kMaxPrecision = 8;
constexpr float kFlatEnough = 16.0f;  // squared distance below which a curve half is not split

// The distance stays 0 until MeasureLength fills it in.
PathInternalPoint Internal(float x, float y, float speed)
{
    PathInternalPoint point;
    point.x = x;
    point.y = y;
    point.speed = speed;
    return point;
}

PathInternalPoint Internal(const PathPoint& p)
{
    return Internal(p.x, p.y, p.speed);
}

PathPoint Mid(const PathPoint& a, const PathPoint& b)
{
    return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, (a.speed + b.speed) / 2.0f};
}

float Distance2(const PathPoint& a, const PathPoint& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Appends the points strictly inside the quadratic curve from s through the
// control k to e, halving it while its halves are not yet flat.
void Subdivide(std::vector<PathInternalPoint>& out, int32_t depth, PathPoint s, PathPoint k, PathPoint e)
{
    // Each round handles the first half by recursion, adds the middle, then loops on as the second
    // half, so points come out in travel order. The ends s and e are left to the caller.
    while (depth > 0) {
        // The curve's point at its halfway parameter: (0,0), control (10,0) and (10,10) give (7.5,
        // 2.5). The speed is blended with the same weights.
        const PathPoint m = {(s.x + 2.0f * k.x + e.x) / 4.0f, (s.y + 2.0f * k.y + e.y) / 4.0f,
                             (s.speed + 2.0f * k.speed + e.speed) / 4.0f};
        // Mid(s, k) is the control of the first half, as Mid(k, e) is of the second. A half whose
        // control lies within 4 units of its outer end is not split further.
        if (Distance2(s, k) > kFlatEnough) Subdivide(out, depth - 1, s, Mid(s, k), m);
        out.push_back(Internal(m));
        if (Distance2(k, e) <= kFlatEnough) return;
        --depth;
        s = m;
        k = Mid(k, e);
    }
}

void BuildStraight(CPath* path)
{
    for (const PathPoint& p : path->points) path->internal.push_back(Internal(p));
    // Repeating the first point makes the closing side a real segment, counted in the length and
    // the time.
    if (path->closed && !path->points.empty()) path->internal.push_back(Internal(path->points[0]));
}

void BuildSmooth(CPath* path)
{
    const std::vector<PathPoint>& p = path->points;
    const int32_t n = int32_t(p.size());
    if (n == 0) return;
    if (!path->closed) path->internal.push_back(Internal(p[0]));
    // Each curve bends around one point and runs between the middles of its two sides. A closed
    // path has one for every point, wrapping by the modulus: with 4 points, i = 4 uses points 3, 0
    // and 1. An open path has them only for inner points, so one or two points give none.
    const int32_t last = path->closed ? n : n - 2;
    for (int32_t i = 1; i <= last; ++i) {
        const PathPoint& prev = p[(i - 1) % n];
        const PathPoint& cur = p[i % n];
        const PathPoint& next = p[(i + 1) % n];
        Subdivide(path->internal, path->precision, Mid(prev, cur), cur, Mid(cur, next));
    }
    if (path->closed) {
        // A closed curve that subdivided into nothing still closes on its
        // first point, so a precision of 0 keeps a usable polyline.
        if (path->internal.empty()) path->internal.push_back(Internal(p[0]));
        // The polyline closes on its own first point, which normally lies on the curve around
        // point 1 and is not defining point 0.
        path->internal.push_back(path->internal.front());
    } else if (n > 1) {
        // Smoothing leaves out the ends of an open path, so they are added as they are. The test
        // keeps a single point from being added twice.
        path->internal.push_back(Internal(p[n - 1]));
    }
}

void MeasureLength(CPath* path)
{
    path->length = 0.0f;
    path->time = 0.0f;
    for (size_t i = 0; i < path->internal.size(); ++i) {
        PathInternalPoint& point = path->internal[i];
        if (i == 0) {
            point.distance = 0.0f;
            continue;
        }
        const PathInternalPoint& before = path->internal[i - 1];
        const float dx = point.x - before.x, dy = point.y - before.y;
        const float segment = std::sqrt(dx * dx + dy * dy);
        path->length += segment;
        point.distance = path->length;
        // The speeds are percentages, averaged over the segment: 50 units between speeds 100 and
        // 50 go at 75 percent and add about 66.7.
        path->time += segment / (((before.speed + point.speed) / 2.0f) / 100.0f);
    }
}

// The middle of the points' bounding box.
void Centre(const CPath* path, float& cx, float& cy)
{
    // The limits start crossed so that the first point sets them. Without points they cancel out
    // and the centre is (0, 0).
    float minX = 1e8f, maxX = -1e8f, minY = 1e8f, maxY = -1e8f;
    for (const PathPoint& p : path->points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    cx = (minX + maxX) / 2.0f;
    cy = (minY + maxY) / 2.0f;
}

template <typename Change>
void AboutCentre(CPath* path, Change change)
{
    float cx, cy;
    // The centre is taken before any point moves; the change then sees offsets from it. Speeds and
    // the order of points are kept.
    Centre(path, cx, cy);
    for (PathPoint& p : path->points) {
        float x = p.x - cx, y = p.y - cy;
        change(x, y);
        p.x = x + cx;
        p.y = y + cy;
    }
    CPath_Recompute(path);
}

bool InPoints(const CPath* path, int32_t index)
{
    return index >= 0 && index < int32_t(path->points.size());
}

// Shared by all paths and only ever counted up.
uint64_t s_recomputeCount = 0;

} // namespace

uint64_t CPath_RecomputeCount()
{
    return s_recomputeCount;
}

void CPath_Recompute(CPath* path)
{
    ++s_recomputeCount;
    // The builders append, so the old polyline must go first. Measuring comes last, as it needs
    // every internal point in place.
    path->internal.clear();
    if (path->kind == kPathKindSmooth) BuildSmooth(path);
    else BuildStraight(path);
    MeasureLength(path);
}

bool CPath_LoadFromChunk(CPath* path, ByteReader& record)
{
    int32_t kind, closed, precision, count;
    if (!record.s32(kind) || !record.s32(closed) || !record.s32(precision) || !record.s32(count))
        return record.fail("path header");
    // Each point is three 4-byte floats, 12 bytes. Checking the count against the record before
    // the points are allocated keeps a damaged count from asking for huge memory, and the sign
    // test must precede the cast to unsigned.
    if (count < 0 || !record.require(uint32_t(count), 12)) return record.fail("path point count %d", count);
    path->kind = kind;
    path->closed = closed != 0;
    path->precision = precision;
    path->points.assign(size_t(count), PathPoint{});
    for (PathPoint& p : path->points)
        if (!record.f32(p.x) || !record.f32(p.y) || !record.f32(p.speed)) return record.fail("path point");
    CPath_Recompute(path);
    return true;
}

void CPath_Assign(CPath* path, const CPath* source)
{
    // The polyline is not copied but rebuilt from the copied points, so assigning a path to itself
    // is skipped as needless work.
    if (path == source) return;
    path->kind = source->kind;
    path->closed = source->closed;
    path->precision = source->precision;
    path->points = source->points;
    CPath_Recompute(path);
}

void CPath_Clear(CPath* path)
{
    // The kind, closed flag and precision stay. With no points left, CPath_GetPosition gives (0,
    // 0) at speed 100.
    path->points.clear();
    CPath_Recompute(path);
}

PathPoint CPath_GetPoint(const CPath* path, int32_t index)
{
    // The speed here is 1, unlike the default of 100 in a new point.
    if (!InPoints(path, index)) return {0.0f, 0.0f, 1.0f};
    return path->points[size_t(index)];
}

int32_t CPath_AddPoint(CPath* path, float x, float y, float speed)
{
    path->points.push_back({x, y, speed});
    CPath_Recompute(path);
    return int32_t(path->points.size()) - 1;
}

void CPath_SetPoints(CPath* path, std::vector<PathPoint> points)
{
    path->points = std::move(points);
    CPath_Recompute(path);
}

void CPath_InsertPoint(CPath* path, int32_t index, float x, float y, float speed)
{
    // An index equal to the count is allowed and appends: a path of three points takes 0 to 3.
    if (index < 0 || index > int32_t(path->points.size())) return;
    path->points.insert(path->points.begin() + index, PathPoint{x, y, speed});
    CPath_Recompute(path);
}

void CPath_ChangePoint(CPath* path, int32_t index, float x, float y, float speed)
{
    if (!InPoints(path, index)) return;
    path->points[size_t(index)] = {x, y, speed};
    CPath_Recompute(path);
}

void CPath_DeletePoint(CPath* path, int32_t index)
{
    if (!InPoints(path, index)) return;
    path->points.erase(path->points.begin() + index);
    CPath_Recompute(path);
}

void CPath_Append(CPath* path, const CPath* other)
{
    // Only the points are taken; the other path's kind, closed flag and precision play no part.
    if (other == nullptr || other->points.empty()) return;
    const std::vector<PathPoint> copy = other->points;  // other may be path itself
    path->points.insert(path->points.end(), copy.begin(), copy.end());
    CPath_Recompute(path);
}

void CPath_Reverse(CPath* path)
{
    std::reverse(path->points.begin(), path->points.end());
    CPath_Recompute(path);
}

void CPath_Shift(CPath* path, float dx, float dy)
{
    for (PathPoint& p : path->points) {
        p.x += dx;
        p.y += dy;
    }
    CPath_Recompute(path);
}

void CPath_Mirror(CPath* path)
{
    // With x running from 0 to 10, the centre is 5 and a point at 2 moves to 8, so the bounding
    // box stays in place.
    AboutCentre(path, [](float& x, float&) { x = -x; });
}

void CPath_Flip(CPath* path)
{
    AboutCentre(path, [](float&, float& y) { y = -y; });
}

void CPath_Rotate(CPath* path, float degrees)
{
    const float r = degrees * 3.1415927f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    AboutCentre(path, [c, s](float& x, float& y) {
        // Both results are worked out before either is stored, since each needs the old x and y.
        // At 90 degrees an offset of (10, 0) becomes (0, -10), counter-clockwise where y grows
        // downward.
        const float nx = x * c + y * s;
        const float ny = y * c - x * s;
        x = nx;
        y = ny;
    });
}

void CPath_Rescale(CPath* path, float sx, float sy)
{
    AboutCentre(path, [sx, sy](float& x, float& y) {
        x *= sx;
        y *= sy;
    });
}

void CPath_SetKind(CPath* path, int32_t kind)
{
    // The unsigned cast lets one comparison catch negative kinds too, -1 becoming a huge number.
    path->kind = uint32_t(kind) > 1u ? kPathKindStraight : kind;
    CPath_Recompute(path);
}

void CPath_SetClosed(CPath* path, bool closed)
{
    path->closed = closed;
    CPath_Recompute(path);
}

void CPath_SetPrecision(CPath* path, int32_t precision)
{
    // At 0 no curve adds points: an open smooth path becomes one line from its first point to its
    // last, and a closed one shrinks to its first point.
    path->precision = std::clamp(precision, 0, kMaxPrecision);
    CPath_Recompute(path);
}

void CPath_GetPosition(const CPath* path, float t, float& x, float& y, float& speed)
{
    x = 0.0f;
    y = 0.0f;
    speed = 100.0f;
    const std::vector<PathInternalPoint>& in = path->internal;
    if (in.empty()) return;
    const PathInternalPoint* point = &in.front();
    // A single point, a zero length or a t of 0 or less gives the first internal point.
    if (in.size() > 1 && path->length != 0.0f && t > 0.0f) {
        if (t >= 1.0f) {
            point = &in.back();
        } else {
            // For (0,0), (10,0), (10,30) the length is 40, so t = 0.5 gives d = 20. The search
            // passes the point at distance 10, and f = 10 / 30 puts the result at (10, 10). It
            // stops at the last segment at the latest, so i + 1 stays a valid index.
            const float d = path->length * t;
            size_t i = 0;
            while (i + 2 < in.size() && d >= in[i + 1].distance) ++i;
            const PathInternalPoint& a = in[i];
            const PathInternalPoint& b = in[i + 1];
            const float span = b.distance - a.distance;
            // The search steps over zero-length segments except a final one, as when the last two
            // points coincide; this keeps the division below from dividing by zero.
            if (span == 0.0f) {
                point = &a;
            } else {
                const float f = (d - a.distance) / span;
                x = a.x + (b.x - a.x) * f;
                y = a.y + (b.y - a.y) * f;
                speed = a.speed + (b.speed - a.speed) * f;
                return;
            }
        }
    }
    x = point->x;
    y = point->y;
    speed = point->speed;
}
