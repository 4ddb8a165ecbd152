/*
 * Keeps the frame's drawing state in one static record and passes it to the graphics device: the
 * open scene, three matrices with their products, the viewport, the visible area and clears.
 * Starting a frame opens a scene if the device can begin one; ending it flushes the batch, closes
 * the scene and optionally presents. View and screen-size calls end in GR_SetMatrix, which
 * refreshes the products and marks the cull rectangle stale. The viewport has to be set before the
 * projection, because the half-pixel shift is worked out from its size.
 */
#include "gpu/GR_Frame.h"

#include <cmath>
#include <cstring>

#include "foundation/RValue.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Surface.h"
#include "platform/Platform_Clock.h"
#include "platform/Platform_GL.h"

namespace {

struct FrameState {
    // Indexed by GRTransform: 0 view, 1 projection, 2 world.
    Matrix44 matrices[3] = {Matrix44::Identity(), Matrix44::Identity(), Matrix44::Identity()};
    Matrix44 worldView = Matrix44::Identity();
    Matrix44 worldViewProjection = Matrix44::Identity();
    bool halfPixel = true;
    int viewport[4] = {};
    float view[5] = {};  // x, y, width, height, angle
    GR_IntRect viewArea = {};
    GR_IntRect cullRect = {};
    // Starts true so that the first GR_CullRect_Update computes a rectangle.
    bool cullStale = true;
    GR_ProjectionFacts projection = {true, kGR_ViewNear, kGR_ViewFar};
    int screenWidth = 0;
    int screenHeight = 0;
    // Holds just 0 or 1: 1 from a successful BeginFrame until GR_D3D_EndFrame.
    int sceneDepth = 0;
    int64_t presentTime = 0;
};
FrameState s_frame;

int64_t NowMicroseconds()
{
    int64_t counter = 0;
    Platform_QueryCounter(counter);
    const int64_t frequency = Platform_CounterFrequency();
    if (frequency <= 0) return 0;
    // Whole seconds and the remainder are scaled apart, so a large counter does not overflow when
    // multiplied by a million. At frequency 10000000, counter 25000000 gives 2 * 1000000 + 500000
    // = 2500000.
    return counter / frequency * 1000000 + counter % frequency * 1000000 / frequency;
}

void RecomputeProducts()
{
    // Row vectors meet the left matrix first, so world comes before view; the second product
    // builds on this one.
    Matrix_Multiply(s_frame.worldView, s_frame.matrices[kGR_World], s_frame.matrices[kGR_View]);
    Matrix_Multiply(s_frame.worldViewProjection, s_frame.worldView,
                    s_frame.matrices[kGR_Projection]);
}

}  // namespace

const GR_ProjectionFacts& GR_GetProjectionFacts()
{
    return s_frame.projection;
}

void GR_SetProjectionFacts(bool orthographic, float zNear, float zFar)
{
    s_frame.projection = {orthographic, zNear, zFar};
}

// False means there is no device at all. A lost device still gives true, with no scene open, so
// GR_InScene is what tells whether drawing can land.
bool GR_D3D_StartFrame()
{
    IGRDevice* device = GR_Device();
    if (device == nullptr) return false;
    if (s_frame.sceneDepth != 0) return true;
    if (!GR_D3D_CheckDevice()) return true;
    // A device that cannot begin (lost, not yet restored) draws the frame into
    // nothing; the next frame tries again.
    if (device->BeginFrame()) s_frame.sceneDepth = 1;
    // Each frame starts on the back buffer, whatever targets the last left.
    GR_PopAllRenderTargets();
    return true;
}

bool GR_D3D_EndFrame(bool present)
{
    IGRDevice* device = GR_Device();
    if (device == nullptr) return false;
    if (s_frame.sceneDepth == 1) {
        // Queued vertices belong to the target that is current now, so they are drawn before the
        // targets are popped.
        GR_FlushBatch();
        // What is presented is the back buffer.
        GR_PopAllRenderTargets();
        GR_Batch_EndFrame();
        s_frame.sceneDepth = 0;
        device->EndFrame();
    }
    // Times the Present call alone, in microseconds; with present false the result is close to
    // zero.
    const int64_t start = NowMicroseconds();
    if (present) device->Present();
    s_frame.presentTime = NowMicroseconds() - start;
    return true;
}

bool GR_InScene()
{
    return s_frame.sceneDepth == 1;
}

int64_t GR_GetPresentTime()
{
    return s_frame.presentTime;
}

