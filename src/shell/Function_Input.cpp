// The keyboard and mouse builtins of the interaction category: the checks,
// the key map, the wheel, clearing input, the joysticks, and the names that
// have no device here. They read the input tables that the shell fills each
// step (IO_Main).
#include <chrono>
#include <cstdint>
#include <thread>

#include "code/Code_Function.h"
#include "code/Function_Table.h"
#include "foundation/RValue.h"
#include "platform/Platform_Gamepad.h"
#include "platform/Platform_Window.h"
#include "shell/Function_Input.h"
#include "shell/IO_Gesture.h"
#include "shell/IO_Main.h"
#include "shell/Window_Main.h"

namespace {

using KeyTable = bool (*)(int32_t);
using AnyKey = bool (*)();

// Key 0 asks "no key has the state", key 1 "some key has it", keys 2 to 255
// their own entry; any other number has no key.
bool CheckKey(int32_t key, KeyTable table, AnyKey any)
{
    // Keys 0 and 1 are answered before the range test, so the table is asked only about 2 to 255.
    // Key 256 or -5 gives false without a lookup.
    if (key == 0) return !any();
    if (key == 1) return any();
    if (key < 2 || key > 255) return false;
    return table(key);
}

using ButtonTable = bool (*)(int32_t, int32_t);

// Button 0 asks "no button has the state", -1 "some button has it", 1 to 3
// their own entry; any other value has no button.
bool CheckButton(int32_t button, int32_t device, ButtonTable table)
{
    // An outside device counts as one with no button in the state rather than as an error. With
    // device 12, button 0 gives true while buttons -1 and 1 to 3 give false.
    const bool outside = device < 0 || device > 9;
    // The device test comes first in the condition, so the table never receives a device outside 0
    // to 9.
    auto state = [&](int32_t b) { return !outside && table(b, device); };
    if (button == 0) return !state(1) && !state(2) && !state(3);
    if (button == -1) return state(1) || state(2) || state(3);
    if (button < 1 || button > 3) return false;
    return state(button);
}

// One body serves held, pressed and released. Table and Any must describe the same state, or keys
// 0 and 1 would answer a different question than keys 2 to 255. Each instance is a plain function
// that Function_Bind can take.
template <KeyTable Table, AnyKey Any>
void F_KeyboardCheck(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    RValue_SetReal(&result, CheckKey(VVGetInt32(view, 0), Table, Any) ? 1.0 : 0.0);
}

// The script gives only a button here; the device is fixed at 0, the system mouse.
template <ButtonTable Table>
void F_MouseCheckButton(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    RValue_SetReal(&result, CheckButton(VVGetInt32(view, 0), 0, Table) ? 1.0 : 0.0);
}

template <ButtonTable Table>
void F_DeviceMouseCheckButton(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    // The script passes the device first and the button second, while CheckButton takes them the
    // other way round. Arguments (3, 1) ask about button 1 of device 3.
    RValue_SetReal(&result, CheckButton(VVGetInt32(view, 1), VVGetInt32(view, 0), Table) ? 1.0 : 0.0);
}

// The device number goes to Position without a range test here, unlike the button checks, so any
// limit on it is up to that function.
template <int32_t (*Position)(int32_t)>
void F_DeviceMousePosition(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    RValue_SetReal(&result, double(Position(VVGetInt32(view, 0))));
}

void F_KeyboardGetNumlock(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, Platform_Input_NumLock() ? 1.0 : 0.0);
}

void F_KeyboardSetNumlock(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    const bool on = VVGetBool(view, 0);
    // The state is compared first, so asking for the state num lock already has sends nothing to
    // the platform.
    if (on != Platform_Input_NumLock()) Platform_Input_SetNumLock(on);
}

// Down picks press or release at compile time. The key number is handed on unchecked, and 0 and 1
// get no special treatment.
template <bool Down>
void F_KeyboardKey(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    Platform_Input_SendKey(VVGetInt32(view, 0), Down);
}

// This asks the platform instead of the shell's key table and bypasses CheckKey, so keys 0 and 1
// do not mean "none" and "some" here.
void F_KeyboardCheckDirect(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    RValue_SetReal(&result, Platform_Input_KeyDown(VVGetInt32(view, 0)) ? 1.0 : 0.0);
}

