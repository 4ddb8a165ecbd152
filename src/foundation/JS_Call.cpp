/*
 * Calls script and native functions, builds the function, array, arguments and error objects
 * around those calls, and carries thrown exceptions. Getters, setters and script constructors all
 * go through JS_Call, which puts a bound receiver and bound arguments in place and then hands over
 * to the installed script runner or to the native routine. A throw is not a C++ exception:
 * JS_Throw stores the value and sets flags kept in this file, and JS_Call turns them into its
 * return code. The runner has to be installed before script functions can run.
 */
#include "foundation/JS_Call.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "foundation/GC_Main.h"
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
// Goes up on each throw and rethrow and is not lowered by a catch, so two readings that differ
// show that something was thrown in between.
uint32_t s_throwCount = 0;
int s_barrierDepth = 0;

const char* const kErrorKinds[] = {"Error",       "EvalError", "RangeError", "ReferenceError",
                                   "SyntaxError", "TypeError", "URIError"};
// Runs parallel to kErrorKinds: the same index gives a kind's name and its prototype.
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

// Sets the hooks and the "length" variable that native, script and bound functions share; the
// makers of the other two start here and then fill in their own code fields.
CScriptRef* JS_MakeBuiltinFunction(TRoutine routine, int length, bool construct)
{
    auto* function = new CScriptRef(g_InstanceVariableNames.GetCount(), VALUE_UNSET);
    function->m_pPrototype = g_pJSFunctionPrototype;
    function->m_className = "Function";
    function->m_getOwnProperty = JS_OrdinaryGetOwnProperty;
    function->m_deleteProperty = JS_Delete;
    function->m_defineOwnProperty = JS_DefineOwnProperty;
    function->m_pNativeRoutine = routine;
    function->m_hasInstance = JS_HasInstance;
    if (construct) function->m_construct = JS_ConstructPlainObject;
    VVObjectBase_SetRealVar(function, "length", double(length), 0);
    return function;
}

CScriptRef* JS_MakeScriptFunction(CScript* script, CCode* code, int length, VVObjectBase* capturedScope)
{
    CScriptRef* function = JS_MakeBuiltinFunction(nullptr, length);
    function->m_pScript = script;
    function->m_pCode = code;
    function->m_construct = JS_ConstructScriptObject;
    if (capturedScope != nullptr) JS_SetObjectValue(&function->m_capturedScope, capturedScope);
    VVObjectBase* prototype = VVObjectBase_Alloc(g_InstanceVariableNames.GetCount(), VALUE_UNSET, false);
    prototype->m_pPrototype = g_pJSObjectPrototype;
    prototype->m_className = "FunctionPrototype";
    VVObjectBase_SetObjectVar(prototype, "constructor", function, 6);
    // Slot 0 of a function holds its prototype object. JS_HasInstance and JS_ConstructScriptObject
    // read it from there, so the three must agree on the index.
    RValue* slot = VVObjectBase_GetSlotByIndex(function, 0);
    RValue_Release(slot);
    JS_SetObjectValue(slot, prototype);
    slot->flags = 6;
    return function;
}

namespace {

int s_lengthSlot = -1;
uint64_t s_lengthGeneration = 0;

} // namespace

int JS_LengthSlot()
{
    // The slot number is good only for the name generation it was found in, so a changed
    // generation forces a new search.
    if (s_lengthSlot < 0 || s_lengthGeneration != g_VariableNameGeneration) {
        s_lengthSlot = Variable_FindOrAdd(nullptr, "length");
        // Entering the name may itself have counted a change.
        s_lengthGeneration = g_VariableNameGeneration;
    }
    return s_lengthSlot;
}

void JS_ForgetLengthSlot()
{
    // Resetting the slot alone is enough, since a negative slot is searched for again whatever the
    // generation.
    s_lengthSlot = -1;
}

