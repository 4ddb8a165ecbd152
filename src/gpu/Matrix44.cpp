/*
 * The matrix arithmetic behind the 3D transforms: builders for view, projection and rotation
 * matrices, a product, an inverse, and a frustum test for spheres. Vectors are rows multiplied
 * from the left, so translation lies in row 3 and each output coordinate comes from one column.
 * The projections look along positive z and map depth to 0 at the near plane and 1 at the far one,
 * which Frustum_Build relies on. Nothing is kept between calls; results go to the caller's
 * objects.
 */
#include "gpu/Matrix44.h"

#include <cmath>
#include <cstring>

Matrix44 Matrix44::Identity()
{
    Matrix44 out{};
    out.m[0] = out.m[5] = out.m[10] = out.m[15] = 1.0f;
    return out;
}

// out must be a different object from a and b, since its elements are written while the inputs are
// still being read.
void Matrix_Multiply(Matrix44& out, const Matrix44& a, const Matrix44& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // The sum is held in long double and rounded to float once, at the end, rather than
            // after each term.
            long double sum = 0.0L;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<long double>(a.at(r, k)) * b.at(k, c);
            out.at(r, c) = static_cast<float>(sum);
        }
}

// out may be the same object as v, as Matrix_BuildRotationAxis has it: the length is taken before
// anything is written. (3, 0, 4) has length 5 and gives (0.6, 0, 0.8).
void Vec3_Normalise(const Vector3& v, Vector3& out)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A vector without a direction stays without one: scaling by 1 / 0 would
    // turn it, and everything built from it, into NaN.
    if (length == 0.0f) {
        out = {0.0f, 0.0f, 0.0f};
        return;
    }
    const float scale = 1.0f / length;
    out = {v.x * scale, v.y * scale, v.z * scale};
}

namespace {

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// For the projection builders, which then write just their non-zero elements.
void SetZero(Matrix44& out)
{
    std::memset(out.m, 0, sizeof(out.m));
}

// The sine and cosine of a float angle in degrees.
void SinCosDegrees(float degrees, float& s, float& c)
{
    const float radians = degrees * kDegreesToRadians;
    s = std::sin(radians);
    c = std::cos(radians);
}

}  // namespace

// z points from the eye to the target, x is square to up and z, and y is rebuilt from those two,
// so up need not be square to the line of sight. If eye and target coincide, or up is zero, the
// normalised cross products are zero and the view has no usable x and y axes.
void Matrix_BuildLookAt(Matrix44& out, const Vector3& eye, const Vector3& target,
                        const Vector3& up)
{
    Vector3 z, x, y, unitUp;
    Vec3_Normalise({target.x - eye.x, target.y - eye.y, target.z - eye.z}, z);
    Vec3_Normalise(up, unitUp);
    Vec3_Normalise(Cross(unitUp, z), x);
    Vec3_Normalise(Cross(z, x), y);
    // The axes stand in the columns, and the last row moves the eye to the origin: an eye at (5,
    // 0, -10) looking along positive z with y up gives the row (-5, 0, 10, 1).
    const float rows[16] = {
        x.x, y.x, z.x, 0.0f,
        x.y, y.y, z.y, 0.0f,
        x.z, y.z, z.z, 0.0f,
        -Dot(eye, x), -Dot(eye, y), -Dot(eye, z), 1.0f,
    };
    std::memcpy(out.m, rows, sizeof(rows));
}

// With row vectors a positive angle turns y towards negative z: at 90 degrees (0, 1, 0) becomes
// (0, 0, -1).
void Matrix_BuildRotationX(Matrix44& out, float degrees)
{
    float s, c;
    SinCosDegrees(degrees, s, c);
    out = Matrix44::Identity();
    out.at(1, 1) = c;
    out.at(1, 2) = -s;
    out.at(2, 1) = s;
    out.at(2, 2) = c;
}

