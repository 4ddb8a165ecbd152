// The gamepad builtins. A pad index outside the table reads as a pad that is
// not connected and changes nothing.
#include <cstdint>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Function_Table.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "shell/Function_Input.h"
#include "shell/Gamepad_Class.h"
#include "shell/Gamepad_Devices.h"

namespace {

using Builtin = void (*)(RValue&, CInstance*, CInstance*, int, RValue*);

// Takes the pad index from argument 0 and looks it up in the pad table. The answer is null for an
// index outside it, so each caller tests the pointer before using it. Setters write through the
// pointer, which changes the pad's own entry.
Gamepad* PadArg(const BuiltinArgs& view)
{
    return Gamepad_Get(VVGetInt32(view, 0));
}

void SetBool(RValue& result, bool value)
{
    RValue_SetReal(&result, value ? 1.0 : 0.0);
}

void F_IsSupported(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    SetBool(result, Gamepad_IsSupported());
}

void F_DeviceCount(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, double(Gamepad_Count()));
}

void F_IsConnected(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const Gamepad* pad = PadArg(BuiltinArgs(argc, args));
    // The null test comes first and guards the read of the connected flag.
    SetBool(result, pad != nullptr && pad->connected);
}

void F_Description(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const Gamepad* pad = PadArg(BuiltinArgs(argc, args));
    // Connection is not tested here, so a disconnected pad in the table still answers with the
    // description its entry holds.
    RValue_SetString(&result, pad != nullptr ? pad->description.c_str() : "");
}

// The setting is chosen by a pointer to member, so one body serves both the button threshold and
// the axis dead zone. A stored float is widened on the way out: 0.1 reads back as about
// 0.10000000149.
template <float Gamepad::*Field>
void F_GetSetting(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const Gamepad* pad = PadArg(BuiltinArgs(argc, args));
    RValue_SetReal(&result, pad != nullptr ? double(pad->*Field) : 0.0);
}

// Shared body of the two setters; Field picks the member and outside is the message for a rejected
// value. The range is tested before the pad, so 1.5 is reported even when the pad index names
// nothing, and the old setting stays.
template <float Gamepad::*Field>
void SetSetting(RValue& result, int argc, RValue* args, const char* outside)
{
    const BuiltinArgs view(argc, args);
    // Set ahead of the early return, so a rejected value and an accepted one both answer 0.
    RValue_SetReal(&result, 0.0);
    Gamepad* pad = PadArg(view);
    const float value = float(VVGetReal(view, 1));
    // The test sees the value after narrowing to float, and both ends are accepted: 1.00000001 has
    // already become 1.0 here and passes.
    if (value < 0.0f || value > 1.0f) {
        Error_ReportRuntime(outside, false);
        return;
    }
    if (pad != nullptr) pad->*Field = value;
}

void F_SetThreshold(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    SetSetting<&Gamepad::buttonThreshold>(result, argc, args, "Button threshold is outside the accepted range");
}

void F_SetDeadzone(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    SetSetting<&Gamepad::axisDeadzone>(result, argc, args, "Axis dead zone is outside the accepted range");
}

// Buttons selects the button count or the axis count. Unlike the description and settings getters,
// this needs a connected pad: a disconnected one counts 0.
template <bool Buttons>
void F_Count(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const Gamepad* pad = PadArg(BuiltinArgs(argc, args));
    const bool live = pad != nullptr && pad->connected;
    RValue_SetReal(&result, live ? double(Buttons ? pad->ButtonCount() : pad->AxisCount()) : 0.0);
}

// Test is the state query fixed at binding time, so the down, pressed and released builtins differ
// only in that function.
template <bool (*Test)(const Gamepad&, int32_t)>
void F_ButtonCheck(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    // Called before the arguments are read, so it runs even when the pad index turns out to name
    // nothing.
    Gamepad_WarnMissing();
    const BuiltinArgs view(argc, args);
    // The index is kept in a local instead of going through PadArg because Gamepad_ButtonIndex
    // needs it again together with the button argument.
    const int32_t index = VVGetInt32(view, 0);
    const Gamepad* pad = Gamepad_Get(index);
    // The short circuit keeps a null pad from being dereferenced; argument 1 is then not read at
    // all.
    SetBool(result, pad != nullptr && Test(*pad, Gamepad_ButtonIndex(index, VVGetInt32(view, 1))));
}

void F_ButtonValue(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Gamepad_WarnMissing();
    const BuiltinArgs view(argc, args);
    const int32_t index = VVGetInt32(view, 0);
    const Gamepad* pad = Gamepad_Get(index);
    RValue_SetReal(&result, pad != nullptr ? double(Gamepad_ButtonValue(*pad, Gamepad_ButtonIndex(index, VVGetInt32(view, 1)))) : 0.0);
}

