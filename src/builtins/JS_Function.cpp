/*
 * Implements the Function built-in: the prototype with toString, apply, call and bind, and a
 * constructor that does nothing. Apart from toString, the methods first turn their receiver into a
 * script function through FunctionOf, throwing when it is none, and then choose the receiver for
 * the target with ReceiverOf. Apply and call run the target at once through JS_Call, while bind
 * packs target, receiver and leading arguments into a new function object. JS_InitFunction is the
 * first step of JS_InitGlobals, because the later steps make function objects too.
 */
#include <cstdio>
#include <vector>

#include "builtins/JS_BuiltinSetup.h"
#include "builtins/JS_Globals.h"
#include "code/Script_Class.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/JS_Object.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"

namespace {

// Serves Function both when called and when constructed: the arguments are not compiled and the
// result stays as it was.
void DoNothing(RValue&, CInstance*, CInstance*, int, RValue*) {}

void ReturnUndefined(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_Release(&result);
}

// The kind is checked before the downcast. Null covers both no receiver and one that is not a
// function, and each caller words its own TypeError.
CScriptRef* FunctionOf(CInstance* self)
{
    VVObjectBase* object = JS_ThisObject(self);
    return object != nullptr && object->m_objectKind == OBJECT_KIND_FUNCTION ? static_cast<CScriptRef*>(object)
                                                                            : nullptr;
}

// The receiver a call, apply or bind gives its function: an object as it is,
// a primitive's wrapper, and the global object for anything else.
VVObjectBase* ReceiverOf(int argc, RValue* args)
{
    const RValue* thisArg = JS_Argument(argc, args, 0);
    const uint32_t kind = RValue_Kind(thisArg);
    if (kind == VALUE_OBJECT && thisArg->pObj != nullptr) return thisArg->pObj;
    if (JS_IsPrimitive(thisArg)) {
        RValue wrapped;
        RValue_SetUndefined(&wrapped);
        // On success the wrapper is not released, since its object is handed to the caller; a
        // failed conversion falls through to the global object.
        if (F_JS_ToObject(&wrapped, thisArg) == JS_RESULT_DONE && RValue_Kind(&wrapped) == VALUE_OBJECT)
            return wrapped.pObj;
        RValue_Release(&wrapped);
    }
    return g_pGlobalObject;
}

void JS_Function_ToString(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    VVObjectBase* object = JS_ThisObject(self);
    // JS_IsClass refuses null, so the kind is read from a real object. Function.prototype is
    // refused too, because JS_InitFunction gives it the class "[[Function]]".
    if (!JS_IsClass(object, "Function") || object->m_objectKind != OBJECT_KIND_FUNCTION) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    auto* function = static_cast<CScriptRef*>(object);
    char text[256];
    // A script function shows its name, or "function () {}" without one; a native one shows its
    // routine's address. A name too long for the buffer is cut off, which also loses the closing
    // "() {}".
    if (function->m_pScript != nullptr)
        std::snprintf(text, sizeof text, "function %s() {}",
                      function->m_pScript->m_pName != nullptr ? function->m_pScript->m_pName : "");
    else
        std::snprintf(text, sizeof text, "function %p() {}", reinterpret_cast<void*>(function->m_pNativeRoutine));
    JS_SetResultText(result, text);
}

// Reads the second argument as an array-like object, by "length" and then "0", "1" and so on, into
// a temporary list. An undefined or null list means a call without arguments.
void JS_Function_Apply(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    CScriptRef* function = FunctionOf(self);
    if (function == nullptr) {
        JS_ThrowTypeError("Using Function.prototype.apply on a non-callable object");
        return;
    }
    VVObjectBase* receiver = ReceiverOf(argc, args);
    const RValue* list = JS_Argument(argc, args, 1);
    std::vector<RValue> arguments;
    const uint32_t kind = RValue_Kind(list);
    if (kind == VALUE_OBJECT && list->pObj != nullptr) {
        RValue length;
        RValue_SetUndefined(&length);
        if (JS_Get(list->pObj, &length, "length") != JS_RESULT_DONE) return;
        // A length of another kind, such as the string "3", counts as 0.
        const double count = RValue_Kind(&length) == VALUE_REAL ? length.val
                             : RValue_Kind(&length) == VALUE_INT32 ? double(length.v32)
                                                                   : 0.0;
        RValue_Release(&length);
        // A count past what an argument list can hold is no list of arguments.
        const int n = count > 0 && count < 65536.0 ? int(count) : 0;
        // The fraction is dropped, so a length of 2.7 reads two elements; NaN fails both
        // comparisons and reads none.
        arguments.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            RValue_SetUndefined(&arguments[size_t(i)]);
            char name[16];
            std::snprintf(name, sizeof name, "%d", i);
            if (JS_Get(list->pObj, &arguments[size_t(i)], name) != JS_RESULT_DONE) {
                // The elements read so far belong to this list, so an early exit must release
                // them.
                for (RValue& argument : arguments) RValue_Release(&argument);
                return;
            }
            // A hole in the array reaches the function as undefined.
            if (RValue_Kind(&arguments[size_t(i)]) == VALUE_UNSET) RValue_SetUndefined(&arguments[size_t(i)]);
        }
    } else if (kind != VALUE_UNDEFINED && kind != VALUE_NULL) {
        JS_ThrowTypeError("Second argument to Function.prototype.apply is not an object");
        return;
    }
    JS_Call(receiver, &result, function, int(arguments.size()), arguments.data());
    for (RValue& argument : arguments) RValue_Release(&argument);
}

