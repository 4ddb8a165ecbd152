// Reads and writes of variables by id: builtin variables through the builtin
// table, script variables through an object's slots. This module also owns the
// global object's variables, the global-variable flag table, the global scope
// chain and the globals read from a saved game. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/RValue.h"
#include "foundation/Variable_Slots.h"  // g_pGlobalObject

class VVObjectBase;

// Set by the target reads when no instance matched, cleared at their start;
// the interpreter picks its message by it.
extern uint8_t g_VariableNoInstance;

// The cell of slot `slot` of the object; null when the object has no slots,
// and when it keeps a slot array that the slot lies beyond (such objects are
// rare, and a slot past the array would be written out of bounds).
RValue* Variable_SlotCell(VVObjectBase* object, int32_t slot);

// Ids below the builtin count are builtin-variable positions; from 100000 up
// they name slot id - 100000. No other id is ever handed out: such ids are
// reported ("Invalid variable id") and answer false.
// Builtin id: the getter's answer. Slot id: true after the read; false when
// the object has no slots.
bool Variable_GetValue(VVObjectBase* object, int32_t id, int32_t arrayIndex, RValue* result);
// Builtin id: the setter's answer, false for a read-only builtin. Slot id:
// the value with its flags is stored when the object has slots; true, also
// for an object without slots (false only for a slot past a slot array).
bool Variable_SetValue(VVObjectBase* object, int32_t id, int32_t arrayIndex, RValue* value);

// Global variable id - 100000 of the global object. An unset global named
// like a function reads as a function object. False when the global object
// has no slots (the result is untouched).
bool Variable_GetGlobal(int32_t id, int32_t arrayIndex, RValue* result);
// Writes it keeping the slot's flags (7 for a slot that was unset), with the
// global object as owner of the write.
void Variable_SetGlobal(int32_t id, int32_t arrayIndex, RValue* value);

// The global scope chain: the global object, then each enclosing scope.
// The first set value along the chain, read through its getter when it is an
// accessor; the result is unset (and the answer false) when none is set.
bool Variable_GetInScope(int32_t id, int32_t arrayIndex, RValue* result);
// Writes the first slot of the chain that holds a set value, else the global
// object's; an accessor's setter takes the value instead.
void Variable_SetInScope(int32_t id, int32_t arrayIndex, RValue* value);
// Unsets the first set value of the chain; false when it is not configurable.
bool Variable_DeleteInScope(int32_t id, int32_t arrayIndex);

// The global-variable flag table: one byte per global variable; flag 1 puts
// a variable of the interpreter's global-or-self scope in the global object.
// Reset gives 10000 entries of 0; GetGlobalFlag answers 0 outside the table.
void Variable_ResetGlobalFlags();
uint8_t Variable_GetGlobalFlag(int32_t id);
void Variable_FreeGlobalFlags();

// The flags' count: 0 until reset, then the table's length.
int32_t Variable_GlobalFlagCount();

// The global variables' block of a saved game (world/Game_SaveGlobals.h) read
// aside, so that a load refused later leaves the running globals the very
// values they were. Values not installed are released.
struct SavedGlobals {
    std::vector<RValue> values;
    std::vector<uint8_t> flags;
    SavedGlobals() = default;
    SavedGlobals(const SavedGlobals&) = delete;
    SavedGlobals& operator=(const SavedGlobals&) = delete;
    ~SavedGlobals();
};
// The read values and flags become the globals (the old values released).
void Variable_InstallGlobals(SavedGlobals& saved);

// What later modules plug in. Until they do, an unset global never reads as a
// function and accessor pairs read and write as plain values.
struct VariableHooks {
    // A new function object for the function of that name into result;
    // false when no function has the name.
    bool (*makeFunctionObject)(const char* name, RValue* result);
    // The accessor's getter called on the holder into result.
    void (*callGetter)(VVObjectBase* holder, RValue* result, RValue* accessor);
    // The accessor's setter called on the holder with the value.
    void (*callSetter)(VVObjectBase* holder, RValue* value, RValue* accessor);
};
// Installs the hooks (null members mean "none"); the previous ones are returned.
VariableHooks Variable_SetHooks(const VariableHooks& hooks);
