/*
 * Owns the game's main window and the state around it: sizes, caption, cursor, focus and the views
 * used to map the pointer into the room. Platform messages enter through Window_PumpMessages and
 * MainWindowProc, which pass input on and turn size changes into requests. Requests are stored in
 * s_window and announced through g_ResizeCountdown; Window_ApplyPendingSize and
 * Window_ApplyFullscreen later carry them out on the window and the device. Window_RecordRoomViews
 * copies the room's views, and the conversions between window, application surface and room work
 * from those copies.
 */
#include "shell/Window_Main.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "code/Code_Error.h"
#include "foundation/Console.h"
#include "foundation/Game_State.h"
#include "foundation/RValue.h"
#include "foundation/Shell_Services.h"
#include "gpu/GR_D3D.h"
#include "platform/Platform_GL.h"
#include "platform/Platform_Window.h"
#include "shell/GameData_Header.h"
#include "shell/IO_Main.h"
#include "services/Os_Queries.h"
#include "shell/Option_Main.h"
#include "shell/Run_Frame.h"
#include "shell/Run_StartUp.h"
#include "world/Room_Class.h"
#include "world/Room_Draw.h"
#include "world/Room_Main.h"

// Both camera functions may be null. They are used only in the newer runtime model, where a
// missing one makes the conversion through a view fail or fall back to the plain rounded position.
WindowCameraServices g_WindowCameraServices;

namespace {

// Virtual keys the window procedure treats apart.
constexpr int kVkReturn = 13;
constexpr int kVkShift = 16;
constexpr int kVkControl = 17;
constexpr int kVkMenu = 18;
constexpr int kVkF4 = 115;
constexpr int kVkLeftControl = 162;
constexpr int kVkRightControl = 163;
constexpr int kVkLeftMenu = 164;
constexpr int kVkRightMenu = 165;
// The value a size change loads into g_ResizeCountdown, so that a run of changes can settle.
// Full-screen changes load 1 instead.
constexpr int kResizeCountdown = 10;

// Holds three sizes that must not be confused: the game's own size, the client area the window
// has, and the windowed size to go back to from full screen. The window pointer is null when
// headless, before creation and after Window_Destroy.
struct WindowState {
    PlatformWindow* window = nullptr;
    int32_t gameWidth = 0, gameHeight = 0;
    int32_t clientWidth = 0, clientHeight = 0;
    int32_t windowedWidth = 0, windowedHeight = 0;
    // Pending sizes below 1 mean that no size is waiting.
    WindowRequests requests;
    int32_t minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
    bool fullScreen = false;
    uint32_t colour = 0xFF000000u;
    std::string caption;
    // The game's cursor number is kept apart from the platform shape, because a number outside the
    // table is remembered without changing the shape.
    int32_t cursor = 0;
    int32_t cursorEntry = kPlatformCursorArrow;
    bool focus = false;
    int32_t pressCount = 0;

