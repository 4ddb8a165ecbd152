/*
 * Keeps surfaces by id, each with a render-target texture, and decides which of them the device
 * draws into. Setting target 0 saves the viewport, view and all target ids in a frame, and when
 * the id changes it also saves the device's targets on a second stack; a reset undoes both. One
 * surface may stand in for the window during a frame, in which case its drawing goes to the back
 * buffer and is copied into its texture when someone needs it. Reads, writes and copies of pixels
 * draw the open batch first and clip to the image.
 */
#include "gpu/GR_Surface.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "code/Code_Error.h"
#include "foundation/Console.h"
#include "foundation/Game_State.h"
#include "foundation/Shell_Services.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_Texture.h"

namespace {

// What one set of target 0 has to give back on reset. It holds ids rather than records, so a
// surface freed in between can be replaced by -1.
struct SurfaceStackFrame {
    int viewport[4];
    float view[5];  // x, y, width, height, angle
    bool orthographic;
    int32_t targets[kSurfaceTargetCount];
};

// One saved set of device targets, one record per slot; null stands for the back buffer.
struct RenderTargetLevel {
    TextureRecord* records[kSurfaceTargetCount] = {};
};

// The targets are kept twice: targets holds the ids the engine asked for, current the records the
// device was given. The two stacks grow differently: Surface_SetTarget adds a frame for target 0
// even when the id stays the same, but a level only when it changes.
struct SurfaceState {
    std::map<int32_t, SurfaceRecord> map;
    // Surface_FreeAll leaves this as it is, so an old id is not handed out again for a new
    // surface.
    int32_t nextId = 0;
    int32_t targets[kSurfaceTargetCount] = {-1, -1, -1, -1};
    std::vector<SurfaceStackFrame> frames;
    RenderTargetLevel levels[kRenderTargetStackMax];
    int levelCount = 0;
    TextureRecord* current[kSurfaceTargetCount] = {};
    bool depth = true;
    // The texture of the surface that is the window for now (see
    // Surface_BeginWindowFrame); the device draws into the back buffer where
    // it is the target.
    TextureRecord* window = nullptr;
    SurfaceHooks hooks;
    void (*viewSetup)(const float view[5]) = nullptr;
};
SurfaceState s_surf;

// Zero without a device, so loops over the slots do nothing; otherwise at least 1 and at most the
// size of the target arrays, whatever the device reports.
int DeviceTargetCount()
{
    IGRDevice* device = GR_Device();
    if (device == nullptr) return 0;
    return std::clamp(device->Caps().renderTargetCount, 1, kSurfaceTargetCount);
}

// The pointer stays good while other surfaces are added or removed, since std::map does not move
// its entries; erasing this id ends it.
SurfaceRecord* Find(int32_t id)
{
    auto it = s_surf.map.find(id);
    return it != s_surf.map.end() ? &it->second : nullptr;
}

// A texture about to be freed may still be saved on the device stack or set
// as a target: those places fall back to the back buffer rather than keep a
// pointer to freed memory.
void ForgetRecord(const TextureRecord* record)
{
    if (record == nullptr) return;
    for (int level = 0; level < s_surf.levelCount; ++level)
        for (TextureRecord*& saved : s_surf.levels[level].records)
            if (saved == record) saved = nullptr;
    for (TextureRecord*& current : s_surf.current)
        if (current == record) current = nullptr;
    if (s_surf.window == record) s_surf.window = nullptr;
}

// What the device draws into for a target record: the back buffer for none
// and for the surface that is the window now.
GRTexture DeviceTarget(const TextureRecord* record)
{
    return record == nullptr || record == s_surf.window ? 0 : record->texture;
}

// The window's pixels into the texture of the surface that is the window: at
// once, or when the device first needs them (a frame that only shows the
// room then never waits for its drawing to be copied).
void CopyWindowIn(bool whenNeeded = false)
{
    IGRDevice* device = GR_Device();
    TextureRecord* record = s_surf.window;
    if (device == nullptr || record == nullptr) return;
    // Vertices still in the batch belong to the back buffer's image and must be drawn before it is
    // copied.
    GR_FlushBatch();
    if (whenNeeded)
        device->CopyBackBufferLater(record->texture, record->width, record->height);
    else
        device->CopyRect(0, 0, 0, record->width, record->height, record->texture, 0, 0);
    record->flags |= kTexture_PendingDraw;
}

// The surface stops being the window: its texture takes what was drawn so
// far, and where it is the target the device now draws into that texture.
void LeaveWindow()
{
    TextureRecord* record = s_surf.window;
    if (record == nullptr) return;
    // The copy works on s_surf.window, so it has to come before the pointer is cleared.
    CopyWindowIn();
    s_surf.window = nullptr;
    // The current record stays the same, but DeviceTarget now answers its texture instead of 0, so
    // the device must be told.
    if (s_surf.current[0] == record) GR_Device()->SetRenderTarget(0, record->texture);
}

// Frees the texture but keeps the map entry, with texture -1, so the caller can either erase the
// id or give it a new texture. A second call finds -1 and does nothing.
void ReleaseTexture(int32_t id)
{
    // The reset comes while the record still exists, because it draws the open batch and switches
    // the device away from the target.
    if (std::find(std::begin(s_surf.targets), std::end(s_surf.targets), id) != std::end(s_surf.targets))
        Surface_ResetTarget();
    SurfaceRecord* surface = Find(id);
    if (surface == nullptr || surface->texture < 0) return;
    // Frames that saved it give back the back buffer instead.
    for (SurfaceStackFrame& frame : s_surf.frames)
        for (int32_t& target : frame.targets)
            if (target == id) target = -1;
    // The record is compared by address, so it must be forgotten before the texture is freed.
    ForgetRecord(GR_Texture_Get(surface->texture));
    GR_Texture_Free(surface->texture);
    surface->texture = -1;
}

// A block of rows of 32-bit pixels from one image into another; each pitch is
// its image's row length in pixels.
void CopyRows(uint32_t* to, size_t toPitch, const uint32_t* from, size_t fromPitch, int width, int rows)
{
    // Rows are copied one at a time because the pitch may exceed the width: with a source 10
    // pixels wide and a block of 3, row 2 is read from pixel 20.
    for (int row = 0; row < rows; ++row)
        std::memcpy(to + size_t(row) * toPitch, from + size_t(row) * fromPitch, size_t(width) * 4);
}

// The installed view set-up takes over only in the newer runtime model; otherwise the plain
// projection is set from the five values.
void ApplyViewSetup(const float view[5])
{
    if (g_NewerRuntimeModel && s_surf.viewSetup != nullptr) {
        s_surf.viewSetup(view);
        return;
    }
    GR_D3D_SetViewProjection(view[0], view[1], view[2], view[3], view[4]);
}

// Shared by creation and resizing. An id of -1 asks for a new one; any other id must already be in
// the map and keeps its number. Answers the id, or -1 on failure.
int32_t CreateWith(int32_t width, int32_t height, int32_t id, bool special, int32_t kind)
{
    if (id == -1) {
        id = s_surf.nextId;
        while (s_surf.map.count(id) != 0) ++id;
        s_surf.nextId = id + 1;
        s_surf.map[id] = SurfaceRecord{id, -1, 0, 0};
    } else if (Find(id) == nullptr) {
        return -1;
    }
    // A size out of range skips the texture creation and takes the same failure path as a refused
    // texture.
    const int texture = Surface_SizeValid(width, height)
                            ? GR_Texture_CreateRenderTarget(width, height, true, special, kind, s_surf.depth)
                            : -1;
    // The entry goes even when the caller passed an existing id, so a failed resize removes the
    // surface altogether.
    if (texture < 0) {
        s_surf.map.erase(id);
        if (id == g_ApplicationSurface) g_ApplicationSurfaceWidth = g_ApplicationSurfaceHeight = 1;
        return -1;
    }
    SurfaceRecord& surface = s_surf.map[id];
    // The old index is overwritten, not freed: an existing id must have had its texture released
    // first, as Surface_Resize does.
    surface.texture = texture;
    surface.width = width;
    surface.height = height;
    // The application surface's size is mirrored in globals, which Surface_GetWidth and
    // Surface_GetHeight answer from.
    if (id == g_ApplicationSurface) {
        g_ApplicationSurfaceWidth = width;
        g_ApplicationSurfaceHeight = height;
    }
    return id;
}

}  // namespace