// Gives the function's own "length" cell without running script, or null when the caller has to
// take the general path: no variable map, another own-property hook, no such cell, an unset cell
// or an accessor.
const RValue* JS_OwnFunctionLength(CScriptRef* function)
{
    if (function->m_pVarMap == nullptr || function->m_getOwnProperty != JS_OrdinaryGetOwnProperty) return nullptr;
    RValue* cell = function->m_lengthCell;
    // The cell is cached per function and name generation. A miss is cached as null, which fails
    // this test again, so a "length" added later is still found.
    if (cell == nullptr || function->m_lengthGeneration != g_VariableNameGeneration) [[unlikely]] {
        const int slot = JS_LengthSlot();
        RValue** found = slot >= 0 ? VarMap_Find(function->m_pVarMap, slot) : nullptr;
        // Cells stay where they are while the map lives: one found is kept.
        cell = found != nullptr ? *found : nullptr;
        function->m_lengthCell = cell;
        function->m_lengthGeneration = g_VariableNameGeneration;
        if (cell == nullptr) return nullptr;
    }
    const uint32_t kind = RValue_Kind(cell);
    if (kind == VALUE_UNSET || (kind == VALUE_OBJECT && JS_AccessorPairOf(cell) != nullptr)) return nullptr;
    return cell;
}

void JS_FunctionLength(CScriptRef* function, RValue* out)
{
    if (const RValue* cell = JS_OwnFunctionLength(function)) {
        RValue_Release(out);
        RValue_CopyConstruct(out, cell);
    } else {
        JS_Get(function, out, "length");
    }
}

VVObjectBase* JS_MakeArrayObject(int count, const RValue* values)
{
    VVObjectBase* array = JS_NewPlainObject();
    array->m_className = "Array";
    array->m_getOwnProperty = JS_ArrayGetOwnProperty;
    // The elements live in a separate store object, placed in slot 1 of the array below. JS_Call
    // unpacks bound arguments by that same route.
    VVObjectBase* store = VVObjectBase_Alloc(count, VALUE_UNDEFINED, true);
    {
        ContextStackScope owner(array);
        for (int i = 0; i < count; ++i) RValue_Assign(&store->m_pSlots[i], &values[i]);
    }
    RValue* cell = VVObjectBase_GetSlotByIndex(array, 1);
    RValue_Release(cell);
    JS_SetObjectValue(cell, store);
    VVObjectBase_SetIntVar(array, "length", count, 6);
    return array;
}

CScriptRef* JS_MakeBoundFunction(CScriptRef* target, const RValue* receiver, int argc, const RValue* args)
{
    // The bound function gets the target's routine, script and code for itself, so JS_Call runs it
    // directly and never goes through the target.
    CScriptRef* bound = JS_MakeBuiltinFunction(target->m_pNativeRoutine, 0);
    bound->m_pScript = target->m_pScript;
    bound->m_pCode = target->m_pCode;
    bound->m_construct = target->m_construct;
    bound->m_capturedScope = target->m_capturedScope;
    RValue_Assign(&bound->m_boundReceiver, receiver);
    RValue length;
    RValue_SetUndefined(&length);
    JS_Get(target, &length, "length");
    const double declared = RValue_Kind(&length) == VALUE_REAL ? length.val : 0.0;
    RValue_Release(&length);
    // Bound arguments use up declared ones: a target of length 3 with 1 bound argument gets length
    // 2, and with 5 bound arguments it gets 0.
    VVObjectBase_SetRealVar(bound, "length", declared > argc ? declared - argc : 0.0, 0);
    VVObjectBase_SetObjectVar(bound, "[[BoundArgs]]", JS_MakeArrayObject(argc, args), 0);
    // JS_Call looks for "[[BoundArgs]]" only on functions with this flag.
    bound->m_flags |= OBJECT_FLAG_BOUND;
    return bound;
}

