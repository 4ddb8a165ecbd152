/*
 * Wraps the runtime's RValue calls so that game code can work with plain doubles, strings and
 * indexes. Variables are reached by slot, while builtin variables and functions go through the
 * name-table entries, whose ids are read at each call, so those ids must be resolved before use.
 * Array access funnels through the cell functions, and the item functions are the same with row 0.
 * Reads turn an undefined or missing value into 0 or the caller's fallback.
 */
#include "game/Game_Access.h"

#include <cstring>

#include "code/Game_LinkRecord.h"
#include "code/Variable_Global.h"
#include "code/Variable_Target.h"
#include "foundation/RefArray.h"
#include "world/Instance_Class.h"

namespace {

// More than any builtin the ships and walls call takes.
constexpr int kMaxArguments = 10;

} // namespace

RValue* Access_Var(CInstance* self, int32_t slot)
{
    return Game_SelfSlot(self, slot);
}

RValue* Access_Global(int32_t slot)
{
    return Game_GlobalSlot(slot);
}

double Access_Real(CInstance* self, int32_t slot)
{
    return Game_ToReal(Access_Var(self, slot));
}

void Access_SetReal(CInstance* self, int32_t slot, double value)
{
    RValue number;
    RValue_SetReal(&number, value);
    RValue_Assign(Access_Var(self, slot), &number);
}

double Access_GlobalReal(int32_t slot)
{
    return Game_ToReal(Access_Global(slot));
}

void Access_SetGlobalReal(int32_t slot, double value)
{
    RValue number;
    RValue_SetReal(&number, value);
    RValue_Assign(Access_Global(slot), &number);
}

RValue* Access_Cell(RValue* array, int32_t row, int32_t column)
{
    return Array_ElementForRead(array, Array_PackIndex(row, column));
}

double Access_CellReal(RValue* array, int32_t row, int32_t column)
{
    // A failed read gives null, which becomes 0 here and never reaches Game_ToReal.
    RValue* element = Access_Cell(array, row, column);
    return element != nullptr ? Game_ToReal(element) : 0.0;
}

void Access_SetCellReal(RValue* array, int32_t row, int32_t column, double value)
{
    RValue number;
    RValue_SetReal(&number, value);
    // The write is dropped when the runtime gives no element for this index.
    if (RValue* element = Array_ElementForWrite(array, Array_PackIndex(row, column))) RValue_Assign(element, &number);
}

void Access_SetCellString(RValue* array, int32_t row, int32_t column, const char* text)
{
    if (RValue* element = Array_ElementForWrite(array, Array_PackIndex(row, column))) RValue_SetString(element, text);
}

RValue* Access_Item(RValue* array, int32_t i)
{
    // A one-dimensional array is row 0 of a two-dimensional one, so a[3] is read as row 0, column
    // 3.
    return Access_Cell(array, 0, i);
}

double Access_ItemReal(RValue* array, int32_t i)
{
    return Access_CellReal(array, 0, i);
}

void Access_SetItemReal(RValue* array, int32_t i, double value)
{
    Access_SetCellReal(array, 0, i, value);
}

void Access_Assign(RValue* target, const RValue* source)
{
    // The null check lets a caller pass the result of Access_Cell straight in; after a failed read
    // the target keeps its old value.
    if (target != nullptr && source != nullptr) RValue_Assign(target, source);
}

bool Access_Equals(const RValue* value, double number)
{
    return Game_EqualsNumber(value, number);
}

bool Access_SameText(const RValue* a, const RValue* b)
{
    // A null argument and a value without a string both end as a null pointer, so two missing
    // strings do not compare as equal and strcmp never gets a null.
    const char* left = a != nullptr ? RValue_GetStringPtr(a) : nullptr;
    const char* right = b != nullptr ? RValue_GetStringPtr(b) : nullptr;
    return left != nullptr && right != nullptr && std::strcmp(left, right) == 0;
}

