/*
 * Tests shapes, body definitions and numbers before they reach the physics library, so that bad
 * input can be refused with a message. The PhysicsCheck functions change and report nothing: they
 * return null when the input is acceptable and otherwise a constant text with the reason, which a
 * caller can pass to Physics_ReportRefusal. Physics_CheckFinite does its own reporting. The
 * polygon check rebuilds the hull through LibraryHull and measures it with LibraryArea, because
 * the corners that remain decide, not the points given.
 */
#include "physics/Physics_Checks.h"

#include <cstdio>

#include "code/Code_Error.h"

namespace {

// The hull the library would keep of the points (welded, then wrapped), in
// its order; the number of corners.
int32_t LibraryHull(const b2Vec2* points, int32_t count, b2Vec2 (&hull)[b2_maxPolygonVertices])
{
    b2Vec2 welded[b2_maxPolygonVertices];
    int32_t n = 0;
    // Points nearer than half the slop to one already kept are merged into it. With a slop of
    // 0.005, two points 0.002 apart count as one.
    const float weld = 0.5f * b2_linearSlop;
    for (int32_t i = 0; i < count && i < b2_maxPolygonVertices; ++i) {
        bool unique = true;
        for (int32_t j = 0; j < n && unique; ++j)
            unique = b2DistanceSquared(points[i], welded[j]) >= weld * weld;
        if (unique) welded[n++] = points[i];
    }
    // The hull array is not filled on this path, so callers must check the count before reading
    // it.
    if (n < 3) return n;

    // Gift wrapping from the right-most point, the lowest of those.
    int32_t first = 0;
    // An extreme point is certain to be a corner of the hull, which makes it a sound place to
    // start and to recognise the end of the wrap.
    for (int32_t i = 1; i < n; ++i) {
        if (welded[i].x > welded[first].x ||
            (welded[i].x == welded[first].x && welded[i].y < welded[first].y))
            first = i;
    }
    int32_t corners = 0;
    int32_t current = first;
    for (;;) {
        // The wrap should have closed by now; if rounding keeps it from returning to the first
        // corner, this stops it from writing past the array.
        if (corners == b2_maxPolygonVertices) return 0;
        hull[corners] = welded[current];
        int32_t next = 0;
        for (int32_t j = 1; j < n; ++j) {
            if (next == current) {
                next = j;
                continue;
            }
            const b2Vec2 r = welded[next] - hull[corners];
            const b2Vec2 v = welded[j] - hull[corners];
            const float c = b2Cross(r, v);
            // Takes the candidate with no point to its right, so the corners come out
            // anticlockwise with y up. On a tie the farther point wins, which drops points in the
            // middle of an edge: (0,0), (1,0), (2,0) leave only two corners.
            if (c < 0.0f || (c == 0.0f && v.LengthSquared() > r.LengthSquared())) next = j;
        }
        ++corners;
        current = next;
        if (next == first) break;
    }
    return corners;
}

// The area as the library sums it: triangles fanned from the first corner.
float LibraryArea(const b2Vec2* corners, int32_t count)
{
    float area = 0.0f;
    const b2Vec2 origin = corners[0];
    for (int32_t i = 0; i < count; ++i) {
        const b2Vec2 p2 = corners[i] - origin;
        const b2Vec2 p3 = (i + 1 < count ? corners[i + 1] : corners[0]) - origin;
        // The first and last terms are zero because one side of their triangle is the origin
        // itself. A unit square adds 0.5 twice.
        area += 0.5f * b2Cross(p2, p3);
    }
    return area;
}

} // namespace

const char* PhysicsCheck_Polygon(const b2Vec2* points, int32_t count)
{
    if (count < 3) return "a polygon needs at least 3 points";
    // LibraryHull looks at no more than this many points, so a larger count must be refused first
    // or the rest would be ignored.
    if (count > b2_maxPolygonVertices) return "a polygon has at most 8 points";
    b2Vec2 hull[b2_maxPolygonVertices];
    const int32_t corners = LibraryHull(points, count, hull);
    if (corners < 3) return "its points lie on one line or on top of each other";
    for (int32_t i = 0; i < corners; ++i) {
        const b2Vec2 edge = hull[(i + 1) % corners] - hull[i];
        if (edge.LengthSquared() <= b2_epsilon * b2_epsilon) return "two of its corners coincide";
    }
    // Written as a negated comparison so that an area that is not a number is refused too.
    if (!(LibraryArea(hull, corners) > b2_epsilon)) return "its points enclose no area";
    return nullptr;
}

