/*
 * Collects keyboard, mouse and touch input between game steps and hands it over once per step.
 * Handlers such as IO_KeyDown write g_PendingInputState; IO_Update then drops the last step's
 * edges and either lets playback fill g_InputState or calls IO_CopyInputStates, and the query
 * functions answer from the result. Held flags and values are copied again at each live sampling,
 * so a setter whose value must outlast the next one writes both states. Edges last one step, and a
 * release that comes before its press was sampled waits for the step after. Touch points have
 * their own copy call, IO_CopyTouchPoints.
 */
#include "shell/IO_Main.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

#include "foundation/Utf8.h"
#include "shell/IO_Gesture.h"

namespace {

// The key map is the identity from the start, so messages that arrive before
// IO_Init are not all taken for key 0.
InputState FreshInputState()
{
    InputState state{};
    for (int32_t i = 0; i < kIOKeyCount; ++i) state.keyMap[i] = i;
    return state;
}

}  // namespace

PendingInputState g_PendingInputState;
InputState g_InputState = FreshInputState();
// The length belongs to the pending string, not the current one: it is the index of the terminator
// in g_PendingInputState.keyboardString, where IO_CharInput adds the next unit. Code that replaces
// that string has to set it too.
int32_t g_KeyboardStringLength = 0;
TouchPoint g_PendingTouchPoints[kIOTouchPoints];
TouchPoint g_TouchPoints[kIOTouchPoints];
IOServices g_IOServices;