bool Access_Above(double a, double b)
{
    return Game_RealGreater(a, b);
}

bool Access_Below(double a, double b)
{
    return Game_RealLess(a, b);
}

double Access_Builtin(CInstance* self, int32_t variable)
{
    RValue value;
    // Starting undefined makes a read that stores nothing come out as 0 below, since the result of
    // Variable_GetValue is not checked.
    RValue_SetUndefined(&value);
    Variable_GetValue(self, Game_BuiltinVariable(variable)->id, ARRAY_INDEX_NONE, &value);
    const double real = RValue_Kind(&value) == VALUE_UNDEFINED ? 0.0 : Game_ToReal(&value);
    RValue_Release(&value);
    return real;
}

void Access_SetBuiltin(CInstance* self, int32_t variable, double value, int32_t index)
{
    RValue number;
    RValue_SetReal(&number, value);
    Variable_SetValue(self, Game_BuiltinVariable(variable)->id, index, &number);
}

void Access_SetBuiltinValue(CInstance* self, int32_t variable, RValue* value)
{
    // The value is passed on as the caller gave it, so kinds other than a real can be written too.
    Variable_SetValue(self, Game_BuiltinVariable(variable)->id, ARRAY_INDEX_NONE, value);
}

double Access_BuiltinOf(int32_t target, int32_t variable, double fallback)
{
    RValue value;
    RValue_SetUndefined(&value);
    if (!Variable_GetFromTarget(target, Game_BuiltinVariable(variable)->id, ARRAY_INDEX_NONE, &value))
        return fallback;
    const double real = RValue_Kind(&value) == VALUE_UNDEFINED ? fallback : Game_ToReal(&value);
    RValue_Release(&value);
    return real;
}

double Access_RealOf(int32_t target, int32_t slot, double fallback)
{
    RValue value;
    RValue_SetUndefined(&value);
    const bool read = Variable_GetSlotFromTarget(target, slot, ARRAY_INDEX_NONE, &value);
    // A failed read and an undefined value both give the fallback, so the caller cannot tell them
    // apart. The number is taken before the release, which runs in both cases.
    const double real = !read || RValue_Kind(&value) == VALUE_UNDEFINED ? fallback : Game_ToReal(&value);
    RValue_Release(&value);
    return real;
}

double Access_Call(CInstance* self, CInstance* other, int32_t builtin, std::initializer_list<double> args)
{
    // The arguments live on the stack: walls and ships call builtins every step.
    RValue values[kMaxArguments];
    RValue* pointers[kMaxArguments];
    int count = 0;
    for (double arg : args) {
        // Keeps the writes inside the two fixed arrays: arguments after the tenth are not passed
        // on, so kMaxArguments must grow before a longer call is made.
        if (count == kMaxArguments) break;
        RValue_SetReal(&values[count], arg);
        // The callee takes an array of pointers, so each entry points at its number in values,
        // which lives until this function returns.
        pointers[count] = &values[count];
        ++count;
    }
    RValue result;
    RValue_SetUndefined(&result);
    Game_CallFunction(self, other, &result, Game_Builtin(builtin), count, pointers);
    const uint32_t kind = RValue_Kind(&result);
    // Only these four kinds are converted. A builtin that returns a string or leaves the result
    // undefined gives 0.
    const bool number = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
    const double real = number ? Game_ToReal(&result) : 0.0;
    RValue_Release(&result);
    return real;
}

std::string Access_String(CInstance* self, CInstance* other, RValue* value)
{
    RValue text;
    RValue_SetUndefined(&text);
    RValue* args[] = {value};
    Game_CallFunction(self, other, &text, Game_Builtin(bf::string), 1, args);
    // The text is held in a std::string of its own before the runtime's value is released, so the
    // returned string does not depend on it.
    std::string result = Game_ToText(&text);
    RValue_Release(&text);
    return result;
}
