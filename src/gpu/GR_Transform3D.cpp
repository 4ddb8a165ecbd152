/*
 * Builds view, projection and world matrices and hands them to the matrix store through
 * GR_SetMatrix. The current world matrix is read back from that store when needed: the Set
 * functions replace it, the Add functions multiply onto it, and the stack holds saved copies of it
 * without view or projection. Points are row vectors, so the left matrix of a product acts first
 * and a translation sits in m[12] to m[14].
 */
#include "gpu/GR_Transform3D.h"

#include <cmath>

#include "gpu/GR_Frame.h"

namespace {

// depth is the index of the newest entry, not a count: -1 is empty and kTransformStackDepth (50)
// is full, hence the one extra element.
struct TransformStack {
    Matrix44 entries[kTransformStackDepth + 1];
    int depth = -1;
};
TransformStack s_stack;
bool s_orthoProjection = false;

Matrix44 World()
{
    Matrix44 w;
    GR_GetMatrix(kGR_World, w.m);
    return w;
}

// Pairs the world change with the cull rectangle's invalidation, so callers going through here
// need not do it themselves.
void SetWorld(const Matrix44& m)
{
    GR_SetMatrix(kGR_World, m.m);
    GR_CullRect_Invalidate();
}

void AddToWorld(const Matrix44& m)
{
    Matrix44 out;
    // The new matrix goes on the right to act last: with a scaling by 2 in the world and a
    // translation by 10 added, x = 1 becomes 12, not 22.
    Matrix_Multiply(out, World(), m);
    SetWorld(out);
}

Matrix44 Translation(float x, float y, float z)
{
    Matrix44 m = Matrix44::Identity();
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

Matrix44 Scaling(float x, float y, float z)
{
    Matrix44 m = Matrix44::Identity();
    m.m[0] = x;
    m.m[5] = y;
    m.m[10] = z;
    return m;
}

// An axis other than 0 or 1 turns about z; no value is refused.
Matrix44 Rotation(int axis, float degrees)
{
    Matrix44 m;
    if (axis == 0) Matrix_BuildRotationX(m, degrees);
    else if (axis == 1) Matrix_BuildRotationY(m, degrees);
    else Matrix_BuildRotationZ(m, degrees);
    return m;
}

// The axis form turns the opposite way to the single-axis ones.
Matrix44 RotationAxis(float x, float y, float z, float degrees)
{
    Matrix44 m;
    Vector3 axis{x, y, z};
    Matrix_BuildRotationAxis(m, axis, -degrees);
    return m;
}

// The flag and the depth range must be those the matrix was built with, since they are passed on
// separately from it.
void SetProjectionMatrix(const Matrix44& projection, bool orthographic, float zNear, float zFar)
{
    GR_SetProjectionFacts(orthographic, zNear, zFar);
    GR_SetMatrix(kGR_Projection, projection.m);
    GR_CullRect_Invalidate();
}

// The view of a rectangle: from `distance` before its centre on the negative
// z side, the up vector turned by -angle degrees about z.
void SetRectangleView(float x, float y, float width, float height, float angle, float distance)
{
    const float cx = x + width / 2.0f;
    const float cy = y + height / 2.0f;
    // An angle of 90 gives a = -90 degrees and so an up vector of about (-1, 0, 0).
    const float a = -angle * kDegreesToRadians;
    Matrix44 view;
    Matrix_BuildLookAt(view, {cx, cy, -distance}, {cx, cy, 0.0f}, {std::sin(a), std::cos(a), 0.0f});
    GR_SetMatrix(kGR_View, view.m);
    GR_CullRect_Invalidate();
}

} // namespace

// Sets the view alone; the projection matrix and the orthographic flag stay as they were.
void GR_SetProjection(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                      float upY, float upZ)
{
    Matrix44 view;
    Matrix_BuildLookAt(view, {eyeX, eyeY, eyeZ}, {targetX, targetY, targetZ}, {upX, upY, upZ});
    GR_SetMatrix(kGR_View, view.m);
    GR_CullRect_Invalidate();
}

// angle is the vertical field of view in degrees, and aspect is width over height.
void GR_SetProjectionExt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                         float upX, float upY, float upZ, float angle, float aspect, float zNear, float zFar)
{
    GR_SetProjection(eyeX, eyeY, eyeZ, targetX, targetY, targetZ, upX, upY, upZ);
    Matrix44 projection;
    Matrix_BuildPerspectiveFov(projection, angle * kDegreesToRadians, aspect, zNear, zFar);
    SetProjectionMatrix(projection, false, zNear, zFar);
    s_orthoProjection = false;
}