// Returns 1 when the function's prototype object is on the value's prototype chain, 0 when it is
// not or the value is no object, and 2 when the function has no prototype object to compare with.
int JS_HasInstance(VVObjectBase* function, RValue* value)
{
    if (RValue_Kind(value) != VALUE_OBJECT || value->pObj == nullptr) return 0;
    RValue* slot = VVObjectBase_GetSlotByIndex(function, 0);
    if (RValue_Kind(slot) != VALUE_OBJECT || slot->pObj == nullptr) return 2;
    int steps = 0;
    // The step limit ends the walk even when the prototype chain runs in a circle.
    for (VVObjectBase* at = value->pObj->m_pPrototype; at != nullptr && steps <= g_ObjectTable.count;
         at = at->m_pPrototype, ++steps)
        if (at == slot->pObj) return 1;
    return 0;
}

void JS_ConstructPlainObject(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_Release(&result);
    JS_SetObjectValue(&result, JS_NewPlainObject());
}

void JS_ConstructScriptObject(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    // Here self is the function being constructed, not the new object.
    auto* function = static_cast<CScriptRef*>(VVObjectBase_FromSelf(self));
    VVObjectBase* object = JS_NewPlainObject();
    RValue* slot = VVObjectBase_GetSlotByIndex(function, 0);
    object->m_pPrototype = RValue_Kind(slot) == VALUE_OBJECT ? slot->pObj : nullptr;
    // The result is set before the body runs, and what the body returns is released. JS_Call's
    // code is not passed on, so a throw in the body shows only through JS_Unwinding.
    RValue_Release(&result);
    JS_SetObjectValue(&result, object);
    if (function->m_pScript == nullptr && function->m_pCode == nullptr) return;
    RValue returned;
    RValue_SetUndefined(&returned);
    JS_Call(object, &returned, function, argc, args);
    RValue_Release(&returned);
}

void JS_CreateArgumentsObject(RValue* out, CScriptRef* function, int argc, const RValue* args, bool noCallee)
{
    VVObjectBase* arguments = JS_NewPlainObject();
    arguments->m_getOwnProperty = JS_ArgumentsGetOwnProperty;
    arguments->m_className = "Arguments";
    VVObjectBase_SetIntVar(arguments, "length", argc, 6);
    RValue length;
    RValue_SetUndefined(&length);
    if (function != nullptr) JS_Get(function, &length, "length");
    // The store gets a cell for each declared parameter when fewer arguments came: 1 argument to a
    // function of length 3 makes 3 cells, the last two undefined, while "length" stays 1. A
    // declared length of 65536 or more is ignored and argc is used.
    const int declared = RValue_Kind(&length) == VALUE_REAL && length.val > argc && length.val < 65536.0
                             ? int(length.val)
                             : argc;
    RValue_Release(&length);
    VVObjectBase* store = VVObjectBase_Alloc(declared, VALUE_UNDEFINED, true);
    {
        ContextStackScope owner(arguments);
        for (int i = argc - 1; i >= 0; --i) {
            RValue_Assign(&store->m_pSlots[i], &args[i]);
            store->m_pSlots[i].flags = 7;
        }
    }
    RValue* cell = VVObjectBase_GetSlotByIndex(arguments, 1);
    RValue_Release(cell);
    JS_SetObjectValue(cell, store);
    if (!noCallee && function != nullptr) {
        RValue callee;
        JS_SetObjectValue(&callee, function);
        callee.flags = 6;
        JS_CallDefineOwnProperty(arguments, "callee", &callee, false);
    }
    RValue_Release(out);
    JS_SetObjectValue(out, arguments);
}

// Passing this test is what allows the cast to CScriptRef in JS_CallIfCallable.
bool JS_IsCallable(const RValue* value)
{
    return RValue_Kind(value) == VALUE_OBJECT && value->pObj != nullptr &&
           value->pObj->m_objectKind == OBJECT_KIND_FUNCTION;
}