// A positive angle turns x towards positive z: at 90 degrees (1, 0, 0) becomes (0, 0, 1).
void Matrix_BuildRotationY(Matrix44& out, float degrees)
{
    float s, c;
    SinCosDegrees(degrees, s, c);
    out = Matrix44::Identity();
    out.at(0, 0) = c;
    out.at(0, 2) = s;
    out.at(2, 0) = -s;
    out.at(2, 2) = c;
}

// A positive angle turns x towards negative y: at 90 degrees (1, 0, 0) becomes (0, -1, 0).
void Matrix_BuildRotationZ(Matrix44& out, float degrees)
{
    float s, c;
    SinCosDegrees(degrees, s, c);
    out = Matrix44::Identity();
    out.at(0, 0) = c;
    out.at(0, 1) = -s;
    out.at(1, 0) = s;
    out.at(1, 1) = c;
}

// Normalises the caller's axis in place. The sine terms have the opposite sign to the single-axis
// builders: 90 degrees about (0, 0, 1) takes (1, 0, 0) to (0, 1, 0).
void Matrix_BuildRotationAxis(Matrix44& out, Vector3& axis, float degrees)
{
    Vec3_Normalise(axis, axis);
    float s, c;
    SinCosDegrees(degrees, s, c);
    const float t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    const float rows[16] = {
        c + t * x * x,         t * x * y + s * z,     t * x * z - s * y,     0.0f,
        t * x * y - s * z,     c + t * y * y,         t * y * z + s * x,     0.0f,
        t * x * z + s * y,     t * y * z - s * x,     c + t * z * z,         0.0f,
        0.0f,                  0.0f,                  0.0f,                  1.0f,
    };
    std::memcpy(out.m, rows, sizeof(rows));
}

void Matrix_BuildOrtho(Matrix44& out, float width, float height, float zNear, float zFar)
{
    // A size or depth range of zero would divide by zero below, so the result is the identity.
    // Negative sizes pass and mirror their axis.
    if (width == 0.0f || height == 0.0f || zFar == zNear) {
        out = Matrix44::Identity();
        return;
    }
    SetZero(out);
    out.at(0, 0) = 2.0f / width;
    out.at(1, 1) = 2.0f / height;
    // With zNear 1 and zFar 5 this is 0.25 and the offset below is -0.25, so z = 1 gives 0 and z =
    // 5 gives 1.
    out.at(2, 2) = 1.0f / (zFar - zNear);
    out.at(3, 2) = zNear / (zNear - zFar);
    out.at(3, 3) = 1.0f;
}

namespace {

// The depth rows shared by both perspective builders.
void SetPerspectiveDepth(Matrix44& out, float zNear, float zFar)
{
    out.at(2, 2) = zFar / (zFar - zNear);
    // Copies the view z into w, so the later division by w shrinks distant things. Element (3, 3)
    // must stay 0 for this, which is why callers clear the matrix first.
    out.at(2, 3) = 1.0f;
    out.at(3, 2) = -zNear * zFar / (zFar - zNear);
}

}  // namespace

// width and height measure the visible area at the near plane, not at the distance of what is
// drawn.
void Matrix_BuildPerspective(Matrix44& out, float width, float height, float zNear, float zFar)
{
    if (width == 0.0f || height == 0.0f || zFar == zNear) {
        out = Matrix44::Identity();
        return;
    }
    SetZero(out);
    out.at(0, 0) = 2.0f * zNear / width;
    out.at(1, 1) = 2.0f * zNear / height;
    SetPerspectiveDepth(out, zNear, zFar);
}

void Matrix_BuildPerspectiveFov(Matrix44& out, float fovRadians, float aspect, float zNear,
                                float zFar)
{
    if (fovRadians == 0.0f || aspect == 0.0f || zFar == zNear) {
        out = Matrix44::Identity();
        return;
    }
    SetZero(out);
    // f is the vertical scale: a field of view of 90 degrees gives tan 45 = 1 and f = 1, and an
    // aspect of 4/3 then makes the horizontal scale 0.75.
    const float f = 1.0f / std::tan(fovRadians / 2.0f);
    out.at(0, 0) = f / aspect;
    out.at(1, 1) = f;
    SetPerspectiveDepth(out, zNear, zFar);
}

