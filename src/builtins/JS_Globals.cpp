/*
 * Runs the set-up of the built-in objects in order and fills the global object with its values and
 * functions. It also builds the host object, known to scripts as "fg", which exposes the
 * registered builtin functions, the named constants and the game-wide builtin variables. The
 * variables work through accessor pairs: VariableFunction binds the variable's id as the first
 * argument, and the getter or setter reads it back with BoundVariableId. g_pGlobalObject must
 * exist before JS_InitGlobals runs, or the constructors go unpublished and the host object is not
 * made.
 */
#include "builtins/JS_Globals.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "builtins/JS_BuiltinSetup.h"
#include "code/Code_Constant.h"
#include "code/Code_Function.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Global.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/JS_Object.h"
#include "foundation/RefArray.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"

// Null until JS_InitGlobalObject has made the object.
VVObjectBase* g_pJSHostObject = nullptr;

namespace {

bool IsLeadingSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// The terminating zero is no space, so the loop ends within the string even when the text is
// blank.
const char* SkipLeadingSpace(const char* text)
{
    while (IsLeadingSpace(*text)) ++text;
    return text;
}

// The value of the character as a digit of the radix, -1 when it is none.
int RadixDigit(char c, int radix)
{
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'z') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'Z') digit = c - 'A' + 10;
    // In radix 16 'f' is 15 and passes, while 'g' would be 16 and is refused. The terminating zero
    // gives -1 as well, which is what ends the loop in parseInt.
    return digit < radix ? digit : -1;
}