// Without a device or with an index outside 0 to 2 nothing is stored, and the old matrix stays.
void GR_SetMatrix(int index, const float matrix[16])
{
    IGRDevice* device = GR_Device();
    if (device == nullptr || index < kGR_View || index > kGR_World) return;
    // Vertices already queued were meant for the old matrix, so they are drawn before it is
    // replaced.
    GR_FlushBatch();
    Matrix44& stored = s_frame.matrices[index];
    std::memcpy(stored.m, matrix, sizeof(stored.m));
    // Pixel centres sit on whole coordinates: moving the projection half a pixel
    // left and up lines texels up with pixels. The shift stays in the stored
    // matrix, so a projection read back already carries it.
    if (index == kGR_Projection && s_frame.halfPixel && s_frame.viewport[2] != 0 &&
        s_frame.viewport[3] != 0) {
        // Clip space is 2 units wide, so at width 640 a pixel is 2/640 and half of one is 1/640. Y
        // points up there, hence the plus sign below.
        stored.m[12] -= 1.0f / static_cast<float>(s_frame.viewport[2]);
        stored.m[13] += 1.0f / static_cast<float>(s_frame.viewport[3]);
    }
    RecomputeProducts();
    GR_CullRect_Invalidate();
    device->SetTransform(static_cast<GRTransform>(index), stored.m);
    if (index == kGR_Projection) GR_UpdateFogRange();
}

void GR_GetMatrix(int index, float out[16])
{
    if (index < kGR_View || index > kGR_World) return;
    std::memcpy(out, s_frame.matrices[index].m, sizeof(s_frame.matrices[index].m));
}

const Matrix44& GR_GetWorldView()
{
    return s_frame.worldView;
}

const Matrix44& GR_GetWorldViewProjection()
{
    return s_frame.worldViewProjection;
}

// Affects projections set from now on; the stored one keeps whatever shift it already has.
void GR_SetHalfPixelCorrection(bool on)
{
    s_frame.halfPixel = on;
}

void GR_D3D_SetViewProjection(float x, float y, float width, float height, float angle)
{
    const float rect[5] = {x, y, width, height, angle};
    std::memcpy(s_frame.view, rect, sizeof(rect));
    GR_SetViewArea(x, y, width, height, angle);

    const float cx = x + width / 2.0f;
    const float cy = y + height / 2.0f;
    // Degrees to radians, negated. The up vector leans by the angle, which turns the view about
    // its centre: 90 gives an up vector of about (-1, 0, 0).
    const float a = -angle * 0.017453292f;
    const Vector3 up = {std::sin(a), std::cos(a), 0.0f};
    Matrix44 view, projection;
    if (GR_Get3DMode() && GR_GetPerspective()) {
        // In perspective the eye stands back by the view's width, so a wider view moves it further
        // away; the orthographic branch uses a fixed distance.
        Matrix_BuildLookAt(view, {cx, cy, -width}, {cx, cy, 0.0f}, up);
        Matrix_BuildPerspective(projection, 1.0f, height / width, kGR_ViewNear, kGR_ViewFar);
        s_frame.projection.orthographic = false;
    } else {
        Matrix_BuildLookAt(view, {cx, cy, -kGR_OrthoEyeDistance}, {cx, cy, 0.0f}, up);
        // 2D keeps y growing downwards on screen; 3D mode keeps it up.
        Matrix_BuildOrtho(projection, width, GR_Get3DMode() ? height : -height, kGR_ViewNear,
                          kGR_ViewFar);
        s_frame.projection.orthographic = true;
    }
    // The projection facts are complete before GR_SetMatrix runs, since setting the projection
    // calls GR_UpdateFogRange straight away.
    s_frame.projection.zNear = kGR_ViewNear;
    s_frame.projection.zFar = kGR_ViewFar;
    GR_SetMatrix(kGR_View, view.m);
    GR_SetMatrix(kGR_Projection, projection.m);
}

void GR_SetViewArea(float x, float y, float width, float height, float angle)
{
    float left, top, right, bottom;
    if (std::fabs(angle) < 0.001f) {
        // The margin makes truncation keep partly covered pixels: x 10.5 with width 100 gives
        // 9.501 and 111.499, stored as 9 and 111.
        left = x - 0.999f;
        top = y - 0.999f;
        right = x + width + 0.999f;
        bottom = y + height + 0.999f;
    } else {
        const float radians = angle * kDegreesToRadians;
        const float s = std::fabs(std::sin(radians));
        const float c = std::fabs(std::cos(radians));
        // Size of the upright box around the turned view, kept on the same centre. A 200 by 100
        // view at 90 degrees becomes 100 by 200, so left moves in by 50 and top moves out by 50.
        const float rotatedWidth = c * width + s * height;
        const float rotatedHeight = s * width + c * height;
        left = x + (width - rotatedWidth) / 2.0f;
        top = y + (height - rotatedHeight) / 2.0f;
        right = x + (width + rotatedWidth) / 2.0f;
        bottom = y + (height + rotatedHeight) / 2.0f;
    }
    s_frame.viewArea = {Real_TruncToInt32(left), Real_TruncToInt32(top), Real_TruncToInt32(right),
                        Real_TruncToInt32(bottom)};
    GR_CullRect_Invalidate();
}