// Tries to let a surface be drawn straight into the back buffer for this frame. No target is
// switched here: the choice takes effect when the surface is next set as target, through
// DeviceTarget. False means that it is drawn into its own texture as usual.
bool Surface_BeginWindowFrame(int32_t id)
{
    // Cleared first, so that each refusal below leaves no surface as the window.
    s_surf.window = nullptr;
    IGRDevice* device = GR_Device();
    const SurfaceRecord* surface = Find(id);
    if (device == nullptr || surface == nullptr || !device->Caps().backBufferCopy) return false;
    TextureRecord* record = GR_Texture_Get(surface->texture);
    // A texture of 0 has not been made on the device yet; it must exist, as the window's pixels
    // are copied into it later.
    if (record == nullptr || (record->texture == 0 && !SetupD3DTexture(record))) return false;
    // The copy is pixel for pixel from the top left corner, so the sizes must match exactly: a
    // 1280 by 720 surface is refused for a 1920 by 1080 back buffer.
    if (record->width != g_GRDevice.backBufferWidth || record->height != g_GRDevice.backBufferHeight) return false;
    // The back buffer always has a depth buffer: drawn into it, a surface
    // made without one would depth-test.
    if (!record->depth) return false;
    // The last frame's image, still waiting to be copied in, is drawn over
    // whole by this one.
    device->DropBackBufferCopy(record->texture);
    s_surf.window = record;
    return true;
}