bool HasHexPrefix(const char* text)
{
    // The second character is read only after a '0', so an empty text is not read past its end.
    return text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

void SetNaN(RValue& result)
{
    RValue_Release(&result);
    RValue_SetReal(&result, kJSNaN);
}

// Argument 0 as text; without one the result is NaN, and a failed
// conversion throws the refusal. False when there is no text to read.
bool TextArgument(RValue& result, int argc, RValue* args, const char* refusal, RValue* text)
{
    // After true the caller owns the text and must release it; after false there is nothing left
    // to release and the result or exception is settled.
    RValue_SetUndefined(text);
    if (argc < 1) {
        SetNaN(result);
        return false;
    }
    const int code = JS_ToString(text, &args[0]);
    if (code == JS_RESULT_DONE) return true;
    RValue_Release(text);
    if (code == JS_RESULT_FAILED) JS_ThrowTypeError(refusal);
    return false;
}

double NumberOfArgument(int argc, RValue* args)
{
    RValue number;
    RValue_SetReal(&number, kJSNaN);
    JS_ToNumber(&number, JS_Argument(argc, args, 0));
    // JS_Argument turns a missing argument into undefined, and a conversion that does not end in a
    // real number counts as NaN.
    const double value = RValue_Kind(&number) == VALUE_REAL ? number.val : kJSNaN;
    RValue_Release(&number);
    return value;
}

void JS_Global_IsNaN(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const double value = NumberOfArgument(argc, args);
    RValue_Release(&result);
    RValue_SetBool(&result, std::isnan(value));
}

void JS_Global_IsFinite(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const double value = argc > 0 ? NumberOfArgument(argc, args) : kJSNaN;
    RValue_Release(&result);
    RValue_SetBool(&result, std::isfinite(value));
}

void JS_Global_ParseInt(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue text;
    if (!TextArgument(result, argc, args, "parseInt expects a string as the first argument", &text)) return;
    const char* at = SkipLeadingSpace(RValue_GetStringPtr(&text));
    // The sign is kept as an unsigned factor so that the product wraps: for "-5", 4294967295 * 5
    // wraps to 4294967291, which as a signed 32-bit number is -5.
    const uint32_t sign = *at == '-' ? uint32_t(-1) : 1u;
    if (*at == '-' || *at == '+') ++at;
    int radix = 0;
    if (argc > 1) {
        RValue r;
        // Preset to 0, the value that means no radix was given.
        RValue_SetReal(&r, 0);
        if (JS_ToInt32(&r, &args[1]) == JS_RESULT_UNWINDING) {
            RValue_Release(&text);
            return;
        }
        radix = int(r.val);
    }
    bool valid = true;
    // Without a radix the text decides: "0x1F" is read as 16-based and gives 31, while "010" has
    // no special meaning and gives 10.
    if (radix == 0) {
        radix = 10;
        if (HasHexPrefix(at)) {
            radix = 16;
            at += 2;
        }
    } else if (radix < 2 || radix > 36) {
        valid = false;
    } else if (radix == 16 && HasHexPrefix(at)) {
        // An explicit 16 also allows the prefix; with an explicit 10, "0x1F" stops at the 'x' and
        // gives 0.
        at += 2;
    }
    // At least one digit is needed, so "" and "0x" give NaN. A refused radix is caught first and
    // never reaches RadixDigit.
    if (!valid || RadixDigit(*at, radix) < 0) {
        RValue_Release(&text);
        return SetNaN(result);
    }
    // The digits wrap in 32 bits: the caller gets a signed 32-bit number.
    uint32_t value = 0;
    // Reading stops at the first character that is no digit, so "12px" gives 12. Large values
    // wrap: "3000000000" comes out as -1294967296.
    for (int digit; (digit = RadixDigit(*at, radix)) >= 0; ++at) value = value * uint32_t(radix) + uint32_t(digit);
    RValue_Release(&text);
    RValue_Release(&result);
    RValue_SetReal(&result, double(int32_t(sign * value)));
}

void JS_Global_ParseFloat(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue text;
    if (!TextArgument(result, argc, args, "parseFloat expects a string as the first argument", &text)) return;
    const char* start = SkipLeadingSpace(RValue_GetStringPtr(&text));
    double value = 0.0;
    const char* end = JS_ReadDecimal(start, &value);
    // Both pointers lead into the text, so the comparison is made before the text is released.
    const bool read = end != start;
    RValue_Release(&text);
    // A number that overflows to infinity is answered with NaN, like a text without a number.
    if (!read || std::isinf(value)) return SetNaN(result);
    RValue_Release(&result);
    RValue_SetReal(&result, value);
}

void SetValueVar(VVObjectBase* object, const char* name, double value)
{
    VVObjectBase_SetRealVar(object, name, value, 0);
}

// The accessor functions of a game-wide builtin variable carry its id as
// their bound first argument; the variable is the global object's.
int32_t BoundVariableId(int argc, RValue* args)
{
    // VariableFunction stores the id as a real number; -1 stands for a missing or odd one, and
    // both accessors ignore negative ids.
    return argc > 0 && RValue_Kind(&args[0]) == VALUE_REAL ? int32_t(args[0].val) : -1;
}

void JS_BuiltinVariableGet(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const int32_t id = BoundVariableId(argc, args);
    if (id < 0 || g_pGlobalObject == nullptr) return;
    RValue value;
    RValue_SetUndefined(&value);
    Variable_GetValue(g_pGlobalObject, id, ARRAY_INDEX_NONE, &value);
    RValue_Release(&result);
    // The value moves into the result and is therefore not released here.
    result = value;
}

void JS_BuiltinVariableSet(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    const int32_t id = BoundVariableId(argc, args);
    // The bound id takes argument 0, so the assigned value is argument 1 and both must be present.
    if (id < 0 || g_pGlobalObject == nullptr || argc < 2) return;
    Variable_SetValue(g_pGlobalObject, id, ARRAY_INDEX_NONE, &args[1]);
}

CScriptRef* VariableFunction(TRoutine routine, int32_t id)
{
    RValue boundId;
    RValue_SetReal(&boundId, double(id));
    RValue global;
    JS_SetObjectValue(&global, g_pGlobalObject);
    return JS_MakeBoundFunction(JS_MakeBuiltinFunction(routine, 0), &global, 1, &boundId);
}

// Every registered builtin as a function object, every named constant as a
// value, every game-wide builtin variable as an accessor.
void FillHostObject(VVObjectBase* host)
{
    const int count = Function_Count();
    for (int i = 0; i < count; ++i) {
        const char* name = nullptr;
        TRoutine routine = nullptr;
        int argumentCount = 0;
        Function_GetInfo(i, &name, &routine, &argumentCount, nullptr);
        if (name == nullptr) continue;
        VVObjectBase_SetObjectVar(host, name, JS_MakeBuiltinFunction(routine, argumentCount), 1);
    }
    const int32_t constants = Constant_Count();
    for (int32_t i = 0; i < constants; ++i) {
        const char* name = Constant_GetName(i);
        // The name "global" is left free because JS_InitGlobalObject stores the global object
        // itself under it.
        if (name == nullptr || std::strcmp(name, "global") == 0) continue;
        if (const RValue* value = Constant_Lookup(name)) VVObjectBase_SetValueVar(host, name, value, 1);
    }
    // Ids below the instance count are left out: these accessors work on the global object alone.
    for (int32_t id = Variable_BuiltInInstanceCount(); id < g_BuiltinVariableCount; ++id) {
        const BuiltinVariableEntry& entry = Variable_BuiltInEntry(id);
        if (entry.name == nullptr) continue;
        VVObjectBase* getter = VariableFunction(JS_BuiltinVariableGet, id);
        // A variable without a setter gets a null one in its accessor pair.
        VVObjectBase* setter = entry.setter != nullptr ? VariableFunction(JS_BuiltinVariableSet, id) : nullptr;
        RValue accessor;
        JS_SetObjectValue(&accessor, JS_MakeAccessorPair(getter, setter));
        // The flags travel to the cell with the copy below.
        accessor.flags = 1;
        RValue* cell = VVObjectBase_FindOrAddVarByName(host, entry.name);
        if (cell == nullptr) continue;
        RValue_Release(cell);
        *cell = accessor;
    }
}

} // namespace

