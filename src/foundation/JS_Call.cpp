#include "foundation/JS_Call.h"

#include <cstring>
#include <iterator>

#include "foundation/JS_Conversions.h"
#include "foundation/JS_Object.h"
#include "foundation/VM_Context.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"

namespace {

JS_ScriptRunner s_scriptRunner = nullptr;
RValue s_exception{{0}, 0, VALUE_UNDEFINED};
bool s_unwinding = false;
// Set by a throw and kept through the handler's catch or finally block until
// the catch block ends it; a finally block that ends with it set throws the
// exception on outward.
bool s_pending = false;
uint32_t s_throwCount = 0;

const char* const kErrorKinds[] = {"Error",       "EvalError", "RangeError", "ReferenceError",
                                   "SyntaxError", "TypeError", "URIError"};
VVObjectBase* s_errorPrototypes[std::size(kErrorKinds)] = {};

// The function in an accessor pair's slot, or null.
CScriptRef* AccessorFunction(const RValue* accessor, int slot)
{
    VVObjectBase* pair = JS_AccessorPairOf(accessor);
    if (pair == nullptr || pair->m_pVarMap == nullptr) return nullptr;
    RValue** cell = VarMap_Find(pair->m_pVarMap, slot);
    if (cell == nullptr) return nullptr;
    const uint32_t kind = RValue_Kind(*cell);
    if (kind != VALUE_ACCESSOR && kind != VALUE_OBJECT) return nullptr;
    VVObjectBase* function = (*cell)->pObj;
    return function != nullptr && function->m_objectKind == OBJECT_KIND_FUNCTION
               ? static_cast<CScriptRef*>(function)
               : nullptr;
}

} // namespace

void JS_InstallScriptRunner(JS_ScriptRunner runner)
{
    s_scriptRunner = runner;
}

CScriptRef* JS_MakeBuiltinFunction(TRoutine routine, int length)
{
    auto* function = new CScriptRef(g_InstanceVariableNames.GetCount(), VALUE_UNSET);
    function->m_pPrototype = g_pJSFunctionPrototype;
    function->m_className = "Function";
    function->m_getOwnProperty = JS_OrdinaryGetOwnProperty;
    function->m_deleteProperty = JS_Delete;
    function->m_defineOwnProperty = JS_DefineOwnProperty;
    function->m_pNativeRoutine = routine;
    VVObjectBase_SetRealVar(function, "length", double(length), 0);
    return function;
}

bool JS_IsCallable(const RValue* value)
{
    return RValue_Kind(value) == VALUE_OBJECT && value->pObj != nullptr &&
           value->pObj->m_objectKind == OBJECT_KIND_FUNCTION;
}

int JS_Call(VVObjectBase* self, RValue* result, CScriptRef* function, int argc, RValue* args)
{
    if (RValue_Kind(&function->m_boundReceiver) == VALUE_OBJECT &&
        function->m_boundReceiver.pObj != nullptr)
        self = function->m_boundReceiver.pObj;
    if (function->m_pScript != nullptr || function->m_pCode != nullptr) {
        if (s_scriptRunner != nullptr) s_scriptRunner(function, self, result, argc, args);
    } else if (function->m_pNativeRoutine != nullptr) {
        ContextStackScope owner(self);
        CInstance* instance = VVObjectBase_AsSelf(self);
        function->m_pNativeRoutine(*result, instance, instance, argc, args);
    }
    return s_unwinding ? JS_RESULT_UNWINDING : JS_RESULT_DONE;
}

int JS_CallIfCallable(VVObjectBase* self, RValue* result, const RValue* value, int argc,
                      RValue* args)
{
    if (!JS_IsCallable(value)) return JS_RESULT_FAILED;
    return JS_Call(self, result, static_cast<CScriptRef*>(value->pObj), argc, args);
}

int JS_CallGetter(VVObjectBase* self, RValue* out, const RValue* accessor)
{
    if (JS_AccessorPairOf(accessor) == nullptr) return JS_RESULT_DONE;
    RValue_Release(out);
    CScriptRef* getter = AccessorFunction(accessor, 0);
    if (getter == nullptr) return JS_RESULT_DONE;
    return JS_Call(self, out, getter, 0, nullptr);
}

int JS_CallSetter(VVObjectBase* self, const RValue* value, const RValue* accessor)
{
    CScriptRef* setter = AccessorFunction(accessor, 1);
    if (setter == nullptr) return JS_RESULT_DONE;
    RValue argument;
    RValue_CopyConstruct(&argument, value);
    RValue discarded;
    RValue_SetUndefined(&discarded);
    const int code = JS_Call(self, &discarded, setter, 1, &argument);
    RValue_Release(&discarded);
    RValue_Release(&argument);
    return code;
}

bool JS_Unwinding()
{
    return s_unwinding;
}

void JS_Throw(const RValue* value)
{
    RValue copy;
    RValue_CopyConstruct(&copy, value);
    RValue_Release(&s_exception);
    s_exception = copy;
    s_unwinding = true;
    s_pending = true;
    ++s_throwCount;
}

void JS_Catch(RValue* out)
{
    *out = s_exception;
    RValue_SetUndefined(&s_exception);
    s_unwinding = false;
    s_pending = false;
}

bool JS_ExceptionPending()
{
    return s_pending;
}

uint32_t JS_ThrowCount()
{
    return s_throwCount;
}

void JS_StopUnwinding()
{
    s_unwinding = false;
}

void JS_FinishCatch()
{
    s_pending = false;
}

void JS_Rethrow()
{
    if (!s_pending) return;
    s_unwinding = true;
    ++s_throwCount;
}

const RValue* JS_CurrentException()
{
    return &s_exception;
}

VVObjectBase*& JS_ErrorPrototype(const char* kindName)
{
    for (size_t i = 0; i < std::size(kErrorKinds); ++i)
        if (std::strcmp(kErrorKinds[i], kindName) == 0) return s_errorPrototypes[i];
    return s_errorPrototypes[0];
}

VVObjectBase* JS_MakeError(const char* kindName, const char* message)
{
    VVObjectBase* error = JS_NewPlainObject();
    VVObjectBase* prototype = JS_ErrorPrototype(kindName);
    if (prototype != nullptr) error->m_pPrototype = prototype;
    error->m_className = "Error";
    VVObjectBase_SetStringVar(error, "message", message, 0);
    VVObjectBase_SetStringVar(error, "name", kindName, 0);
    VVObjectBase_SetStringVar(error, "callstack", "", 0);
    return error;
}

void JS_ThrowError(const char* kindName, const char* message)
{
    RValue error;
    JS_SetObjectValue(&error, JS_MakeError(kindName, message));
    JS_Throw(&error);
}

void JS_ThrowTypeError(const char* message)
{
    JS_ThrowError("TypeError", message);
}
void JS_ThrowReferenceError(const char* message)
{
    JS_ThrowError("ReferenceError", message);
}
void JS_ThrowRangeError(const char* message)
{
    JS_ThrowError("RangeError", message);
}
void JS_ThrowSyntaxError(const char* message)
{
    JS_ThrowError("SyntaxError", message);
}