    // Indexed by view number. A record counts only while its active flag is set; clearing the flag
    // leaves the old values behind.
    WindowViewRecord views[kWindowViewCount];
    // The factor by which the ports were scaled onto the application surface; WindowToSurface
    // divides it out again.
    float scaleX = 1.0f, scaleY = 1.0f;
    bool appSurfaceEnabled = true;
    bool appSurfaceKeepAspect = true;
    int32_t appSurfaceWidth = 0, appSurfaceHeight = 0;
};
WindowState s_window;

// The platform takes the four limits as one set, so a change to one sends them all again.
void ApplyLimits()
{
    Platform_Window_SetSizeLimits(s_window.window, s_window.minWidth, s_window.minHeight, s_window.maxWidth,
                                  s_window.maxHeight);
}

// Shared by Alt+F4, the close button and a quit request: the flag tells the game, the posted
// message tells the message queue.
void PostQuit()
{
    g_QuitRequested = true;
    Win32_PostQuit();
}

// Alt and Ctrl are reported twice: the generic key, then its left or right
// form; Shift only as the generic key.
template <typename Report>
void ReportKey(const PlatformWindowMessage& m, Report report)
{
    // Right Ctrl gives 17 and then 163, left Alt gives 18 and then 164; other keys are reported
    // once.
    report(m.key);
    if (m.key == kVkMenu) report(m.extended ? kVkRightMenu : kVkLeftMenu);
    else if (m.key == kVkControl) report(m.extended ? kVkRightControl : kVkLeftControl);
}

void KeyDown(const PlatformWindowMessage& m)
{
    const bool alt = (m.modifiers & kPlatformModAlt) != 0;
    if (alt && m.key == kVkF4) {
        // A game run by another game goes back to the first one; otherwise
        // Alt+F4 closes the window as everywhere else.
        if (!g_LaunchedGame) {
            // Leaves before ReportKey, so the game does not see the F4 that closes it.
            PostQuit();
            return;
        }
        // The pending room change takes effect later, so this path goes on and the key is still
        // reported below.
        g_PendingRoomChange = kRoomChangeEndGame;
    }
    ReportKey(m, [&](int key) { IO_KeyDown(key, m.modifiers & 7, m.repeat); });
    // Repeats are ignored here, or holding the keys down would flip the mode back and forth.
    if (alt && m.key == kVkReturn && !m.repeat && g_GameOptions.altEnterTogglesFullScreen)
        Window_SetFullscreen(!s_window.fullScreen);
}

void MouseDown(const PlatformWindowMessage& m)
{
    // The layer keeps the pointer while a button is down; the count tells
    // when the last button went up.
    ++s_window.pressCount;
    IO_MouseDown(m.button, m.x, m.y);
}

void MouseUp(const PlatformWindowMessage& m)
{
    // A release can arrive without its press, for instance when the button went down outside the
    // window; the count stays at zero then.
    s_window.pressCount = std::max(s_window.pressCount - 1, 0);
    IO_MouseUp(m.button, m.x, m.y);
}

void Size(const PlatformWindowMessage& m)
{
    // The pointer arrives in the window's own coordinates, so the
    // conversions divide by the size the system gave the window, whoever
    // asked for it (the player, a window manager, a full-screen request).
    if (!m.minimised && m.width > 0 && m.height > 0) Window_RecordClientSize(m.width, m.height);
    // While the window is being dragged, is in full screen or is minimised, the size is at most
    // recorded: no resize of the device is requested.
    if (s_window.requests.inSizeMove || s_window.fullScreen || m.minimised) return;
    WindowRequests& r = s_window.requests;
    r.sizeChanged = true;
    // An empty area is stored as -1, which Window_ApplyPendingSize skips.
    const bool empty = m.width == 0 || m.height == 0;
    r.pendingWidth = empty ? -1 : m.width;
    r.pendingHeight = empty ? -1 : m.height;
    // Each further size message starts the countdown again at 10, so the resize waits until the
    // size has stopped changing.
    g_ResizeCountdown = kResizeCountdown;
}

// The back buffer, or the recorded client size while there is no device.
void BackBufferSize(int32_t& width, int32_t& height)
{
    width = g_GRDevice.device ? g_GRDevice.backBufferWidth : s_window.clientWidth;
    height = g_GRDevice.device ? g_GRDevice.backBufferHeight : s_window.clientHeight;
}

// A window position scaled to the application surface and the views; from
// the image's corner when fromImage, else from the window's.
void WindowToSurface(int32_t x, int32_t y, bool fromImage, double& sx, double& sy)
{
    // The bars on both sides are equal, so twice the left or top margin is taken off. With a
    // 1920x1080 window and a 640x480 surface the image starts at 240 and is 1440 wide: x = 960
    // lies 720 into the image and maps to 640 / 1440 * 720 = 320 at scale 1.
    const WindowRect r = Window_GetAppSurfaceRect();
    const double w = double(s_window.clientWidth - 2 * r.left);
    const double h = double(s_window.clientHeight - 2 * r.top);
    const int32_t dx = fromImage ? x - r.left : x, dy = fromImage ? y - r.top : y;
    // An image without width or height, as with an empty window, gives 0 instead of a division by
    // zero.
    sx = w != 0 ? double(s_window.appSurfaceWidth) / w / s_window.scaleX * dx : 0.0;
    sy = h != 0 ? double(s_window.appSurfaceHeight) / h / s_window.scaleY * dy : 0.0;
}

// Asks the current room, not the stored records, so a view switched off since they were taken is
// left out. The index must not be negative; only the upper end is checked.
bool ViewVisibleInRoom(int32_t view)
{
    const CRoom* room = Run_Room;
    if (!room) return false;
    if (view >= int32_t(std::size(room->m_Views))) return false;
    return room->m_ViewsEnabled && room->m_Views[view].visible;
}

// Rounded to the nearest whole number; past the integer range its end.
int32_t Round(double value)
{
    // In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes
    // 4.
    return Real_TruncToInt32(std::nearbyint(value));
}

// The offset (u, v) from a centre turned by the angle (degrees), rounded.
void RotateAbout(double centreX, double centreY, double degrees, double u, double v, int32_t& x, int32_t& y)
{
    // The y axis points down, so a positive angle turns anticlockwise on the screen: about (100,
    // 100), the offset (10, 0) turned by 90 degrees lands on (100, 90).
    const double a = degrees * std::numbers::pi / 180.0;
    x = Round(centreX + std::cos(a) * u + std::sin(a) * v);
    y = Round(centreY - std::sin(a) * u + std::cos(a) * v);
}

} // namespace

// Shrinks a size in place and never enlarges it. The width is fitted first and the height then
// works on the result. With the aspect kept, 1600x1200 on a 1280x720 screen with 40 of frame
// becomes 1280x960, then 906x680; without it, 1280x680.
void Window_FitToScreen(int32_t& width, int32_t& height, int32_t screenWidth, int32_t screenHeight,
                        int32_t frameHeight, bool keepAspect)
{
    if (width > screenWidth && width > 0) {
        // The height has to be worked out before the width it depends on is overwritten.
        if (keepAspect) height = int32_t(double(height) * screenWidth / width);
        width = screenWidth;
    }
    // A frame as tall as the screen would leave nothing; one pixel keeps the size above zero.
    const int32_t room = std::max(screenHeight - frameHeight, 1);
    if (height > room && height > 0) {
        if (keepAspect) width = int32_t(double(width) * room / height);
        height = room;
    }
}

