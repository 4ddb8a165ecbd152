#include "world/Room_Draw.h"

#include <algorithm>
#include <cmath>

#include "code/Code_Error.h"
#include "code/GameData_Info.h"
#include "draw/Camera_Class.h"
#include "draw/Colour.h"
#include "draw/Draw_State.h"
#include "draw/GR_TPE.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "foundation/Game_State.h"
#include "foundation/Profiler.h"
#include "foundation/RValue.h"
#include "foundation/Shell_Services.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Surface.h"
#include "world/Event_Lists.h"
#include "world/Gui_Settings.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Layer_Draw.h"
#include "world/Layer_Script.h"
#include "world/Object_Main.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/Tile_Main.h"
#include "world/World_Services.h"

RoomDrawState g_RoomDraw;

namespace {

RoomDrawHooks s_hooks;

constexpr int32_t kDrawNormal = 0;
constexpr int32_t kDrawGui = 64;
constexpr int32_t kDrawBegin = 72;
constexpr int32_t kDrawEnd = 73;
constexpr int32_t kDrawGuiBegin = 74;
constexpr int32_t kDrawGuiEnd = 75;
constexpr int32_t kDrawPre = 76;
constexpr int32_t kDrawPost = 77;

// Below this a particle depth counts as none.
constexpr float kNoParticleDepth = -1e8f;
// Depths of 2D drawing kept in front of the far plane.
constexpr float kBackgroundDepth = 12000.0f;
constexpr float kForegroundDepth = -12000.0f;
constexpr float kAfterForegroundDepth = -13000.0f;
constexpr float kMaxItemDepth = 11000.0f;

void WindowSize(int32_t& width, int32_t& height)
{
    width = g_GRDevice.backBufferWidth;
    height = g_GRDevice.backBufferHeight;
}

RoomDrawRect WholeWindow()
{
    int32_t w, h;
    WindowSize(w, h);
    return {0.0f, 0.0f, float(w), float(h)};
}

uint32_t WindowClearColour()
{
    const uint32_t colour = s_hooks.windowColour != nullptr ? s_hooks.windowColour() : 0;
    return (colour & 0xFFFFFFu) | 0xFF000000u;
}

void SetCurrentRect(const RoomDrawRect& rect)
{
    g_RoomDraw.viewRect = rect;
    GR_CullRect_Invalidate();
}

bool Drawable(const CInstance* instance)
{
    return !instance->marked && !instance->deactivated && instance->visible;
}

bool HasDrawEvent(const CInstance* instance, int32_t type, int32_t subtype)
{
    return instance->object != nullptr && Object_HasEvent(instance->object, type, subtype);
}

// The instance's own sprite: the simple draw when nothing transforms it.
void DrawOwnSprite(CInstance* instance, bool truncateFrame)
{
    CSprite* sprite = Sprite_Data(instance->sprite_index);
    if (sprite == nullptr) return;
    const float index =
        truncateFrame ? std::trunc(instance->image_index) : std::floor(instance->image_index);
    const int32_t frame = Real_TruncToInt32(index);
    if (instance->image_xscale == 1.0f && instance->image_yscale == 1.0f &&
        instance->image_angle == 0.0f && instance->image_blend == 0xFFFFFF &&
        instance->image_alpha == 1.0f) {
        CSprite_DrawSimple(sprite, frame, instance->x, instance->y);
        return;
    }
    CSprite_DrawExt(sprite, frame, instance->x, instance->y, instance->image_xscale,
                    instance->image_yscale, instance->image_angle,
                    Colour_SwapRedBlue(uint32_t(instance->image_blend)) & 0xFFFFFFu,
                    instance->image_alpha);
}

// One instance: its draw event, else its own sprite. Destroyed, deactivated
// and invisible instances are passed over. Without any object that has a
// draw event (anyDrawEvent false) no instance's object is looked at.
void DrawInstance(CInstance* instance, bool truncateFrame, bool anyDrawEvent)
{
    if (!Drawable(instance)) return;
    if (anyDrawEvent && HasDrawEvent(instance, EVENT_DRAW, kDrawNormal)) {
        CInstance* saved = g_RoomDraw.drawingInstance;
        g_RoomDraw.drawingInstance = instance;
        World_PerformEvent(instance, instance, EVENT_DRAW, kDrawNormal);
        g_RoomDraw.drawingInstance = saved;
        return;
    }
    DrawOwnSprite(instance, truncateFrame);
}

// An instance on a layer: the same as in the merged walk, its frame floored.
void DrawLayerInstance(CInstance* instance)
{
    DrawInstance(instance, false, true);
}

float ParticleMaxDepth()
{
    const float depth = s_hooks.particleMaxDepth != nullptr ? s_hooks.particleMaxDepth() : -1e9f;
    return depth <= kNoParticleDepth ? -1e9f : depth;
}

float ParticleNextDepth(float depth)
{
    const float next =
        s_hooks.particleNextDepth != nullptr ? s_hooks.particleNextDepth(depth) : -1e9f;
    return next <= kNoParticleDepth ? -1e9f : next;
}

void DrawParticles(float depth)
{
    GR_SetDepth(std::min(depth, kMaxItemDepth));
    if (s_hooks.particleDrawAtDepth != nullptr) s_hooks.particleDrawAtDepth(depth);
}

// Whether the tile's rectangle touches the view rectangle, edges inclusive.
bool TileTouches(const RoomTile& tile, const RoomDrawRect& view)
{
    float x1 = tile.x, x2 = tile.x + float(tile.width) * tile.xscale;
    float y1 = tile.y, y2 = tile.y + float(tile.height) * tile.yscale;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    return x2 >= view.left && x1 <= view.right && y2 >= view.top && y1 <= view.bottom;
}

void DrawTile(const RoomTile& tile, const RoomDrawRect& view)
{
    if (!Tile_BackgroundExists(tile.background) || !TileTouches(tile, view)) return;
    GR_SetDepth(std::min(tile.depth, kMaxItemDepth));
    if (s_hooks.drawBackgroundPart == nullptr) return;
    s_hooks.drawBackgroundPart(tile.background, tile.left, tile.top, tile.width, tile.height,
                               tile.x, tile.y, tile.xscale, tile.yscale, tile.blend, tile.alpha);
}

// Tiles, instances and self-drawing particle systems back to front. At equal
// depth an instance comes before a particle system and a tile, and a
// particle system before a tile.
void DrawMerged(CRoom* room, const RoomDrawRect& view)
{
    const RoomTileArray& tiles = room->m_Tiles;
    CInstance* instance = room->m_Active.GetLast();
    const bool anyDrawEvent = Event_AnyListed(EVENT_DRAW, kDrawNormal);
    int32_t tileIndex = 0;
    float particleDepth = ParticleMaxDepth();
    const bool instancesOnly =
        tiles.count == 0 && particleDepth <= kNoParticleDepth && instance != nullptr;
    if (instancesOnly) {
        // Nothing to merge with: straight back to front.
        RoomWalkAhead ahead(room, true);
        while (instance != nullptr) {
            ahead.Step();
            CInstance* previous = instance->room_list_prev;
            if (GR_Get3DMode()) GR_SetDepth(std::min(instance->depth, kMaxItemDepth));
            DrawInstance(instance, true, anyDrawEvent);
            instance = previous;
        }
        GR_FlushBatch();
        return;
    }
    RoomWalkAhead ahead(room, true);
    for (;;) {
        const bool haveInstance = instance != nullptr;
        const bool haveTile = tileIndex < tiles.count;
        const bool haveParticles = particleDepth > kNoParticleDepth;
        if (!haveInstance && !haveTile && !haveParticles) break;
        const RoomTile* tile = haveTile ? &tiles.tiles[tileIndex] : nullptr;
        if (tile != nullptr && !tile->visible) {
            ++tileIndex;
            continue;
        }
        if (haveParticles && (!haveInstance || particleDepth > instance->depth) &&
            (tile == nullptr || particleDepth >= tile->depth)) {
            DrawParticles(particleDepth);
            particleDepth = ParticleNextDepth(particleDepth);
            continue;
        }
        if (haveInstance && (tile == nullptr || instance->depth >= tile->depth)) {
            ahead.Step();
            CInstance* previous = instance->room_list_prev;
            if (Drawable(instance)) GR_SetDepth(std::min(instance->depth, kMaxItemDepth));
            DrawInstance(instance, false, anyDrawEvent);
            instance = previous;
            continue;
        }
        DrawTile(*tile, view);
        ++tileIndex;
    }
    GR_FlushBatch();
}

void DrawBackgroundSlots(CRoom* room, const RoomDrawRect& view, bool foregrounds)
{
    for (const RoomBackground& slot : room->m_Backgrounds) {
        if (!slot.visible || slot.foreground != foregrounds || !Tile_BackgroundExists(slot.index))
            continue;
        if (s_hooks.drawBackgroundTiled != nullptr)
            s_hooks.drawBackgroundTiled(slot, view.left, view.top, view.right - view.left,
                                        view.bottom - view.top);
    }
}

void SetWholeWindowView()
{
    int32_t w, h;
    WindowSize(w, h);
    GR_SetViewport(0, 0, w, h);
    GR_D3D_SetViewProjection(0.0f, 0.0f, float(w), float(h), 0.0f);
}

// With the newer runtime model a view is drawn through the camera it names:
// active while it draws, its scripts around it. False when it names none.
bool DrawThroughCamera(int32_t cameraId)
{
    CCamera* camera = CCameraManager_GetCamera(cameraId);
    if (camera == nullptr) return false;
    CCameraManager_SetActive(camera->id);
    CCamera_RunBeginScript(camera);
    CCamera_Apply(camera);
    // The room rectangle the camera shows, as its apply worked it out.
    const GR_IntRect area = GR_GetViewArea();
    Room_DrawView({float(area.left), float(area.top), float(area.right), float(area.bottom)});
    CCamera_RunEndScript(camera);
    CCameraManager_SetActive(-1);
    return true;
}

void DrawViews(CRoom* room)
{
    if (room->m_ClearViewBackground) GR_D3D_Clear(WindowClearColour(), 1.0f, 0, kGR_ClearColour);
    if (g_NewerRuntimeModel) {
        // Every camera moves before any view is drawn.
        for (int32_t i = 0; i < 8; ++i) {
            if (!room->m_Views[i].visible) continue;
            g_ViewCurrent = i;
            if (CCamera* camera = CCameraManager_GetCamera(room->m_Views[i].cameraId)) CCamera_Update(camera);
        }
    }
    for (int32_t i = 0; i < 8; ++i) {
        const RoomView& view = room->m_Views[i];
        if (!view.visible) continue;
        g_ViewCurrent = i;
        const float sx = g_RoomDraw.portScaleX, sy = g_RoomDraw.portScaleY;
        // A view with a surface of its own draws into all of it.
        const bool ownSurface = view.surfaceId != -1 && Surface_Exists(view.surfaceId);
        if (ownSurface) {
            GR_FlushBatch();
            Surface_SetTarget(0, view.surfaceId);
            GR_SetViewport(0, 0, Surface_GetWidth(view.surfaceId), Surface_GetHeight(view.surfaceId));
        } else {
            GR_SetViewport(Real_TruncToInt32(double(view.portX) * sx), Real_TruncToInt32(double(view.portY) * sy),
                           Real_TruncToInt32(double(view.portW) * sx), Real_TruncToInt32(double(view.portH) * sy));
        }
        if (!g_NewerRuntimeModel || !DrawThroughCamera(view.cameraId)) {
            GR_D3D_SetViewProjection(view.viewX, view.viewY, view.viewW, view.viewH, view.angle);
            Room_DrawView({view.viewX, view.viewY, view.viewX + view.viewW, view.viewY + view.viewH});
        }
        if (ownSurface) Surface_ResetTarget();
        g_RoomDraw.portScaleX = sx;
        g_RoomDraw.portScaleY = sy;
    }
    GR_FlushBatch();
}

// A room without views: the whole room, through the default camera where
// the newer runtime model has one.
void DrawWholeRoom(CRoom* room)
{
    g_ViewCurrent = 0;
    GR_FlushBatch();
    GR_SetViewport(0, 0, g_ApplicationSurfaceWidth, g_ApplicationSurfaceHeight);
    if (g_NewerRuntimeModel) {
        if (CCamera* camera = CCameraManager_GetCamera(g_DefaultCamera)) {
            camera->viewX = camera->viewY = 0.0f;
            camera->viewWidth = float(room->m_Width);
            camera->viewHeight = float(room->m_Height);
            CCamera_Rebuild(camera);
            if (DrawThroughCamera(camera->id)) return;
        }
    }
    GR_D3D_SetViewProjection(0.0f, 0.0f, float(room->m_Width), float(room->m_Height), 0.0f);
    Room_DrawView({0.0f, 0.0f, float(room->m_Width), float(room->m_Height)});
}

// The application surface of this frame, made or resized as asked; false
// when there is none and the room draws straight into the back buffer.
bool KeepApplicationSurface(int32_t windowW, int32_t windowH)
{
    const bool enabled = s_hooks.appSurfaceEnabled == nullptr || s_hooks.appSurfaceEnabled();
    if (!enabled || GR_Device() == nullptr) {
        if (Surface_Exists(g_ApplicationSurface)) Surface_Free(g_ApplicationSurface, true);
        g_ApplicationSurface = kNoSurface;
        g_ApplicationSurfaceWidth = windowW;
        g_ApplicationSurfaceHeight = windowH;
        return false;
    }
    if (!Surface_Exists(g_ApplicationSurface)) {
        const int32_t id = Surface_Create(windowW, windowH, -1);
        g_ApplicationSurface = id < 0 ? kNoSurface : id;
        g_ApplicationSurfaceWidth = windowW;
        g_ApplicationSurfaceHeight = windowH;
        if (id < 0) return false;
    }
    if (g_ApplicationSurfaceResizePending) {
        g_ApplicationSurfaceResizePending = false;
        if (!Surface_Resize(g_ApplicationSurface, g_ApplicationSurfacePendingWidth,
                            g_ApplicationSurfacePendingHeight)) {
            g_ApplicationSurface = kNoSurface;
            g_ApplicationSurfaceWidth = windowW;
            g_ApplicationSurfaceHeight = windowH;
            return false;
        }
    }
    return true;
}

// Whether this frame may draw the room straight into the window instead of
// into the application surface: only when nothing could tell the two apart.
// The surface is shown 1:1 over the whole window, and the window shows
// nothing but the surface: no pre-draw output beneath it, no post-draw output
// that the surface would cover. Reads and writes of the surface during the
// frame are kept exact by the surface itself.
bool WindowFrameAllowed(int32_t windowW, int32_t windowH)
{
    return g_ApplicationSurfaceDrawn && Surface_GetWidth(g_ApplicationSurface) == windowW &&
           Surface_GetHeight(g_ApplicationSurface) == windowH && !Event_AnyListed(EVENT_DRAW, kDrawPre) &&
           !Event_AnyListed(EVENT_DRAW, kDrawPost);
}

// Whether the room's drawing starts by clearing the whole surface; else it
// draws over what the surface holds.
bool RoomClearsWholeSurface(const CRoom* room)
{
    return room->m_ViewsEnabled ? room->m_ClearViewBackground : room->m_ShowColour;
}

// The application surface drawn into the window, its aspect kept when the
// game asks for it (the bars stay as the frame's clear left them).
void DrawApplicationSurface(int32_t windowW, int32_t windowH)
{
    const int32_t texture = Surface_GetTexture(g_ApplicationSurface);
    const int32_t sw = Surface_GetWidth(g_ApplicationSurface);
    const int32_t sh = Surface_GetHeight(g_ApplicationSurface);
    if (texture < 0 || sw <= 0 || sh <= 0) return;
    GR_FlushBatch();
    const uint32_t flags = g_GameDataHeader.infoFlags;
    const bool keepAspect = (flags & 0x10u) != 0, plainStates = (flags & 0x8u) != 0;
    // The surface holds the finished frame: blended over the window again, a
    // pixel drawn at half alpha would come out darker than it was drawn.
    GR_State_Push();
    GR_RenderState_Set(kGR_RS_AlphaBlend, 0);
    GR_RenderState_Set(kGR_RS_AlphaTest, 0);
    if (plainStates) {
        for (int state : {kGR_RS_CullMode, kGR_RS_ZTest, kGR_RS_Lighting, kGR_RS_Fog, kGR_RS_StencilEnable})
            GR_RenderState_Set(state, 0);
    }
    float x = 0.0f, y = 0.0f, w = float(windowW), h = float(windowH);
    if (keepAspect) {
        const float ratio = float(sw) / float(sh);
        if (h > w / ratio) {
            h = w * float(sh) / float(sw);
            y = (float(windowH) - h) * 0.5f;
        } else if (h < w / ratio) {
            w = h * ratio;
            x = (float(windowW) - w) * 0.5f;
        }
    }
    GR_Texture_DrawExt(texture, 0.0f, 0.0f, x, y, w / float(sw), h / float(sh), 0.0f, 0xFFFFFF, 1.0f);
    GR_FlushBatch();
    GR_State_Pop();
}

void DrawCursor()
{
    if (!Sprite_Exists(g_CursorSprite)) return;
    int32_t x = 0, y = 0;
    if (s_hooks.mousePosition != nullptr) s_hooks.mousePosition(&x, &y);
    SetWholeWindowView();
    const int32_t frame = s_hooks.cursorFrame != nullptr ? s_hooks.cursorFrame() : 0;
    CSprite_DrawExt(Sprite_Data(g_CursorSprite), frame, float(x), float(y), 1.0f, 1.0f, 0.0f,
                    0xFFFFFF, 1.0f);
}

// A view following an instance: the new position on one axis.
float FollowAxis(float viewPos, float viewSize, float target, int32_t border, int32_t roomSize,
                 int32_t speed)
{
    float pos = viewPos;
    if (2.0f * float(border) >= viewSize) {
        pos = target - viewSize / 2.0f;
    } else if (viewPos > target - float(border)) {
        pos = target - float(border);
    } else if (target + float(border) > viewPos + viewSize) {
        pos = target + float(border) - viewSize;
    }
    if (pos < 0.0f) pos = 0.0f;
    if (pos + viewSize > float(roomSize)) pos = float(roomSize) - viewSize;
    if (speed >= 0) {
        if (pos > viewPos + float(speed)) pos = viewPos + float(speed);
        if (pos < viewPos - float(speed)) pos = viewPos - float(speed);
    }
    return pos;
}

CInstance* FollowedInstance(int32_t following)
{
    if (following < 0) return nullptr;
    if (following > 99999) return Instance_FindById(following);
    CObject* object = Object_Get(following);
    if (object == nullptr) return nullptr;
    // An object stands for its children's instances too, as in every other
    // object target: a view that follows a parent follows whichever of its
    // kinds is in the room.
    for (SLinkedListNode<CInstance>* node = object->descendant_instances.GetFirst(); node != nullptr;
         node = node->m_pNext) {
        if (Instance_IsLive(node->m_pValue)) return node->m_pValue;
    }
    return nullptr;
}

// The draw pass over a room with layers: each visible layer from the greatest
// depth, its shader and scripts around the event on its instances in element
// order. A deactivated instance ends its layer's walk.
bool LayerDrawPass(CRoom* room, int32_t type, int32_t subtype, bool clear)
{
    bool cleared = false;
    for (CLayer* layer = room->m_Layers.last; layer != nullptr;) {
        CLayer* previous = layer->prev;
        if (!layer->visible) {
            layer = previous;
            continue;
        }
        Layer_BeginDraw(layer, type, subtype);
        for (CLayerElement* e = layer->first; e != nullptr;) {
            CLayerElement* next = e->next;
            CInstance* instance = e->kind == kLayerInstance ? static_cast<CLayerInstanceElement*>(e)->instance : nullptr;
            if (instance != nullptr && instance->deactivated) break;
            if (instance != nullptr && Drawable(instance) && HasDrawEvent(instance, type, subtype)) {
                if (clear && !cleared) {
                    GR_D3D_Clear(WindowClearColour(), 1.0f, 0, kGR_ClearColour | kGR_ClearDepth | kGR_ClearStencil);
                    cleared = true;
                }
                World_PerformEvent(instance, instance, type, subtype);
            }
            e = next;
        }
        Layer_EndDraw(layer, type, subtype);
        layer = previous;
    }
    return cleared;
}

} // namespace

