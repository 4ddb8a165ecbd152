/*
 * Implements the Object constructor, its static functions and the Object.prototype methods. A
 * property is handled in its stored form, a value or accessor pair whose flags are its attributes.
 * The defining functions turn an attributes object into that form with ToPropertyDescriptor and
 * hand it to the object's define routine; getOwnPropertyDescriptor goes back through
 * FromPropertyDescriptor. Sealing, freezing, their tests and the name listings walk a list of
 * names from OwnNames. Throughout, the unset kind means that there is no property, which differs
 * from a property holding undefined.
 */
#include <vector>

#include "builtins/JS_BuiltinSetup.h"
#include "builtins/JS_Globals.h"
#include "foundation/Error_Report.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/JS_Library.h"
#include "foundation/JS_Object.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"

namespace {

constexpr uint32_t kEnumerable = VALUE_FLAG_ENUMERABLE;
constexpr uint32_t kConfigurable = VALUE_FLAG_CONFIGURABLE;
constexpr uint32_t kWritable = VALUE_FLAG_WRITABLE;

// Null covers both a value that is not an object and an object value with a null pointer, so
// callers need a single test.
VVObjectBase* ObjectArgument(int argc, RValue* args, int index)
{
    const RValue* value = JS_Argument(argc, args, index);
    return RValue_Kind(value) == VALUE_OBJECT ? value->pObj : nullptr;
}

void SetObjectResult(RValue& result, VVObjectBase* object)
{
    RValue_Release(&result);
    JS_SetObjectValue(&result, object);
}

// The function in slot 0 (getter) or 1 (setter) of an accessor pair, or null.
VVObjectBase* PairFunction(VVObjectBase* pair, int slot)
{
    // A null pair is accepted, because ToPropertyDescriptor asks for the current functions even
    // when the property has no accessor pair.
    if (pair == nullptr || pair->m_pVarMap == nullptr) return nullptr;
    RValue** cell = VarMap_Find(pair->m_pVarMap, slot);
    if (cell == nullptr) return nullptr;
    const uint32_t kind = RValue_Kind(*cell);
    // A slot of another kind, such as undefined, means that this half of the accessor is missing.
    return kind == VALUE_ACCESSOR || kind == VALUE_OBJECT ? (*cell)->pObj : nullptr;
}

// Counts a stored undefined as absent too. That suits the descriptor and propertyIsEnumerable;
// hasOwnProperty tests for unset alone and so still sees such a property.
bool IsAbsent(const RValue* value)
{
    const uint32_t kind = RValue_Kind(value);
    return kind == VALUE_UNSET || kind == VALUE_UNDEFINED;
}

// One field of an attributes object: whether it is there, and its value.
struct Field {
    bool present = false;
    RValue value{{0}, 0, VALUE_UNDEFINED};
    // ToPropertyDescriptor has many returns with six of these alive. Releasing here covers them
    // all, and the initial undefined makes it valid for a field that was not read.
    ~Field() { RValue_Release(&value); }
};

int ReadField(VVObjectBase* attributes, const char* name, Field* field)
{
    RValue found;
    // Looks along the prototype chain, so an attribute that the attributes object inherits counts
    // as given.
    JS_GetPropertyChain(attributes, &found, name);
    field->present = RValue_Kind(&found) != VALUE_UNSET;
    if (!field->present) return JS_RESULT_DONE;
    // The second lookup fetches the value itself and can end in an exception, which the code
    // reports to the caller.
    const int code = JS_Get(attributes, &field->value, name);
    // From here on unset would be mistaken for a missing field, so a present field without a value
    // is turned into undefined.
    if (RValue_Kind(&field->value) == VALUE_UNSET) RValue_SetUndefined(&field->value);
    return code;
}

// The attributes object as the stored form of a property: a value (or an
// accessor pair) whose flags are the attributes. Fields the attributes leave
// out keep what the current property of the target has. An empty set of
// attributes on an existing property becomes the unset value, which changes
// nothing. 0 done, 1 invalid, 2 an exception is unwinding.
int ToPropertyDescriptor(VVObjectBase* target, const char* name, const RValue* attributes, RValue* out)
{
    // The output is valid before the first return, because JS_Object_DefineProperty releases it
    // even after a failure.
    RValue_SetUndefined(out);
    if (RValue_Kind(attributes) != VALUE_OBJECT || attributes->pObj == nullptr) return JS_RESULT_FAILED;
    VVObjectBase* source = attributes->pObj;
    Field enumerable, configurable, value, writable, get, set;
    const std::pair<const char*, Field*> fields[] = {{"enumerable", &enumerable}, {"configurable", &configurable},
                                                     {"value", &value},           {"writable", &writable},
                                                     {"get", &get},               {"set", &set}};
    // The six fields are read in table order before any is judged. A read that does not finish is
    // reported as unwinding, so the callers do not throw on top of it.
    for (const auto& [fieldName, field] : fields)
        if (ReadField(source, fieldName, field) != JS_RESULT_DONE) return JS_RESULT_UNWINDING;
    // An explicit undefined is allowed for get or set and stands for no function, whereas
    // something like {get: 5} is invalid.
    for (const Field* accessor : {&get, &set})
        if (accessor->present && !JS_IsCallable(&accessor->value) &&
            RValue_Kind(&accessor->value) != VALUE_UNDEFINED)
            return JS_RESULT_FAILED;
    const bool isAccessor = get.present || set.present;
    // A property is either a value or an accessor, so a mix such as {get: f, value: 1} is refused.
    if (isAccessor && (value.present || writable.present)) return JS_RESULT_FAILED;

    RValue current;
    // Preset to unset so that a null target is treated like a target without the property.
    current.kind = VALUE_UNSET;
    if (target != nullptr) JS_GetOwnProperty(target, &current, name);
    const bool exists = RValue_Kind(&current) != VALUE_UNSET;
    VVObjectBase* currentPair = exists ? JS_AccessorPairOf(&current) : nullptr;
    if (exists && !enumerable.present && !configurable.present && !value.present && !writable.present &&
        !isAccessor) {
        out->kind = VALUE_UNSET;
        return JS_RESULT_DONE;
    }
    // A given field decides by its truth value; otherwise the current property's bit stays, and a
    // new property gets 0. So {value: 1} creates a property that is not enumerable, configurable
    // or writable, while on an existing value property with all three bits set it leaves them set.
    auto flag = [&](const Field& field, uint32_t bit) {
        if (field.present) return JS_ToBoolean(&field.value) ? bit : 0u;
        return exists ? current.flags & bit : 0u;
    };
    uint32_t flags = flag(enumerable, kEnumerable) | flag(configurable, kConfigurable);
    // The second half keeps an accessor an accessor when just its enumerable or configurable
    // attribute is given. Naming value or writable turns it into a value property.
    if (isAccessor || (currentPair != nullptr && !value.present && !writable.present)) {
        // A given field that is not callable can only be undefined by now and gives null, which
        // removes the function. A field left out takes the function of the current pair, so {set:
        // f} keeps an existing getter.
        auto function = [&](const Field& field, int slot) -> VVObjectBase* {
            if (field.present) return JS_IsCallable(&field.value) ? field.value.pObj : nullptr;
            return PairFunction(currentPair, slot);
        };
        JS_SetObjectValue(out, JS_MakeAccessorPair(function(get, 0), function(set, 1)));
    } else {
        // When no value is given and there is no current value to keep, the undefined stored at
        // the start remains: {writable: true} on a new name creates a property holding undefined.
        if (value.present) RValue_CopyConstruct(out, &value.value);
        else if (exists && currentPair == nullptr) RValue_CopyConstruct(out, &current);
        const bool keepWritable = !writable.present && exists && currentPair == nullptr;
        flags |= keepWritable ? current.flags & kWritable : flag(writable, kWritable);
    }
    // Written last so that the computed attributes replace whatever flags came with the copied
    // value.
    out->flags = flags;
    return JS_RESULT_DONE;
}

void SetBoolField(VVObjectBase* object, const char* name, bool value)
{
    VVObjectBase_SetBoolVar(object, name, value, 7);
}

// The attributes object of a stored property: undefined when the property is
// absent or holds undefined.
void FromPropertyDescriptor(const RValue* property, RValue* out)
{
    RValue_Release(out);
    if (IsAbsent(property)) return;
    VVObjectBase* attributes = JS_NewPlainObject();
    // An accessor is described by get and set, a plain value by value and writable; enumerable and
    // configurable are common to both.
    if (VVObjectBase* pair = JS_AccessorPairOf(property)) {
        RValue function;
        for (int slot = 0; slot < 2; ++slot) {
            VVObjectBase* held = PairFunction(pair, slot);
            // Both fields are written even when a function is missing, so a property with just a
            // getter reports set as undefined.
            if (held != nullptr) JS_SetObjectValue(&function, held);
            else RValue_SetUndefined(&function);
            VVObjectBase_SetValueVar(attributes, slot == 0 ? "get" : "set", &function, 7);
        }
    } else {
        VVObjectBase_SetValueVar(attributes, "value", property, 7);
        SetBoolField(attributes, "writable", (property->flags & kWritable) != 0);
    }
    SetBoolField(attributes, "enumerable", (property->flags & kEnumerable) != 0);
    SetBoolField(attributes, "configurable", (property->flags & kConfigurable) != 0);
    JS_SetObjectValue(out, attributes);
}

// The own property names of the object (only the enumerable ones when asked),
// internal names left out, in enumeration order.
std::vector<RValue> OwnNames(VVObjectBase* object, bool enumerableOnly)
{
    std::vector<RValue> names;
    JS_ForInIterator iterator;
    // A filter of 0 asks for no attribute, so names that are not enumerable are listed as well.
    JS_ForInInit(&iterator, object, enumerableOnly ? kEnumerable : 0u);
    RValue name;
    RValue_SetUndefined(&name);
    while (JS_ForInNext(&iterator, &name)) {
        name.flags = 7;
        // The vector takes over the name by plain copy. Resetting the local to undefined
        // afterwards leaves one owner, so the next step of the loop cannot disturb the stored
        // text.
        names.push_back(name);
        RValue_SetUndefined(&name);
    }
    // The names are complete before the caller sees them, so it can redefine properties of the
    // object while going through the list.
    JS_ForInRelease(&iterator);
    return names;
}

// The elements do not release themselves, so whoever holds a list from OwnNames has to call this
// before the vector goes away.
void ReleaseAll(std::vector<RValue>& values)
{
    for (RValue& value : values) RValue_Release(&value);
    values.clear();
}

// A method's property-name argument as text: 0 done, else the code.
int NameArgument(int argc, RValue* args, int index, RValue* name)
{
    // Set before the conversion, so the caller can and must release the name whatever code comes
    // back.
    RValue_SetUndefined(name);
    return JS_ToString(name, JS_Argument(argc, args, index));
}

void NamesResult(RValue& result, VVObjectBase* object, bool enumerableOnly)
{
    std::vector<RValue> names = OwnNames(object, enumerableOnly);
    // The array is built from the vector's storage, so the names are released only afterwards.
    VVObjectBase* array = JS_MakeArrayObject(int(names.size()), names.data());
    ReleaseAll(names);
    SetObjectResult(result, array);
}

void JS_Object_Call(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const RValue* value = JS_Argument(argc, args, 0);
    const uint32_t kind = RValue_Kind(value);
    // Object(), Object(undefined) and Object(null) give a fresh empty object; other values go
    // through the object conversion.
    if (kind == VALUE_UNDEFINED || kind == VALUE_NULL) return SetObjectResult(result, JS_NewPlainObject());
    RValue wrapped;
    RValue_SetUndefined(&wrapped);
    // A kind that cannot be converted is a fatal error here, while the constructor below throws a
    // TypeError that scripts can catch.
    if (F_JS_ToObject(&wrapped, value) != JS_RESULT_DONE) {
        RValue_Release(&wrapped);
        Error_Fatal("Calling ToObject on an unhandled type %d", int(kind));
        return;
    }
    RValue_Release(&result);
    result = wrapped;
}

void JS_Object_Construct(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const RValue* value = JS_Argument(argc, args, 0);
    // Primitives are wrapped and an existing object is returned itself, not copied, so new
    // Object(o) is o. The remaining kinds, undefined and null among them, give an empty object.
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: {
        RValue wrapped;
        RValue_SetUndefined(&wrapped);
        if (F_JS_ToObject(&wrapped, value) != JS_RESULT_DONE) {
            RValue_Release(&wrapped);
            JS_ThrowTypeError("Could not convert argument to new Object");
            return;
        }
        RValue_Release(&result);
        // The reference passes to the result, so wrapped is released on the failure path alone.
        result = wrapped;
        return;
    }
    case VALUE_OBJECT:
        // An object value with a null pointer leaves the switch and ends up as a new empty object.
        if (value->pObj != nullptr) return SetObjectResult(result, value->pObj);
        break;
    default:
        break;
    }
    SetObjectResult(result, JS_NewPlainObject());
}

