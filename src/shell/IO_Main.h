// Keyboard and mouse state. The window's message handlers write only the
// pending state; once per step IO_Update turns it into the current state with
// its pressed and released edges, and everything that reads input during a
// step (event passes, builtins, builtin variables) reads the current state.
// Module-level data of the main thread; nothing here allocates.
#pragma once

#include <cstdint>

constexpr int32_t kIOKeyCount = 256;
constexpr int32_t kIOMouseButtons = 3;           // 1 left, 2 right, 3 middle
constexpr int32_t kIOMouseDevices = 10;          // device 0 is the system mouse
constexpr int32_t kIOKeyboardStringUnits = 1025; // 1024 units and the terminator
constexpr int32_t kIOTouchPoints = 128;
// Touch entry 0 while the left button is down; bit 31 means touching.
constexpr int32_t kIOTouchDown = int32_t(0x80000003u);

struct PendingInputState {
    bool held[kIOKeyCount];
    bool pressed[kIOKeyCount];
    bool released[kIOKeyCount];
    int32_t currentKey;
    int32_t previousKey;
    int32_t lastKey;
    uint16_t lastChar;
    uint16_t keyboardString[kIOKeyboardStringUnits];
    bool mouseHeld[kIOMouseButtons];
    bool mousePressed[kIOMouseButtons];
    bool mouseReleased[kIOMouseButtons];
    int32_t mouseButton;
    int32_t mouseLastButton;
    int32_t mouseX, mouseY;
    bool wheelUp, wheelDown;
    // A release that arrived before the sampling had taken its press (a
    // click or a key tap within one frame): the press is sampled first, held
    // for that step, and the release is applied after it, for the next step.
    bool keyReleaseDeferred[kIOKeyCount];
    bool mouseReleaseDeferred[kIOMouseButtons];
};

struct MouseDeviceState {
    bool held[kIOMouseButtons];
    bool pressed[kIOMouseButtons];
    bool released[kIOMouseButtons];
    int32_t button;
    int32_t lastButton;
    bool wheelUp, wheelDown;
    int32_t x, y;  // window client coordinates
};

struct InputState {
    bool held[kIOKeyCount];
    bool pressed[kIOKeyCount];
    bool released[kIOKeyCount];
    int32_t currentKey;
    int32_t lastKey;
    uint16_t lastChar;
    uint16_t keyboardString[kIOKeyboardStringUnits];
    MouseDeviceState mouse[kIOMouseDevices];
    // The system cursor in screen coordinates at the last live sampling; the
    // input record keeps it.
    int32_t cursorScreenX, cursorScreenY;
    int32_t keyMap[kIOKeyCount];
};

// {state, x, y, and two words that stay 0}.
struct TouchPoint {
    int32_t state;
    int32_t x, y;
    int32_t reserved[2];
};

extern PendingInputState g_PendingInputState;
extern InputState g_InputState;
extern int32_t g_KeyboardStringLength;
extern TouchPoint g_PendingTouchPoints[kIOTouchPoints];
extern TouchPoint g_TouchPoints[kIOTouchPoints];

// What the sampling needs from the platform and from the input parts that
// come later (recording and playback, gamepads, on-screen buttons). A null
// member does nothing: no cursor, no key down, no playback.
struct IOServices {
    // The system cursor in screen coordinates; false when it cannot be read.
    bool (*systemCursor)(int32_t& x, int32_t& y) = nullptr;
    // The key (virtual-key code; 160/161 left/right Shift) is down right now.
    bool (*systemKeyDown)(int32_t virtualKey) = nullptr;

    // Playback is on and one frame was read into g_InputState.
    bool (*playbackReadFrame)() = nullptr;
    // Writes g_InputState as one frame when recording is on.
    void (*recordWriteFrame)() = nullptr;
    void (*pollGamepads)() = nullptr;
    void (*updateVirtualButtons)() = nullptr;

    // IO_Init: the record or playback file the command line asked for, and
    // the pad table.
    void (*openRecordFile)() = nullptr;
    void (*startGamepads)() = nullptr;
    // IO_End.
    void (*endGamepads)() = nullptr;
    void (*closeRecordFile)() = nullptr;
    void (*releaseVirtualButtons)() = nullptr;
};
extern IOServices g_IOServices;

// Handlers, called by the window procedure. Modifier bits: Shift 1, Alt 2,
// Ctrl 4 (not used here). repeat: the key was already down (auto-repeat).
void IO_KeyDown(int32_t virtualKey, int32_t modifiers, bool repeat);
void IO_KeyUp(int32_t virtualKey, int32_t modifiers);
// One UTF-16 unit.
void IO_CharInput(uint16_t character);
// Button 1 to 3; client x, y.
void IO_MouseDown(int32_t button, int32_t x, int32_t y);
void IO_MouseUp(int32_t button, int32_t x, int32_t y);
// The pointer moved (client coordinates).
void IO_MouseMove(int32_t x, int32_t y);
// handled is set true.
void IO_WheelUp(int32_t modifiers, int32_t x, int32_t y, bool& handled);
void IO_WheelDown(int32_t modifiers, int32_t x, int32_t y, bool& handled);

// Life cycle.
void IO_Init();
void IO_Update();
void IO_CopyInputStates();
void IO_Clear();
void IO_End();
// The main loop copies the pending touch table into the current one before
// every frame.
void IO_CopyTouchPoints();
// Back to the state of a fresh process (tests).
void IO_ResetForTests();

// Queries and setters on the current state. Out-of-range arguments read as
// false or 0 and write nothing.
bool IO_KeyHeld(int32_t key);
bool IO_KeyPressed(int32_t key);
bool IO_KeyReleased(int32_t key);
// Any of the 256 keys.
bool IO_AnyKeyHeld();
bool IO_AnyKeyPressed();
bool IO_AnyKeyReleased();
void IO_ClearKey(int32_t key);
int32_t IO_GetKeyMap(int32_t code);
void IO_SetKeyMap(int32_t code, int32_t value);
void IO_ResetKeyMap();
int32_t IO_GetCurrentKey();
void IO_SetCurrentKey(int32_t key);
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t key);
uint16_t IO_GetLastChar();
// The first character of the UTF-8 text (empty: 0); null changes nothing.
void IO_SetLastChar(const char* text);
// lastChar of the current and the pending state.
void IO_SetLastCharUnit(uint16_t character);
// UTF-8; valid until the next call.
const char* IO_GetKeyboardString();
// UTF-8 or null (empties the string).
void IO_SetKeyboardString(const char* text);

bool IO_MouseButtonDown(int32_t button, int32_t device);
bool IO_MouseButtonPressed(int32_t button, int32_t device);
bool IO_MouseButtonReleased(int32_t button, int32_t device);
void IO_ClearMouseButton(int32_t button, int32_t device);
int32_t IO_GetMouseButton(int32_t device);
void IO_SetMouseButton(int32_t value, int32_t device);
int32_t IO_GetMouseLastButton(int32_t device);
void IO_SetMouseLastButton(int32_t value, int32_t device);
bool IO_GetMouseWheelUp(int32_t device);
bool IO_GetMouseWheelDown(int32_t device);
// The pointer of a device in window client coordinates; 0 past device 9.
int32_t IO_GetMouseX(int32_t device);
int32_t IO_GetMouseY(int32_t device);

// Fills the input seams: the world's event-pass input, the mouse and keyboard
// hooks of the builtin variables, the frame loop's ioUpdate and clearInput,
// the error reports' ioClear, and the start-up's startInput (IO_Init) and
// endInput (IO_End). Run-cycle hooks that are already set are kept.
void IO_InstallServices();
