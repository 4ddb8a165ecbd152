// The one matrix convention of the runner and its builders. A matrix is 16
// floats in row-major order (element [r][c] at 4r + c); points are row vectors
// multiplied on the left, so the translation sits in elements 12..14, and
// a x b applies a first. Game code sees the same 16 values in the same order.
#pragma once

struct Matrix44 {
    float m[16];

    float& at(int row, int column) { return m[4 * row + column]; }
    float at(int row, int column) const { return m[4 * row + column]; }
    static Matrix44 Identity();
};

struct Vector3 {
    float x, y, z;
};

// Six planes (a, b, c, d): left, right, top, bottom, near, far.
struct Frustum {
    float planes[6][4];
};

// Degrees to radians at float precision, as every angle given by game code.
constexpr float kDegreesToRadians = 0.01745329238474369f;

// out = a x b; each element is summed in extended precision. out may not be a or b.
void Matrix_Multiply(Matrix44& out, const Matrix44& a, const Matrix44& b);
// The zero vector normalises to itself.
void Vec3_Normalise(const Vector3& v, Vector3& out);
// A left-handed view matrix looking from eye towards target. With the eye on
// the target, or up along the view, the axes without a direction are zero.
void Matrix_BuildLookAt(Matrix44& out, const Vector3& eye, const Vector3& target,
                        const Vector3& up);
void Matrix_BuildRotationX(Matrix44& out, float degrees);
void Matrix_BuildRotationY(Matrix44& out, float degrees);
void Matrix_BuildRotationZ(Matrix44& out, float degrees);
// Normalises the caller's axis in place. About z this turns the opposite way
// to Matrix_BuildRotationZ.
void Matrix_BuildRotationAxis(Matrix44& out, Vector3& axis, float degrees);
// The projections give the identity for a zero width or height (fov or aspect)
// or when far equals near.
void Matrix_BuildOrtho(Matrix44& out, float width, float height, float zNear, float zFar);
void Matrix_BuildPerspective(Matrix44& out, float width, float height, float zNear, float zFar);
void Matrix_BuildPerspectiveFov(Matrix44& out, float fovRadians, float aspect, float zNear,
                                float zFar);
// Scale, then rotate by the three angles (radians, as given), then translate.
void Matrix_BuildTransform(Matrix44& out, float x, float y, float z, float angleX, float angleY,
                           float angleZ, float scaleX, float scaleY, float scaleZ);
// Inverts in place through the cofactors; a determinant of exactly 0 leaves the
// matrix unchanged and answers false.
bool Matrix_Invert(Matrix44& matrix);

void Frustum_Build(Frustum& out, const Matrix44& m);
// False when the sphere lies wholly outside any plane.
bool Frustum_TestSphere(const Frustum& frustum, float x, float y, float z, float radius);
