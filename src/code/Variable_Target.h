// Reads and writes of a variable on the instances an instance target names:
// -3 every live instance of the running room, 100000 and up the instance with
// that id (deactivated or not), 0 to 99999 the live instances of an object and
// of its descendants, including those still waiting on the pending object and
// activation change lists. Other targets name no instance here.
#pragma once

#include <cstdint>

#include "foundation/RValue.h"

constexpr int32_t kInstanceTargetAll = -3;
constexpr int32_t kInstanceIdBase = 100000;

// The first instance of the target, read with Variable_GetValue. Clears the
// no-instance flag, and sets it when no instance matched (false, result untouched).
bool Variable_GetFromTarget(int32_t target, int32_t id, int32_t arrayIndex, RValue* result);
// The same with a raw slot index; pending entries match by their own object
// index only, and the no-instance flag is left alone.
bool Variable_GetSlotFromTarget(int32_t target, int32_t slot, int32_t arrayIndex, RValue* result);
// Variable_SetValue on every instance of the target; the last write's answer.
// A target that names no instance ends the game with an error; a negative
// target other than -3 answers false.
bool Variable_SetOnTarget(int32_t target, int32_t id, int32_t arrayIndex, RValue* value);
// A raw slot written on every instance of the target; for an object only its
// descendant list and the pending object changes of that exact object. False
// for a negative target other than -3; no instance is no error.
bool Variable_SetSlotOnTarget(int32_t target, int32_t slot, int32_t arrayIndex, RValue* value);
// The object name of the target, for messages.
const char* Variable_GetTargetObjectName(int32_t target);