void GR_GetViewRect(float out[5])
{
    std::memcpy(out, s_frame.view, sizeof(s_frame.view));
}

GR_IntRect GR_GetViewArea()
{
    return s_frame.viewArea;
}

void GR_CullRect_Invalidate()
{
    s_frame.cullStale = true;
}

// Maps the view area back through the inverse world matrix, so that untransformed coordinates can
// be tested against it. With a world shift of 100 to the right, a left edge of 0 becomes -100.
// Does nothing until a matrix or the view area changes.
void GR_CullRect_Update()
{
    if (!s_frame.cullStale) return;
    Matrix44 inverse = s_frame.matrices[kGR_World];
    Matrix_Invert(inverse);
    const GR_IntRect& area = s_frame.viewArea;
    const float corners[4][2] = {
        {float(area.left), float(area.top)},
        {float(area.right), float(area.top)},
        {float(area.left), float(area.bottom)},
        {float(area.right), float(area.bottom)},
    };
    GR_IntRect cull = {};
    for (int i = 0; i < 4; ++i) {
        const float x = corners[i][0], y = corners[i][1];
        const int mappedX = Real_TruncToInt32(x * inverse.m[0] + y * inverse.m[4] + inverse.m[12]);
        const int mappedY = Real_TruncToInt32(x * inverse.m[1] + y * inverse.m[5] + inverse.m[13]);
        if (i == 0) {
            // The first corner seeds the box; growing it from zeros would always take in the
            // origin.
            cull = {mappedX, mappedY, mappedX, mappedY};
            continue;
        }
        if (mappedX < cull.left) cull.left = mappedX;
        if (mappedX > cull.right) cull.right = mappedX;
        if (mappedY < cull.top) cull.top = mappedY;
        if (mappedY > cull.bottom) cull.bottom = mappedY;
    }
    s_frame.cullRect = cull;
    s_frame.cullStale = false;
}

// Returns the last computed rectangle without refreshing it, so call GR_CullRect_Update first.
GR_IntRect GR_GetCullRect()
{
    return s_frame.cullRect;
}

// Leaves the stored projection alone, so a projection that needs the half-pixel shift for the new
// size must be set afterwards.
void GR_SetViewport(int x, int y, int width, int height)
{
    IGRDevice* device = GR_Device();
    if (device == nullptr) return;
    GR_FlushBatch();
    const int viewport[4] = {x, y, width, height};
    std::memcpy(s_frame.viewport, viewport, sizeof(viewport));
    device->SetViewport(x, y, width, height, 0.0f, 1.0f);
}

void GR_GetViewport(int out[4])
{
    std::memcpy(out, s_frame.viewport, sizeof(s_frame.viewport));
}

// Each axis is limited to the desktop separately: 2560 by 1000 on a 1920 by 1080 desktop becomes
// 1920 by 1000. An unchanged size after that limit leaves the viewport and view as they are.
void GR_D3D_SetScreenSize(int width, int height)
{
    PlatformDisplayMode desktop;
    if (Platform_Display_GetDesktopMode(0, desktop) && desktop.width > 0 && desktop.height > 0) {
        if (width > desktop.width) width = desktop.width;
        if (height > desktop.height) height = desktop.height;
    }
    if (width == s_frame.screenWidth && height == s_frame.screenHeight) return;
    s_frame.screenWidth = width;
    s_frame.screenHeight = height;
    GR_SetViewport(0, 0, width, height);
    GR_D3D_SetViewProjection(0.0f, 0.0f, float(width), float(height), 0.0f);
}

void GR_GetScreenSize(int* width, int* height)
{
    if (width != nullptr) *width = s_frame.screenWidth;
    if (height != nullptr) *height = s_frame.screenHeight;
}

// Resets the record alone; nothing is sent to the device.
void GR_Frame_ResetForTests()
{
    s_frame = FrameState{};
}

namespace {

// Engine colour (red in the low byte) to vertex colour (blue in the low byte),
// the top byte kept.
uint32_t SwapRedBlue(uint32_t colour)
{
    // Swapping is its own inverse, so it serves both directions: 0x80112233 becomes 0x80332211 and
    // back.
    return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}

}  // namespace

