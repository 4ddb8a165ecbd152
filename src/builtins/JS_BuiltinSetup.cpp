/*
 * Holds the helpers with which the built-in objects are put together and with which their methods
 * read arguments and write text results. JS_InstallConstructor is the widest of them: it makes the
 * function object, then goes through JS_LinkConstructor to JS_SetConstructPrototype and
 * JS_SetGlobalObjectVar. Text results go through JS_SetText, which applies the length limit before
 * it touches the result. The global object may be absent, in which case the constructors are still
 * made and linked to their prototypes but not published.
 */
#include "builtins/JS_BuiltinSetup.h"

#include <cstring>

#include "builtins/Function_String.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/JS_Object.h"
#include "foundation/RefString.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"

namespace {

// JS_Argument hands out this one shared value by pointer; it lives as long as the program, so
// callers need not release it and must not write to it.
const RValue kSetupUndefinedArgument{{0}, 0, VALUE_UNDEFINED};

} // namespace

VVObjectBase* JS_NewBuiltinObject(const char* className)
{
    VVObjectBase* object = JS_NewPlainObject();
    // The pointer is stored, not the characters, so the name must outlive the object; string
    // literals do.
    object->m_className = className;
    return object;
}

CScriptRef* JS_AddMethod(VVObjectBase* object, const char* name, TRoutine routine, int length,
                         uint32_t flags)
{
    CScriptRef* method = JS_MakeBuiltinFunction(routine, length);
    VVObjectBase_SetObjectVar(object, name, method, flags);
    return method;
}

void JS_SetConstructPrototype(CScriptRef* constructor, VVObjectBase* prototype, uint32_t flags)
{
    RValue* slot = VVObjectBase_GetSlotByIndex(constructor, 0);
    RValue_Release(slot);
    JS_SetObjectValue(slot, prototype);
    // Set last, so that the caller's flags stand whatever the steps above left in the slot.
    slot->flags = flags;
}

void JS_LinkConstructor(const char* name, CScriptRef* constructor, VVObjectBase* prototype,
                        uint32_t prototypeFlags)
{
    JS_SetConstructPrototype(constructor, prototype, prototypeFlags);
    VVObjectBase_SetObjectVar(prototype, "constructor", constructor, 0);
    JS_SetGlobalObjectVar(name, constructor);
}

void JS_SetGlobalObjectVar(const char* name, VVObjectBase* object)
{
    if (g_pGlobalObject != nullptr) VVObjectBase_SetObjectVar(g_pGlobalObject, name, object, 0);
}

VVObjectBase* JS_ThisObject(CInstance* self)
{
    return VVObjectBase_FromSelf(self);
}

const RValue* JS_Argument(int argc, const RValue* args, int index)
{
    return index < argc ? &args[index] : &kSetupUndefinedArgument;
}

bool JS_HasArgument(int argc, const RValue* args, int index)
{
    // A call such as f(undefined) has argc 1 and still answers false for index 0.
    return index < argc && RValue_Kind(&args[index]) != VALUE_UNDEFINED;
}

bool JS_IsClass(const VVObjectBase* object, const char* className)
{
    // The text is compared, not the pointer, and neither a null object nor a null class name
    // matches. Parent prototypes are not consulted.
    return object != nullptr && object->m_className != nullptr &&
           std::strcmp(object->m_className, className) == 0;
}

void JS_SetResultText(RValue& result, const char* text)
{
    // The string is copied before JS_SetText releases the old content, so the text may even point
    // into the result itself.
    JS_SetText(result, text != nullptr ? std::string(text) : std::string());
}

double JS_PrimitiveNumber(VVObjectBase* object)
{
    const RValue* value = object != nullptr ? VVObjectBase_FindVarByName(object, "[[PrimitiveValue]]") : nullptr;
    if (value == nullptr) return 0.0;
    const uint32_t kind = RValue_Kind(value);
    // Booleans keep their number in the same field as reals; the integer kinds are read from their
    // own fields, and a kind not listed here, such as a string, counts as 0.
    if (kind == VALUE_REAL || kind == VALUE_BOOL) return value->val;
    if (kind == VALUE_INT32) return value->v32;
    if (kind == VALUE_INT64) return double(value->v64);
    return 0.0;
}


void JS_AddMethods(VVObjectBase* target, const JS_MethodRow* rows, size_t count, uint32_t flags)
{
    for (size_t i = 0; i < count; ++i) JS_AddMethod(target, rows[i].name, rows[i].routine, rows[i].length, flags);
}

CScriptRef* JS_InstallConstructor(const char* name, TRoutine call, int length, TRoutine construct,
                                  VVObjectBase* prototype, uint32_t prototypeFlags)
{
    CScriptRef* constructor = JS_MakeBuiltinFunction(call, length);
    constructor->m_construct = construct;
    JS_LinkConstructor(name, constructor, prototype, prototypeFlags);
    // Returned so that the caller can add static methods, as JS_InitDate does.
    return constructor;
}

bool JS_IsClassObject(const RValue* value, const char* className)
{
    // The kind is tested first because pObj is meaningful just for an object value.
    return RValue_Kind(value) == VALUE_OBJECT && JS_IsClass(value->pObj, className);
}

bool JS_BoolProperty(VVObjectBase* object, const char* name)
{
    RValue value;
    RValue_SetUndefined(&value);
    JS_Get(object, &value, name);
    const bool on = RValue_Kind(&value) != VALUE_UNSET && JS_ToBoolean(&value);
    RValue_Release(&value);
    return on;
}

bool JS_TextOf(const RValue* value, std::string* out, int* code)
{
    RValue text;
    RValue_SetUndefined(&text);
    const int answer = JS_ToString(&text, value);
    // Reported before the outcome is judged, so the caller gets the code on failure too; the
    // output string changes only on success.
    if (code != nullptr) *code = answer;
    const char* bytes = RValue_GetStringPtr(&text);
    // A conversion that reports done but leaves something other than a string is also refused.
    const bool done = answer == JS_RESULT_DONE && RValue_Kind(&text) == VALUE_STRING;
    if (done) out->assign(bytes != nullptr ? bytes : "");
    RValue_Release(&text);
    return done;
}

void JS_SetText(RValue& result, const std::string& text)
{
    // Every text the built-in objects make passes here: none passes the limit.
    if (JS_RefuseLongText(text.size())) return;
    RValue_Release(&result);
    result.pRefString = RefString_CreateN(text.data(), int32_t(text.size()));
    result.flags = 0;
    result.kind = VALUE_STRING;
}

bool JS_RefuseLongText(size_t bytes)
{
    // A text of exactly the limit still passes. After true the RangeError is already thrown, so
    // the caller just returns.
    if (bytes <= kTextResultMaxBytes) return false;
    JS_ThrowRangeError("Invalid string length");
    return true;
}

void JS_Unimplemented(RValue&, CInstance*, CInstance*, int, RValue*)
{
    JS_ThrowReferenceError("unimplemented function");
}