// Declares the named variable from argument 0 and returns from the enclosing function when it is
// not an object. It therefore fits only void functions with argc and args in scope, and belongs
// before anything that would need releasing.
#define REQUIRE_OBJECT(object)                                                                     \
    VVObjectBase* object = ObjectArgument(argc, args, 0);                                          \
    if (object == nullptr) {                                                                       \
        JS_ThrowTypeError("NoMessage");                                                            \
        return;                                                                                    \
    }

void JS_Object_GetPrototypeOf(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    REQUIRE_OBJECT(object);
    RValue_Release(&result);
    // No prototype reads as null.
    if (object->m_pPrototype == nullptr) result.kind = VALUE_NULL;
    else JS_SetObjectValue(&result, object->m_pPrototype);
}

void JS_Object_GetOwnPropertyDescriptor(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    REQUIRE_OBJECT(object);
    RValue name;
    const int code = NameArgument(argc, args, 1, &name);
    if (code != JS_RESULT_DONE) {
        RValue_Release(&name);
        // An exception raised during the conversion itself is left to travel on; just a plain
        // failure throws here.
        if (code == JS_RESULT_FAILED) JS_ThrowTypeError("Could not convert property name to a string");
        return;
    }
    RValue own;
    // Looks at the object's own properties alone, so an inherited one gives undefined, as a
    // missing one does. The name is released after the lookup because its text is used there.
    JS_GetOwnProperty(object, &own, RValue_GetStringPtr(&name));
    RValue_Release(&name);
    FromPropertyDescriptor(&own, &result);
}