// Records the starting state first and makes the window afterwards, so that a headless run has the
// same sizes, cursor and caption to answer with. Returns false only when the platform cannot make
// a window.
bool CreateMainWindow(int32_t width, int32_t height)
{
    const uint32_t flags = g_GameDataHeader.infoFlags;
    const bool keepAspect = (flags & kInfoKeepAspect) != 0;
    const bool borderless = (flags & kInfoBorderless) != 0;
    // The game and surface sizes keep what was asked for; only the client size below is cut down
    // to the screen.
    s_window.gameWidth = width;
    s_window.gameHeight = height;
    s_window.appSurfaceWidth = width;
    s_window.appSurfaceHeight = height;

    // The frame is known only once the window manager has framed a window:
    // the client area is fitted now, and again with its frame below.
    int sx = 0, sy = 0, screenWidth = 0, screenHeight = 0;
    const bool fitted =
        !g_Headless && Platform_Display_GetBounds(0, sx, sy, screenWidth, screenHeight);
    if (fitted) Window_FitToScreen(width, height, screenWidth, screenHeight, 0, keepAspect);
    s_window.clientWidth = width;
    s_window.clientHeight = height;
    s_window.fullScreen = (flags & kInfoFullScreen) != 0;
    if (s_window.fullScreen) {
        // A game that starts in full screen has had no window size yet, so leaving full screen
        // returns to the game's size.
        s_window.windowedWidth = s_window.gameWidth;
        s_window.windowedHeight = s_window.gameHeight;
    }
    if (g_GameOptions.showCursor && (flags & kInfoShowCursor) != 0) {
        s_window.cursor = 0;
        s_window.cursorEntry = kPlatformCursorArrow;
    } else {
        s_window.cursor = -1;
        s_window.cursorEntry = kPlatformCursorNone;
    }
    Window_SetCaption(g_GameDataHeader.displayName.c_str());
    // A request to end the process comes through the pump also when there is
    // no window to carry it (headless, or the window could not be made).
    Platform_Window_SetHandler(MainWindowProc);
    // Headless is a success with a null window, so later code must not take true to mean that a
    // window exists.
    if (g_Headless) return true;

    PlatformWindowDesc desc;
    desc.width = width;
    desc.height = height;
    desc.borderless = borderless;
    // A window without a border is not made resizable, whatever the flag for it says.
    desc.resizable = !borderless && (flags & kInfoSizeable) != 0;
    desc.fullScreen = s_window.fullScreen;
    s_window.window = Platform_Window_Create(desc);
    if (!s_window.window) {
        g_pDebugConsole->Output("Failed to create mainwindow\n");
        g_pDebugConsole->Output("%s\n", Platform_Window_LastError());
        // A game with no window would run on unseen: the start ends here,
        // and the player reads why.
        Run_ReportStartFailure(std::string("Cannot open the game's window: ") + Platform_Window_LastError() +
                               ".\nStart the game in a desktop session, or with -headless to run it without a "
                               "window.");
        return false;
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    // Only a framed window on a known screen is fitted again; borderless and full-screen windows
    // have no frame to make room for.
    if (fitted && !borderless && !s_window.fullScreen &&
        Platform_Window_GetFrameSize(s_window.window, top, left, bottom, right)) {
        Window_FitToScreen(width, height, screenWidth, screenHeight, top + bottom, keepAspect);
        // The position is that of the client area, so the top frame is added before centring. On a
        // 1280x720 screen at the origin with a frame of 30 above and 10 below, a 906x680 client
        // area goes to x = 187, y = 30.
        if (width != s_window.clientWidth || height != s_window.clientHeight) {
            Platform_Window_SetClientSize(s_window.window, width, height);
            Platform_Window_SetPosition(s_window.window, sx + (screenWidth - width) / 2,
                                        sy + top + (screenHeight - top - bottom - height) / 2);
            s_window.clientWidth = width;
            s_window.clientHeight = height;
        }
    }
    // Title, cursor and limits were only recorded until now and have to be handed to the new
    // window.
    Platform_Window_SetTitle(s_window.window, s_window.caption.c_str());
    Platform_Window_SetCursor(s_window.cursorEntry);
    ApplyLimits();
    // Asked for directly, so that the state is right before a focus message has been pumped.
    s_window.focus = Platform_Window_HasFocus(s_window.window);
    return true;
}

// Receives the messages of Platform_Window_PumpEvents once CreateMainWindow has installed it. It
// runs without a window too, so nothing here may rely on s_window.window being set.
void MainWindowProc(const PlatformWindowMessage& m)
{
    switch (m.event) {
    case PlatformWindowEvent::KeyDown: KeyDown(m); break;
    case PlatformWindowEvent::KeyUp:
        ReportKey(m, [&](int key) { IO_KeyUp(key, m.modifiers & 7); });
        break;
    case PlatformWindowEvent::Char: IO_CharInput(m.character); break;
    case PlatformWindowEvent::MouseMove: IO_MouseMove(m.x, m.y); break;
    case PlatformWindowEvent::MouseDown: MouseDown(m); break;
    case PlatformWindowEvent::MouseUp: MouseUp(m); break;
    case PlatformWindowEvent::MouseWheel: {
        bool handled = false;
        // Only the sign of the wheel movement counts: one message is one step whatever its size,
        // and zero is no step.
        if (m.wheelDelta > 0) IO_WheelUp(m.modifiers, m.x, m.y, handled);
        else if (m.wheelDelta < 0) IO_WheelDown(m.modifiers, m.x, m.y, handled);
        break;
    }
    case PlatformWindowEvent::Size: Size(m); break;
    case PlatformWindowEvent::FocusGained:
    case PlatformWindowEvent::FocusLost:
        // Keys held while the focus moved would never see their release.
        IO_Clear();
        // The flag is set before the test below, which therefore registers a pause for a loss of
        // focus and not for a gain.
        s_window.focus = m.event == PlatformWindowEvent::FocusGained;
        // The player switched to another application: the game sees a pause.
        if (!s_window.focus) Pause_RegisterEvent();
        break;
    case PlatformWindowEvent::Close:
    case PlatformWindowEvent::Quit: PostQuit(); break;
    }
}

namespace {

// A full-screen window takes its size when the system gives it, at once, some
// frames later or never, and no message need come with it: the recorded
// client size follows the window's, and the device is reset whenever the
// window's size and the back buffer's part. The device may have been made at
// the window's size already, before any of it was recorded.
void FollowFullScreenSize()
{
    // Works by polling once per pump and has nothing to do outside full screen.
    if (!s_window.fullScreen || !s_window.window) return;
    int width = 0, height = 0;
    // A failed query or an empty area keeps the last good size, which the pointer conversions
    // divide by.
    if (!Platform_Window_GetClientSize(s_window.window, width, height) || width < 1 || height < 1) return;
    Window_RecordClientSize(width, height);
    // The device takes the full-screen flag in Window_ApplyFullscreen; until then a difference in
    // size is expected and needs no reset of its own.
    if (!g_GRDevice.fullScreen || !g_GRDevice.device ||
        (width == g_GRDevice.backBufferWidth && height == g_GRDevice.backBufferHeight))
        return;
    // A countdown already running will bring the reset, so it is left alone.
    if (g_ResizeCountdown == 0) g_ResizeCountdown = 1;
}

} // namespace

// The events go first, so that the size is compared after the messages of this round have changed
// the state.
void Window_PumpMessages()
{
    Platform_Window_PumpEvents();
    FollowFullScreenSize();
}

PlatformWindow* Window_Handle()
{
    return s_window.window;
}

// Restores the surface options and drops the view records, while window, sizes, caption and cursor
// stay as they are.
void Window_Reset()
{
    s_window.appSurfaceEnabled = true;
    s_window.appSurfaceKeepAspect = true;
    for (WindowViewRecord& record : s_window.views) record.active = false;
}

void Window_Destroy()
{
    // The handler goes first, so that messages caused by the destruction do not reach
    // MainWindowProc. This happens without a window too, since CreateMainWindow installs the
    // handler even then.
    Platform_Window_SetHandler(nullptr);
    if (!s_window.window) return;
    Platform_Window_Destroy(s_window.window);
    s_window.window = nullptr;
}

bool Window_BringToFront()
{
    if (!s_window.window) return false;
    Platform_Window_Show(s_window.window);
    Platform_Window_Raise(s_window.window);
    return true;
}

// Only records the wish and sets the shortest countdown; Window_ApplyFullscreen does the switch.
void Window_SetFullscreen(bool on)
{
    // Asking again for the current mode must stop here, or a second "on" would overwrite the saved
    // windowed size with the full-screen one.
    if (on == s_window.fullScreen) return;
    if (on) {
        int32_t width = 0, height = 0;
        BackBufferSize(width, height);
        s_window.windowedWidth = width;
        s_window.windowedHeight = height;
    }
    s_window.fullScreen = on;
    g_ResizeCountdown = 1;
}

bool Window_GetFullscreen()
{
    return s_window.fullScreen;
}

void Window_SetPosition(int32_t x, int32_t y)
{
    // The layer places the client area itself; the frame goes around it.
    Platform_Window_SetPosition(s_window.window, x, y);
}

// The coordinates start at 0, which is the answer when the platform fills in nothing.
int32_t Window_GetX()
{
    int x = 0, y = 0;
    Platform_Window_GetPosition(s_window.window, x, y);
    return x;
}

int32_t Window_GetY()
{
    int x = 0, y = 0;
    Platform_Window_GetPosition(s_window.window, x, y);
    return y;
}

// Without a window (headless) the recorded size stands in for the client
// area.
int32_t Window_GetClientWidth()
{
    int width = 0, height = 0;
    if (!Platform_Window_GetClientSize(s_window.window, width, height)) return s_window.clientWidth;
    return width;
}

int32_t Window_GetClientHeight()
{
    int width = 0, height = 0;
    if (!Platform_Window_GetClientSize(s_window.window, width, height)) return s_window.clientHeight;
    return height;
}

// Stores the size and leaves the change to Window_ApplyPendingSize. The size is stored even when
// it equals the present one or the game is in full screen; only the countdown depends on that. A
// size below 1 is ignored altogether.
void Window_SetSize(int32_t width, int32_t height)
{
    if (width < 1 || height < 1) return;
    WindowRequests& r = s_window.requests;
    r.pendingWidth = width;
    r.pendingHeight = height;
    const bool differs = width != Window_GetClientWidth() || height != Window_GetClientHeight();
    // A countdown of 1 is about to fire and one above 10 was set to wait longer, so both are kept.
    // Others restart: 4 goes back to 10, and 0 starts at 10.
    if (differs && !s_window.fullScreen && !(g_ResizeCountdown > kResizeCountdown || g_ResizeCountdown == 1))
        g_ResizeCountdown = kResizeCountdown;
}

// Sizes the window to the room or, with views enabled, to the far edges of the visible ports.
// Ports of 640x480 at (0, 0) and (640, 0) ask for 1280x480.
void Display_FitRoom(const CRoom* room)
{
    if (room == nullptr) return;
    // Ports are whatever the game set them to: their far edges are summed
    // wide, and a window past the integer range stops at its end.
    int64_t width = room->m_Width, height = room->m_Height;
    if (room->m_ViewsEnabled) {
        // Starts from 8 instead of the room's size, so that views enabled with none visible still
        // give a valid window.
        width = height = 8;
        for (const RoomView& view : room->m_Views) {
            if (!view.visible) continue;
            width = std::max(width, int64_t(view.portX) + view.portW);
            height = std::max(height, int64_t(view.portY) + view.portH);
        }
    }
    width = std::min<int64_t>(width, INT32_MAX);
    height = std::min<int64_t>(height, INT32_MAX);
    // A display size of 0 is taken as unknown and sets no limit.
    if (Display_GetWidth() > 0) width = std::min<int64_t>(width, Display_GetWidth());
    if (Display_GetHeight() > 0) height = std::min<int64_t>(height, Display_GetHeight());
    if (width != Window_GetClientWidth() || height != Window_GetClientHeight())
        Window_SetSize(int32_t(width), int32_t(height));
}

void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Window_SetPosition(x, y);
    Window_SetSize(width, height);
    // Marks the change even when Window_SetSize found nothing to do or refused the size, because
    // the position was set as well.
    s_window.requests.sizeChanged = true;
}

