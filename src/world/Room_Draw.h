// Drawing one frame of the running room: the pre-draw pass, each visible view
// (backgrounds, tiles, instances and self-drawing particle systems merged by
// depth, foregrounds), the post-draw pass and the GUI pass, and the view
// following before it. The room owns what is drawn; this module owns only the
// drawing state below. Main thread only.
#pragma once

#include <cstdint>

class CInstance;
class CRoom;
struct RoomBackground;

// A rectangle in room coordinates.
struct RoomDrawRect {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

// What room drawing needs of assets and services that install themselves
// later. A null member is "none": no background exists, no particle system
// draws itself, the surface stack is empty.
struct RoomDrawHooks {
    // A background slot drawn tiled over the view rectangle (left, top, width, height).
    void (*drawBackgroundTiled)(const RoomBackground& slot, float left, float top, float width,
                                float height) = nullptr;
    // Part of a background (a tile): the source rectangle placed at (x, y).
    void (*drawBackgroundPart)(int32_t background, int32_t left, int32_t top, int32_t width,
                               int32_t height, float x, float y, float xscale, float yscale,
                               int32_t blend, float alpha) = nullptr;
    // Self-drawing particle systems: the greatest depth (-1e9 none), the next
    // lower one (-1e9 none), and drawing those within 0.01 of a depth.
    float (*particleMaxDepth)() = nullptr;
    float (*particleNextDepth)(float depth) = nullptr;
    void (*particleDrawAtDepth)(float depth) = nullptr;
    // A particle-system layer element's system, when it draws itself.
    void (*particleDrawElement)(int32_t system) = nullptr;
    // Depth of the surface stack, and taking every surface off it.
    int32_t (*surfaceStackDepth)() = nullptr;
    void (*resetSurfaceStack)() = nullptr;
    // The pointer in window coordinates (the cursor sprite's place), and the
    // cursor's image index (the step counter).
    void (*mousePosition)(int32_t* x, int32_t* y) = nullptr;
    int32_t (*cursorFrame)() = nullptr;
    // The window colour the frame is cleared to (engine colour; null: black).
    uint32_t (*windowColour)() = nullptr;
    // application_surface_enable (null: enabled).
    bool (*appSurfaceEnabled)() = nullptr;
};
void Room_SetDrawHooks(const RoomDrawHooks& hooks);
const RoomDrawHooks& Room_GetDrawHooks();

// The current view index is g_ViewCurrent and the application surface's
// size g_ApplicationSurfaceWidth/Height (Game_State.h). The views draw into
// the application surface, which is then drawn into the window; without a
// device, or while it is disabled, the frame goes straight to the back
// buffer, whose size the application surface then takes.
struct RoomDrawState {
    float portScaleX = 1.0f, portScaleY = 1.0f;
    RoomDrawRect viewRect;                 // the current view rectangle, copied before each pass
    bool insideGui = false;
    RoomDrawRect guiRect;
    CInstance* drawingInstance = nullptr; // the instance whose draw event runs
};
extern RoomDrawState g_RoomDraw;

// Back to the starting drawing state (room start-up, tests); hooks stay.
void Room_InitDrawState();

// Draws one frame of Run_Room; nothing without a running room.
void Room_Draw();
void Room_DrawView(const RoomDrawRect& view);
// Event type 8 passes over the drawing instances, back to front. The
// pre-draw pass clears the target to the window colour before the first
// instance that has the event when clear is set; true when it did.
bool Event_PreDrawPass(const RoomDrawRect& rect, int32_t type, int32_t subtype, bool clear);
void Event_DrawPass(const RoomDrawRect& rect, int32_t type, int32_t subtype);
// Moves the views that follow an instance (none in the newer runtime model),
// then scales the visible ports onto the application surface.
void View_UpdateFollow();
// Only the move: the views that follow an instance go where the follow puts
// them, within the room.
void View_FollowInstances();
void GUI_SetupProjection();