void F_AxisValue(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Gamepad_WarnMissing();
    const BuiltinArgs view(argc, args);
    const int32_t index = VVGetInt32(view, 0);
    const Gamepad* pad = Gamepad_Get(index);
    // Argument 1 goes through Gamepad_AxisIndex first, and the axis is read with that outcome, not
    // with the script's number.
    RValue_SetReal(&result, pad != nullptr ? double(Gamepad_AxisValue(*pad, Gamepad_AxisIndex(index, VVGetInt32(view, 1)))) : 0.0);
}

void F_SetVibration(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Gamepad_WarnMissing();
    const BuiltinArgs view(argc, args);
    RValue_SetReal(&result, 0.0);
    Gamepad* pad = PadArg(view);
    if (pad == nullptr) return;
    // Out-of-range strengths are limited silently, where the threshold and dead zone setters
    // report them: -0.5 becomes 0, 2.0 becomes 1, and 0.25 stays.
    const auto clamp = [](double v) { return v < 0.0 ? 0.0f : v > 1.0 ? 1.0f : float(v); };
    // Only the two strengths in the pad's entry change here; nothing is sent to a device in this
    // function.
    pad->vibrationLeft = clamp(VVGetReal(view, 1));
    pad->vibrationRight = clamp(VVGetReal(view, 2));
}

void F_SetColour(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Gamepad_WarnMissing();
    const BuiltinArgs view(argc, args);
    RValue_SetReal(&result, 0.0);
    const uint32_t colour = uint32_t(VVGetInt32(view, 1));
    // Swaps the lowest and third bytes and leaves the middle one: 0x123456 becomes 0x563412. The
    // masks drop the top byte, so the line below prints 0x1563412.
    const uint32_t rgb = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    // Pads have no light to set here.
    g_pDebugConsole->Output("setting pad color to 0x%x\n", rgb | 0x01000000u);
}

void F_AddMappingString(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    const char* text = VVGetString(view, 0);
    // A null text is replaced by an empty one both for the parser and for the %s of the message. A
    // failed parse shows only on the console, as the script's result is not written.
    if (!GamepadMapping_Parse(text != nullptr ? text : ""))
        g_pOutputConsole->Output("Unable to parse mapping string - %s\n", text != nullptr ? text : "");
}

void F_AddMappingFile(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    const char* name = VVGetString(view, 0);
    // A null name never reaches the loader and answers 0; otherwise the loader's own number is
    // passed on.
    RValue_SetReal(&result, name != nullptr ? double(GamepadMapping_LoadFile(name)) : 0.0);
}

void F_GetMappings(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetString(&result, GamepadMapping_Text().c_str());
}

} // namespace

// Each templated body is instantiated here for the name it serves, such as F_Count<true> for
// buttons and F_Count<false> for axes. A wrong template argument would still compile and quietly
// answer for the other setting or count.
void Function_Gamepad_Register()
{
    Function_Bind("gamepad_is_supported", F_IsSupported);
    Function_Bind("gamepad_get_device_count", F_DeviceCount);
    Function_Bind("gamepad_is_connected", F_IsConnected);
    Function_Bind("gamepad_get_description", F_Description);
    Function_Bind("gamepad_get_button_threshold", F_GetSetting<&Gamepad::buttonThreshold>);
    Function_Bind("gamepad_set_button_threshold", F_SetThreshold);
    Function_Bind("gamepad_get_axis_deadzone", F_GetSetting<&Gamepad::axisDeadzone>);
    Function_Bind("gamepad_set_axis_deadzone", F_SetDeadzone);
    Function_Bind("gamepad_button_count", F_Count<true>);
    Function_Bind("gamepad_button_check", F_ButtonCheck<Gamepad_ButtonDown>);
    Function_Bind("gamepad_button_check_pressed", F_ButtonCheck<Gamepad_ButtonPressed>);
    Function_Bind("gamepad_button_check_released", F_ButtonCheck<Gamepad_ButtonReleased>);
    Function_Bind("gamepad_button_value", F_ButtonValue);
    Function_Bind("gamepad_axis_count", F_Count<false>);
    Function_Bind("gamepad_axis_value", F_AxisValue);
    Function_Bind("gamepad_set_vibration", F_SetVibration);
    Function_BindSpellings("gamepad_set_colour", "gamepad_set_color", F_SetColour);
    Function_Bind("gamepad_add_hardware_mapping_from_string", F_AddMappingString);
    Function_Bind("gamepad_add_hardware_mapping_from_file", F_AddMappingFile);
    Function_Bind("gamepad_get_hardware_mappings", F_GetMappings);
}