void JS_Object_GetOwnPropertyNames(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    REQUIRE_OBJECT(object);
    NamesResult(result, object, false);
}

void JS_Object_Keys(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    REQUIRE_OBJECT(object);
    // Differs from getOwnPropertyNames only in this flag, which leaves out the names that are not
    // enumerable.
    NamesResult(result, object, true);
}

// Defines every (name, attributes) pair, all checked before any is defined.
bool DefineProperties(VVObjectBase* object, const RValue* properties)
{
    if (RValue_Kind(properties) != VALUE_OBJECT || properties->pObj == nullptr) {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    // Only enumerable own properties of the argument are taken as definitions; inherited ones are
    // ignored.
    std::vector<RValue> names = OwnNames(properties->pObj, true);
    std::vector<RValue> descriptors;
    descriptors.reserve(names.size());
    bool valid = true;
    for (const RValue& name : names) {
        RValue attributes;
        RValue_SetUndefined(&attributes);
        const char* text = RValue_GetStringPtr(&name);
        int code = JS_Get(properties->pObj, &attributes, text);
        RValue descriptor;
        // Nothing is written to the object in this loop. With {a: {value: 1}, b: {get: 5}} the
        // second entry fails here, and a is not defined either.
        if (code == JS_RESULT_DONE) code = ToPropertyDescriptor(object, text, &attributes, &descriptor);
        RValue_Release(&attributes);
        if (code != JS_RESULT_DONE) {
            if (code == JS_RESULT_FAILED) JS_ThrowTypeError("NoMessage");
            valid = false;
            break;
        }
        // The vector takes over the descriptor. One is added for each name that passes, so
        // descriptors[i] belongs to names[i] in the loop below.
        descriptors.push_back(descriptor);
    }
    for (size_t i = 0; valid && i < descriptors.size(); ++i) {
        // The object itself can still refuse a definition. The loop then stops, and the properties
        // defined before it stay in place.
        if (JS_CallDefineOwnProperty(object, RValue_GetStringPtr(&names[i]), &descriptors[i], true) != 1) {
            JS_ThrowTypeError("NoMessage");
            valid = false;
        }
    }
    // An unset descriptor comes from an empty attributes object and holds nothing to release.
    for (RValue& descriptor : descriptors)
        if (RValue_Kind(&descriptor) != VALUE_UNSET) RValue_Release(&descriptor);
    ReleaseAll(names);
    return valid;
}

void JS_Object_Create(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const RValue* prototype = JS_Argument(argc, args, 0);
    const bool isNull = RValue_Kind(prototype) == VALUE_NULL;
    // Null is a legal prototype, but undefined and the primitives are not.
    if (!isNull && (RValue_Kind(prototype) != VALUE_OBJECT || prototype->pObj == nullptr)) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    VVObjectBase* object = JS_NewPlainObject();
    // Replaces the prototype that a plain object starts with. With null the object inherits
    // nothing, not even toString or hasOwnProperty.
    object->m_pPrototype = isNull ? nullptr : prototype->pObj;
    // The exception is already thrown when this fails, and the result stays as it was.
    if (argc > 1 && !DefineProperties(object, &args[1])) return;
    SetObjectResult(result, object);
}

void JS_Object_DefineProperty(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    REQUIRE_OBJECT(object);
    RValue name;
    int code = NameArgument(argc, args, 1, &name);
    if (code != JS_RESULT_DONE) {
        RValue_Release(&name);
        if (code == JS_RESULT_FAILED) JS_ThrowTypeError("NoMessage");
        return;
    }
    // This points into name, so name has to live until the define call below has returned.
    const char* text = RValue_GetStringPtr(&name);
    RValue descriptor;
    code = ToPropertyDescriptor(object, text, JS_Argument(argc, args, 2), &descriptor);
    // A refused definition is folded into the failure code, so a single throw after the clean-up
    // serves both cases.
    if (code == JS_RESULT_DONE && JS_CallDefineOwnProperty(object, text, &descriptor, true) != 1)
        code = JS_RESULT_FAILED;
    if (RValue_Kind(&descriptor) != VALUE_UNSET) RValue_Release(&descriptor);
    RValue_Release(&name);
    if (code == JS_RESULT_FAILED) JS_ThrowTypeError("NoMessage");
    // On success the result is the object that was passed in, not a copy. While an exception is
    // unwinding, neither this line nor the throw above runs.
    if (code == JS_RESULT_DONE) SetObjectResult(result, object);
}

void JS_Object_DefineProperties(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    REQUIRE_OBJECT(object);
    if (DefineProperties(object, JS_Argument(argc, args, 1))) SetObjectResult(result, object);
}

// Clears the attributes of every own property, then the extensible flag.
void Restrict(RValue& result, int argc, RValue* args, uint32_t cleared)
{
    REQUIRE_OBJECT(object);
    // Names that are not enumerable are included, since sealing and freezing have to reach hidden
    // properties too.
    std::vector<RValue> names = OwnNames(object, false);
    bool done = true;
    for (const RValue& name : names) {
        const char* text = RValue_GetStringPtr(&name);
        RValue property;
        JS_GetOwnProperty(object, &property, text);
        if (RValue_Kind(&property) == VALUE_UNSET) continue;
        // Clears the bits in the local value and defines the property again with it, so the value
        // and the attributes not named in cleared are kept.
        property.flags &= ~cleared;
        if (JS_DefineOwnProperty(object, text, &property, true) != 1) {
            JS_ThrowTypeError("NoMessage");
            done = false;
            break;
        }
    }
    // Released before the check so that the failure path frees the names as well.
    ReleaseAll(names);
    if (!done) return;
    // Reached only when all properties were accepted. After a refusal the object stays extensible,
    // though attributes already cleared stay cleared.
    object->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
    SetObjectResult(result, object);
}

void JS_Object_Seal(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Restrict(result, argc, args, kConfigurable);
}

void JS_Object_Freeze(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    // Writable is cleared on accessor properties as well; JS_Object_IsFrozen looks at that bit on
    // value properties only.
    Restrict(result, argc, args, kConfigurable | kWritable);
}

void JS_Object_PreventExtensions(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    REQUIRE_OBJECT(object);
    // Existing properties keep their attributes and can still be changed or deleted as those
    // allow; this flag concerns new ones.
    object->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
    SetObjectResult(result, object);
}

// Whether any enumerable own property fails the test.
template <typename Test>
bool AnyEnumerableOwn(VVObjectBase* object, Test test)
{
    std::vector<RValue> names = OwnNames(object, true);
    bool found = false;
    for (const RValue& name : names) {
        RValue property;
        JS_GetOwnProperty(object, &property, RValue_GetStringPtr(&name));
        if (RValue_Kind(&property) != VALUE_UNSET && test(property)) {
            found = true;
            // Leaves by break and not by return, so that the names are released below.
            break;
        }
    }
    ReleaseAll(names);
    return found;
}

void SetBoolResult(RValue& result, bool value)
{
    RValue_Release(&result);
    RValue_SetBool(&result, value);
}

void JS_Object_IsSealed(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    REQUIRE_OBJECT(object);
    const bool configurable =
        AnyEnumerableOwn(object, [](const RValue& p) { return (p.flags & kConfigurable) != 0; });
    // Both conditions are needed. An empty object has no property to fail the test, yet it counts
    // as sealed only once it is no longer extensible.
    SetBoolResult(result, !configurable && !VVObjectBase_IsExtensible(object));
}

void JS_Object_IsFrozen(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    REQUIRE_OBJECT(object);
    // One leftover bit is enough: a read-only property that is still configurable keeps the object
    // from being frozen. Accessors have no writable attribute, so for them configurable alone
    // counts.
    const bool open = AnyEnumerableOwn(object, [](const RValue& p) {
        return (p.flags & kConfigurable) != 0 || (JS_IsDataDescriptor(&p) && (p.flags & kWritable) != 0);
    });
    SetBoolResult(result, !open && !VVObjectBase_IsExtensible(object));
}

void JS_Object_IsExtensible(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    REQUIRE_OBJECT(object);
    SetBoolResult(result, VVObjectBase_IsExtensible(object));
}

#undef REQUIRE_OBJECT

void JS_Object_ToLocaleString(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    VVObjectBase* object = JS_ThisObject(self);
    RValue method;
    // Preset to unset so that a missing receiver fails the callable test and ends in the
    // TypeError.
    method.kind = VALUE_UNSET;
    // Searches the prototype chain, so a toString that a script put on the object or on one of its
    // prototypes is the one called.
    if (object != nullptr) JS_GetPropertyChain(object, &method, "toString");
    if (!JS_IsCallable(&method)) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    JS_Call(object, &result, static_cast<CScriptRef*>(method.pObj), 0, nullptr);
}

// this's own property named by argument 0 (unset when there is none).
void OwnPropertyOfThis(CInstance* self, int argc, RValue* args, RValue* property)
{
    property->kind = VALUE_UNSET;
    VVObjectBase* object = JS_ThisObject(self);
    RValue name;
    // The conversion has to stand first in this condition: it initialises name, which is released
    // below even when there is no object.
    if (NameArgument(argc, args, 0, &name) == JS_RESULT_DONE && object != nullptr)
        JS_GetOwnProperty(object, property, RValue_GetStringPtr(&name));
    RValue_Release(&name);
}

void JS_Object_HasOwnProperty(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    RValue property;
    OwnPropertyOfThis(self, argc, args, &property);
    // A property that exists but holds undefined still counts as present here.
    SetBoolResult(result, RValue_Kind(&property) != VALUE_UNSET);
}

void JS_Object_PropertyIsEnumerable(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    RValue property;
    OwnPropertyOfThis(self, argc, args, &property);
    const bool enumerable = !IsAbsent(&property) && (property.flags & kEnumerable) != 0;
    RValue_Release(&result);
    // The answer is a real, 1 or 0, whereas hasOwnProperty returns a boolean.
    RValue_SetReal(&result, enumerable ? 1.0 : 0.0);
}

} // namespace