// Ends what Surface_BeginWindowFrame started, leaving the copy until the texture is needed. False
// when no surface is the window, also when it stopped being so during the frame.
bool Surface_EndWindowFrame()
{
    if (s_surf.window == nullptr) return false;
    CopyWindowIn(true);
    s_surf.window = nullptr;
    return true;
}

// For reading: the texture first takes what has been drawn so far, but the surface stays the
// window, so later drawing calls for another copy.
int32_t Surface_GetTexture(int32_t id)
{
    const SurfaceRecord* surface = Find(id);
    if (surface == nullptr) return -1;
    if (s_surf.window != nullptr && GR_Texture_Get(surface->texture) == s_surf.window) CopyWindowIn();
    return surface->texture;
}

// For writing: the surface must leave the window, or the next copy from the back buffer would
// overwrite what the caller writes into the texture.
int32_t Surface_GetTextureForWrite(int32_t id)
{
    const SurfaceRecord* surface = Find(id);
    if (surface == nullptr) return -1;
    if (s_surf.window != nullptr && GR_Texture_Get(surface->texture) == s_surf.window) LeaveWindow();
    return surface->texture;
}

void Surface_SetHooks(const SurfaceHooks& hooks)
{
    s_surf.hooks = hooks;
}

// Null goes back to the plain projection in ApplyViewSetup.
void Surface_SetViewSetup(void (*setup)(const float view[5]))
{
    s_surf.viewSetup = setup;
}

bool Surface_SizeValid(int32_t width, int32_t height)
{
    const int limit = Texture_MaxSize();
    return width >= 1 && height >= 1 && width <= limit && height <= limit;
}

// Read when a surface's texture is created; surfaces that already exist keep what they were made
// with.
void Surface_SetDepthEnabled(bool on)
{
    s_surf.depth = on;
}

bool Surface_DepthEnabled()
{
    return s_surf.depth;
}

int32_t Surface_Create(int32_t width, int32_t height, int32_t id)
{
    return CreateWith(width, height, id, false, 4);
}

int32_t Surface_CreateSpecial(int32_t width, int32_t height, int32_t id, int32_t kind)
{
    return CreateWith(width, height, id, true, kind);
}

bool Surface_Exists(int32_t id)
{
    return Find(id) != nullptr;
}

const SurfaceRecord* Surface_Get(int32_t id)
{
    return Find(id);
}

int32_t Surface_GetWidth(int32_t id)
{
    const SurfaceRecord* surface = Find(id);
    if (surface == nullptr) return -1;
    return id == g_ApplicationSurface ? g_ApplicationSurfaceWidth : surface->width;
}

int32_t Surface_GetHeight(int32_t id)
{
    const SurfaceRecord* surface = Find(id);
    if (surface == nullptr) return -1;
    return id == g_ApplicationSurface ? g_ApplicationSurfaceHeight : surface->height;
}

