// Surfaces: off-screen render-target textures known to game code by id, the
// stack of surface targets that gives back the previous targets, viewport and
// view on reset, and under it the device render-target stack. The surface
// map owns each surface's texture slot; the application surface is one of the
// surfaces, its id and size kept in Game_State.h. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

struct TextureRecord;

struct SurfaceRecord {
    int32_t id = -1;
    int32_t texture = -1;  // texture id; -1 while it has none
    int32_t width = 0;
    int32_t height = 0;
};

constexpr int kSurfaceStackMax = 36;
constexpr int kRenderTargetStackMax = 8;
constexpr int kSurfaceTargetCount = 4;

// What resetting the last surface target asks of room drawing: while the GUI
// pass runs, its own view set-up is put back (true when it did). A null hook
// is "not drawing the GUI".
struct SurfaceHooks {
    bool (*restoreGuiView)() = nullptr;
};
void Surface_SetHooks(const SurfaceHooks& hooks);
// How the view of a surface target is set up under the newer runtime model
// (the view camera's set-up for the rectangle x, y, width, height, angle);
// without it, and under the older model, the view and projection are made
// from the rectangle directly.
void Surface_SetViewSetup(void (*setup)(const float view[5]));

// The surface map. Creation answers the id, or -1.
int32_t Surface_Create(int32_t width, int32_t height, int32_t id);
int32_t Surface_CreateSpecial(int32_t width, int32_t height, int32_t id, int32_t kind);
bool Surface_Exists(int32_t id);
const SurfaceRecord* Surface_Get(int32_t id);
int32_t Surface_GetWidth(int32_t id);
int32_t Surface_GetHeight(int32_t id);
void Surface_Free(int32_t id, bool force);
bool Surface_Resize(int32_t id, int32_t width, int32_t height);
// Before a device reset and at shutdown: every surface and both stacks go.
void Surface_FreeAll();
// The ids of the surfaces there are, in the table's order.
std::vector<int32_t> Surface_Ids();
// A surface's texture, through one of two doors (-1 for an unknown surface).
// Reading its pixels or drawing with it: the texture with every pixel drawn
// so far. Writing into it other than as a target (copies, pixel blocks), or
// handing the texture out to be used later: the texture the write must go to.
int32_t Surface_GetTexture(int32_t id);
int32_t Surface_GetTextureForWrite(int32_t id);

// The application surface drawn straight into the window. Drawing a frame
// into a texture and then the texture into the window costs the frame rate;
// for a frame in which that would show no difference (room drawing decides:
// the frame must draw over the whole surface, needing nothing it held), a
// surface of the back buffer's size can be the back buffer itself while the
// room is drawn into it. The two doors above keep it exact: a read first
// copies the window into the texture, a write ends the stretch there and the
// frame goes on in the texture. True when the stretch began (the device must
// be able to copy its back buffer, and the surface must have the depth
// buffer that the back buffer has).
bool Surface_BeginWindowFrame(int32_t id);
// Ends the stretch once the room is drawn: the texture receives the window's
// pixels of now when the device first needs them (see
// IGRDevice::CopyBackBufferLater). True when the window still holds exactly
// the surface.
bool Surface_EndWindowFrame();

// Whether a surface may be made at this size: 1 up to the largest texture.
bool Surface_SizeValid(int32_t width, int32_t height);
// Surfaces get a depth buffer (surface_depth_disable turns it off).
void Surface_SetDepthEnabled(bool on);
bool Surface_DepthEnabled();

// Targets 0..3. Setting target 0 pushes a frame that one reset pops.
bool Surface_SetTarget(int target, int32_t id);
bool Surface_ResetTarget();
int32_t Surface_GetTarget(int target);
int Surface_StackDepth();
// Pops every frame (a frame left over by game code), back to the back buffer.
void Surface_ResetAllTargets();

// The device render-target stack of 8 levels.
bool GR_PushRenderTargets();
bool GR_PopRenderTargets();
void GR_PopAllRenderTargets();
bool GR_SetRenderTarget(int slot, TextureRecord* record);
int GR_RenderTargetDepth();

// Pixel blocks, 32-bit pixels with blue first in memory, rows top-down.
// Reads (x, y, w, h) of the current target 0 (of size tw × th); w and h are
// cut to what lies inside and handed back. Empty when nothing can be read.
std::vector<uint32_t> GR_ReadRenderTarget(int tw, int th, int x, int y, int& w, int& h);
// A zero-filled w × h block with the part of the texture that lies inside.
std::vector<uint32_t> GR_ReadTexture(TextureRecord* record, int x, int y, int w, int h);
bool GR_WriteTexture(const uint32_t* pixels, TextureRecord* record, int x, int y, int w, int h);
// Clipped to both records; a negative coordinate on one side moves the other.
bool GR_CopyTextureRect(TextureRecord* dest, int dx, int dy, TextureRecord* source, int sx, int sy, int w,
                        int h);
// w × h pixels of a surface; what lies outside it reads as zero. Empty for an
// unknown surface or a size below 1.
std::vector<uint32_t> Surface_GrabPixels(int32_t id, int x, int y, int w, int h);
