// The keyboard and mouse checks of the interaction builtins.
#pragma once

#include <cstdint>

// keyboard_check for compiled code: key 0 while no key is held, key 1 while
// any is, keys 2 to 255 while that key is held; false for any other number.
bool Keyboard_Check(int32_t key);

// Builtin registrar run by InitFSLFunctions.
void Function_Input_Register();
