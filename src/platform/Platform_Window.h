// The main window of the window layer and its event pump. A window is made
// with the GL flag so that Platform_GL_CreateContext can draw into it. The
// pump turns the system's events into the plain window messages below (keys
// as virtual-key numbers from the layer's own key table, text as UTF-16
// units) and hands each to the one handler the shell installs. Main thread
// only.
#pragma once

#include <cstdint>
#include <string>

// The window handle that Platform_GL.h also takes.
struct PlatformWindow;

struct PlatformWindowDesc {
    int width = 640;   // client size
    int height = 480;
    bool centred = true;  // else at (x, y), the client area's top-left
    int x = 0, y = 0;
    bool borderless = false;
    bool resizable = false;
    bool fullScreen = false;  // the desktop's size, no frame
    bool hidden = false;
};

// Null (reason in Platform_Window_LastError) when the video system cannot be
// started or the window cannot be made.
PlatformWindow* Platform_Window_Create(const PlatformWindowDesc& desc);
void Platform_Window_Destroy(PlatformWindow* window);
const char* Platform_Window_LastError();

void Platform_Window_Show(PlatformWindow* window);
void Platform_Window_Raise(PlatformWindow* window);
void Platform_Window_SetTitle(PlatformWindow* window, const char* utf8);
bool Platform_Window_GetClientSize(PlatformWindow* window, int& width, int& height);
void Platform_Window_SetClientSize(PlatformWindow* window, int width, int height);
// The client area's top-left corner in desktop coordinates.
bool Platform_Window_GetPosition(PlatformWindow* window, int& x, int& y);
void Platform_Window_SetPosition(PlatformWindow* window, int x, int y);
void Platform_Window_SetFullScreen(PlatformWindow* window, bool on);
// Client-size limits; 0 leaves a limit to the system.
void Platform_Window_SetSizeLimits(PlatformWindow* window, int minWidth, int minHeight, int maxWidth,
                                   int maxHeight);
// The frame the window manager draws around the client area (caption and
// borders), in pixels; false, with zeros, when the system does not tell.
bool Platform_Window_GetFrameSize(PlatformWindow* window, int& top, int& left, int& bottom,
                                  int& right);
bool Platform_Window_HasFocus(PlatformWindow* window);
// The dots per inch of the display the window is on (the first display
// without a window); false when the video driver does not know them.
bool Platform_Window_GetDisplayDpi(PlatformWindow* window, float& x, float& y);
// Moves the system pointer to a client position of the window.
void Platform_Window_WarpMouse(PlatformWindow* window, int x, int y);

// The system cursors, in the order of the window's cursor table.
enum PlatformCursor : int {
    kPlatformCursorArrow,
    kPlatformCursorNone,
    kPlatformCursorCross,
    kPlatformCursorIBeam,
    kPlatformCursorSizeNESW,
    kPlatformCursorSizeNS,
    kPlatformCursorSizeNWSE,
    kPlatformCursorSizeWE,
    kPlatformCursorUpArrow,
    kPlatformCursorWait,
    kPlatformCursorHand,
    kPlatformCursorNo,
    kPlatformCursorAppStarting,
    kPlatformCursorHelp,
    kPlatformCursorSizeAll,
    kPlatformCursorCount
};
// Shows that cursor over every window of the layer (none hides the pointer).
// Nothing happens while no window exists.
void Platform_Window_SetCursor(int cursor);
// Whether the pointer shows over the windows; false while no window exists.
bool Platform_Window_CursorShown();

// Messages of the pump.
enum class PlatformWindowEvent {
    KeyDown,
    KeyUp,
    Char,
    MouseMove,
    MouseDown,
    MouseUp,
    MouseWheel,
    Size,       // the client size changed, or the window was minimised
    FocusGained,
    FocusLost,
    Close,      // the user asked to close the window
    Quit,       // the process was asked to end (the last window went, a signal)
};

// Modifier bits of key and wheel messages.
constexpr int kPlatformModShift = 1;
constexpr int kPlatformModAlt = 2;
constexpr int kPlatformModCtrl = 4;
constexpr int kPlatformModLeftButton = 8;
constexpr int kPlatformModRightButton = 16;
constexpr int kPlatformModMiddleButton = 32;

struct PlatformWindowMessage {
    PlatformWindowEvent event = PlatformWindowEvent::KeyDown;
    PlatformWindow* window = nullptr;
    int key = 0;            // virtual-key number (0: a key the table does not know)
    bool extended = false;  // the right-hand Alt or Ctrl, the cursor block, keypad Enter and divide
    bool repeat = false;    // auto-repeat of a key already down
    int modifiers = 0;      // kPlatformMod* bits
    uint16_t character = 0; // one UTF-16 unit
    int x = 0, y = 0;       // client position
    int button = 0;         // 1 left, 2 right, 3 middle
    int wheelDelta = 0;     // 120 per notch, positive away from the user
    int width = 0, height = 0;
    bool minimised = false;
};

using PlatformWindowHandler = void (*)(const PlatformWindowMessage& message);
// Null drops the messages.
void Platform_Window_SetHandler(PlatformWindowHandler handler);
// Takes every pending event and hands on its messages, with or without a
// window: a process asked to end (a signal) arrives as Quit. Nothing when the
// system's event queue is not running.
void Platform_Window_PumpEvents();

// The layer's key table: the virtual-key number of a key given by its system
// name ("A", "Right Alt", "Keypad Enter" ...); 0 when unknown.
int Platform_Window_VirtualKeyOfName(const char* keyName, bool& extended);

// The keyboard as the system sees it right now (not as the messages told it):
// whether the key with this virtual-key number is down, where the left and
// right forms of Shift, Ctrl and Alt are 160/161, 162/163 and 164/165. False
// when the video system is not running.
bool Platform_Input_KeyDown(int virtualKey);
// The pointer in desktop coordinates; false when the video system is not running.
bool Platform_Input_GlobalMouse(int& x, int& y);
// Queues a key-down or key-up of the key with this virtual-key number as if
// the user had acted; it arrives through the pump. False when no key of the
// layout has that number or the event queue is not running.
bool Platform_Input_SendKey(int virtualKey, bool down);
// The NumLock state of the keyboard, and setting it.
bool Platform_Input_NumLock();
void Platform_Input_SetNumLock(bool on);

// Test entry: queues a system event on the window as if the user had acted.
// Text goes as typed text; keyName as for Platform_Window_VirtualKeyOfName.
struct PlatformTestEvent {
    enum Kind { KeyDown, KeyUp, Text, MouseMove, MouseDown, MouseUp, Wheel, Resize, FocusGained, FocusLost, Close };
    Kind kind = KeyDown;
    std::string keyName;
    std::string text;
    bool repeat = false;
    int modifiers = 0;  // kPlatformModShift, Alt, Ctrl
    int x = 0, y = 0;
    int button = 1;     // 1 left, 2 right, 3 middle
    int wheel = 0;      // notches
    int width = 0, height = 0;
};
bool Platform_Window_PushTestEvent(PlatformWindow* window, const PlatformTestEvent& event);
// Test entry: queues the system's quit, as a signal to end does; false when the
// event queue is not running.
bool Platform_Window_PushTestQuit();