void Room_SetDrawHooks(const RoomDrawHooks& hooks)
{
    s_hooks = hooks;
}

const RoomDrawHooks& Room_GetDrawHooks()
{
    return s_hooks;
}

void Room_InitDrawState()
{
    g_RoomDraw = RoomDrawState();
    g_ViewCurrent = 0;
}

bool Event_PreDrawPass(const RoomDrawRect& rect, int32_t type, int32_t subtype, bool clear)
{
    SetCurrentRect(rect);
    if (Run_Room == nullptr) return false;
    // No object has the event: no instance needs looking at, and while no
    // layer has a script there is nothing else to run either.
    const bool listed = Event_AnyListed(type, subtype);
    if (Run_Room->m_Layers.first != nullptr && (listed || Layer_ScriptInstance() != nullptr))
        return LayerDrawPass(Run_Room, type, subtype, clear && listed);
    if (!listed) return false;
    bool cleared = false;
    for (CInstance* instance = Run_Room->m_Active.GetLast(); instance != nullptr;) {
        CInstance* previous = instance->room_list_prev;
        if (Drawable(instance) && HasDrawEvent(instance, type, subtype)) {
            if (clear && !cleared) {
                GR_D3D_Clear(WindowClearColour(), 1.0f, 0,
                             kGR_ClearColour | kGR_ClearDepth | kGR_ClearStencil);
                cleared = true;
            }
            World_PerformEvent(instance, instance, type, subtype);
        }
        instance = previous;
    }
    return cleared;
}

