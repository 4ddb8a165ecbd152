#include "code/Function_Geometry.h"

#include <algorithm>
#include <cmath>

#include "code/Code_Function.h"
#include "foundation/RValue.h"

namespace {

// The barycentric basis of a triangle, worked out once so that several
// points (the corners of a rectangle) can be tested against it. Every step is
// a float so that the edge cases fall exactly where the game expects them.
struct TriangleBasis {
    float x1, y1;
    float ax, ay, bx, by;
    float aa, ab, bb, inv;

    TriangleBasis(float tx1, float ty1, float tx2, float ty2, float tx3, float ty3)
        : x1(tx1), y1(ty1), ax(tx2 - tx1), ay(ty2 - ty1), bx(tx3 - tx1), by(ty3 - ty1)
    {
        aa = ax * ax + ay * ay;
        ab = ax * bx + ay * by;
        bb = bx * bx + by * by;
        const float det = aa * bb - ab * ab;
        inv = 1.0f / det;
    }

    bool Contains(float px, float py) const
    {
        const float qx = px - x1;
        const float qy = py - y1;
        const float ap = ax * qx + ay * qy;
        const float bp = bx * qx + by * qy;
        const float u = (bb * ap - ab * bp) * inv;
        const float v = (aa * bp - ab * ap) * inv;
        // A degenerate triangle makes inv infinite and u, v NaN or infinite:
        // every comparison below then fails, so it holds no point.
        return u >= 0.0f && v >= 0.0f && u + v < 1.0f;
    }
};

void SetBool(RValue& result, bool value)
{
    RValue_SetReal(&result, value ? 1.0 : 0.0);
}

// point_in_rectangle(px, py, x1, y1, x2, y2): corners taken as given.
void F_PointInRectangle(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float px = VVGetFloat(args, 0), py = VVGetFloat(args, 1);
    const float x1 = VVGetFloat(args, 2), y1 = VVGetFloat(args, 3);
    const float x2 = VVGetFloat(args, 4), y2 = VVGetFloat(args, 5);
    SetBool(result, px >= x1 && px <= x2 && py >= y1 && py <= y2);
}

// point_in_triangle(px, py, x1, y1, x2, y2, x3, y3)
void F_PointInTriangle(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    float v[8];
    for (int i = 0; i < 8; ++i) v[i] = VVGetFloat(args, i);
    RValue_SetReal(&result, Geometry_PointInTriangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
}

// point_in_circle(px, py, cx, cy, r)
void F_PointInCircle(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float dx = VVGetFloat(args, 0) - VVGetFloat(args, 2);
    const float dy = VVGetFloat(args, 1) - VVGetFloat(args, 3);
    const float r = VVGetFloat(args, 4);
    SetBool(result, r >= std::sqrt(dx * dx + dy * dy));
}

// rectangle_in_rectangle(sx1, sy1, sx2, sy2, dx1, dy1, dx2, dy2): 1 inside,
// 2 overlapping (touching counts), 0 apart; corners in any order.
void F_RectangleInRectangle(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    float v[8];
    for (int i = 0; i < 8; ++i) v[i] = VVGetFloat(args, i);
    const float sl = std::min(v[0], v[2]), sr = std::max(v[0], v[2]);
    const float st = std::min(v[1], v[3]), sb = std::max(v[1], v[3]);
    const float dl = std::min(v[4], v[6]), dr = std::max(v[4], v[6]);
    const float dt = std::min(v[5], v[7]), db = std::max(v[5], v[7]);
    int answer = 0;
    if (sl >= dl && sr <= dr && st >= dt && sb <= db) answer = 1;
    else if (sl <= dr && dl <= sr && st <= db && dt <= sb) answer = 2;
    RValue_SetReal(&result, answer);
}

// rectangle_in_triangle(sx1, sy1, sx2, sy2, x1, y1, x2, y2, x3, y3): by its
// corners only, so a triangle inside the rectangle gives 0.
void F_RectangleInTriangle(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    float v[10];
    for (int i = 0; i < 10; ++i) v[i] = VVGetFloat(args, i);
    const TriangleBasis triangle(v[4], v[5], v[6], v[7], v[8], v[9]);
    const int inside = int(triangle.Contains(v[0], v[1])) + int(triangle.Contains(v[2], v[1])) +
                       int(triangle.Contains(v[2], v[3])) + int(triangle.Contains(v[0], v[3]));
    RValue_SetReal(&result, inside == 4 ? 1 : inside > 0 ? 2 : 0);
}

// rectangle_in_circle(sx1, sy1, sx2, sy2, cx, cy, r): the rectangle is taken
// as given (left ≤ right, top ≤ bottom).
void F_RectangleInCircle(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float sx1 = VVGetFloat(args, 0), sy1 = VVGetFloat(args, 1);
    const float sx2 = VVGetFloat(args, 2), sy2 = VVGetFloat(args, 3);
    const float cx = VVGetFloat(args, 4), cy = VVGetFloat(args, 5);
    const float r = VVGetFloat(args, 6);
    const float r2 = r * r;
    auto distance2 = [&](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        return dx * dx + dy * dy;
    };
    const float nearX = std::min(std::max(sx1, cx), sx2);
    const float nearY = std::min(std::max(sy1, cy), sy2);
    int answer = 0;
    if (distance2(nearX, nearY) <= r2) {
        const bool all = distance2(sx1, sy1) <= r2 && distance2(sx2, sy1) <= r2 &&
                         distance2(sx2, sy2) <= r2 && distance2(sx1, sy2) <= r2;
        answer = all ? 1 : 2;
    }
    RValue_SetReal(&result, answer);
}

} // namespace

int Geometry_PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3,
                             float y3)
{
    return TriangleBasis(x1, y1, x2, y2, x3, y3).Contains(px, py) ? 1 : 0;
}

void Function_Geometry_Register()
{
    Function_Bind("point_in_rectangle", F_PointInRectangle);
    Function_Bind("point_in_triangle", F_PointInTriangle);
    Function_Bind("point_in_circle", F_PointInCircle);
    Function_Bind("rectangle_in_rectangle", F_RectangleInRectangle);
    Function_Bind("rectangle_in_triangle", F_RectangleInTriangle);
    Function_Bind("rectangle_in_circle", F_RectangleInCircle);
}