// Answers the game's recorded size, which can differ from the client area given by
// Window_GetClientWidth.
int32_t Window_GetWidth()
{
    return s_window.gameWidth;
}

int32_t Window_GetHeight()
{
    return s_window.gameHeight;
}

// This setter and the three after it store one limit and send the whole set; the values are not
// checked against each other here.
void Window_SetMinWidth(int32_t value)
{
    s_window.minWidth = value;
    ApplyLimits();
}

void Window_SetMaxWidth(int32_t value)
{
    s_window.maxWidth = value;
    ApplyLimits();
}

void Window_SetMinHeight(int32_t value)
{
    s_window.minHeight = value;
    ApplyLimits();
}

void Window_SetMaxHeight(int32_t value)
{
    s_window.maxHeight = value;
    ApplyLimits();
}

void Window_SetColour(uint32_t colour)
{
    // The alpha byte is forced to opaque here and hidden by Window_GetColour: 0x123456 is stored
    // as 0xFF123456 and reads back as 0x123456.
    s_window.colour = colour | 0xFF000000u;
}

uint32_t Window_GetColour()
{
    return s_window.colour & 0x00FFFFFFu;
}

void Window_SetCaption(const char* text)
{
    // A null text becomes an empty caption. The string is kept here so that it can be set again
    // once the window exists.
    s_window.caption = text ? text : "";
    Platform_Window_SetTitle(s_window.window, s_window.caption.c_str());
}

