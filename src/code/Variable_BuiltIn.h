// The builtin-variable table: one entry per builtin variable, a getter and
// an optional setter, in registration order; the position is the variable id.
// The table owns its name copies; a name map leads from name to position.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

class VVObjectBase;
struct RValue;

// Reads (getter) or writes (setter) the variable of the object; the array
// index is the packed element index, or 0x80000000 for the whole value.
// A setter's false means refused.
using BuiltinVariableGetter = bool (*)(VVObjectBase* object, int32_t arrayIndex, RValue* value);
using BuiltinVariableSetter = bool (*)(VVObjectBase* object, int32_t arrayIndex, RValue* value);

struct BuiltinVariableEntry {
    char* name;
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;  // null: read-only
    uint8_t writable;              // 1 when registered with a setter
};

constexpr int kBuiltinVariableMax = 500;

extern BuiltinVariableEntry g_BuiltinVariables[kBuiltinVariableMax];
extern int g_BuiltinVariableCount;

// The entry of a builtin id (0 to count - 1), for dispatch by position.
inline BuiltinVariableEntry& Variable_BuiltInEntry(int id)
{
    return g_BuiltinVariables[id];
}

// Positions below it are instance builtins, from it up global builtins.
int Variable_BuiltInInstanceCount();

// A routine that registers a group of builtin variables with Variable_BuiltInAdd.
using BuiltinVariableRegistrar = void (*)();

// The registrars of the runtime, installed at start-up by the world, which
// owns the instance and global builtins; the lists outlive their use.
void Variable_InstallRegistrars(std::span<const BuiltinVariableRegistrar> instanceRegistrars,
                                std::span<const BuiltinVariableRegistrar> globalRegistrars);
// Makes a new name map, empties the table and runs the registrars of the
// runtime: the instance builtins', then the global builtins'.
void Variable_Init();
// The same with the given registrars; the instance builtin count is the
// entry count after the instance registrars.
void Variable_InitWith(std::initializer_list<BuiltinVariableRegistrar> instanceRegistrars,
                       std::initializer_list<BuiltinVariableRegistrar> globalRegistrars);

// Registers the name at the next position; the 501st registration is refused
// with a message box.
void Variable_BuiltInAdd(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter);
// The position of the builtin variable, -1 when the name is none.
int Variable_BuiltInFind(const char* name);
// The registered name, "<unknown built-in variable>" outside the table.
const char* Variable_BuiltInGetName(int position);
// Frees every name and the name map, empties the table, frees the
// global-variable flag table.
void Variable_BuiltInFree();