int JS_Call(VVObjectBase* self, RValue* result, CScriptRef* function, int argc, RValue* args)
{
    // A bound receiver replaces the caller's self, but only when it is an object; otherwise the
    // given self stands.
    if (RValue_Kind(&function->m_boundReceiver) == VALUE_OBJECT &&
        function->m_boundReceiver.pObj != nullptr)
        self = function->m_boundReceiver.pObj;
    // Bound arguments go in front of the given ones (plain copies: the
    // callee only reads them).
    std::vector<RValue> joined;
    RValue bound;
    RValue_SetUndefined(&bound);
    bound.kind = VALUE_UNSET;
    if ((function->m_flags & OBJECT_FLAG_BOUND) != 0) JS_OrdinaryGetOwnProperty(function, &bound, "[[BoundArgs]]");
    if (RValue_Kind(&bound) == VALUE_OBJECT && bound.pObj != nullptr) {
        const VVObjectBase* store = nullptr;
        RValue* cell = VVObjectBase_GetSlotByIndex(bound.pObj, 1);
        if (RValue_Kind(cell) == VALUE_OBJECT) store = cell->pObj;
        if (store != nullptr && store->m_pSlots != nullptr && store->m_slotCount > 0) {
            joined.assign(store->m_pSlots, store->m_pSlots + store->m_slotCount);
            // With 1 and 2 bound and 3 given, the callee sees 1, 2, 3 and an argc of 3. args then
            // points into joined, which therefore has to live until the call is over. A negative
            // argc adds nothing.
            joined.insert(joined.end(), args, args + (argc > 0 ? argc : 0));
            args = joined.data();
            argc = int(joined.size());
        }
    }
    // Script or code is preferred over a native routine. A function with none of them runs nothing
    // and leaves the result as it was.
    if (function->m_pScript != nullptr || function->m_pCode != nullptr) {
        if (s_scriptRunner != nullptr) s_scriptRunner(function, self, result, argc, args);
    } else if (function->m_pNativeRoutine != nullptr) {
        // The routine's receiver and arguments may be held by no one else.
        GC_FrameRoots roots(args, argc, self);
        ContextStackScope owner(self);
        CInstance* instance = VVObjectBase_AsSelf(self);
        function->m_pNativeRoutine(*result, instance, instance, argc, args);
    }
    // The code reflects the flag at this moment, so callers must check it before they use the
    // result.
    return s_unwinding ? JS_RESULT_UNWINDING : JS_RESULT_DONE;
}

int JS_CallIfCallable(VVObjectBase* self, RValue* result, const RValue* value, int argc,
                      RValue* args)
{
    // A value that can't be called gives its own code and throws nothing, so raising an error is
    // left to the caller.
    if (!JS_IsCallable(value)) return JS_RESULT_FAILED;
    return JS_Call(self, result, static_cast<CScriptRef*>(value->pObj), argc, args);
}

int JS_CallGetter(VVObjectBase* self, RValue* out, const RValue* accessor)
{
    // A cell that is no accessor leaves out untouched; a pair without a getter still has out
    // released. Slot 0 of the pair is the getter and slot 1 the setter.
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
    // JS_Call takes arguments that can be written to, so the setter works on a copy and the
    // caller's const value stays as it is.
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
    // The copy is made before the old exception is released because value may point at s_exception
    // itself, which JS_CurrentException hands out.
    RValue_CopyConstruct(&copy, value);
    RValue_Release(&s_exception);
    // The copy's reference passes to s_exception here, so copy is not released.
    s_exception = copy;
    s_unwinding = true;
    s_pending = true;
    ++s_throwCount;
}

// Overwrites out without releasing it, so the caller must pass a cell that holds nothing.
void JS_Catch(RValue* out)
{
    *out = s_exception;
    // The reference has moved to out. Releasing here instead of just resetting would give it up
    // while out still uses it.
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
    // Only the unwinding ends, so handler code can run calls normally. The exception stays
    // pending, and JS_Rethrow can still send it outward after a finally block.
    s_unwinding = false;
}