// The result is left untouched, so the caller sees whatever it held before the call.
void F_Nothing(RValue&, CInstance*, CInstance*, int, RValue*) {}

// Pumps the messages until the pending value leaves 0. Without a window no
// key or button can ever come, and the wait returns at once.
void WaitWhileZero(const int32_t& pending)
{
    // Pumping once before the first test lets input that is already queued end the wait without a
    // 50 ms sleep.
    Window_PumpMessages();
    // The parameter is a reference so that each round rereads the live field; a copy would stay 0
    // for good. The handle is also tested each round, which ends the wait if the window goes away
    // meanwhile.
    while (pending == 0 && Window_Handle() != nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Window_PumpMessages();
    }
}

void F_KeyboardWait(RValue&, CInstance*, CInstance*, int, RValue*)
{
    // A last key left from earlier would end the wait at once, so it is zeroed first. A key
    // message still queued at this point does count, as the pump comes after.
    IO_SetLastKey(0);
    WaitWhileZero(g_PendingInputState.lastKey);
}

void F_MouseWait(RValue&, CInstance*, CInstance*, int, RValue*)
{
    g_PendingInputState.mouseLastButton = 0;
    WaitWhileZero(g_PendingInputState.mouseLastButton);
}

// Joystick id 2 is the system's second joystick; every other id the first.
bool QueryJoystick(const BuiltinArgs& view, PlatformJoystickState& state)
{
    // Ids 0, 1 and 7 all ask for index 0, and id 2 for index 1. Callers read the state only when
    // this returns true.
    return Platform_Joystick_Query(VVGetInt32(view, 0) == 2 ? 1 : 0, state);
}

void F_JoystickExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    PlatformJoystickState state;
    RValue_SetReal(&result, QueryJoystick(BuiltinArgs(argc, args), state) ? 1.0 : 0.0);
}

void F_JoystickName(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    PlatformJoystickState state;
    // The text pointer belongs to the local state, which lives until the call has returned.
    RValue_SetString(&result, QueryJoystick(BuiltinArgs(argc, args), state) ? state.name.c_str() : "");
}

// Read turns the queried state into one number. A failed query gives 0, which for an axis position
// is the same answer as a centred stick.
template <double (*Read)(const PlatformJoystickState&)>
void F_JoystickNumber(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    PlatformJoystickState state;
    RValue_SetReal(&result, QueryJoystick(BuiltinArgs(argc, args), state) ? Read(state) : 0.0);
}

double JoystickAxes(const PlatformJoystickState& state)
{
    return double(state.axes);
}

double JoystickButtons(const PlatformJoystickState& state)
{
    return double(state.buttons);
}

double JoystickHasPov(const PlatformJoystickState& state)
{
    return state.hasPov ? 1.0 : 0.0;
}

template <int Axis>
double JoystickPosition(const PlatformJoystickState& state)
{
    // Position 0 gives -1 and 32767 gives 0, but 65535 gives about 1.00003, so the result can pass
    // 1 slightly. Axis must be a valid index into the position array.
    return double(float(state.position[Axis]) / 32767.0f - 1.0f);
}

void F_JoystickCheckButton(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    PlatformJoystickState state;
    const int32_t n = VVGetInt32(view, 1);
    // The range test stands before the shift, keeping the shift count within 0 to 31, and it also
    // skips the query for a button number that cannot exist. Button 3 looks at bit 2, so bits of
    // binary 100 give true.
    const bool down = n >= 1 && n <= 32 && QueryJoystick(view, state) && (state.buttonBits >> (n - 1) & 1u) != 0;
    RValue_SetReal(&result, down ? 1.0 : 0.0);
}

void F_JoystickPov(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    PlatformJoystickState state;
    double degrees = -1.0;
    // The state holds hundredths of a degree: 9000 becomes 90.
    if (QueryJoystick(BuiltinArgs(argc, args), state)) degrees = double(state.pov) / 100.0;
    // Values above 360 mean no direction: 65535 becomes 655.35 and is answered with -1, the same
    // as a failed query. Exactly 360 passes through.
    RValue_SetReal(&result, degrees > 360.0 ? -1.0 : degrees);
}

