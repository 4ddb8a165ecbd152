// The frame bracket and the transforms: begin and end of the scene, the view,
// projection and world matrices with their products, the 2D view set-up of a
// view rectangle, the viewport, the view area and the culling rectangle that
// sprite drawing reads, and clearing the target. Main thread only.
#pragma once

#include <cstdint>

#include "gpu/GR_Device.h"
#include "gpu/Matrix44.h"

// Submits the open vertex batch; every change of state, matrix, target or
// viewport calls it first (the batcher, GR_Batch).
void GR_FlushBatch();

// The 2D view set-up's depth range, also what fog measures against, and how
// far before the plane z = 0 its eye stands.
constexpr float kGR_ViewNear = 1.0f;
constexpr float kGR_ViewFar = 32000.0f;
constexpr float kGR_OrthoEyeDistance = 16000.0f;

// What fog reads of the projection.
struct GR_ProjectionFacts {
    bool orthographic;
    float zNear;
    float zFar;
};
const GR_ProjectionFacts& GR_GetProjectionFacts();
void GR_SetProjectionFacts(bool orthographic, float zNear, float zFar);

struct GR_IntRect {
    int left, top, right, bottom;
};

// Frame bracket; both answer false without a device. present is false when a
// room change is pending.
bool GR_D3D_StartFrame();
bool GR_D3D_EndFrame(bool present);
bool GR_InScene();
// Microseconds spent in the last present.
int64_t GR_GetPresentTime();

// Matrix store: kGR_View, kGR_Projection, kGR_World.
void GR_SetMatrix(int index, const float matrix[16]);
void GR_GetMatrix(int index, float out[16]);
const Matrix44& GR_GetWorldView();
const Matrix44& GR_GetWorldViewProjection();
// While on (the start), every projection stored gets the half-pixel shift.
// Code that puts back a projection it read out switches it off around that.
void GR_SetHalfPixelCorrection(bool on);

// The view and projection of a view rectangle (degrees, counter-clockwise).
void GR_D3D_SetViewProjection(float x, float y, float width, float height, float angle);
void GR_SetViewArea(float x, float y, float width, float height, float angle);
// The rectangle and angle of the last view set-up: x, y, width, height, angle.
void GR_GetViewRect(float out[5]);
GR_IntRect GR_GetViewArea();
void GR_CullRect_Invalidate();
void GR_CullRect_Update();
GR_IntRect GR_GetCullRect();

void GR_SetViewport(int x, int y, int width, int height);
void GR_GetViewport(int out[4]);

void GR_D3D_SetScreenSize(int width, int height);
void GR_GetScreenSize(int* width, int* height);

// The matrices, view, viewport and screen size as a fresh process has them,
// before any device (tests).
void GR_Frame_ResetForTests();

// flags: 1 colour, 2 depth, 4 stencil; the colour is an engine colour whose
// top byte is kept as alpha. Only inside a scene.
void GR_D3D_Clear(uint32_t colour, float depth, uint32_t stencil, uint32_t flags);
// The pixel at (x, y) of the current target as an engine colour; 0 when the
// read fails.
uint32_t GR_GetPixel(int x, int y);

struct PlatformWindow;
// Graphics initialisation: creates the device, then sets the matrices, states,
// viewport and view set-up to their first values. False when no device could
// be made (the caller shuts down).
bool GR_D3D_Init(PlatformWindow* window, int width, int height, int flags);