const char* PhysicsCheck_Circle(float radius)
{
    if (!(b2IsValid(radius) && radius >= 0.0f)) return "a circle needs a radius of 0 or more";
    return nullptr;
}

const char* PhysicsCheck_Box(float halfWidth, float halfHeight)
{
    if (!(halfWidth > 0.0f && halfHeight > 0.0f)) return "a box needs a positive width and height";
    // Four times the half sizes is the full area. Half sizes of 0.0001 are positive, yet their
    // area of 0.00000004 is below the limit of about 0.00000012.
    if (!(4.0f * halfWidth * halfHeight > b2_epsilon)) return "the box encloses no area";
    return nullptr;
}

const char* PhysicsCheck_Chain(const b2Vec2* points, int32_t count, bool loop)
{
    if (count < (loop ? 3 : 2))
        return loop ? "a chain loop needs at least 3 points" : "a chain needs at least 2 points";
    // Compares only points that follow one another; a chain may come back to an earlier place.
    for (int32_t i = 1; i < count; ++i) {
        if (!(b2DistanceSquared(points[i - 1], points[i]) > b2_linearSlop * b2_linearSlop))
            return "two neighbouring points of the chain lie on top of each other";
    }
    return nullptr;
}

const char* PhysicsCheck_BodyDef(const b2BodyDef& definition)
{
    if (!definition.position.IsValid() || !b2IsValid(definition.angle))
        return "the instance's position or angle is not a number";
    if (!(b2IsValid(definition.linearDamping) && definition.linearDamping >= 0.0f) ||
        !(b2IsValid(definition.angularDamping) && definition.angularDamping >= 0.0f))
        return "damping must be 0 or more";
    return nullptr;
}

const char* PhysicsCheck_Scale(float scale)
{
    // The inverse must be finite as well, since metres are turned back into pixels with it: a
    // scale of 1e-39 is positive, but its inverse overflows a float.
    if (!(b2IsValid(scale) && scale > 0.0f && b2IsValid(1.0f / scale)))
        return "the scale must be a positive number of metres per pixel";
    return nullptr;
}

const char* PhysicsCheck_Density(float density)
{
    if (!(b2IsValid(density) && density >= 0.0f)) return "density must be 0 or more";
    return nullptr;
}

const char* PhysicsCheck_MassData(const b2Body* body, const b2MassData& data)
{
    // The library ignores mass data for bodies that are not dynamic, takes a
    // mass of 1 for one that is not positive, and keeps no inertia for a
    // body that may not turn.
    if (body->GetType() != b2_dynamicBody || !(data.I > 0.0f) || body->IsFixedRotation())
        return nullptr;
    const float mass = data.mass <= 0.0f ? 1.0f : data.mass;
    // Moves the inertia from the body origin to the centre of mass, where it must stay positive.
    // With mass 2 and the centre at (1, 0), an inertia of 1.5 leaves -0.5 and is refused; 2.5
    // leaves 0.5 and passes.
    if (!(data.I - mass * b2Dot(data.center, data.center) > 0.0f))
        return "the inertia must exceed the mass times the squared distance from the body origin "
               "to the centre "
               "of mass";
    return nullptr;
}

void Physics_ReportRefusal(const char* what, const char* reason)
{
    char text[1024];
    // Longer messages are cut to fit the buffer and still end properly.
    std::snprintf(text, sizeof(text), "%s: %s", what, reason);
    Error_ReportRuntime(text, false);
}

bool Physics_CheckFinite(const char* what, std::initializer_list<float> values)
{
    // Stops at the first bad value, so one call gives at most one report however many values are
    // bad.
    for (float value : values) {
        if (!b2IsValid(value)) {
            Physics_ReportRefusal(what, "the value is not a finite number");
            return false;
        }
    }
    return true;
}
