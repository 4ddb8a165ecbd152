// The point and rectangle tests against rectangles, triangles and circles,
// called by name as compiled code calls them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Function_Geometry.h"
#include "support/BuiltinCall.h"

namespace {

// Checks the containment builtins for exact answers, mostly at boundaries, where a changed
// comparison would show first. Points get 0 or 1; a rectangle gets 1 when it lies wholly in the
// target and 2 when it overlaps or touches it in part. The table goes by name through the
// registry, while the second test calls the triangle function directly and expects the same
// treatment of vertices.
TEST(GeometryBuiltins, AnswerTheTable)
{
    BuiltinRegistryScope registry;
    // The tested point or rectangle comes first in args, then the target shape. In "touching along
    // an edge" the source spans x 10 to 20 and the target 0 to 10, so they share x = 10 and the
    // answer is 2.
    struct Case {
        const char* what;
        const char* name;
        std::vector<double> args;
        double expected;
    } cases[] = {
        {"point inside", "point_in_rectangle", {5, 5, 0, 0, 10, 10}, 1},
        {"point on the edge", "point_in_rectangle", {10, 0, 0, 0, 10, 10}, 1},
        {"corners not reordered", "point_in_rectangle", {5, 5, 10, 10, 0, 0}, 0},
        {"vertex 1", "point_in_triangle", {0, 0, 0, 0, 10, 0, 0, 10}, 1},
        {"vertex 2", "point_in_triangle", {10, 0, 0, 0, 10, 0, 0, 10}, 0},
        {"edge from vertex 1", "point_in_triangle", {5, 0, 0, 0, 10, 0, 0, 10}, 1},
        {"middle of edge 2-3", "point_in_triangle", {5, 5, 0, 0, 10, 0, 0, 10}, 0},
        {"inside the triangle", "point_in_triangle", {2, 2, 0, 0, 10, 0, 0, 10}, 1},
        {"degenerate triangle", "point_in_triangle", {0, 0, 0, 0, 5, 5, 10, 10}, 0},
        {"point on the circle", "point_in_circle", {3, 4, 0, 0, 5}, 1},
        {"point beyond the circle", "point_in_circle", {3, 4.01, 0, 0, 5}, 0},
        {"rectangle in itself", "rectangle_in_rectangle", {0, 0, 10, 10, 0, 0, 10, 10}, 1},
        {"swapped corners", "rectangle_in_rectangle", {10, 10, 0, 0, 10, 10, 0, 0}, 1},
        {"touching along an edge", "rectangle_in_rectangle", {10, 0, 20, 10, 0, 0, 10, 10}, 2},
        {"touching, swapped", "rectangle_in_rectangle", {20, 10, 10, 0, 10, 10, 0, 0}, 2},
        {"apart", "rectangle_in_rectangle", {11, 0, 20, 10, 0, 0, 10, 10}, 0},
        {"larger source", "rectangle_in_rectangle", {-5, -5, 15, 15, 0, 0, 10, 10}, 2},
        {"rectangle inside a triangle", "rectangle_in_triangle", {1, 1, 2, 2, 0, 0, 100, 0, 0, 100}, 1},
        {"rectangle across an edge", "rectangle_in_triangle", {40, 40, 70, 70, 0, 0, 100, 0, 0, 100}, 2},
        {"triangle inside a rectangle", "rectangle_in_triangle", {-100, -100, 100, 100, 0, 0, 1, 0, 0, 1}, 0},
        {"corners on the circle", "rectangle_in_circle", {-3, -4, 3, 4, 0, 0, 5}, 1},
        {"circle inside the rectangle", "rectangle_in_circle", {-10, -10, 10, 10, 0, 0, 5}, 2},
        {"rectangle beyond the circle", "rectangle_in_circle", {6, 0, 10, 10, 0, 0, 5}, 0},
        {"rectangle touching the circle", "rectangle_in_circle", {5, -1, 10, 1, 0, 0, 5}, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(CallForReal(c.name, c.args), c.expected) << c.what;
}

TEST(GeometryBuiltins, DrawingSharesTheTriangleTest)
{
    // Vertex 1 counts as inside but vertex 3, at (0, 10), does not, so the two calls differ
    // although both points are corners.
    EXPECT_EQ(Geometry_PointInTriangle(0, 0, 0, 0, 10, 0, 0, 10), 1);
    EXPECT_EQ(Geometry_PointInTriangle(0, 10, 0, 0, 10, 0, 0, 10), 0);
}

} // namespace