void JS_FinishCatch()
{
    // From here JS_Rethrow does nothing. The value itself stays in s_exception until a later
    // throw, catch or JS_ForgetException.
    s_pending = false;
}

JS_CallBarrier::JS_CallBarrier()
{
    // Barriers nest, and the destructor takes each one off again when its scope ends, early
    // returns included.
    ++s_barrierDepth;
}

JS_CallBarrier::~JS_CallBarrier()
{
    --s_barrierDepth;
}

int JS_CallBarrierDepth()
{
    return s_barrierDepth;
}

void JS_Rethrow()
{
    // A finally block reached without a throw has nothing pending and simply goes on.
    if (!s_pending) return;
    s_unwinding = true;
    ++s_throwCount;
}

std::string JS_TakeUncaught()
{
    RValue exception;
    // Catching first clears the flags, so calls made while the report is built do not come back as
    // unwinding because of this exception.
    JS_Catch(&exception);
    RValue text;
    RValue_SetUndefined(&text);
    JS_ToString(&text, &exception);
    RValue stack;
    RValue_SetUndefined(&stack);
    RValue detail;
    RValue_SetUndefined(&detail);
    // Only objects can have these fields; any other thrown value, such as a number, is reported by
    // its text form and without a call stack.
    if (RValue_Kind(&exception) == VALUE_OBJECT && exception.pObj != nullptr) {
        JS_Get(exception.pObj, &stack, "callstack");
        JS_Get(exception.pObj, &detail, "message");
    }
    // The message of an error object says more than its text form.
    const char* message = RValue_Kind(&detail) == VALUE_STRING ? RValue_GetStringPtr(&detail) : RValue_GetStringPtr(&text);
    const char* where = RValue_Kind(&stack) == VALUE_STRING ? RValue_GetStringPtr(&stack) : nullptr;
    std::string report = "Unable to find a handler for exception ";
    report += message != nullptr ? message : "";
    report += "\n";
    report += where != nullptr ? where : "NO CALLSTACK";
    report += "\n";
    // message and where may point into these values, so they are released only after the report
    // has copied the characters.
    RValue_Release(&detail);
    RValue_Release(&stack);
    RValue_Release(&text);
    RValue_Release(&exception);
    return report;
}

void JS_ForgetException()
{
    // An object's value names it without holding it: the release touches
    // no object, freed or not.
    RValue_Release(&s_exception);
    s_unwinding = false;
    s_pending = false;
}

const RValue* JS_CurrentException()
{
    return &s_exception;
}

// Returns a reference to the table entry, so the same call serves to read a prototype and to
// install one.
VVObjectBase*& JS_ErrorPrototype(const char* kindName)
{
    for (size_t i = 0; i < std::size(kErrorKinds); ++i)
        if (std::strcmp(kErrorKinds[i], kindName) == 0) return s_errorPrototypes[i];
    // An unknown kind name shares the entry of plain "Error".
    return s_errorPrototypes[0];
}

VVObjectBase* JS_MakeError(const char* kindName, const char* message)
{
    VVObjectBase* error = JS_NewPlainObject();
    VVObjectBase* prototype = JS_ErrorPrototype(kindName);
    // Until a prototype is installed for the kind, the error keeps the one JS_NewPlainObject gave
    // it.
    if (prototype != nullptr) error->m_pPrototype = prototype;
    // The class name is the same for all kinds; they differ in "name" and prototype.
    error->m_className = "Error";
    VVObjectBase_SetStringVar(error, "message", message, 0);
    VVObjectBase_SetStringVar(error, "name", kindName, 0);
    VVObjectBase_SetStringVar(error, "callstack", "", 0);
    return error;
}

// Control comes back to the caller after the throw is recorded. Native code has to return by
// itself, and the JS_Call around it then reports JS_RESULT_UNWINDING.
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