// The reference is to the stored caption, so its text changes with the next Window_SetCaption;
// copy it to keep it.
const std::string& Window_GetCaption()
{
    return s_window.caption;
}

// Cursor numbers run from 0 down to -22. Others are remembered for Window_GetCursor, but the shape
// on the screen stays.
void Window_SetCursor(int32_t cursor)
{
    s_window.cursor = cursor;
    if (cursor > 0 || cursor < -22) return;
    static const int8_t kEntries[23] = {
        kPlatformCursorArrow,    kPlatformCursorNone,  kPlatformCursorArrow, kPlatformCursorCross,
        kPlatformCursorIBeam,    kPlatformCursorNone,  kPlatformCursorSizeNESW, kPlatformCursorSizeNS,
        kPlatformCursorSizeNWSE, kPlatformCursorSizeWE, kPlatformCursorUpArrow, kPlatformCursorWait,
        kPlatformCursorHand,     kPlatformCursorNo,    kPlatformCursorNo,    kPlatformCursorNo,
        kPlatformCursorNo,       kPlatformCursorNo,    kPlatformCursorNo,    kPlatformCursorAppStarting,
        kPlatformCursorHelp,     kPlatformCursorHand,  kPlatformCursorSizeAll,
    };
    // The number is negated to index the table: -4 picks entry 4, the I-beam. The table's 23
    // entries and the range check above have to change together.
    s_window.cursorEntry = kEntries[-cursor];
    // The window was made before the game's options were read: the cursor
    // shown then must go when the game says not to show one.
    Platform_Window_SetCursor(g_GameOptions.showCursor ? s_window.cursorEntry
                                                       : kPlatformCursorNone);
}

int32_t Window_GetCursor()
{
    return s_window.cursor;
}

void Window_MouseSet(int32_t x, int32_t y)
{
    // Without focus the pointer belongs to another application and is not moved.
    if (s_window.focus) Platform_Window_WarpMouse(s_window.window, x, y);
}

// Appends eight numbers per adapter: the part of the rectangle on it, then its own bounds. For
// (100, 100) to (2000, 500), an adapter of 1920x1080 at the origin gives 100, 100, 1920, 500, then
// 0, 0, 1920, 1080.
int32_t Window_GetVisibleRects(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<double>& out)
{
    out.clear();
    for (const GR_AdapterInfo& a : g_GRDevice.adapters) {
        const int32_t left = a.desktopX, top = a.desktopY;
        const int32_t right = left + a.desktopWidth, bottom = top + a.desktopHeight;
        // Strict comparisons: a rectangle that merely touches an adapter's edge has no part on it.
        const bool overlap = x2 > left && x1 < right && y2 > top && y1 < bottom;
        if (overlap) {
            out.insert(out.end(), {double(std::max(x1, left)), double(std::max(y1, top)),
                                   double(std::min(x2, right)), double(std::min(y2, bottom))});
        } else {
            // Zeros hold the place, so the groups of eight stay in step with the adapter order.
            out.insert(out.end(), {0.0, 0.0, 0.0, 0.0});
        }
        out.insert(out.end(), {double(left), double(top), double(right), double(bottom)});
    }
    // The number of adapters, not of overlaps; the caller finds eight values for each in the list.
    return int32_t(g_GRDevice.adapters.size());
}