namespace {

// Clears by drawing a quad over the whole target, for drivers whose own clear
// misbehaves. The stencil is left alone.
void ManualClear(IGRDevice& device, uint32_t vertexColour, float depth, uint32_t flags)
{
    Matrix44 saved[3];
    for (int i = 0; i < 3; ++i) saved[i] = s_frame.matrices[i];
    GR_State_Push();
    // The test stays on with a compare that always passes, because GL writes no depth while depth
    // testing is off.
    GR_RenderState_Set(kGR_RS_ZTest, 1);
    GR_RenderState_Set(kGR_RS_ZFunc, 8);  // always
    GR_RenderState_Set(kGR_RS_AlphaBlend, 0);
    GR_RenderState_Set(kGR_RS_AlphaTest, 0);
    GR_RenderState_Set(kGR_RS_Lighting, 0);
    GR_RenderState_Set(kGR_RS_CullMode, 0);
    // Channels not asked for are masked: a depth-only clear draws the quad with colour writes at
    // 0, and 15 is all four channels.
    GR_RenderState_Set(kGR_RS_ColourWrite, (flags & kGR_ClearColour) != 0 ? 15 : 0);
    GR_RenderState_Set(kGR_RS_ZWrite, (flags & kGR_ClearDepth) != 0 ? 1 : 0);
    // Off for the identity projection, which would otherwise move the quad off the edges, and for
    // the restore below, since the saved projection already carries its shift.
    GR_SetHalfPixelCorrection(false);
    const Matrix44 identity = Matrix44::Identity();
    for (int i = 0; i < 3; ++i) GR_SetMatrix(i, identity.m);

    struct Vertex {
        float x, y, z;
        uint32_t colour;
    };
    // With identity matrices these corners are clip coordinates, so -1 to 1 spans the viewport,
    // and the strip order makes two triangles.
    const Vertex quad[4] = {
        {-1, -1, depth, vertexColour},
        {-1, 1, depth, vertexColour},
        {1, -1, depth, vertexColour},
        {1, 1, depth, vertexColour},
    };
    const GRVertexElement elements[2] = {
        {0, kGR_Float3, kGR_Position, 0},
        {12, kGR_Colour, kGR_Colour0, 0},
    };
    const GRVertexLayout layout = device.CreateVertexLayout(elements, 2, sizeof(Vertex));
    device.SetTexture(0, 0);
    GR_FlushBatch();
    device.Draw(kGR_TriangleStrip, layout, quad, 4);
    device.DestroyVertexLayout(layout);

    GR_State_Pop();
    for (int i = 0; i < 3; ++i) GR_SetMatrix(i, saved[i].m);
    GR_SetHalfPixelCorrection(true);
}

}  // namespace

// Ignored outside an open scene or with no flags. The requested depth is used by the manual path
// alone.
void GR_D3D_Clear(uint32_t colour, float depth, uint32_t stencil, uint32_t flags)
{
    IGRDevice* device = GR_Device();
    if (device == nullptr || flags == 0 || s_frame.sceneDepth != 1) return;
    // Drawing queued before the clear has to land first, or it would appear on top of the cleared
    // target.
    GR_FlushBatch();
    if (g_GRDevice.manualClears) {
        ManualClear(*device, SwapRedBlue(colour), depth, flags);
        return;
    }
    // The device's own clear: the whole target, depth to the far plane and
    // stencil to 0 whatever was asked.
    (void)stencil;
    device->Clear(flags, SwapRedBlue(colour), 1.0f, 0);
}

// Gives an engine colour; 0 also stands for a failed read or no device, so it cannot be told from
// a pixel of value 0.
uint32_t GR_GetPixel(int x, int y)
{
    IGRDevice* device = GR_Device();
    uint32_t pixel = 0;
    if (device == nullptr || !device->ReadRenderTarget(x, y, 1, 1, &pixel, 4)) return 0;
    return SwapRedBlue(pixel);
}

bool GR_D3D_Init(PlatformWindow* window, int width, int height, int flags)
{
    if (!GR_D3D_CreateDevice(window, width, height, flags)) return false;
    s_frame.screenWidth = width;
    s_frame.screenHeight = height;
    s_frame.matrices[kGR_World] = Matrix44::Identity();
    GR_State_Init();
    GR_State_ResetDefaults();
    GR_D3D_Clear(0, 1.0f, 0, kGR_ClearColour | kGR_ClearDepth | kGR_ClearStencil);
    // The size is taken from the device context after creation, not from the arguments, so
    // viewport and view match the back buffer recorded there.
    const int backWidth = g_GRDevice.backBufferWidth;
    const int backHeight = g_GRDevice.backBufferHeight;
    GR_SetViewport(0, 0, backWidth, backHeight);
    GR_D3D_SetViewProjection(0.0f, 0.0f, float(backWidth), float(backHeight), 0.0f);
    s_frame.sceneDepth = 0;
    return true;
}
