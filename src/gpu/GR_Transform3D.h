// The projections game code sets in 3D (look-at views, perspective and
// orthographic projections of a rectangle), the world-matrix operations and
// the transform stack. Matrices reach the device through the matrix store;
// the view set-up of each drawn view replaces view and projection again.
// Main thread only.
#pragma once

#include "gpu/Matrix44.h"

constexpr int kTransformStackDepth = 50;

void GR_SetProjection(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                      float upY, float upZ);
void GR_SetProjectionExt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                         float upX, float upY, float upZ, float angle, float aspect, float zNear, float zFar);
void GR_SetProjectionOrtho(float x, float y, float width, float height, float angle);
void GR_SetProjectionPerspective(float x, float y, float width, float height, float angle);
// Set by the orthographic projection of a rectangle, cleared by the two
// perspective ones.
bool GR_GetOrthoProjectionFlag();

void GR_Transform_SetIdentity();
void GR_Transform_SetTranslation(float x, float y, float z);
void GR_Transform_SetScaling(float x, float y, float z);
// axis: 0 x, 1 y, 2 z.
void GR_Transform_SetRotation(int axis, float degrees);
void GR_Transform_SetRotationAxis(float x, float y, float z, float degrees);
// The "add" forms apply after the transform already in the world matrix.
void GR_Transform_AddTranslation(float x, float y, float z);
void GR_Transform_AddScaling(float x, float y, float z);
void GR_Transform_AddRotation(int axis, float degrees);
void GR_Transform_AddRotationAxis(float x, float y, float z, float degrees);

// False when full (51 entries) or, for the others, empty.
bool GR_TransformStack_Push();
bool GR_TransformStack_Pop();
bool GR_TransformStack_Top();
bool GR_TransformStack_Discard();
void GR_TransformStack_Clear();
bool GR_TransformStack_IsEmpty();

// The point through the world matrix, in double precision.
void GR_TransformVertex(float& x, float& y, float& z);
