/*
 * Checks the matrix and frustum functions by sending known points through the matrices they build,
 * or by comparing elements with numbers worked out by hand. Points are row vectors: the
 * translation sits in elements 12 to 14, and in a product the left matrix acts first. Angles are
 * in degrees for the single-axis rotations and in radians for the field of view. Degenerate input
 * has its own cases, where the result must be finite, the identity or an untouched matrix,
 * depending on the function.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gpu/Matrix44.h"

namespace {

struct Point {
    float x, y, z;
};

// Multiplies a row vector by the matrix with w taken as 1, and does not divide by the resulting w.
// That suits rotations, moves and views; the perspective matrices are compared element by element
// instead.
Point Transform(const Matrix44& m, Point p)
{
    return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12],
            p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
            p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]};
}

// The tolerance is needed because the sine and cosine of 90 degrees are not exact in floats.
void ExpectPoint(Point actual, Point expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

TEST(Matrix44, RotationsTurnTheUnitAxes)
{
    Matrix44 m;
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain pointer, which gives builders with
        // different parameters one signature.
        void (*build)(Matrix44&);
        Point in, out;
    } cases[] = {
        {"x 90", [](Matrix44& o) { Matrix_BuildRotationX(o, 90); }, {0, 1, 0}, {0, 0, -1}},
        {"y 90", [](Matrix44& o) { Matrix_BuildRotationY(o, 90); }, {0, 0, 1}, {-1, 0, 0}},
        {"z 90", [](Matrix44& o) { Matrix_BuildRotationZ(o, 90); }, {1, 0, 0}, {0, -1, 0}},
        // About an axis it turns the opposite way, and the axis need not be unit length.
        {"axis z 90",
         [](Matrix44& o) {
             Vector3 axis = {0, 0, 5};
             Matrix_BuildRotationAxis(o, axis, 90);
         },
         {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        c.build(m);
        ExpectPoint(Transform(m, c.in), c.out, c.name);
    }
}

TEST(Matrix44, ProductAppliesTheLeftMatrixFirst)
{
    // Move then turn takes the origin to (10, 0, 0) and on to (0, -10, 0). Turn then move takes
    // (1, 0, 0) to (0, -1, 0) and on to (10, -1, 0), so a swapped order shows at once.
    Matrix44 move, turn, both;
    Matrix_BuildTransform(move, 10, 0, 0, 0, 0, 0, 1, 1, 1);
    Matrix_BuildRotationZ(turn, 90);
    Matrix_Multiply(both, move, turn);
    ExpectPoint(Transform(both, {0, 0, 0}), {0, -10, 0}, "move then turn");
    Matrix_Multiply(both, turn, move);
    ExpectPoint(Transform(both, {1, 0, 0}), {10, -1, 0}, "turn then move");
}

TEST(Matrix44, LookAtPutsTheEyeAtTheOriginLookingDownZ)
{
    Matrix44 view;
    // The eye stands 100 units before the target, so what lies ahead gets a positive z: a point in
    // the target's plane, one right and one up, lands at (1, 1, 100).
    Matrix_BuildLookAt(view, {10, 20, -100}, {10, 20, 0}, {0, 1, 0});
    ExpectPoint(Transform(view, {10, 20, -100}), {0, 0, 0}, "eye");
    ExpectPoint(Transform(view, {11, 21, 0}), {1, 1, 100}, "ahead");
}

TEST(Matrix44, LookAtWithoutADirectionGivesNoNaN)
{
    // Each case leaves a vector of length zero to normalise: the view direction, the cross product
    // of up and view, or up itself. Only finite elements are asked for, not particular values.
    struct Case {
        const char* name;
        Vector3 eye, target, up;
    } cases[] = {
        {"eye on the target", {5, 5, 5}, {5, 5, 5}, {0, 1, 0}},
        {"up along the view", {0, 0, -10}, {0, 0, 0}, {0, 0, 1}},
        {"no up", {0, 0, -10}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Matrix44 view;
        Matrix_BuildLookAt(view, c.eye, c.target, c.up);
        EXPECT_TRUE(std::all_of(view.m, view.m + 16, [](float v) { return std::isfinite(v); }))
            << c.name;
    }
}

TEST(Matrix44, ProjectionsGiveTheirNumbersOrTheIdentityWhenDegenerate)
{
    Matrix44 m;
    // 2 / 200 and 2 / 100 scale the sides, and 1 / (11 - 1) scales the depth. With the offset
    // -0.1, near 1 maps to 0 and far 11 to 1.
    Matrix_BuildOrtho(m, 200, 100, 1, 11);
    const float ortho[16] = {0.01f, 0, 0, 0, 0, 0.02f, 0, 0, 0, 0, 0.1f, 0, 0, 0, -0.1f, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m.m[i], ortho[i]) << "ortho " << i;

    // The sides are measured at the near plane: 2 * 1 / 2 = 1 and 2 * 1 / 4 = 0.5. The depth
    // factor is 11 / (11 - 1) = 1.1, and the 1 in element 11 copies z into w.
    Matrix_BuildPerspective(m, 2, 4, 1, 11);
    const float perspective[16] = {1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m.m[i], perspective[i]) << "perspective " << i;

    // Half the angle is 45 degrees, whose cotangent is 1. That scales y, and the aspect of 2
    // halves it for x.
    Matrix_BuildPerspectiveFov(m, float(M_PI / 2), 2, 1, 11);
    EXPECT_FLOAT_EQ(m.m[0], 0.5f);
    EXPECT_FLOAT_EQ(m.m[5], 1.0f);
    EXPECT_FLOAT_EQ(m.m[11], 1.0f);

    const Matrix44 identity = Matrix44::Identity();
    void (*builders[])(Matrix44&, float, float, float, float) = {
        Matrix_BuildOrtho, Matrix_BuildPerspective, Matrix_BuildPerspectiveFov};
    // A zero first or second argument, or far equal to near.
    const float degenerate[3][4] = {{0, 1, 1, 2}, {1, 0, 1, 2}, {1, 1, 2, 2}};
    for (auto build : builders) {
        for (const auto& args : degenerate) {
            // Spoils an element that is 0 in the identity, so a builder that returned without
            // writing would fail.
            m.m[3] = 7;
            build(m, args[0], args[1], args[2], args[3]);
            for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], identity.m[i]);
        }
    }
}

TEST(Matrix44, InvertUndoesATransformAndRefusesASingularMatrix)
{
    Matrix44 m, inverse, product;
    Matrix_BuildTransform(m, 5, -3, 2, 0.3f, 0.2f, 0.1f, 2, 3, 4);
    // Matrix_Invert works in place, so the original is kept for the product.
    inverse = m;
    ASSERT_TRUE(Matrix_Invert(inverse));
    Matrix_Multiply(product, m, inverse);
    const Matrix44 identity = Matrix44::Identity();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], identity.m[i], 1e-5f) << i;

    Matrix44 flat = Matrix44::Identity();
    // With its z row all zero the matrix flattens space and has no inverse.
    flat.m[10] = 0;
    const Matrix44 before = flat;
    EXPECT_FALSE(Matrix_Invert(flat));
    // Compared exactly, since a refused matrix must be left as it was, not half worked through.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(flat.m[i], before.m[i]);
}

TEST(Matrix44, FrustumRejectsOnlySpheresWhollyOutside)
{
    // An orthographic view of the box -1..1 in x and y, 0..1 in z.
    Matrix44 m;
    Matrix_BuildOrtho(m, 2, 2, 0, 1);
    Frustum f;
    Frustum_Build(f, m);
    // At x = 1.5 the centre is 0.5 beyond the side at 1, so radius 0.4 stays outside and 0.6
    // reaches in. The last case crosses the near plane in the same way, 0.2 outside with radius
    // 0.3.
    struct Case {
        float x, y, z, r;
        bool inside;
    } cases[] = {
        {0, 0, 0.5f, 0, true},   {1.5f, 0, 0.5f, 0.4f, false}, {1.5f, 0, 0.5f, 0.6f, true},
        {0, -2, 0.5f, 0.5f, false}, {0, 0, 2, 0.5f, false},    {0, 0, -0.2f, 0.3f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Frustum_TestSphere(f, c.x, c.y, c.z, c.r), c.inside)
            << c.x << "," << c.y << "," << c.z << " r " << c.r;

    // With all planes zero each distance is 0, so a sphere of radius 0 passes only if a distance
    // equal to the radius still counts as inside.
    const Frustum empty = {};
    EXPECT_TRUE(Frustum_TestSphere(empty, 1e9f, -1e9f, 0, 0));
}

}  // namespace