namespace {

constexpr int32_t kBackspace = 8;
constexpr int32_t kFirstPrintable = 32;
// The string restarts from its last character once it holds this many units.
constexpr int32_t kKeyboardStringRestart = 1023;
// Index 1024, the last one, is left for the terminator, so text fills at most units 0 to 1023.
constexpr int32_t kKeyboardStringLimit = kIOKeyboardStringUnits - 1;
constexpr int32_t kLeftShift = 160;
constexpr int32_t kRightShift = 161;

// Cleared by the first sampling of the process, which first makes the pending
// state equal to the current one so that values the game set before its first
// step carry over.
bool s_firstSampling = true;

// Every 16-bit unit takes at most three bytes.
char s_keyboardStringUtf8[kKeyboardStringLimit * 3 + 1];

bool ValidKey(int32_t key)
{
    return key >= 0 && key < kIOKeyCount;
}

// Buttons count from 1 while the tables count from 0, so callers check here first and then index
// with button - 1.
bool ValidButton(int32_t button)
{
    return button >= 1 && button <= kIOMouseButtons;
}

bool ValidDevice(int32_t device)
{
    return device >= 0 && device < kIOMouseDevices;
}

// The key code of a window message's virtual key; -1 when no key answers.
int32_t MappedKey(int32_t virtualKey)
{
    // A code outside the table skips the map and fails the check below: 300 stays 300 and gives
    // -1. The second check matters for codes in range as well, since IO_SetKeyMap stores a value
    // without checking it.
    const int32_t code = ValidKey(virtualKey) ? g_InputState.keyMap[virtualKey] : virtualKey;
    return ValidKey(code) ? code : -1;
}

// ORs the flags in, so an edge already set in the target survives a source that lacks it.
template <size_t N>
void AddFlags(bool (&to)[N], const bool (&from)[N])
{
    for (size_t i = 0; i < N; ++i) to[i] = to[i] || from[i];
}

template <typename T, size_t N>
void ClearTable(T (&table)[N])
{
    std::fill(std::begin(table), std::end(table), T{});
}

// Wheel flags count as edges here: they last one step, while held, button and the position stay.
void ClearMouseEdges(MouseDeviceState& device)
{
    ClearTable(device.pressed);
    ClearTable(device.released);
    device.wheelUp = device.wheelDown = false;
}

// Assigns a value or a whole table.
template <typename T>
void Assign(T& to, const T& from)
{
    if constexpr (std::is_array_v<T>)
        std::copy(std::begin(from), std::end(from), to);
    else
        to = from;
}

// The fields that travel between the two states, device 0 for the mouse.
// carry(pendingField, currentField) moves a value; carryEdge does the same
// for the pressed and released tables.
template <typename Carry, typename CarryEdge>
void CarryStates(Carry carry, CarryEdge carryEdge)
{
    // One field list serves both directions, so the first sampling and the later ones cannot
    // disagree about what travels. previousKey and the deferral flags exist only in the pending
    // state and are left out; IO_CopyInputStates copies the pointer position by itself.
    PendingInputState& pending = g_PendingInputState;
    InputState& current = g_InputState;
    MouseDeviceState& mouse = current.mouse[0];
    carry(pending.keyboardString, current.keyboardString);
    carry(pending.lastKey, current.lastKey);
    carry(pending.lastChar, current.lastChar);
    carry(pending.currentKey, current.currentKey);
    carry(pending.held, current.held);
    carryEdge(pending.pressed, current.pressed);
    carryEdge(pending.released, current.released);
    carry(pending.mouseButton, mouse.button);
    carry(pending.mouseLastButton, mouse.lastButton);
    carry(pending.mouseHeld, mouse.held);
    // The wheel flags go through carry, so a sampling overwrites them instead of adding to them.
    carry(pending.wheelUp, mouse.wheelUp);
    carry(pending.wheelDown, mouse.wheelDown);
    carryEdge(pending.mousePressed, mouse.pressed);
    carryEdge(pending.mouseReleased, mouse.released);
}

// Left and right Shift reach the window only as Shift; their own codes come
// from asking the system at each sampling.
void PollShiftSides()
{
    // The poll tells only whether the key is down, so edges come from comparing it with
    // g_InputState.held, which still has the previous step's answer: down now and not held then is
    // a press, the reverse a release. Without a systemKeyDown hook both keys read as up.
    for (int32_t code : {kLeftShift, kRightShift}) {
        const bool down = g_IOServices.systemKeyDown != nullptr && g_IOServices.systemKeyDown(code);
        const bool wasHeld = g_InputState.held[code];
        g_PendingInputState.held[code] = down;
        g_PendingInputState.pressed[code] = down && !wasHeld;
        g_PendingInputState.released[code] = !down && wasHeld;
    }
}

// The member pointer picks the direction. The flag does not count: three wheel messages before one
// sampling read as a single one.
void WheelMessage(bool PendingInputState::*flag, bool& handled)
{
    g_PendingInputState.*flag = true;
    handled = true;
}

void ReleaseKey(int32_t code)
{
    PendingInputState& pending = g_PendingInputState;
    // Example: A goes down, then B, so previousKey is A. Releasing B makes A current again if A is
    // still held, otherwise 0. Releasing A first leaves B current.
    if (code == pending.currentKey) {
        // One level of fallback only: the key that was current before the
        // released one went down, when it is still held.
        const int32_t previous = pending.previousKey;
        const bool previousHeld = ValidKey(previous) && pending.held[previous];
        // held[code] is still true at this point, so the comparison with code is needed:
        // auto-repeat runs IO_KeyDown again and leaves previousKey equal to currentKey, and the
        // released key would otherwise stay current.
        pending.currentKey = previousHeld && previous != code ? previous : 0;
    }
    pending.held[code] = false;
    pending.released[code] = true;
}

void ReleaseButton(int32_t button, int32_t x, int32_t y)
{
    PendingInputState& pending = g_PendingInputState;
    // This drops to 0 even while another button is down; mouseHeld still tells which ones are.
    pending.mouseButton = 0;
    const int32_t n = button - 1;
    pending.mouseHeld[n] = false;
    pending.mouseReleased[n] = true;
    // Button 1 doubles as touch entry 0: state 0 ends the touch at the release position.
    if (button == 1) g_PendingTouchPoints[0] = TouchPoint{0, x, y, {0, 0}};
}

// After a sampling: the releases held back until their presses were seen.
void ApplyDeferredReleases()
{
    PendingInputState& pending = g_PendingInputState;
    // exchange reads and clears each flag, so a deferred release is applied once. The codes were
    // mapped when the message came in and go straight to ReleaseKey; IO_KeyUp would map them a
    // second time.
    for (int32_t code = 0; code < kIOKeyCount; ++code)
        if (std::exchange(pending.keyReleaseDeferred[code], false)) ReleaseKey(code);
    for (int32_t button = 1; button <= kIOMouseButtons; ++button)
        if (std::exchange(pending.mouseReleaseDeferred[button - 1], false))
            ReleaseButton(button, pending.mouseX, pending.mouseY);
}

}  // namespace

// ---------------------------------------------------------------------------
// Handlers