// The application surface is freed only with force. The batch is drawn first, as it may still use
// the texture, and the entry is erased last because ReleaseTexture looks it up by id.
void Surface_Free(int32_t id, bool force)
{
    if (id == g_ApplicationSurface && !force) return;
    if (Find(id) == nullptr) return;
    GR_FlushBatch();
    ReleaseTexture(id);
    s_surf.map.erase(id);
}

// Keeps the id but not the image: the old texture is freed and a new one made. On failure the id
// is gone too.
bool Surface_Resize(int32_t id, int32_t width, int32_t height)
{
    if (Find(id) == nullptr) return false;
    GR_FlushBatch();
    ReleaseTexture(id);
    // Looked up again because releasing a current target can run the GUI and view callbacks, which
    // may have changed the map.
    SurfaceRecord* surface = Find(id);
    if (surface == nullptr) return false;
    surface->texture = -1;
    surface->width = surface->height = 0;
    if (id == g_ApplicationSurface) g_ApplicationSurfaceWidth = g_ApplicationSurfaceHeight = 1;
    return Surface_Create(width, height, id) != -1;
}

// A copy in ascending order, so the caller may free surfaces while going through it.
std::vector<int32_t> Surface_Ids()
{
    std::vector<int32_t> ids;
    ids.reserve(s_surf.map.size());
    for (const auto& entry : s_surf.map) ids.push_back(entry.first);
    return ids;
}

// Frees the application surface as well, without the check that Surface_Free makes.
void Surface_FreeAll()
{
    // Nothing may stay saved on either stack once the textures are gone.
    Surface_ResetAllTargets();
    for (auto& [id, surface] : s_surf.map) {
        if (surface.texture < 0) continue;
        ForgetRecord(GR_Texture_Get(surface.texture));
        GR_Texture_Free(surface.texture);
        surface.texture = -1;
    }
    s_surf.map.clear();
    s_surf.window = nullptr;
    g_ApplicationSurface = kNoSurface;
}

// ---- targets ----

int32_t Surface_GetTarget(int target)
{
    return target >= 0 && target < kSurfaceTargetCount ? s_surf.targets[target] : -1;
}

// Counts the saved frames, not the device levels: setting the same surface twice as target 0 adds
// two frames but only one level.
int Surface_StackDepth()
{
    return int(s_surf.frames.size());
}

// Only target 0 opens a frame; the other slots change in place. With surface 7 set as target 0 and
// then 8 as target 1, the frame holds the ids from before both, so one reset takes both back. An
// id of -1 is refused here: going back is the work of Surface_ResetTarget.
bool Surface_SetTarget(int target, int32_t id)
{
    if (target < 0 || target >= kSurfaceTargetCount) return false;
    const bool change = id != s_surf.targets[target];
    if (change) {
        if (GR_Device() == nullptr) return false;
        GR_FlushBatch();
    }
    const SurfaceRecord* surface = Find(id);
    TextureRecord* record = surface != nullptr ? GR_Texture_Get(surface->texture) : nullptr;
    if (record == nullptr) return false;
    // Checked before anything is saved or switched, so a full stack leaves the target as it was.
    if (int(s_surf.frames.size()) >= kSurfaceStackMax) return false;

    if (target != 0) {
        if (!change) return true;
        s_surf.targets[target] = id;
        return GR_SetRenderTarget(target, record);
    }

    SurfaceStackFrame frame;
    GR_GetViewport(frame.viewport);
    GR_GetViewRect(frame.view);
    frame.orthographic = GR_GetProjectionFacts().orthographic;
    std::memcpy(frame.targets, s_surf.targets, sizeof(frame.targets));
    // Pushed even when the target stays the same, so that each successful set is matched by one
    // reset.
    s_surf.frames.push_back(frame);
    if (change) {
        if (!GR_PushRenderTargets()) {
            Error_ReportRuntime(
                "surface stack is full - ensure surface_reset_target() is called for each surface_set_target().",
                false);
            return false;
        }
        if (record != s_surf.current[0] && !GR_SetRenderTarget(0, record)) return false;
        GR_SetViewport(0, 0, surface->width, surface->height);
        // The whole surface without rotation: 320 by 240 gives the view 0, 0, 320, 240 with angle
        // 0.
        const float view[5] = {0.0f, 0.0f, float(surface->width), float(surface->height), 0.0f};
        ApplyViewSetup(view);
        s_surf.targets[0] = id;
        GR_CullRect_Invalidate();
    }
    return true;
}