// Functions come first, as the other steps create them. JS_InitErrors reads g_pJSObjectPrototype
// as the parent of Error's prototype, so that pointer must be set before it runs.
void JS_InitGlobals()
{
    JS_InitFunction();
    JS_InitGlobalObject();
    JS_InitObject();
    JS_InitArray();
    JS_InitString();
    JS_InitMath();
    JS_InitBoolean();
    JS_InitErrors();
    JS_InitNumber();
    JS_InitDate();
    JS_InitRegExp();
    JS_InitJSON();
}

// The Object prototype stands for the whole set-up, so this can turn true while later steps are
// still to run.
bool JS_GlobalsBuilt()
{
    return g_pJSObjectPrototype != nullptr;
}

void JS_InitGlobalObject()
{
    VVObjectBase* global = g_pGlobalObject;
    if (global == nullptr) return;
    global->m_pPrototype = g_pJSObjectPrototype;
    global->m_className = "Object";
    global->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    // These hooks give the global object the ordinary property behaviour for reading, deleting and
    // defining.
    global->m_getOwnProperty = JS_OrdinaryGetOwnProperty;
    global->m_deleteProperty = JS_Delete;
    global->m_defineOwnProperty = JS_DefineOwnProperty;

    RValue undefined;
    RValue_SetUndefined(&undefined);
    VVObjectBase_SetValueVar(global, "undefined", &undefined, 0);
    // The shared JS_NaNValue gets its content here, so it is not to be relied on before this step.
    RValue_SetReal(&JS_NaNValue, kJSNaN);
    VVObjectBase_SetValueVar(global, "NaN", &JS_NaNValue, 0);
    SetValueVar(global, "Infinity", std::numeric_limits<double>::infinity());
    JS_AddMethod(global, "isNaN", JS_Global_IsNaN, 0);
    JS_AddMethod(global, "isFinite", JS_Global_IsFinite, 0);
    JS_AddMethod(global, "parseInt", JS_Global_ParseInt, 0);
    JS_AddMethod(global, "parseFloat", JS_Global_ParseFloat, 0);
    for (const char* name : {"decodeURI", "decodeURIComponent", "encodeURI", "encodeURIComponent"})
        JS_AddMethod(global, name, JS_Unimplemented, 0);

    VVObjectBase* host = JS_NewPlainObject();
    g_pJSHostObject = host;
    FillHostObject(host);
    VVObjectBase_SetObjectVar(global, "fg", host, 1);
    // The global object refers to itself, so global.global is the same object.
    VVObjectBase_SetObjectVar(global, "global", global, 1);
    // Names the global object lacks are looked up in the fg object next.
    global->m_pEnclosingScope = host;
    // The lookup chain ends at the host object; a name found in neither place is not searched for
    // further.
    host->m_pEnclosingScope = nullptr;
}