void Event_DrawPass(const RoomDrawRect& rect, int32_t type, int32_t subtype)
{
    Event_PreDrawPass(rect, type, subtype, false);
}

void Room_DrawView(const RoomDrawRect& view)
{
    CRoom* room = Run_Room;
    if (room == nullptr) return;
    SetCurrentRect(view);
    uint32_t flags = (GR_Get3DMode() || g_NewerRuntimeModel) ? kGR_ClearDepth : 0;
    uint32_t colour = 0;
    if (room->m_ShowColour) {
        colour = (uint32_t(room->m_Colour) & 0xFFFFFFu) | 0xFF000000u;
        flags |= kGR_ClearColour;
    }
    if (flags != 0) GR_D3D_Clear(colour, 1.0f, 0, flags | kGR_ClearDepth | kGR_ClearStencil);
    Event_DrawPass(view, EVENT_DRAW, kDrawBegin);

    if (room->m_Layers.first != nullptr) {
        Layer_DrawRoom(room, view, DrawLayerInstance);
    } else {
        GR_SetDepth(kBackgroundDepth);
        DrawBackgroundSlots(room, view, false);
        DrawMerged(room, view);
        GR_SetDepth(kForegroundDepth);
        DrawBackgroundSlots(room, view, true);
    }
    GR_SetDepth(kAfterForegroundDepth);

    Event_DrawPass(view, EVENT_DRAW, kDrawEnd);
}