// Undoes the latest set of target 0. False means that no frame was popped, which ends the loop in
// Surface_ResetAllTargets.
bool Surface_ResetTarget()
{
    if (s_surf.frames.empty()) {
        s_surf.targets[0] = -1;
        return false;
    }
    // A copy, as the frame is popped before its view and viewport are used.
    const SurfaceStackFrame frame = s_surf.frames.back();
    bool change = false;
    // Every slot is compared, since extra targets set after the frame was saved have to be undone
    // too.
    for (int i = kSurfaceTargetCount - 1; i >= 0; --i)
        if (s_surf.targets[i] != frame.targets[i]) change = true;
    if (change) {
        if (GR_Device() == nullptr) return false;
        GR_FlushBatch();
        // The device goes first: if it fails, the frame is still there and the ids are unchanged.
        if (!GR_PopRenderTargets()) return false;
    }
    s_surf.frames.pop_back();
    std::memcpy(s_surf.targets, frame.targets, sizeof(s_surf.targets));
    // Only the kind of projection comes from the frame; the depth range stays as it is now.
    const GR_ProjectionFacts facts = GR_GetProjectionFacts();
    GR_SetProjectionFacts(frame.orthographic, facts.zNear, facts.zFar);

    // The hook is asked only once the last frame is gone. If it answers true it has set its own
    // view, and the saved viewport and view must not replace it.
    const bool gui = s_surf.frames.empty() && s_surf.hooks.restoreGuiView != nullptr &&
                     s_surf.hooks.restoreGuiView();
    if (!gui && change) {
        GR_SetViewport(frame.viewport[0], frame.viewport[1], frame.viewport[2], frame.viewport[3]);
        ApplyViewSetup(frame.view);
    }
    if (change) GR_CullRect_Invalidate();
    return true;
}

void Surface_ResetAllTargets()
{
    while (!s_surf.frames.empty())
        if (!Surface_ResetTarget()) break;
    // What could not be popped in order (no device) is dropped whole.
    s_surf.frames.clear();
    GR_PopAllRenderTargets();
    for (int32_t& target : s_surf.targets) target = -1;
}

// ---- the device render-target stack ----

int GR_RenderTargetDepth()
{
    return s_surf.levelCount;
}

// Saves the current records without touching the device; the caller then sets the new target. A
// full stack changes nothing.
bool GR_PushRenderTargets()
{
    if (s_surf.levelCount >= kRenderTargetStackMax) return false;
    RenderTargetLevel& level = s_surf.levels[s_surf.levelCount++];
    std::copy(std::begin(s_surf.current), std::end(s_surf.current), level.records);
    return true;
}

// Goes on after a slot fails, so the others are still restored; the answer is false if one of them
// was refused.
bool GR_PopRenderTargets()
{
    IGRDevice* device = GR_Device();
    if (device == nullptr || s_surf.levelCount == 0) return false;
    GR_FlushBatch();
    RenderTargetLevel& level = s_surf.levels[--s_surf.levelCount];
    bool ok = true;
    const int count = DeviceTargetCount();
    for (int slot = 0; slot < count; ++slot) {
        TextureRecord* record = level.records[slot];
        // ForgetRecord looks only at levels still in use, so a popped level must not keep its
        // pointers.
        level.records[slot] = nullptr;
        if (record == s_surf.current[slot]) continue;  // nothing changes there
        if (record != nullptr && record->texture == 0) SetupD3DTexture(record);
        // Compared as the device sees them: going from the window surface to no record is 0 to 0
        // and needs no call.
        if (DeviceTarget(record) != DeviceTarget(s_surf.current[slot]) &&
            !device->SetRenderTarget(slot, DeviceTarget(record)))
            ok = false;
        s_surf.current[slot] = record;
        if (record != nullptr) record->flags |= kTexture_PendingDraw;
    }
    return ok;
}

