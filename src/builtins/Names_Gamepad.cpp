/*
 * Lists the gamepad builtins as a constant table of names with two numbers apiece and hands it out
 * through a single accessor.
 */
#include "builtins/Builtin_Names.h"

// The spellings gamepad_set_color and gamepad_set_colour have a row each with the same numbers, so
// a change to one belongs in both.
static const BuiltinName kNames[] = {
    {"gamepad_is_supported", 0, 0},
    {"gamepad_get_device_count", 0, 0},
    {"gamepad_is_connected", 1, 0},
    {"gamepad_get_description", 1, 0},
    {"gamepad_get_button_threshold", 1, 0},
    {"gamepad_set_button_threshold", 2, 0},
    {"gamepad_get_axis_deadzone", 1, 0},
    {"gamepad_set_axis_deadzone", 2, 0},
    {"gamepad_button_count", 1, 0},
    {"gamepad_button_check", 2, 0},
    {"gamepad_button_check_pressed", 2, 0},
    {"gamepad_button_check_released", 2, 0},
    {"gamepad_button_value", 2, 0},
    {"gamepad_axis_count", 1, 0},
    {"gamepad_axis_value", 2, 0},
    {"gamepad_set_vibration", 3, 0},
    {"gamepad_set_color", 2, 0},
    {"gamepad_set_colour", 2, 0},
    {"gamepad_add_hardware_mapping_from_string", 1, 0},
    {"gamepad_add_hardware_mapping_from_file", 1, 0},
    {"gamepad_get_hardware_mappings", 0, 0},
};

BuiltinNameTable BuiltinNames_Gamepad()
{
    return kNames;
}
