#include "builtins/JS_BuiltinSetup.h"

#include <cstring>

#include "foundation/JS_Call.h"
#include "foundation/JS_Object.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"

namespace {

const RValue kSetupUndefinedArgument{{0}, 0, VALUE_UNDEFINED};

} // namespace

VVObjectBase* JS_NewBuiltinObject(const char* className)
{
    VVObjectBase* object = JS_NewPlainObject();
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
    return index < argc && RValue_Kind(&args[index]) != VALUE_UNDEFINED;
}

bool JS_IsClass(const VVObjectBase* object, const char* className)
{
    return object != nullptr && object->m_className != nullptr &&
           std::strcmp(object->m_className, className) == 0;
}

void JS_SetResultText(RValue& result, const char* text)
{
    RValue_Release(&result);
    RValue_MakeString(&result, text);
}

double JS_PrimitiveNumber(VVObjectBase* object)
{
    const RValue* value = object != nullptr ? VVObjectBase_FindVarByName(object, "[[PrimitiveValue]]") : nullptr;
    if (value == nullptr) return 0.0;
    const uint32_t kind = RValue_Kind(value);
    if (kind == VALUE_REAL || kind == VALUE_BOOL) return value->val;
    if (kind == VALUE_INT32) return value->v32;
    if (kind == VALUE_INT64) return double(value->v64);
    return 0.0;
}