void IO_KeyDown(int32_t virtualKey, int32_t, bool repeat)
{
    const int32_t code = MappedKey(virtualKey);
    if (code < 0) return;
    PendingInputState& pending = g_PendingInputState;
    // Saved before currentKey changes, because ReleaseKey falls back to it.
    pending.previousKey = pending.currentKey;
    pending.lastKey = code;
    pending.currentKey = code;
    // The two tests cover different cases. held rules out a second press with no release between.
    // repeat covers a key whose held flag was wiped by IO_Clear or IO_ClearKey while it was
    // physically down: it becomes held again without a new press.
    if (!pending.held[code] && !repeat) pending.pressed[code] = true;
    pending.held[code] = true;
    // Down, up, down within one frame leaves the key down, so the release still waiting from the
    // up must not be applied after the sampling.
    pending.keyReleaseDeferred[code] = false;
}

void IO_KeyUp(int32_t virtualKey, int32_t)
{
    const int32_t code = MappedKey(virtualKey);
    if (code < 0) return;
    // A tap within one frame: the next step sees the key pressed and held,
    // the one after it released.
    if (g_PendingInputState.pressed[code]) {
        g_PendingInputState.keyReleaseDeferred[code] = true;
        return;
    }
    ReleaseKey(code);
}

void IO_CharInput(uint16_t character)
{
    PendingInputState& pending = g_PendingInputState;
    uint16_t* text = pending.keyboardString;
    int32_t& length = g_KeyboardStringLength;
    pending.lastChar = character;
    // Typing stops at 1023 units, but IO_SetKeyboardString can leave 1024, hence the >=. From
    // length 1023, text[1022] moves to the front and the length becomes 1; a new letter then lands
    // at index 1 and makes it 2. Restarting before the write keeps text[length] inside the array.
    if (length >= kKeyboardStringRestart) {
        text[0] = text[length - 1];
        length = 1;
    }
    // A backspace on an empty string falls through to the second test, where 8 is below 32, so
    // nothing is stored. Other characters below 32 add nothing either and show up only in
    // lastChar.
    if (character == kBackspace && length > 0)
        --length;
    else if (character >= kFirstPrintable)
        text[length++] = character;
    text[length] = 0;
}

void IO_MouseDown(int32_t button, int32_t x, int32_t y)
{
    if (!ValidButton(button)) return;
    PendingInputState& pending = g_PendingInputState;
    pending.mouseLastButton = button;
    pending.mouseButton = button;
    const int32_t n = button - 1;
    // Mouse messages bring no repeat flag, so held alone decides whether this is a new press.
    if (!pending.mouseHeld[n]) pending.mousePressed[n] = true;
    pending.mouseHeld[n] = true;
    pending.mouseReleaseDeferred[n] = false;
    if (button == 1) g_PendingTouchPoints[0] = TouchPoint{kIOTouchDown, x, y, {0, 0}};
}

void IO_MouseUp(int32_t button, int32_t x, int32_t y)
{
    if (!ValidButton(button)) return;
    // A click within one frame (a touchpad tap): the next step sees the
    // button pressed and down, the one after it released.
    if (g_PendingInputState.mousePressed[button - 1]) {
        // The position of this message is not kept; ApplyDeferredReleases ends the touch at the
        // pointer position pending at that time.
        g_PendingInputState.mouseReleaseDeferred[button - 1] = true;
        return;
    }
    ReleaseButton(button, x, y);
}

void IO_MouseMove(int32_t x, int32_t y)
{
    g_PendingInputState.mouseX = x;
    g_PendingInputState.mouseY = y;
}

void IO_WheelUp(int32_t, int32_t, int32_t, bool& handled)
{
    WheelMessage(&PendingInputState::wheelUp, handled);
}

void IO_WheelDown(int32_t, int32_t, int32_t, bool& handled)
{
    WheelMessage(&PendingInputState::wheelDown, handled);
}

// ---------------------------------------------------------------------------
// Life cycle

void IO_Init()
{
    // The states are emptied before the hooks run, so this clearing cannot undo anything the
    // record or gamepad hooks set up.
    ClearTable(g_TouchPoints);
    IO_Clear();
    IO_ResetKeyMap();
    if (g_IOServices.openRecordFile != nullptr) g_IOServices.openRecordFile();
    if (g_IOServices.startGamepads != nullptr) g_IOServices.startGamepads();
}

