// Function objects on the interpreter: the builtins through which compiled
// code makes a function of a script (closing over the running call's
// locals), constructs with `new` and tests `instanceof`, and the reads of
// arguments of the calls whose locals enclose the running one.
#include <cstdio>

#include "code/Code_Function.h"
#include "code/Script_Class.h"
#include "code/Script_Main.h"
#include "code/vm/VM_Exec.h"
#include "code/vm/VM_Handlers.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Object.h"
#include "foundation/VM_Context.h"
#include "foundation/VVObjectBase.h"

namespace {

// Tells a value that was never given from one that is undefined: the two are separate kinds, and
// the callers below raise a ReferenceError only for the first.
bool IsUnset(const RValue* value)
{
    return RValue_Kind(value) == VALUE_UNSET;
}

// (script id): a function object of the script whose calls are enclosed by
// the running call's locals, which that call then no longer frees.
void ScriptRef(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue_SetUndefined(&result);
    if (argc < 1) return;
    const double id = RValue_ToReal(&args[0]);
    // The range is tested while the index is still a double, since casting an out-of-range double
    // to int is undefined behaviour. A NaN fails both comparisons and so gives no script; an id of
    // the base plus 12 gives script 12.
    const double index = id - kFunctionIdScriptBase;
    CScript* script = index >= 0 && index < 2147483647.0 ? Script_Get(int(index)) : nullptr;
    if (script == nullptr) return;
    CCode* code = CScript_GetCode(script);
    VMFrame* frame = VM_CurrentFrame;
    VVObjectBase* scope = frame != nullptr ? frame->locals : nullptr;
    if (scope != nullptr) {
        // Both marks go with handing the locals to the function object: the frame's flag concerns
        // this call's release of them, the object's flag records the capture on the locals
        // themselves. Outside a run there is no scope, and the function is made without one.
        frame->localsGiven = true;
        scope->m_flags |= OBJECT_FLAG_CAPTURED;
    }
    CScriptRef* function = JS_MakeScriptFunction(script, code, code != nullptr ? code->m_argumentCount : 0, scope);
    JS_SetObjectValue(&result, function);
}

// (constructor, arguments...)
void New(RValue& result, CInstance*, CInstance* other, int argc, RValue* args)
{
    RValue_SetUndefined(&result);
    if (argc < 1 || RValue_Kind(&args[0]) != VALUE_OBJECT || args[0].pObj == nullptr) {
        // A missing or unset constructor is a ReferenceError, while a value of another kind or a
        // null object is a TypeError; the result stays undefined in both cases.
        if (argc < 1 || IsUnset(&args[0])) JS_ThrowReferenceError("Trying to find a constructor which does not exist");
        else JS_ThrowTypeError("Trying to construct something which isn't an object");
        return;
    }
    VVObjectBase* constructor = args[0].pObj;
    if (constructor->m_objectKind != OBJECT_KIND_FUNCTION) {
        JS_ThrowTypeError("Trying to construct something that isn't a function");
        return;
    }
    auto* function = static_cast<CScriptRef*>(constructor);
    if (function->m_construct == nullptr) {
        JS_ThrowTypeError("Trying to construct something that does not have a constructor");
        return;
    }
    // The constructor stays on the context stack until this scope object is destroyed, so it must
    // be declared before the call below.
    ContextStackScope owner(constructor);
    // The constructor itself is dropped from the arguments: for three arguments (F, 3, 4) the
    // construct function gets a count of 2 and a pointer to the 3.
    function->m_construct(result, VVObjectBase_AsSelf(constructor), other, argc - 1, args + 1);
}

// (right-hand side, left-hand side)
void InstanceOf(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue_SetUndefined(&result);
    RValue unset;
    RValue_SetUndefined(&unset);
    unset.kind = VALUE_UNSET;
    RValue* right = argc > 0 ? &args[0] : &unset;
    RValue* left = argc > 1 ? &args[1] : &unset;
    // The left side is tested first, so when both are missing the message names the lhs.
    if (IsUnset(left)) return JS_ThrowReferenceError("lhs of instanceof does not exist");
    if (IsUnset(right)) return JS_ThrowReferenceError("rhs of instanceof does not exist");
    // From here on the result is false unless the answer is 1, also when a TypeError is raised
    // below; a null object on the right gives false without an exception.
    RValue_SetBool(&result, false);
    if (RValue_Kind(right) != VALUE_OBJECT)
        return JS_ThrowTypeError("Trying to look for instances of something which isn't an object");
    if (right->pObj == nullptr) return;
    if (right->pObj->m_objectKind != OBJECT_KIND_FUNCTION)
        return JS_ThrowTypeError("Trying to find instances of something which isn't a function (2)");
    auto* function = static_cast<CScriptRef*>(right->pObj);
    if (function->m_hasInstance == nullptr)
        return JS_ThrowTypeError("Trying to find instances of something which isn't a function (1)");
    // The answer has three outcomes: 1 is an instance, 2 a left side that is not an object, and
    // other values leave the false set above.
    const int answer = function->m_hasInstance(function, left);
    if (answer == 2) return JS_ThrowTypeError("Left-hand side of instanceof is not an object");
    if (answer == 1) RValue_SetBool(&result, true);
}

} // namespace

RValue* VM_EnclosingArgument(VMFrame* frame, int32_t n, int32_t depth)
{
    VVObjectBase* scope = frame->locals;
    // A depth of 0 stays at the run's own locals, and 2 follows two enclosing links; a chain that
    // ends sooner leaves null.
    for (int32_t step = 0; step < depth && scope != nullptr; ++step) scope = scope->m_pEnclosingScope;
    if (scope == nullptr || scope->m_slotCount < 1) return nullptr;
    RValue* slot = VVObjectBase_GetSlotByIndex(scope, 0);
    if (RValue_Kind(slot) != VALUE_OBJECT || slot->pObj == nullptr) return nullptr;
    // The arguments are reached through two objects: slot 0 of the locals holds the arguments
    // object, whose slot 1 holds the object with the values as its slots.
    RValue* cell = VVObjectBase_GetSlotByIndex(slot->pObj, 1);
    if (RValue_Kind(cell) != VALUE_OBJECT || cell->pObj == nullptr) return nullptr;
    VVObjectBase* store = cell->pObj;
    if (store->m_pSlots == nullptr || n >= store->m_slotCount) return nullptr;
    // The answer points into the store itself, so a write through it changes the enclosing call's
    // argument.
    return &store->m_pSlots[n];
}

void Function_ScriptFunctions_Register()
{
    Function_Bind("@@script_ref@@", ScriptRef);
    Function_Bind("@@new@@", New);
    Function_Bind("@@instanceof@@", InstanceOf);
}