void F_JoystickDirection(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    PlatformJoystickState state;
    // A failed query gives 101, which is also what Joystick_Direction returns for a centred stick.
    RValue_SetReal(&result, QueryJoystick(BuiltinArgs(argc, args), state)
                                ? double(Joystick_Direction(state.position[0], state.position[1]))
                                : 101.0);
}

// The clearing builtins pump first: messages still queued would otherwise
// refill the tables right after.
void F_IoClear(RValue&, CInstance*, CInstance*, int, RValue*)
{
    Window_PumpMessages();
    IO_Clear();
}

void F_KeyboardClear(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    Window_PumpMessages();
    // Only the one key is cleared, and its number is passed on as given: 0 and 1 are not treated
    // as groups here.
    IO_ClearKey(VVGetInt32(view, 0));
}

// Button -1 clears the three buttons of the system mouse.
void F_MouseClear(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    const int32_t button = VVGetInt32(view, 0);
    Window_PumpMessages();
    // Any button other than -1 goes on unchecked, always for device 0.
    if (button != -1) {
        IO_ClearMouseButton(button, 0);
        return;
    }
    for (int32_t b = 1; b <= kIOMouseButtons; ++b) IO_ClearMouseButton(b, 0);
}

// This takes in the waiting messages and clears nothing, in contrast to io_clear.
void F_IoHandle(RValue&, CInstance*, CInstance*, int, RValue*)
{
    Window_PumpMessages();
}

void F_KeyboardSetMap(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    IO_SetKeyMap(VVGetInt32(view, 0), VVGetInt32(view, 1));
}

void F_KeyboardGetMap(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    RValue_SetReal(&result, double(IO_GetKeyMap(VVGetInt32(view, 0))));
}

// The whole key map is reset, not a single entry; arguments are ignored.
void F_KeyboardUnsetMap(RValue&, CInstance*, CInstance*, int, RValue*)
{
    IO_ResetKeyMap();
}

template <bool (*Turned)(int32_t)>
void F_MouseWheel(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, Turned(0) ? 1.0 : 0.0);
}

// Kept for the game to set; no pointer message here tells double clicks apart.
bool s_doubleClickEnabled = true;

void F_DeviceMouseDbclickEnable(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    s_doubleClickEnabled = VVGetBool(BuiltinArgs(argc, args), 0);
}

} // namespace

int32_t Joystick_Direction(uint32_t x, uint32_t y)
{
    // The keys of the numeric keypad, laid out as on the keypad.
    const int32_t row = y < 20000 ? 6 : y <= 44000 ? 3 : 0;
    // Both limits belong to the middle band, so 20000 and 44000 count as centred. Since y grows
    // downwards, a small y picks the top row. For x 10000 and y 50000 the row is 0 and the column
    // 1, which gives 96 + 0 + 1 = 97.
    const int32_t column = x < 20000 ? 1 : x <= 44000 ? 2 : 3;
    return 96 + row + column;
}

bool Keyboard_Check(int32_t key)
{
    // Going through the same CheckKey and held-key table as the keyboard_check builtin keeps
    // compiled code and scripts in agreement.
    return CheckKey(key, IO_KeyHeld, IO_AnyKeyHeld);
}