void GR_PopAllRenderTargets()
{
    while (s_surf.levelCount > 0)
        if (!GR_PopRenderTargets()) break;
    // Without a device the saved levels are only dropped.
    for (RenderTargetLevel& level : s_surf.levels) level = RenderTargetLevel{};
    s_surf.levelCount = 0;
    // Slots can hold a record that was set without a push; these are still on the device after the
    // pops and go back to the back buffer here.
    if (IGRDevice* device = GR_Device()) {
        for (int slot = 0; slot < DeviceTargetCount(); ++slot)
            if (s_surf.current[slot] != nullptr) device->SetRenderTarget(slot, 0);
    }
    std::fill(std::begin(s_surf.current), std::end(s_surf.current), nullptr);
}

// Switches one slot without saving the old record; null selects the back buffer. A caller that
// wants the old targets back calls GR_PushRenderTargets first.
bool GR_SetRenderTarget(int slot, TextureRecord* record)
{
    IGRDevice* device = GR_Device();
    if (device == nullptr) return false;
    // The open batch was meant for the old target.
    GR_FlushBatch();
    if (record != nullptr && record->texture == 0) SetupD3DTexture(record);
    if (slot < 0 || slot >= DeviceTargetCount()) return false;
    // Only target 0 can be the window.
    if (slot != 0 && record != nullptr && record == s_surf.window) LeaveWindow();
    if (!device->SetRenderTarget(slot, DeviceTarget(record))) return false;
    // Recorded only once the device has accepted it, so current keeps matching the device.
    s_surf.current[slot] = record;
    if (record != nullptr) record->flags |= kTexture_PendingDraw;
    return true;
}

// ---- reading and copying ----

std::vector<uint32_t> GR_ReadRenderTarget(int tw, int th, int x, int y, int& w, int& h)
{
    IGRDevice* device = GR_Device();
    if (device == nullptr) return {};
    GR_FlushBatch();
    // A negative corner moves to 0 without shrinking the size: x -10 with w 50 reads columns 0 to
    // 49.
    x = std::max(x, 0);
    y = std::max(y, 0);
    const TextureRecord* target = s_surf.current[0];
    const int sourceW = target != nullptr ? target->width : g_GRDevice.backBufferWidth;
    const int sourceH = target != nullptr ? target->height : g_GRDevice.backBufferHeight;
    // The caller's w and h are cut to what is read, and the block has that size. With tw 640, x
    // 600, w 100 and a target 800 wide, w becomes the least of 100, 40 and 200, which is 40.
    w = std::min({w, tw - x, sourceW - x});
    h = std::min({h, th - y, sourceH - y});
    if (w <= 0 || h <= 0) return {};
    std::vector<uint32_t> block(size_t(w) * size_t(h));
    if (!device->ReadRenderTarget(x, y, w, h, block.data(), w * 4)) return {};
    return block;
}

std::vector<uint32_t> GR_ReadTexture(TextureRecord* record, int x, int y, int w, int h)
{
    IGRDevice* device = GR_Device();
    if (device == nullptr || record == nullptr) return {};
    GR_FlushBatch();
    y = std::max(y, 0);
    // The block is as large as asked: a size no image can have is refused
    // before anything is allocated for it.
    if (w <= 0 || h <= 0 || int64_t(w) * h > kImageMaxPixels) return {};
    if (record->texture == 0 && !SetupD3DTexture(record)) return {};
    x = std::max(x, 0);
    // Only the part inside the texture is read, but the block keeps the size asked for. At x 50
    // with w 32 in a texture 64 wide, 14 pixels of each row are filled and the other 18 stay 0.
    const int rw = std::min(w, record->width - x), rh = std::min(h, record->height - y);
    if (rw <= 0 || rh <= 0) return {};
    std::vector<uint32_t> block(size_t(w) * size_t(h), 0);
    // Pixels kept in memory answer without a device read.
    if (!record->pixels.empty()) {
        CopyRows(block.data(), size_t(w), &record->pixels[size_t(y) * size_t(record->width) + size_t(x)],
                 size_t(record->width), rw, rh);
        return block;
    }
    // The pitch is that of the block asked for, in bytes, so shorter rows still land at the right
    // places.
    if (!device->ReadTexture(record->texture, x, y, rw, rh, block.data(), w * 4)) return {};
    return block;
}