bool Window_HasFocus()
{
    return s_window.focus;
}

// A changeable reference to the live requests: what the caller writes is what the size handling
// here reads next.
WindowRequests& Window_Requests()
{
    return s_window.requests;
}

// Bookkeeping only: the platform window is not resized. The pointer conversions use this size at
// once.
void Window_RecordClientSize(int32_t width, int32_t height)
{
    s_window.clientWidth = width;
    s_window.clientHeight = height;
}

void Window_RecordGameSize(int32_t width, int32_t height)
{
    s_window.gameWidth = width;
    s_window.gameHeight = height;
}

// Carries out the request stored by Window_SetSize or by a size message. In full screen it returns
// with the request still stored, so that it can be applied later.
void Window_ApplyPendingSize()
{
    WindowRequests& r = s_window.requests;
    if (r.pendingWidth < 1 || r.pendingHeight < 1 || s_window.fullScreen) return;
    if (r.pendingWidth != Window_GetClientWidth() || r.pendingHeight != Window_GetClientHeight())
        Platform_Window_SetClientSize(s_window.window, r.pendingWidth, r.pendingHeight);
    // Set even when the window already has the size: after a drag by the player the window is
    // right and only the device has to follow.
    g_GRDevice.requestedWidth = r.pendingWidth;
    g_GRDevice.requestedHeight = r.pendingHeight;
    Window_RecordClientSize(r.pendingWidth, r.pendingHeight);
    // Uses the request up, so that the next call does nothing.
    r.pendingWidth = r.pendingHeight = -1;
}

// The device's own flag tells which mode was applied last. The device is restored even when the
// mode is unchanged.
void Window_ApplyFullscreen()
{
    if (g_GRDevice.fullScreen != s_window.fullScreen) {
        if (!s_window.fullScreen) {
            // Going back to a window needs the size saved on entering full screen, and it must be
            // in place before the device is restored below.
            g_GRDevice.restoreWidth = s_window.windowedWidth;
            g_GRDevice.restoreHeight = s_window.windowedHeight;
        }
        g_GRDevice.fullScreen = s_window.fullScreen;
        Platform_Window_SetFullScreen(s_window.window, s_window.fullScreen);
    }
    // Comes last, since the restore should see the new mode and the window already switched.
    if (g_GRDevice.device) GR_D3D_RestoreDevice();
}

void Window_SetViewRecord(int32_t view, const WindowViewRecord& record)
{
    if (view < 0 || view >= kWindowViewCount) return;
    // The record is marked active whatever flag the caller's copy carries.
    s_window.views[view] = record;
    s_window.views[view].active = true;
}

// Takes a snapshot of the current room's views for the pointer conversions. It has to run after
// the frame is drawn, because it reads the port scale and surface size which that frame used.
void Window_RecordRoomViews()
{
    const CRoom* room = Run_Room;
    const bool views = room != nullptr && room->m_ViewsEnabled;
    for (int32_t i = 0; i < kWindowViewCount; ++i) {
        // The first test covers a missing room, so the later ones may use the room pointer. Views
        // that are not visible are cleared, or a record from an earlier frame would still catch
        // the pointer.
        if (!views || i >= int32_t(std::size(room->m_Views)) || !room->m_Views[i].visible) {
            Window_ClearViewRecord(i);
            continue;
        }
        const RoomView& v = room->m_Views[i];
        WindowViewRecord record;
        record.viewX = v.viewX;
        record.viewY = v.viewY;
        record.viewWidth = v.viewW;
        record.viewHeight = v.viewH;
        record.portX = float(v.portX);
        record.portY = float(v.portY);
        record.portWidth = float(v.portW);
        record.portHeight = float(v.portH);
        record.angle = v.angle;
        record.surfaceId = v.surfaceId;
        record.cameraId = v.cameraId;
        Window_SetViewRecord(i, record);
    }
    // The ports were scaled onto the application surface as the frame drew
    // them, on the surface the frame drew into.
    if (g_ApplicationSurfaceWidth > 0 && g_ApplicationSurfaceHeight > 0)
        Window_SetAppSurfaceSize(g_ApplicationSurfaceWidth, g_ApplicationSurfaceHeight);
    // Without views nothing scales the ports, and a factor left from an earlier room would shift
    // the pointer.
    if (views) Window_SetViewScale(g_RoomDraw.portScaleX, g_RoomDraw.portScaleY);
    else Window_SetViewScale(1.0f, 1.0f);
}

void Window_ClearViewRecord(int32_t view)
{
    if (view < 0 || view >= kWindowViewCount) return;
    s_window.views[view].active = false;
}

int32_t Window_ActiveViewCount()
{
    return int32_t(std::count_if(std::begin(s_window.views), std::end(s_window.views),
                                 [](const WindowViewRecord& r) { return r.active; }));
}

void Window_SetViewScale(float kx, float ky)
{
    s_window.scaleX = kx;
    s_window.scaleY = ky;
}

void Window_SetAppSurface(bool enabled, bool keepAspect)
{
    s_window.appSurfaceEnabled = enabled;
    s_window.appSurfaceKeepAspect = keepAspect;
}