void Function_Input_Register()
{
    Function_Bind("keyboard_check", F_KeyboardCheck<IO_KeyHeld, IO_AnyKeyHeld>);
    Function_Bind("keyboard_check_pressed", F_KeyboardCheck<IO_KeyPressed, IO_AnyKeyPressed>);
    Function_Bind("keyboard_check_released", F_KeyboardCheck<IO_KeyReleased, IO_AnyKeyReleased>);
    Function_Bind("keyboard_check_direct", F_KeyboardCheckDirect);
    Function_Bind("keyboard_get_numlock", F_KeyboardGetNumlock);
    Function_Bind("keyboard_set_numlock", F_KeyboardSetNumlock);
    Function_Bind("keyboard_key_press", F_KeyboardKey<true>);
    Function_Bind("keyboard_key_release", F_KeyboardKey<false>);
    Function_Bind("keyboard_set_map", F_KeyboardSetMap);
    Function_Bind("keyboard_get_map", F_KeyboardGetMap);
    Function_Bind("keyboard_unset_map", F_KeyboardUnsetMap);
    Function_Bind("keyboard_wait", F_KeyboardWait);
    Function_Bind("mouse_check_button", F_MouseCheckButton<IO_MouseButtonDown>);
    Function_Bind("mouse_check_button_pressed", F_MouseCheckButton<IO_MouseButtonPressed>);
    Function_Bind("mouse_check_button_released", F_MouseCheckButton<IO_MouseButtonReleased>);
    Function_Bind("mouse_wheel_up", F_MouseWheel<IO_GetMouseWheelUp>);
    Function_Bind("mouse_wheel_down", F_MouseWheel<IO_GetMouseWheelDown>);
    Function_Bind("mouse_wait", F_MouseWait);
    Function_Bind("keyboard_clear", F_KeyboardClear);
    Function_Bind("mouse_clear", F_MouseClear);
    Function_Bind("io_clear", F_IoClear);
    Function_Bind("io_handle", F_IoHandle);
    Function_Bind("device_mouse_dbclick_enable", F_DeviceMouseDbclickEnable);
    // No browser and no general-purpose pins here.
    for (const char* name :
         {"browser_input_capture", "gpio_set", "gpio_clear", "gpio_get", "gpio_set_mode", "F_GPIO_Set_Function"})
        Function_Bind(name, F_Nothing);
    // These registrars must run before the model test below, whose early return would otherwise
    // leave their names unbound on the newer model.
    Function_Gesture_Register();
    Function_Dialog_Register();
    Function_Splash_Register();
    // The newer model has the on-screen keyboard, the older the joysticks.
    if (Function_NameApplies(kBuiltinNewerModel)) {
        for (const char* name : {"keyboard_virtual_show", "keyboard_virtual_hide", "keyboard_virtual_status",
                                 "keyboard_virtual_height"})
            Function_Bind(name, F_Nothing);
        // Whatever is bound after this return exists on the older model only; names for both
        // models belong above the test.
        return;
    }
    Function_Bind("joystick_exists", F_JoystickExists);
    Function_Bind("joystick_name", F_JoystickName);
    Function_Bind("joystick_axes", F_JoystickNumber<JoystickAxes>);
    Function_Bind("joystick_buttons", F_JoystickNumber<JoystickButtons>);
    Function_Bind("joystick_has_pov", F_JoystickNumber<JoystickHasPov>);
    Function_Bind("joystick_check_button", F_JoystickCheckButton);
    // The template numbers index the position array, and 0 and 1 must stay the x and y axes that
    // joystick_direction also reads.
    Function_Bind("joystick_xpos", F_JoystickNumber<JoystickPosition<0>>);
    Function_Bind("joystick_ypos", F_JoystickNumber<JoystickPosition<1>>);
    Function_Bind("joystick_zpos", F_JoystickNumber<JoystickPosition<2>>);
    Function_Bind("joystick_rpos", F_JoystickNumber<JoystickPosition<3>>);
    Function_Bind("joystick_upos", F_JoystickNumber<JoystickPosition<4>>);
    Function_Bind("joystick_vpos", F_JoystickNumber<JoystickPosition<5>>);
    Function_Bind("joystick_pov", F_JoystickPov);
    Function_Bind("joystick_direction", F_JoystickDirection);
}

void Function_InputDevice_Register()
{
    // Each routine goes by two names. Both must be filled in: a missing second one would be a null
    // pointer that the loop still passes to Function_Bind.
    const struct {
        const char* names[2];
        TRoutine routine;
    } kBindings[] = {
        {{"device_mouse_check_button", "Tavi_MouseCheckButton"}, F_DeviceMouseCheckButton<IO_MouseButtonDown>},
        {{"device_mouse_check_button_pressed", "Tavi_MouseCheckButtonPressed"},
         F_DeviceMouseCheckButton<IO_MouseButtonPressed>},
        {{"device_mouse_check_button_released", "Tavi_MouseCheckButtonReleased"},
         F_DeviceMouseCheckButton<IO_MouseButtonReleased>},
        {{"device_mouse_x", "Tavi_MouseX"}, F_DeviceMousePosition<Window_MouseRoomX>},
        {{"device_mouse_y", "Tavi_MouseY"}, F_DeviceMousePosition<Window_MouseRoomY>},
    };
    for (const auto& binding : kBindings)
        for (const char* name : binding.names) Function_Bind(name, binding.routine);
}