void View_FollowInstances()
{
    CRoom* room = Run_Room;
    if (room == nullptr || !room->m_ViewsEnabled) return;
    for (RoomView& view : room->m_Views) {
        if (!view.visible) continue;
        // Cameras follow in the newer runtime model.
        CInstance* followed = g_NewerRuntimeModel ? nullptr : FollowedInstance(view.objectFollowing);
        if (followed == nullptr) continue;
        Instance_RefreshBBox(followed);
        const float tx = std::floor(followed->x), ty = std::floor(followed->y);
        view.viewX = FollowAxis(view.viewX, view.viewW, tx, view.borderH, room->m_Width, view.speedH);
        view.viewY = FollowAxis(view.viewY, view.viewH, ty, view.borderV, room->m_Height, view.speedV);
    }
}

void View_UpdateFollow()
{
    CRoom* room = Run_Room;
    if (room == nullptr || !room->m_ViewsEnabled) return;
    View_FollowInstances();
    float minLeft = 999999.0f, minTop = 999999.0f, maxRight = -999999.0f, maxBottom = -999999.0f;
    for (const RoomView& view : room->m_Views) {
        if (!view.visible) continue;
        minLeft = std::min(minLeft, float(view.portX));
        minTop = std::min(minTop, float(view.portY));
        maxRight = std::max(maxRight, float(int64_t(view.portX) + view.portW));
        maxBottom = std::max(maxBottom, float(int64_t(view.portY) + view.portH));
    }
    if (maxRight > minLeft && maxBottom > minTop) {
        g_RoomDraw.portScaleX = float(g_ApplicationSurfaceWidth) / (maxRight - minLeft);
        g_RoomDraw.portScaleY = float(g_ApplicationSurfaceHeight) / (maxBottom - minTop);
    }
}