void JS_InitObject()
{
    // Allocated directly, since this object is itself the prototype that plain objects are to
    // inherit from and it is not published until further down.
    VVObjectBase* prototype = VVObjectBase_Alloc(g_InstanceVariableNames.GetCount(), VALUE_UNSET, false);
    prototype->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    // Ends the prototype chain: a lookup that gets this far without a match finds nothing.
    prototype->m_pPrototype = nullptr;
    prototype->m_className = "[[Object]]";
    CScriptRef* constructor = JS_MakeBuiltinFunction(JS_Object_Call, 0);
    VVObjectBase_SetObjectVar(prototype, "constructor", constructor, 0);
    JS_AddMethod(prototype, "toString", JS_Object_ToString, 0);
    JS_AddMethod(prototype, "toLocaleString", JS_Object_ToLocaleString, 0);
    JS_AddMethod(prototype, "valueOf", JS_Object_ValueOf, 0);
    JS_AddMethod(prototype, "hasOwnProperty", JS_Object_HasOwnProperty, 0);
    JS_AddMethod(prototype, "isPrototypeOf", JS_Object_IsPrototypeOf, 0);
    JS_AddMethod(prototype, "propertyIsEnumerable", JS_Object_PropertyIsEnumerable, 0);
    // The ordinary property operations are installed by hand, as this object does not come from
    // one of the helpers that create built-in or plain objects.
    prototype->m_getOwnProperty = JS_OrdinaryGetOwnProperty;
    prototype->m_deleteProperty = JS_Delete;
    prototype->m_defineOwnProperty = JS_DefineOwnProperty;
    g_pJSObjectPrototype = prototype;
    // The function prototype is built before this object exists, so its parent link is filled in
    // now. Without it functions would not inherit methods such as hasOwnProperty.
    if (g_pJSFunctionPrototype != nullptr) g_pJSFunctionPrototype->m_pPrototype = prototype;

    VVObjectBase_SetRealVar(constructor, "length", 1.0, 0);
    // The length is only handed to JS_AddMethod with the routine. It does not guarantee how many
    // arguments arrive, so the routines test their arguments themselves.
    const struct {
        const char* name;
        TRoutine routine;
        int length;
    } statics[] = {
        {"getPrototypeOf", JS_Object_GetPrototypeOf, 1},
        {"getOwnPropertyDescriptor", JS_Object_GetOwnPropertyDescriptor, 2},
        {"getOwnPropertyNames", JS_Object_GetOwnPropertyNames, 1},
        {"create", JS_Object_Create, 2},
        {"defineProperty", JS_Object_DefineProperty, 3},
        {"defineProperties", JS_Object_DefineProperties, 2},
        {"seal", JS_Object_Seal, 1},
        {"freeze", JS_Object_Freeze, 1},
        {"preventExtensions", JS_Object_PreventExtensions, 1},
        {"isSealed", JS_Object_IsSealed, 1},
        {"isFrozen", JS_Object_IsFrozen, 1},
        {"isExtensible", JS_Object_IsExtensible, 1},
        {"keys", JS_Object_Keys, 1},
    };
    for (const auto& entry : statics) JS_AddMethod(constructor, entry.name, entry.routine, entry.length);
    // Separates new Object(x) from the plain call Object(x), which runs JS_Object_Call; the two
    // differ in how they treat a value that cannot be wrapped.
    constructor->m_construct = JS_Object_Construct;
    JS_LinkConstructor("Object", constructor, prototype);
}