void IO_Update()
{
    // Edges have to be emptied here because IO_CopyInputStates only adds to them; a key pressed in
    // the last step would otherwise still read as pressed. The loop covers every device, although
    // the sampling refreshes device 0 alone.
    ClearTable(g_InputState.pressed);
    ClearTable(g_InputState.released);
    for (MouseDeviceState& device : g_InputState.mouse) ClearMouseEdges(device);

    // When playback supplies the frame, the live sampling is skipped, and the gamepad and virtual
    // button hooks with it, so waiting messages do not mix into the replayed input.
    const bool playedBack = g_IOServices.playbackReadFrame != nullptr && g_IOServices.playbackReadFrame();
    if (!playedBack) {
        IO_CopyInputStates();
        if (g_IOServices.pollGamepads != nullptr) g_IOServices.pollGamepads();
        if (g_IOServices.updateVirtualButtons != nullptr) g_IOServices.updateVirtualButtons();
    }
    // Written last, so the record holds what the step will read, including anything the hooks
    // above changed in g_InputState.
    if (g_IOServices.recordWriteFrame != nullptr) g_IOServices.recordWriteFrame();
}

void IO_CopyInputStates()
{
    PendingInputState& pending = g_PendingInputState;
    InputState& current = g_InputState;
    MouseDeviceState& mouse = current.mouse[0];
    if (s_firstSampling) {
        // Here the copy runs the other way, from current to pending. Key and button messages that
        // came in earlier are overwritten in the carried fields, and after IO_Update's clearing
        // the pending edges start out empty too.
        const auto toPending = [](auto& pendingField, const auto& currentField) { Assign(pendingField, currentField); };
        CarryStates(toPending, toPending);
        // Typing goes on at the end of the text copied, not of the one it replaced.
        const uint16_t* text = pending.keyboardString;
        // If no zero is found, find stops at index 1024, which is the terminator's place and the
        // longest length allowed.
        g_KeyboardStringLength = int32_t(std::find(text, text + kKeyboardStringLimit, 0) - text);
        s_firstSampling = false;
    }

    int32_t cursorX = 0, cursorY = 0;
    // When the cursor cannot be read, the last known screen position stays.
    if (g_IOServices.systemCursor != nullptr && g_IOServices.systemCursor(cursorX, cursorY)) {
        current.cursorScreenX = cursorX;
        current.cursorScreenY = cursorY;
    }
    mouse.x = pending.mouseX;
    mouse.y = pending.mouseY;
    // Touch entry 0 follows the pointer even with no button down; its state alone tells whether it
    // is touching.
    g_PendingTouchPoints[0].x = pending.mouseX;
    g_PendingTouchPoints[0].y = pending.mouseY;
    g_PendingTouchPoints[0].reserved[1] = 0;

    // The poll writes pending flags, so it has to run before the carry below, or both Shift sides
    // would lag one step behind. It also needs the current held table before the carry overwrites
    // it.
    PollShiftSides();

    // Values and held tables are copied; edges are added to those the step
    // already has.
    CarryStates([](const auto& pendingField, auto& currentField) { Assign(currentField, pendingField); },
                [](const auto& pendingEdges, auto& currentEdges) { AddFlags(currentEdges, pendingEdges); });

    // The edges now belong to the step, so the pending ones are emptied. The held tables stay,
    // since a key remains down without further messages.
    ClearTable(pending.pressed);
    ClearTable(pending.released);
    pending.wheelUp = pending.wheelDown = false;
    ClearTable(pending.mousePressed);
    ClearTable(pending.mouseReleased);
    // Must follow the clearing above, which would wipe the releases set here. For a tap, the first
    // sampling shows the key pressed and held, this call then clears its pending held flag, and
    // the second sampling shows it released and no longer held.
    ApplyDeferredReleases();
}

void IO_Clear()
{
    PendingInputState& pending = g_PendingInputState;
    InputState& current = g_InputState;
    MouseDeviceState& mouse = current.mouse[0];

    // Both states are emptied throughout; clearing the current one alone would last only until the
    // next sampling copied the pending values back. The pointer position, the key map and the
    // mouse devices above 0 are left as they are.
    ClearTable(current.keyboardString);
    Assign(pending.keyboardString, current.keyboardString);
    g_KeyboardStringLength = 0;

    current.lastKey = current.currentKey = 0;
    pending.lastKey = pending.currentKey = 0;
    IO_SetLastCharUnit(0);
    // The deferral flags go too, or the next sampling would be followed by the release of a press
    // that was wiped here.
    for (bool* table : {current.held, current.pressed, current.released, pending.held, pending.pressed,
                        pending.released, pending.keyReleaseDeferred})
        std::fill(table, table + kIOKeyCount, false);

    mouse.lastButton = mouse.button = 0;
    pending.mouseLastButton = pending.mouseButton = 0;
    mouse.wheelUp = mouse.wheelDown = false;
    pending.wheelUp = pending.wheelDown = false;
    for (bool* table : {mouse.held, mouse.pressed, mouse.released, pending.mouseHeld, pending.mousePressed,
                        pending.mouseReleased, pending.mouseReleaseDeferred})
        std::fill(table, table + kIOMouseButtons, false);
}