void Window_SetAppSurfaceEnabled(bool enabled)
{
    s_window.appSurfaceEnabled = enabled;
}

bool Window_AppSurfaceEnabled()
{
    return s_window.appSurfaceEnabled;
}

void Window_SetAppSurfaceSize(int32_t width, int32_t height)
{
    s_window.appSurfaceWidth = width;
    s_window.appSurfaceHeight = height;
}

// Where the application surface appears in the back buffer. With the aspect kept it is centred
// with bars: a 640x480 surface gives (240, 0) to (1680, 1080) in 1920x1080, and (0, 175) to (600,
// 625) in 600x800.
WindowRect Window_GetAppSurfaceRect()
{
    int32_t backWidth = 0, backHeight = 0;
    BackBufferSize(backWidth, backHeight);
    const int32_t sw = s_window.appSurfaceWidth, sh = s_window.appSurfaceHeight;
    // A surface that is disabled, stretched or without a size fills the whole back buffer; the
    // size test also guards the divisions below.
    if (!s_window.appSurfaceEnabled || !s_window.appSurfaceKeepAspect || sw <= 0 || sh <= 0)
        return {0, 0, backWidth, backHeight};
    const double aspect = double(sw) / double(sh);
    // True when the back buffer is taller than the surface's shape at full width, so the bars go
    // above and below.
    if (double(backHeight) > double(backWidth) / aspect) {
        const double height = double(sh) / double(sw) * backWidth;
        const int32_t top = int32_t((backHeight - height) * 0.5);
        return {0, top, backWidth, top + int32_t(height)};
    }
    const double width = backHeight * aspect;
    const int32_t left = int32_t((backWidth - width) * 0.5);
    return {left, 0, left + int32_t(width), backHeight};
}

// Turns a window position into a room position through one stored view, whether or not the point
// lies inside that view. On false the outputs are untouched, and Window_ViewMouseX and
// Window_ViewMouseY rely on that.
bool Window_ToRoomThroughView(int32_t view, int32_t x, int32_t y, int32_t& roomX, int32_t& roomY)
{
    if (view < 0 || view >= kWindowViewCount) return false;
    const WindowViewRecord& v = s_window.views[view];
    if (!v.active || v.portWidth == 0 || v.portHeight == 0) return false;
    double sx = 0, sy = 0;
    WindowToSurface(x, y, true, sx, sy);
    // Both sides are cut to whole pixels before the subtraction, so the offset in the port is a
    // whole number.
    const double px = std::trunc(sx) - std::trunc(v.portX);
    const double py = std::trunc(sy) - std::trunc(v.portY);

    if (g_NewerRuntimeModel) {
        float m[16];
        if (!g_WindowCameraServices.inverseViewProjection ||
            !g_WindowCameraServices.inverseViewProjection(v.cameraId, m))
            return false;
        // The place in the port becomes a range from -1 to 1 for the inverse camera matrix: 160
        // into a port 640 wide gives 160 / 640 * 2 - 1 = -0.5.
        const double nx = px / v.portWidth * 2.0 - 1.0;
        const double ny = py / v.portHeight * 2.0 - 1.0;
        roomX = Real_TruncToInt32(m[0] * nx + m[4] * ny + m[12]);
        roomY = Real_TruncToInt32(m[1] * nx + m[5] * ny + m[13]);
        return true;
    }
    // The offset in the port is scaled to the view's size: 100 pixels into a port 640 wide showing
    // a view 320 wide is 50 room units.
    const double u = px * v.viewWidth / v.portWidth;
    const double w = py * v.viewHeight / v.portHeight;
    if (std::fabs(v.angle) < 0.0001) {
        roomX = Round(v.viewX + u);
        roomY = Round(v.viewY + w);
        return true;
    }
    // The view turns about its centre, so the offset is taken from there. The angle is negated
    // because this undoes the rotation that Window_RoomToPixel applies.
    RotateAbout(v.viewX + v.viewWidth / 2.0, v.viewY + v.viewHeight / 2.0, -v.angle, u - v.viewWidth / 2.0,
                w - v.viewHeight / 2.0, roomX, roomY);
    return true;
}

// The opposite way, from the room to a position among the ports; the window's bars and scale are
// not added. The outputs start as the rounded room position, which stays the answer for a bad
// view, an inactive one or a missing camera.
void Window_RoomToPixel(int32_t view, float x, float y, int32_t& pixelX, int32_t& pixelY)
{
    pixelX = Round(x);
    pixelY = Round(y);
    if (view < 0 || view >= kWindowViewCount) return;
    const WindowViewRecord& v = s_window.views[view];
    if (!v.active || v.viewWidth == 0 || v.viewHeight == 0) return;
    if (g_NewerRuntimeModel) {
        float m[16];
        if (!g_WindowCameraServices.viewProjection || !g_WindowCameraServices.viewProjection(v.cameraId, m))
            return;
        const double cx = m[0] * x + m[4] * y + m[12];
        const double cy = m[1] * x + m[5] * y + m[13];
        const double cw = m[3] * x + m[7] * y + m[15];
        // The projection divides by this value; at zero the point has no place on the screen and
        // the rounded room position stands.
        if (cw == 0) return;
        pixelX = Real_TruncToInt32(v.portX + (cx / cw * 0.5 + 0.5) * v.portWidth);
        pixelY = Real_TruncToInt32(v.portY + (cy / cw * 0.5 + 0.5) * v.portHeight);
        return;
    }
    // Room distance from the view's corner, scaled up to the port: 50 units in a view 320 wide on
    // a port 640 wide are 100 pixels.
    const double u = (x - v.viewX) * v.portWidth / v.viewWidth;
    const double w = (y - v.viewY) * v.portHeight / v.viewHeight;
    if (std::fabs(v.angle) < 0.01) {
        pixelX = Round(v.portX + u);
        pixelY = Round(v.portY + w);
        return;
    }
    RotateAbout(v.portX + v.portWidth / 2.0, v.portY + v.portHeight / 2.0, v.angle, u - v.portWidth / 2.0,
                w - v.portHeight / 2.0, pixelX, pixelY);
}

