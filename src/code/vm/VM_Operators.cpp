// The builtins through which compiled code of the script-object model reaches
// what has no instruction of its own: typeof and delete, the values of self,
// other, null and the global object, array and object literals, and the
// iterator of a for-in loop.
#include "code/Code_Function.h"
#include "foundation/Error_Report.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/JS_Object.h"
#include "foundation/JS_Operators.h"
#include "foundation/RefArray.h"
#include "foundation/VM_Context.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"

namespace {

// An object value of the object; undefined for none.
void SetObjectOrUndefined(RValue& result, VVObjectBase* object)
{
    if (object != nullptr) JS_SetObjectValue(&result, object);
    else RValue_SetUndefined(&result);
}

// (value): the typeof operator's text.
void TypeOf(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs arguments(argc, args);
    RValue_SetString(&result, JS_TypeOf(&arguments[0]));
}

// (variable): the value is given up and the argument left undefined.
void Delete(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (argc > 0 && args != nullptr) {
        RValue_Release(&args[0]);
        RValue_SetUndefined(&args[0]);
    }
    RValue_SetUndefined(&result);
}

void This(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    SetObjectOrUndefined(result, VVObjectBase_FromSelf(self));
}

void Other(RValue& result, CInstance*, CInstance* other, int, RValue*)
{
    SetObjectOrUndefined(result, VVObjectBase_FromSelf(other));
}

void Null(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    result.v64 = 0;
    result.flags = 0;
    result.kind = VALUE_NULL;
}

void GlobalScope(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    SetObjectOrUndefined(result, g_pGlobalObject);
}

// (values...): an engine array of one row holding copies of the values.
void NewEngineArray(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue_Release(&result);
    RValue_SetUndefined(&result);
    result.pRefArray = Array_Create(&result);
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    ContextStackScope noOwner(nullptr);
    for (int i = argc - 1; i >= 0; --i) Array_SetElement(&result, &args[i], i);
}

// (values...): an Array object holding copies of the values.
void NewArray(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    VVObjectBase* array = JS_MakeArrayObject(argc > 0 ? argc : 0, args);
    array->m_pPrototype = g_pJSArrayPrototype;
    VVObjectBase* store = VVObjectBase_GetSlotByIndex(array, 1)->pObj;
    for (int i = 0; i < argc; ++i) store->m_pSlots[i].flags = 7;
    JS_SetObjectValue(&result, array);
}

// (name, value, name, value...): a plain object with a property for each
// complete pair.
void NewObject(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    VVObjectBase* object = JS_NewPlainObject();
    JS_SetObjectValue(&result, object);
    const BuiltinArgs arguments(argc, args);
    for (int i = 0; i + 1 < argc; i += 2) {
        const char* name = VVGetString(arguments, i);
        if (name != nullptr) VVObjectBase_SetValueVar(object, name, &args[i + 1], 7);
    }
}

VVObjectBase* ObjectOf(const RValue& value)
{
    const uint32_t kind = RValue_Kind(&value);
    return kind == VALUE_OBJECT || kind == VALUE_ACCESSOR ? value.pObj : nullptr;
}

// (setter, getter): an accessor pair of the two functions.
void NewProperty(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs arguments(argc, args);
    JS_SetObjectValue(&result, JS_MakeAccessorPair(ObjectOf(arguments[1]), ObjectOf(arguments[0])));
}

// (value): an iterator over the enumerable names of the value's object and of
// its prototypes; undefined for undefined and null.
void ForInIterator(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs arguments(argc, args);
    const uint32_t kind = RValue_Kind(&arguments[0]);
    RValue_SetUndefined(&result);
    if (kind == VALUE_UNDEFINED || kind == VALUE_NULL || kind == VALUE_UNSET) return;
    RValue object;
    RValue_SetUndefined(&object);
    if (F_JS_ToObject(&object, &arguments[0]) != JS_RESULT_DONE || ObjectOf(object) == nullptr) {
        RValue_Release(&object);
        JS_ThrowTypeError("Cannot convert argument of for-in loop to an object");
        return;
    }
    auto* iterator = new JS_ForInIterator;
    JS_ForInInit(iterator, object.pObj, VALUE_FLAG_ENUMERABLE);
    iterator->walkPrototypes = true;
    result.v64 = 0;
    result.ptr = iterator;
    result.flags = 0;
    result.kind = VALUE_ITERATOR;
}

// The iterator an argument holds; a fatal error for any other kind but
// undefined (which gives null).
JS_ForInIterator* IteratorArgument(int argc, RValue* args)
{
    const BuiltinArgs arguments(argc, args);
    const uint32_t kind = RValue_Kind(&arguments[0]);
    if (kind == VALUE_ITERATOR && arguments[0].ptr != nullptr) return static_cast<JS_ForInIterator*>(arguments[0].ptr);
    if (kind != VALUE_UNDEFINED)
        Error_Fatal("For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point");
    return nullptr;
}

// (iterator): the next name, undefined once there is none.
void ForInNext(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue_SetUndefined(&result);
    JS_ForInIterator* iterator = IteratorArgument(argc, args);
    if (iterator == nullptr) return;
    RValue name;
    RValue_SetUndefined(&name);
    if (JS_ForInNext(iterator, &name)) result = name;
    else RValue_Release(&name);
}

// (iterator): the iterator is given up.
void ForInDelete(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue_SetUndefined(&result);
    JS_ForInIterator* iterator = IteratorArgument(argc, args);
    if (iterator == nullptr) return;
    JS_ForInRelease(iterator);
    delete iterator;
    args[0].ptr = nullptr;
    RValue_SetUndefined(&args[0]);
}

} // namespace

void Function_ObjectOperators_Register()
{
    Function_Bind("@@typeof@@", TypeOf);
    Function_Bind("@@delete@@", Delete, BuiltinArguments::GivenUp);
    Function_Bind("@@This@@", This);
    Function_Bind("@@Other@@", Other);
    Function_Bind("@@Null@@", Null);
    Function_Bind("@@GlobalScope@@", GlobalScope);
    Function_Bind("@@NewFSLArray@@", NewEngineArray);
    Function_Bind("@@NewArray@@", NewArray);
    Function_Bind("@@NewObject@@", NewObject);
    Function_Bind("@@NewProperty@@", NewProperty);
    Function_Bind("@@ForInIterator@@", ForInIterator);
    Function_Bind("@@ForInIteratorGetNext@@", ForInNext);
    Function_Bind("@@ForInIteratorDelete@@", ForInDelete, BuiltinArguments::GivenUp);
}