void IO_End()
{
    if (g_IOServices.endGamepads != nullptr) g_IOServices.endGamepads();
    if (g_IOServices.closeRecordFile != nullptr) g_IOServices.closeRecordFile();
    if (g_IOServices.releaseVirtualButtons != nullptr) g_IOServices.releaseVirtualButtons();
    Gesture_Shutdown();
}

void IO_CopyTouchPoints()
{
    // The sampling leaves g_TouchPoints alone, so a button message reaches readers of that table
    // only after this copy.
    Assign(g_TouchPoints, g_PendingTouchPoints);
}

void IO_ResetForTests()
{
    g_PendingInputState = PendingInputState{};
    // The hooks in g_IOServices stay installed. Raising s_firstSampling below lets values set
    // before the next step carry over again.
    g_InputState = FreshInputState();
    g_KeyboardStringLength = 0;
    ClearTable(g_PendingTouchPoints);
    ClearTable(g_TouchPoints);
    s_firstSampling = true;
}

// ---------------------------------------------------------------------------
// Keys

bool IO_KeyHeld(int32_t key)
{
    return ValidKey(key) && g_InputState.held[key];
}

bool IO_KeyPressed(int32_t key)
{
    return ValidKey(key) && g_InputState.pressed[key];
}

bool IO_KeyReleased(int32_t key)
{
    return ValidKey(key) && g_InputState.released[key];
}

bool IO_AnyKeyHeld()
{
    return std::ranges::any_of(g_InputState.held, [](bool b) { return b; });
}

bool IO_AnyKeyPressed()
{
    return std::ranges::any_of(g_InputState.pressed, [](bool b) { return b; });
}

bool IO_AnyKeyReleased()
{
    return std::ranges::any_of(g_InputState.released, [](bool b) { return b; });
}

void IO_ClearKey(int32_t key)
{
    if (!ValidKey(key)) return;
    // The pending side is cleared as well, otherwise the next sampling would copy the held flag
    // back. currentKey and lastKey are not touched.
    g_InputState.held[key] = g_InputState.pressed[key] = g_InputState.released[key] = false;
    g_PendingInputState.held[key] = g_PendingInputState.pressed[key] = g_PendingInputState.released[key] = false;
    g_PendingInputState.keyReleaseDeferred[key] = false;
}

int32_t IO_GetKeyMap(int32_t code)
{
    // Outside the table a code maps to itself rather than to 0.
    return ValidKey(code) ? g_InputState.keyMap[code] : code;
}

void IO_SetKeyMap(int32_t code, int32_t value)
{
    // The value is not checked: one outside 0 to 255 makes MappedKey return -1, so the handlers
    // ignore that key.
    if (ValidKey(code)) g_InputState.keyMap[code] = value;
}

void IO_ResetKeyMap()
{
    for (int32_t i = 0; i < kIOKeyCount; ++i) g_InputState.keyMap[i] = i;
}

int32_t IO_GetCurrentKey()
{
    return g_InputState.currentKey;
}

// Lasts until the next sampling, which copies the pending value over it.
void IO_SetCurrentKey(int32_t key)
{
    if (ValidKey(key)) g_InputState.currentKey = key;
}

int32_t IO_GetLastKey()
{
    return g_InputState.lastKey;
}

void IO_SetLastKey(int32_t key)
{
    g_InputState.lastKey = key;
    g_PendingInputState.lastKey = key;
    // The current key keeps its value for this step and becomes 0 at the next sampling, unless
    // another key goes down first.
    g_PendingInputState.currentKey = 0;
}

uint16_t IO_GetLastChar()
{
    return g_InputState.lastChar;
}

void IO_SetLastChar(const char* text)
{
    if (text == nullptr) return;
    const char* cursor = text;
    IO_SetLastCharUnit(*text == '\0' ? 0 : Utf8_DecodeChar(cursor));
}

void IO_SetLastCharUnit(uint16_t character)
{
    g_InputState.lastChar = character;
    g_PendingInputState.lastChar = character;
}

