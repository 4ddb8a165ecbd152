// The runner's one top-level window: its creation, the handler of its
// messages (sizing, focus, close, keys with left/right modifiers, Alt+F4,
// Alt+Enter, mouse buttons and wheel), the window services the builtins and
// the display code call, and the conversions of mouse positions between the
// window, the views and the room. The handlers write only the pending input
// state and the request flags; the display code applies size and full-screen
// requests during the following frames. Main thread only.
#pragma once

class CRoom;

#include <cstdint>
#include <string>
#include <vector>

struct PlatformWindow;
struct PlatformWindowMessage;

// Makes the window of the game size (shrunk to the screen); under -headless
// only the sizes are recorded. A window that cannot be made (no display, or
// one the video library cannot open) leaves none: the reason goes to standard
// error and the answer is false, which ends the start.
bool CreateMainWindow(int32_t width, int32_t height);
// The client size of a game of width × height on a screen of screenWidth ×
// screenHeight whose windows carry a frame frameHeight pixels tall (caption
// and borders; 0 borderless): too wide, it takes the screen's width; too
// tall, the screen's height less the frame, so the caption stays on the
// screen. With keepAspect the other side shrinks by the same factor.
void Window_FitToScreen(int32_t& width, int32_t& height, int32_t screenWidth, int32_t screenHeight,
                        int32_t frameHeight, bool keepAspect);
// The handler the event pump delivers every window message to.
void MainWindowProc(const PlatformWindowMessage& message);
// Pumps the window's messages into MainWindowProc (Win32_PumpMessages).
void Window_PumpMessages();
PlatformWindow* Window_Handle();

void Window_Reset();
void Window_Destroy();
bool Window_BringToFront();
void Window_SetFullscreen(bool on);
bool Window_GetFullscreen();
void Window_SetPosition(int32_t x, int32_t y);
int32_t Window_GetX();
int32_t Window_GetY();
int32_t Window_GetClientWidth();
int32_t Window_GetClientHeight();
void Window_SetSize(int32_t width, int32_t height);
// Sizes the screen to a room (after a game load): the largest right and
// bottom port edges of its visible views (at least 8 x 8) when views are on,
// else the room's size; within the display; asked for only when it differs
// from the window's size.
void Display_FitRoom(const CRoom* room);
void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
int32_t Window_GetWidth();
int32_t Window_GetHeight();
void Window_SetMinWidth(int32_t value);
void Window_SetMaxWidth(int32_t value);
void Window_SetMinHeight(int32_t value);
void Window_SetMaxHeight(int32_t value);
void Window_SetColour(uint32_t colour);
uint32_t Window_GetColour();
void Window_SetCaption(const char* text);
const std::string& Window_GetCaption();
void Window_SetCursor(int32_t cursor);
int32_t Window_GetCursor();
void Window_MouseSet(int32_t x, int32_t y);
// Per monitor eight values: the part of the rectangle on it (zeros when none)
// and the monitor's left, top, right, bottom. Answers the monitor count.
int32_t Window_GetVisibleRects(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<double>& out);

// The keyboard focus flag (set and cleared by the focus messages).
bool Window_HasFocus();

// Requests the display code reads and clears.
struct WindowRequests {
    int32_t pendingWidth = -1;  // -1: none
    int32_t pendingHeight = -1;
    bool sizeChanged = false;
    bool inSizeMove = false;
};
WindowRequests& Window_Requests();
// The display code records the client size it made (W and H of the
// conversions) and the game size it reports.
void Window_RecordClientSize(int32_t width, int32_t height);
void Window_RecordGameSize(int32_t width, int32_t height);
// The display code applies the requests during the resize countdown: the
// pending client size on every counted frame, and at the display reset the
// full-screen request followed by the device's restore.
void Window_ApplyPendingSize();
void Window_ApplyFullscreen();

// The view table, filled by room drawing every frame.
constexpr int32_t kWindowViewCount = 32;
struct WindowViewRecord {
    bool active = false;
    float viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    float portX = 0, portY = 0, portWidth = 0, portHeight = 0;
    float angle = 0;
    int32_t surfaceId = -1;
    int32_t cameraId = -1;
};
void Window_SetViewRecord(int32_t view, const WindowViewRecord& record);
void Window_ClearViewRecord(int32_t view);
// The running room's visible views as the frame just drew them, so that the
// pointer maps into the room through the view under it (none: the whole room).
void Window_RecordRoomViews();
int32_t Window_ActiveViewCount();
// Between the application surface and the views (initially 1).
void Window_SetViewScale(float kx, float ky);
// The application surface: drawn or not, keeping its aspect ratio, its size.
void Window_SetAppSurface(bool enabled, bool keepAspect);
void Window_SetAppSurfaceSize(int32_t width, int32_t height);
// application_surface_enable: while off, room drawing goes straight to the back buffer.
void Window_SetAppSurfaceEnabled(bool enabled);
bool Window_AppSurfaceEnabled();

// Cameras of the newer runtime model; false when the camera does not exist.
struct WindowCameraServices {
    bool (*viewProjection)(int32_t camera, float matrix[16]) = nullptr;
    bool (*inverseViewProjection)(int32_t camera, float matrix[16]) = nullptr;
};
extern WindowCameraServices g_WindowCameraServices;

struct WindowRect {
    int32_t left, top, right, bottom;
};
WindowRect Window_GetAppSurfaceRect();
// False (outputs untouched) for a view past 31, an inactive record, a port of
// no area or a missing camera.
bool Window_ToRoomThroughView(int32_t view, int32_t x, int32_t y, int32_t& roomX, int32_t& roomY);
void Window_RoomToPixel(int32_t view, float x, float y, int32_t& pixelX, int32_t& pixelY);
int32_t Window_FindViewAt(int32_t x, int32_t y);
void Window_ToRoom(int32_t x, int32_t y, int32_t& roomX, int32_t& roomY);
int32_t Window_MouseGetX();
int32_t Window_MouseGetY();
int32_t Window_ViewMouseX(int32_t view);
int32_t Window_ViewMouseY(int32_t view);
void Window_DeviceMouseToRoom(int32_t device, int32_t& roomX, int32_t& roomY);
int32_t Window_MouseRoomX(int32_t device);
int32_t Window_MouseRoomY(int32_t device);

// Back to the state of a fresh process (tests); destroys a window left open.
void Window_ResetForTests();