// Angles are in radians here, and each turns the opposite way to the single-axis builder of the
// same axis. The order is rotation about y, then x, then z, then scaling, then translation.
// Because the scales multiply whole columns, they stretch along the axes of the result, not those
// of the unrotated object, and the translation is not scaled.
void Matrix_BuildTransform(Matrix44& out, float x, float y, float z, float angleX, float angleY,
                           float angleZ, float scaleX, float scaleY, float scaleZ)
{
    const float sX = std::sin(angleX), cX = std::cos(angleX);
    const float sY = std::sin(angleY), cY = std::cos(angleY);
    const float sZ = std::sin(angleZ), cZ = std::cos(angleZ);
    const float rows[16] = {
        (cZ * cY - sY * sX * sZ) * scaleX, (sY * sX * cZ + sZ * cY) * scaleY, -sY * cX * scaleZ,
        0.0f,
        -sZ * cX * scaleX, cZ * cX * scaleY, sX * scaleZ, 0.0f,
        (sX * sZ * cY + cZ * sY) * scaleX, (sZ * sY - sX * cZ * cY) * scaleY, cY * cX * scaleZ,
        0.0f,
        x, y, z, 1.0f,
    };
    std::memcpy(out.m, rows, sizeof(rows));
}

// Inverts by cofactors: inv receives the transposed cofactors, which are then divided by the
// determinant. A scaling by 2, 4 and 5 has inv[0] = 20 and determinant 40, giving 0.5.
bool Matrix_Invert(Matrix44& matrix)
{
    const float* m = matrix.m;
    // m points into the matrix being replaced, so the cofactors are collected here and written
    // back only when all are done.
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] +
             m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] +
             m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] -
              m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] +
              m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

    const float determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Only a determinant of exactly zero is refused, and the matrix is then left unchanged.
    if (determinant == 0.0f) return false;
    const float scale = 1.0f / determinant;
    for (int i = 0; i < 16; ++i) matrix.m[i] = inv[i] * scale;
    return true;
}

// The planes lie in the space m transforms from: a view-projection product gives world-space
// planes. Their normals point inwards, so a point inside has a value of at least 0 for each.
void Frustum_Build(Frustum& out, const Matrix44& m)
{
    // Plane p = column 3 + sign * column j, in the order left, right, top,
    // bottom, near, far; near is column 2 alone.
    struct PlaneRecipe {
        int column;
        float sign;
        bool withColumn3;
    };
    // Near has no column 3 because depth runs from 0 to w, while x and y run from -w to w: inside
    // means z >= 0, but x + w >= 0 on the left.
    constexpr PlaneRecipe kPlanes[6] = {
        {0, 1.0f, true}, {0, -1.0f, true}, {1, -1.0f, true},
        {1, 1.0f, true}, {2, 1.0f, false}, {2, -1.0f, true},
    };
    for (int p = 0; p < 6; ++p) {
        float* plane = out.planes[p];
        for (int i = 0; i < 4; ++i) {
            const float base = kPlanes[p].withColumn3 ? m.at(i, 3) : 0.0f;
            plane[i] = base + kPlanes[p].sign * m.at(i, kPlanes[p].column);
        }
        const float length =
            std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        // The fourth element is divided too, so that a plane's value becomes a true distance that
        // can be compared with a radius.
        for (int i = 0; i < 4; ++i) plane[i] /= length;
    }
}

// A sphere is rejected once it lies wholly behind one plane: with radius 5, a centre 3 behind
// gives 2 and stays, 6 behind gives -1 and goes. Touching counts as inside, and a sphere beyond a
// corner may pass though it is outside.
bool Frustum_TestSphere(const Frustum& frustum, float x, float y, float z, float radius)
{
    for (const float* plane : frustum.planes)
        if (plane[0] * x + plane[1] * y + plane[2] * z + plane[3] + radius < 0.0f) return false;
    return true;
}