const char* IO_GetKeyboardString()
{
    // The loop ends at the first zero unit, so it relies on writers keeping the string terminated.
    // The buffer fits the longest text: 1024 units at three bytes are 3072, plus the final zero
    // byte.
    char* out = s_keyboardStringUtf8;
    for (const uint16_t* unit = g_InputState.keyboardString; *unit != 0; ++unit) Utf8_EncodeChar(out, *unit);
    *out = '\0';
    return s_keyboardStringUtf8;
}

void IO_SetKeyboardString(const char* text)
{
    uint16_t* units = g_InputState.keyboardString;
    int32_t count = 0;
    // Null and empty text skip the loop and leave count 0. Anything past 1024 units is dropped,
    // which keeps units[count] inside the array.
    for (const char* cursor = text; cursor != nullptr && *cursor != '\0' && count < kKeyboardStringLimit;)
        units[count++] = Utf8_DecodeChar(cursor);
    units[count] = 0;
    // Length and pending copy have to follow the text: typing goes on at this length, and the next
    // sampling copies the pending string over the current one.
    g_KeyboardStringLength = count;
    Assign(g_PendingInputState.keyboardString, g_InputState.keyboardString);
}

// ---------------------------------------------------------------------------
// Mouse

namespace {

// The member pointer names the table to read. The checks run before the lookup, so a bad button or
// device gives false without indexing.
bool MouseFlag(bool (MouseDeviceState::*table)[kIOMouseButtons], int32_t button, int32_t device)
{
    return ValidButton(button) && ValidDevice(device) && (g_InputState.mouse[device].*table)[button - 1];
}

int32_t MouseValue(int32_t MouseDeviceState::*field, int32_t device)
{
    return ValidDevice(device) ? g_InputState.mouse[device].*field : 0;
}

void SetMouseValue(int32_t MouseDeviceState::*field, int32_t value, int32_t device)
{
    // The value itself must be a button, so 0 is refused and cannot empty the field. For device 0
    // the change lasts until the next live sampling, since the pending state is not written.
    if (ValidButton(value) && ValidDevice(device)) g_InputState.mouse[device].*field = value;
}

}  // namespace

bool IO_MouseButtonDown(int32_t button, int32_t device)
{
    return MouseFlag(&MouseDeviceState::held, button, device);
}

bool IO_MouseButtonPressed(int32_t button, int32_t device)
{
    return MouseFlag(&MouseDeviceState::pressed, button, device);
}

bool IO_MouseButtonReleased(int32_t button, int32_t device)
{
    return MouseFlag(&MouseDeviceState::released, button, device);
}

void IO_ClearMouseButton(int32_t button, int32_t device)
{
    if (!ValidButton(button) || !ValidDevice(device)) return;
    const int32_t n = button - 1;
    MouseDeviceState& mouse = g_InputState.mouse[device];
    mouse.held[n] = mouse.pressed[n] = mouse.released[n] = false;
    // The pending state covers device 0 only; for the others there is nothing a sampling could
    // copy back.
    if (device != 0) return;
    PendingInputState& pending = g_PendingInputState;
    pending.mouseHeld[n] = pending.mousePressed[n] = pending.mouseReleased[n] = false;
    pending.mouseReleaseDeferred[n] = false;
}

int32_t IO_GetMouseButton(int32_t device)
{
    return MouseValue(&MouseDeviceState::button, device);
}

void IO_SetMouseButton(int32_t value, int32_t device)
{
    SetMouseValue(&MouseDeviceState::button, value, device);
}

int32_t IO_GetMouseLastButton(int32_t device)
{
    return MouseValue(&MouseDeviceState::lastButton, device);
}

void IO_SetMouseLastButton(int32_t value, int32_t device)
{
    SetMouseValue(&MouseDeviceState::lastButton, value, device);
}

bool IO_GetMouseWheelUp(int32_t device)
{
    return ValidDevice(device) && g_InputState.mouse[device].wheelUp;
}

bool IO_GetMouseWheelDown(int32_t device)
{
    return ValidDevice(device) && g_InputState.mouse[device].wheelDown;
}

int32_t IO_GetMouseX(int32_t device)
{
    // Reads the position taken at the sampling, so messages reaching IO_MouseMove during a step do
    // not shift it.
    return MouseValue(&MouseDeviceState::x, device);
}

int32_t IO_GetMouseY(int32_t device)
{
    return MouseValue(&MouseDeviceState::y, device);
}
