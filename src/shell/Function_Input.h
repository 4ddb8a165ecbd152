// The keyboard and mouse checks of the interaction builtins.
#pragma once

#include <cstdint>

// keyboard_check for compiled code: key 0 while no key is held, key 1 while
// any is, keys 2 to 255 while that key is held; false for any other number.
bool Keyboard_Check(int32_t key);

// The keypad key for a joystick position (0 to 65535 each way): 103, 104,
// 105 up-left, up, up-right; 100, 101, 102; 97, 98, 99 down.
int32_t Joystick_Direction(uint32_t x, uint32_t y);

// Builtin registrars run by InitFSLFunctions: the interaction names, the
// pointer-device names, the gamepad names; the dialog and splash names,
// bound by the interaction registrar.
void Function_Input_Register();
void Function_Dialog_Register();
void Function_Splash_Register();
void Function_InputDevice_Register();
void Function_Gamepad_Register();
