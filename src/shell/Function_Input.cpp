// The keyboard and mouse checks of the interaction builtins, and io_clear.
// They read the input tables that the shell fills each step (IO_Main).
#include <cstdint>

#include "code/Code_Function.h"
#include "code/Function_Table.h"
#include "foundation/RValue.h"
#include "shell/Function_Input.h"
#include "shell/IO_Main.h"
#include "shell/Window_Main.h"

namespace {

using KeyTable = bool (*)(int32_t);
using AnyKey = bool (*)();

// Key 0 asks "no key has the state", key 1 "some key has it", keys 2 to 255
// their own entry; any other number has no key.
bool CheckKey(int32_t key, KeyTable table, AnyKey any)
{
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
    const bool outside = device < 0 || device > 9;
    auto state = [&](int32_t b) { return !outside && table(b, device); };
    if (button == 0) return !state(1) && !state(2) && !state(3);
    if (button == -1) return state(1) || state(2) || state(3);
    if (button < 1 || button > 3) return false;
    return state(button);
}

template <KeyTable Table, AnyKey Any>
void F_KeyboardCheck(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    RValue_SetReal(&result, CheckKey(VVGetInt32(view, 0), Table, Any) ? 1.0 : 0.0);
}

void F_MouseCheckButton(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    RValue_SetReal(&result, CheckButton(VVGetInt32(view, 0), 0, IO_MouseButtonDown) ? 1.0 : 0.0);
}

void F_IoClear(RValue&, CInstance*, CInstance*, int, RValue*)
{
    // Messages still queued would otherwise refill the tables right after.
    Window_PumpMessages();
    IO_Clear();
}

} // namespace

bool Keyboard_Check(int32_t key)
{
    return CheckKey(key, IO_KeyHeld, IO_AnyKeyHeld);
}

void Function_Input_Register()
{
    Function_Bind("keyboard_check", F_KeyboardCheck<IO_KeyHeld, IO_AnyKeyHeld>);
    Function_Bind("keyboard_check_pressed", F_KeyboardCheck<IO_KeyPressed, IO_AnyKeyPressed>);
    Function_Bind("keyboard_check_released", F_KeyboardCheck<IO_KeyReleased, IO_AnyKeyReleased>);
    Function_Bind("mouse_check_button", F_MouseCheckButton);
    Function_Bind("io_clear", F_IoClear);
}