void GUI_SetupProjection()
{
    int32_t w, h;
    WindowSize(w, h);
    GR_SetViewport(0, 0, w, h);
    const RoomDrawRect rect = GUI_UpdateTransform();
    GR_D3D_SetViewProjection(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0.0f);
    g_RoomDraw.guiRect = rect;
    GR_CullRect_Invalidate();
}

void Room_Draw()
{
    ProfilerScope measured(kSectionDrawTheRoom);
    CRoom* room = Run_Room;
    if (room == nullptr) return;

    int32_t windowW, windowH;
    WindowSize(windowW, windowH);
    const bool appSurfaceActive = KeepApplicationSurface(windowW, windowH);
    // Only a room that clears its whole surface is drawn straight into the
    // window: one that draws over the last frame would need the surface
    // copied into the window first and back out after, two whole-frame
    // copies, where drawing into the surface needs the one draw of it.
    const bool windowFrame = appSurfaceActive && RoomClearsWholeSurface(room) &&
                             WindowFrameAllowed(windowW, windowH) && Surface_BeginWindowFrame(g_ApplicationSurface);

    const bool threeDBeforePreDraw = GR_Get3DMode();
    if (g_NewerRuntimeModel) GR_Set3DMode(false);
    SetWholeWindowView();
    g_RoomDraw.portScaleX = g_RoomDraw.portScaleY = 1.0f;
    // The window is cleared whole before anything draws into it: what the
    // pre-draw pass would clear to, and a frame the device can draw straight
    // into the window's own buffer since it needs nothing of the last one.
    // A surface drawn straight into the window covers all of it: there the
    // clear would only be drawn over.
    const bool clearFlag = room->m_ClearDisplayBuffer && appSurfaceActive && !windowFrame;
    if (clearFlag)
        GR_D3D_Clear(WindowClearColour(), 1.0f, 0, kGR_ClearColour | kGR_ClearDepth | kGR_ClearStencil);
    Event_PreDrawPass(WholeWindow(), EVENT_DRAW, kDrawPre, false);
    if (g_NewerRuntimeModel) GR_Set3DMode(threeDBeforePreDraw);

    if (appSurfaceActive) Surface_SetTarget(0, g_ApplicationSurface);
    View_UpdateFollow();
    Room_SortTiles(&room->m_Tiles);

    if (room->m_ViewsEnabled) DrawViews(room);
    else DrawWholeRoom(room);
    if (appSurfaceActive) Surface_ResetTarget();
    // Still in the window, the surface needs no drawing there.
    const bool surfaceInWindow = Surface_EndWindowFrame();

    // Whole window again for the post-draw and GUI passes, 3D mode off.
    SetWholeWindowView();
    const bool threeD = GR_Get3DMode();
    GR_Set3DMode(false);
    const float savedScaleX = g_RoomDraw.portScaleX, savedScaleY = g_RoomDraw.portScaleY;
    g_RoomDraw.portScaleX = g_RoomDraw.portScaleY = 1.0f;

    Event_DrawPass(WholeWindow(), EVENT_DRAW, kDrawPost);

    // A target left set by game code would swallow the rest of the frame and
    // every frame after it: report it, take the stack down and go on.
    const int32_t stackDepth =
        s_hooks.surfaceStackDepth != nullptr ? s_hooks.surfaceStackDepth() : 0;
    if (stackDepth != 0) {
        Error_Show("Unbalanced surface stack. You MUST use surface_reset_target() for each set.",
                   false);
        if (s_hooks.resetSurfaceStack != nullptr) s_hooks.resetSurfaceStack();
    }

    g_RoomDraw.portScaleX = savedScaleX;
    g_RoomDraw.portScaleY = savedScaleY;
    GR_SetDepth(0.0f);
    if (appSurfaceActive && g_ApplicationSurfaceDrawn && !surfaceInWindow) {
        SetWholeWindowView();
        DrawApplicationSurface(windowW, windowH);
    }

    g_RoomDraw.insideGui = true;
    GUI_SetupProjection();
    SetCurrentRect(g_RoomDraw.guiRect);
    Event_DrawPass(g_RoomDraw.guiRect, EVENT_DRAW, kDrawGuiBegin);
    Event_DrawPass(g_RoomDraw.guiRect, EVENT_DRAW, kDrawGui);
    Event_DrawPass(g_RoomDraw.guiRect, EVENT_DRAW, kDrawGuiEnd);
    g_RoomDraw.insideGui = false;

    DrawCursor();

    if (threeD) GR_Set3DMode(true);
    g_ViewCurrent = 0;
}
