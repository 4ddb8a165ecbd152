// The variable_* builtins: global and instance variables read, written and
// tested by a name known only at run time. A name is first a builtin
// variable's; otherwise it names a variable slot. They never report errors:
// unknown instances and names give undefined, false, an empty array or nothing.
#include "builtins/Function_Game.h"
#include "code/Code_Function.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Global.h"
#include "code/Variable_Names.h"
#include "foundation/RefArray.h"
#include "foundation/RValue.h"
#include "foundation/VVObjectBase.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Object_Main.h"

namespace {

bool IsGlobalBuiltin(int builtin)
{
    return builtin >= Variable_BuiltInInstanceCount();
}

// The value of the variable of the object, or unset when the object has no
// such variable or holds nothing in it; true when it exists (a builtin
// variable always does).
bool ReadVariable(VVObjectBase* object, const char* name, RValue& value)
{
    RValue_SetUndefined(&value);
    value.kind = VALUE_UNSET;
    const int builtin = Variable_BuiltInFind(name);
    if (builtin >= 0) {
        Variable_GetValue(object, builtin, ARRAY_INDEX_NONE, &value);
        return true;
    }
    const int slot = Variable_Find(object, name);
    if (slot >= 0) Variable_GetValue(object, slot + kVariableSlotBase, ARRAY_INDEX_NONE, &value);
    return RValue_Kind(&value) != VALUE_UNSET;
}

bool HasVariable(VVObjectBase* object, const char* name)
{
    RValue value;
    const bool exists = ReadVariable(object, name, value);
    RValue_Release(&value);
    return exists;
}

// Makes the result the value read, undefined for an unset one.
void TakeRead(RValue& result, RValue& value)
{
    RValue_Release(&result);
    if (RValue_Kind(&value) == VALUE_UNSET)
        RValue_SetUndefined(&result);
    else
        result = value;
}

// variable_global_exists(name): every builtin variable exists.
void F_VariableGlobalExists(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* name = VVGetString(args, 0);
    bool exists = false;
    if (name != nullptr && g_pGlobalObject != nullptr) exists = HasVariable(g_pGlobalObject, name);
    RValue_SetBool(&result, exists);
}

// variable_global_get(name): undefined for an instance builtin's name and for
// a name that no global holds.
void F_VariableGlobalGet(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* name = VVGetString(args, 0);
    RValue_SetUndefined(&result);
    if (name == nullptr || g_pGlobalObject == nullptr) return;
    RValue value;
    RValue_SetUndefined(&value);
    value.kind = VALUE_UNSET;
    const int builtin = Variable_BuiltInFind(name);
    if (builtin >= 0) {
        if (IsGlobalBuiltin(builtin)) Variable_GetValue(g_pGlobalObject, builtin, ARRAY_INDEX_NONE, &value);
    } else {
        const int slot = Variable_Find(g_pGlobalObject, name);
        if (slot >= 0) Variable_GetGlobal(slot + kVariableSlotBase, ARRAY_INDEX_NONE, &value);
    }
    TakeRead(result, value);
}

// variable_global_set(name, value): a global builtin through its setter (a
// read-only one ignores it), an instance builtin's name not at all, else the
// global of that name, made when new.
void F_VariableGlobalSet(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* name = VVGetString(args, 0);
    if (name == nullptr || g_pGlobalObject == nullptr || argc < 2) return;
    const int builtin = Variable_BuiltInFind(name);
    if (builtin >= 0) {
        if (IsGlobalBuiltin(builtin)) Variable_SetValue(g_pGlobalObject, builtin, ARRAY_INDEX_NONE, &argv[1]);
        return;
    }
    const int slot = Variable_FindOrAdd(g_pGlobalObject, name);
    if (slot >= 0) Variable_SetGlobal(slot + kVariableSlotBase, ARRAY_INDEX_NONE, &argv[1]);
}

// variable_instance_exists(target, name): any live instance of the target.
void F_VariableInstanceExists(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t target = VVGetInt32(args, 0);
    const char* name = VVGetString(args, 1);
    bool exists = false;
    if (name != nullptr) {
        Instance_ForEachLive(self, other, target, [&](CInstance* instance) {
            exists = HasVariable(instance, name);
            return !exists;
        });
    }
    RValue_SetBool(&result, exists);
}

// variable_instance_get(id, name)
void F_VariableInstanceGet(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CInstance* instance = Instance_FindById(VVGetInt32(args, 0));
    const char* name = VVGetString(args, 1);
    RValue_SetUndefined(&result);
    if (instance == nullptr || name == nullptr) return;
    RValue value;
    ReadVariable(instance, name, value);
    TakeRead(result, value);
}

// variable_instance_set(id, name, value)
void F_VariableInstanceSet(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CInstance* instance = Instance_FindById(VVGetInt32(args, 0));
    const char* name = VVGetString(args, 1);
    if (instance == nullptr || name == nullptr || argc < 3) return;
    const int builtin = Variable_BuiltInFind(name);
    if (builtin >= 0) {
        Variable_SetValue(instance, builtin, ARRAY_INDEX_NONE, &argv[2]);
        return;
    }
    const int slot = Variable_FindOrAdd(instance, name);
    if (slot >= 0) Variable_SetValue(instance, slot + kVariableSlotBase, ARRAY_INDEX_NONE, &argv[2]);
}

// variable_instance_get_names(id): the names of the instance's set variables
// in its variable map's order; builtins are not listed.
void F_VariableInstanceGetNames(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t id = VVGetInt32(args, 0);
    RValue_Release(&result);
    result.pRefArray = Array_Create(&result);
    result.kind = VALUE_ARRAY;
    CInstance* instance = Instance_FindById(id);
    if (instance == nullptr || instance->m_pSlots != nullptr || instance->m_pVarMap == nullptr) return;
    int cursor = 0;
    int32_t slot = 0;
    int32_t next = 0;
    while (RValue** cell = VarMap_IterNext(instance->m_pVarMap, cursor, &slot)) {
        if (*cell == nullptr || RValue_Kind(*cell) == VALUE_UNSET) continue;
        const char* name = Variable_SlotName(instance, slot);
        if (name == nullptr) continue;
        RValue text;
        RValue_MakeString(&text, name);
        Array_SetElement(&result, &text, next++);
        RValue_Release(&text);
    }
}

} // namespace

// Binds the variable builtins of the "Misc.." table.
void Function_Variable_Register()
{
    Function_Bind("variable_global_exists", F_VariableGlobalExists);
    Function_Bind("variable_global_get", F_VariableGlobalGet);
    Function_Bind("variable_global_set", F_VariableGlobalSet);
    Function_Bind("variable_instance_exists", F_VariableInstanceExists);
    Function_Bind("variable_instance_get", F_VariableInstanceGet);
    Function_Bind("variable_instance_set", F_VariableInstanceSet);
    Function_Bind("variable_instance_get_names", F_VariableInstanceGetNames);
}