namespace {

// The views under the point from the top (31) down; answers the view that
// contains it, or -1 with the conversion through the last candidate tried
// (none tried: the room scaled to the window).
int32_t FindView(int32_t x, int32_t y, int32_t& roomX, int32_t& roomY)
{
    const CRoom* room = Run_Room;
    // With no room there is nothing to convert into, so the window position is handed back
    // unchanged.
    if (!room) {
        roomX = x;
        roomY = y;
        return -1;
    }
    bool tried = false;
    for (int32_t i = kWindowViewCount - 1; i >= 0; --i) {
        const WindowViewRecord& v = s_window.views[i];
        // A view with a surface of its own is not shown in the window directly, so the pointer
        // cannot be over it.
        if (!v.active || v.surfaceId != -1 || !ViewVisibleInRoom(i)) continue;
        int32_t rx = 0, ry = 0;
        // A view whose conversion fails does not count as tried, so the fallback below can still
        // fill the outputs.
        if (!Window_ToRoomThroughView(i, x, y, rx, ry)) continue;
        tried = true;
        // Written before the inside test on purpose: when no view contains the point, the last
        // candidate's conversion remains as the answer.
        roomX = rx;
        roomY = ry;
        bool inside;
        // The newer model compares the surface position, measured from the window's corner, with
        // the port; the older one compares the room position with the view's unrotated rectangle.
        if (g_NewerRuntimeModel) {
            double sx = 0, sy = 0;
            WindowToSurface(x, y, false, sx, sy);
            const double px = std::trunc(sx), py = std::trunc(sy);
            // The far edges are left out, so of two ports side by side at 0 and 640, position 640
            // belongs to the second alone.
            inside = px >= v.portX && px < v.portX + v.portWidth && py >= v.portY && py < v.portY + v.portHeight;
        } else {
            inside = rx >= v.viewX && rx < v.viewX + v.viewWidth && ry >= v.viewY && ry < v.viewY + v.viewHeight;
        }
        if (inside) return i;
    }
    if (!tried) {
        const WindowRect r = Window_GetAppSurfaceRect();
        // The image's size without the bars. For a room 1000 wide in an image 500 wide, a point
        // 250 from the image's left edge is at 500 in the room.
        const int32_t w = s_window.clientWidth - 2 * r.left, h = s_window.clientHeight - 2 * r.top;
        roomX = w != 0 ? int32_t(double(x - r.left) * room->m_Width / w) : 0;
        roomY = h != 0 ? int32_t(double(y - r.top) * room->m_Height / h) : 0;
    }
    return -1;
}

} // namespace

int32_t Window_FindViewAt(int32_t x, int32_t y)
{
    int32_t rx = 0, ry = 0;
    return FindView(x, y, rx, ry);
}

// The view found is dropped: a position outside the views still gets the room position that
// FindView left.
void Window_ToRoom(int32_t x, int32_t y, int32_t& roomX, int32_t& roomY)
{
    FindView(x, y, roomX, roomY);
}

int32_t Window_MouseGetX()
{
    return IO_GetMouseX(0);
}

int32_t Window_MouseGetY()
{
    return IO_GetMouseY(0);
}

int32_t Window_ViewMouseX(int32_t view)
{
    int32_t x = IO_GetMouseX(0), y = IO_GetMouseY(0);
    // The same variables go in and out, which works because the inputs are passed by value. If the
    // view cannot convert, the raw window position is returned.
    Window_ToRoomThroughView(view, x, y, x, y);
    return x;
}

int32_t Window_ViewMouseY(int32_t view)
{
    int32_t x = IO_GetMouseX(0), y = IO_GetMouseY(0);
    Window_ToRoomThroughView(view, x, y, x, y);
    return y;
}

void Window_DeviceMouseToRoom(int32_t device, int32_t& roomX, int32_t& roomY)
{
    // An unknown device answers (0, 0) instead of reading past the mouse table.
    roomX = roomY = 0;
    if (device < 0 || device >= kIOMouseDevices) return;
    Window_ToRoom(IO_GetMouseX(device), IO_GetMouseY(device), roomX, roomY);
}

int32_t Window_MouseRoomX(int32_t device)
{
    int32_t x = 0, y = 0;
    Window_DeviceMouseToRoom(device, x, y);
    return x;
}

int32_t Window_MouseRoomY(int32_t device)
{
    int32_t x = 0, y = 0;
    Window_DeviceMouseToRoom(device, x, y);
    return y;
}

void Window_ResetForTests()
{
    // The window has to be destroyed before the state is replaced, since the assignment drops the
    // only pointer to it kept here.
    Window_Destroy();
    s_window = WindowState{};
    g_WindowCameraServices = WindowCameraServices{};
}