void JS_Function_Call(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    CScriptRef* function = FunctionOf(self);
    if (function == nullptr) {
        JS_ThrowTypeError("Using Function.prototype.call on a non-callable object");
        return;
    }
    VVObjectBase* receiver = ReceiverOf(argc, args);
    // Argument 0 was the receiver, so f.call(o, 1, 2) with argc 3 passes two arguments starting at
    // args[1].
    JS_Call(receiver, &result, function, argc > 1 ? argc - 1 : 0, argc > 1 ? args + 1 : nullptr);
}

void ThrowTypeErrorAccessor(RValue&, CInstance*, CInstance*, int, RValue*)
{
    JS_ThrowTypeError("NoMessage");
}

void JS_Function_Bind(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    CScriptRef* target = FunctionOf(self);
    if (target == nullptr) {
        JS_ThrowTypeError("Using Function.prototype.bind on a non-callable object");
        return;
    }
    RValue receiver;
    // The receiver is settled now, at bind time, and not again at each call of the bound function.
    JS_SetObjectValue(&receiver, ReceiverOf(argc, args));
    CScriptRef* bound =
        JS_MakeBoundFunction(target, &receiver, argc > 1 ? argc - 1 : 0, argc > 1 ? args + 1 : nullptr);
    // One function serves as getter and setter of both properties, so reading or writing "caller"
    // or "arguments" on a bound function throws a TypeError.
    CScriptRef* thrower = JS_MakeBuiltinFunction(ThrowTypeErrorAccessor, 0);
    for (const char* name : {"caller", "arguments"}) {
        RValue accessor;
        JS_SetObjectValue(&accessor, JS_MakeAccessorPair(thrower, thrower));
        RValue* cell = VVObjectBase_FindOrAddVarByName(bound, name);
        if (cell == nullptr) continue;
        // The cell may already hold a value, which has to be released before the plain copy
        // overwrites it.
        RValue_Release(cell);
        *cell = accessor;
        cell->flags = 0;
    }
    RValue_Release(&result);
    JS_SetObjectValue(&result, bound);
}

} // namespace

void JS_InitFunction()
{
    // The prototype is itself a function and can be called.
    CScriptRef* prototype = JS_MakeBuiltinFunction(ReturnUndefined, 0);
    prototype->m_className = "[[Function]]";
    prototype->m_hasInstance = nullptr;
    // Published before the methods are added, so that it is in place while their function objects
    // are made.
    g_pJSFunctionPrototype = prototype;
    JS_AddMethod(prototype, "toString", JS_Function_ToString, 0);
    JS_AddMethod(prototype, "apply", JS_Function_Apply, 1);
    JS_AddMethod(prototype, "call", JS_Function_Call, 1);
    JS_AddMethod(prototype, "bind", JS_Function_Bind, 1);

    CScriptRef* constructor = JS_MakeBuiltinFunction(DoNothing, 0);
    constructor->m_construct = DoNothing;
    JS_LinkConstructor("Function", constructor, prototype);
}