bool GR_WriteTexture(const uint32_t* pixels, TextureRecord* record, int x, int y, int w, int h)
{
    IGRDevice* device = GR_Device();
    if (device == nullptr || record == nullptr || pixels == nullptr || w <= 0 || h <= 0) return false;
    GR_FlushBatch();
    if (record->texture == 0 && !SetupD3DTexture(record)) return false;
    // Clips the rectangle on all sides. With x -3 and w 10 on a wide enough texture, left is 0 and
    // rw is 7, and first skips 3 pixels of each source row.
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int rw = std::min(x + w, record->width) - left, rh = std::min(y + h, record->height) - top;
    if (rw <= 0 || rh <= 0) return false;
    const uint32_t* first = pixels + size_t(top - y) * size_t(w) + size_t(left - x);
    // Pixels kept in memory are changed before the upload; otherwise GR_ReadTexture, which prefers
    // them, would go on answering the old image.
    if (!record->pixels.empty()) {
        CopyRows(&record->pixels[size_t(top) * size_t(record->width) + size_t(left)], size_t(record->width), first,
                 size_t(w), rw, rh);
        return Texture_UpdateRect(record, left, top, rw, rh);
    }
    record->flags |= kTexture_PendingDraw;
    return device->UpdateTexture(record->texture, left, top, rw, rh, first, w * 4);
}

bool GR_CopyTextureRect(TextureRecord* dest, int dx, int dy, TextureRecord* source, int sx, int sy, int w,
                        int h)
{
    IGRDevice* device = GR_Device();
    if (device == nullptr || dest == nullptr || source == nullptr) return false;
    if (dest->texture == 0) SetupD3DTexture(dest);
    if (source->texture == 0) SetupD3DTexture(source);
    GR_FlushBatch();
    // Cutting one side moves the other by as much: sx -4, dx 10, w 20 become 0, 14 and 16. The
    // destination is cut second, which can only raise sx and sy, so they stay at 0 or above.
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    if (dx < 0) { sx -= dx; w += dx; dx = 0; }
    if (dy < 0) { sy -= dy; h += dy; dy = 0; }
    // The right and bottom edges are cut last, once both corners are final.
    w = std::min({w, source->width - sx, dest->width - dx});
    h = std::min({h, source->height - sy, dest->height - dy});
    if (w < 1 || h < 1) return false;
    if (!device->CopyRect(source->texture, sx, sy, w, h, dest->texture, dx, dy)) return false;
    dest->flags |= kTexture_PendingDraw;
    return true;
}

std::vector<uint32_t> Surface_GrabPixels(int32_t id, int x, int y, int w, int h)
{
    const SurfaceRecord* surface = Find(id);
    // Taken through Surface_GetTexture, so that a surface that is the window gets its latest
    // drawing copied in first.
    TextureRecord* record = GR_Texture_Get(Surface_GetTexture(id));
    if (GR_Device() == nullptr || record == nullptr) return {};
    if (w <= 0 || h <= 0 || int64_t(w) * h > kImageMaxPixels) return {};
    GR_FlushBatch();
    // A corner far out is summed wide with the size.
    const int64_t farX = int64_t(x) + w, farY = int64_t(y) + h;
    if (x >= 0 && y >= 0 && farX <= surface->width && farY <= surface->height)
        return GR_ReadTexture(record, x, y, w, h);
    g_pDebugConsole->Output("Trying to grab data from outside surface bounds: x = %d, y = %d, w = %d, h = %d\n", x,
                            y, w, h);
    std::vector<uint32_t> block(size_t(w) * size_t(h), 0);
    // The part inside is read and placed where it belongs. For a 100 by 100 surface with x -10 and
    // w 50, left is 0 and right is 40, and those 40 columns go into the block from column 10.
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = int(std::min<int64_t>(farX, surface->width));
    const int bottom = int(std::min<int64_t>(farY, surface->height));
    // No overlap, or a failed read below, gives a block of zeros in the size asked for, unlike the
    // empty answer for a missing device or texture.
    if (right <= left || bottom <= top) return block;
    const std::vector<uint32_t> inside = GR_ReadTexture(record, left, top, right - left, bottom - top);
    if (inside.empty()) return block;
    CopyRows(&block[size_t(top - y) * size_t(w) + size_t(left - x)], size_t(w), inside.data(), size_t(right - left),
             right - left, bottom - top);
    return block;
}