void GR_SetProjectionOrtho(float x, float y, float width, float height, float angle)
{
    SetRectangleView(x, y, width, height, angle, kGR_OrthoEyeDistance);
    Matrix44 projection;
    // The negative height turns y downwards, as in 2D.
    Matrix_BuildOrtho(projection, width, -height, kGR_ViewNear, kGR_ViewFar);
    SetProjectionMatrix(projection, true, kGR_ViewNear, kGR_ViewFar);
    s_orthoProjection = true;
}

void GR_SetProjectionPerspective(float x, float y, float width, float height, float angle)
{
    // From w before the plane the rectangle fills the view exactly.
    SetRectangleView(x, y, width, height, angle, width);
    Matrix44 projection;
    // The size is given in units of the rectangle's width, so only its proportions count: 640 by
    // 480 gives 1 by 0.75. The height stays positive, unlike in the orthographic form.
    Matrix_BuildPerspective(projection, 1.0f, height / width, kGR_ViewNear, kGR_ViewFar);
    SetProjectionMatrix(projection, false, kGR_ViewNear, kGR_ViewFar);
    s_orthoProjection = false;
}

bool GR_GetOrthoProjectionFlag()
{
    return s_orthoProjection;
}

void GR_Transform_SetIdentity()
{
    SetWorld(Matrix44::Identity());
}

void GR_Transform_SetTranslation(float x, float y, float z)
{
    SetWorld(Translation(x, y, z));
}

void GR_Transform_SetScaling(float x, float y, float z)
{
    SetWorld(Scaling(x, y, z));
}

void GR_Transform_SetRotation(int axis, float degrees)
{
    SetWorld(Rotation(axis, degrees));
}

void GR_Transform_SetRotationAxis(float x, float y, float z, float degrees)
{
    SetWorld(RotationAxis(x, y, z, degrees));
}

void GR_Transform_AddTranslation(float x, float y, float z)
{
    AddToWorld(Translation(x, y, z));
}

void GR_Transform_AddScaling(float x, float y, float z)
{
    AddToWorld(Scaling(x, y, z));
}

void GR_Transform_AddRotation(int axis, float degrees)
{
    AddToWorld(Rotation(axis, degrees));
}

void GR_Transform_AddRotationAxis(float x, float y, float z, float degrees)
{
    AddToWorld(RotationAxis(x, y, z, degrees));
}

bool GR_TransformStack_Push()
{
    // The last push that succeeds finds depth at 49 and fills entries[50]; after that the world
    // matrix is not saved and the stack is unchanged.
    if (s_stack.depth >= kTransformStackDepth) return false;
    s_stack.entries[++s_stack.depth] = World();
    return true;
}

bool GR_TransformStack_Pop()
{
    if (s_stack.depth < 0) return false;
    SetWorld(s_stack.entries[s_stack.depth--]);
    return true;
}

// Restores the newest entry but leaves it on the stack, so one push can serve several restores.
bool GR_TransformStack_Top()
{
    if (s_stack.depth < 0) return false;
    GR_SetMatrix(kGR_World, s_stack.entries[s_stack.depth].m);
    return true;
}

// Drops the newest entry and leaves the world matrix alone, for a saved matrix that is no longer
// wanted.
bool GR_TransformStack_Discard()
{
    if (s_stack.depth < 0) return false;
    --s_stack.depth;
    return true;
}

void GR_TransformStack_Clear()
{
    s_stack.depth = -1;
}

bool GR_TransformStack_IsEmpty()
{
    return s_stack.depth < 0;
}

// Works in place and takes the fourth column as (0, 0, 0, 1): no w is computed or divided by.
void GR_TransformVertex(float& x, float& y, float& z)
{
    const Matrix44 w = World();
    // The inputs are copied first because x is overwritten before y and z are computed from it.
    const double px = x, py = y, pz = z;
    x = float(px * w.m[0] + py * w.m[4] + pz * w.m[8] + w.m[12]);
    y = float(px * w.m[1] + py * w.m[5] + pz * w.m[9] + w.m[13]);
    z = float(px * w.m[2] + py * w.m[6] + pz * w.m[10] + w.m[14]);
}
