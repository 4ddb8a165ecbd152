/*
 * Reads, writes, defines, deletes and enumerates named properties of script objects, with the
 * attribute bits kept in a value's flags and getters and setters held in a separate pair object.
 * Reads go from JS_Get through JS_GetPropertyChain to JS_GetOwnProperty, which runs the nearest
 * hook on the prototype chain; writes go from JS_Put through JS_CanPut to a setter or to the
 * define hook. Array and arguments objects keep numbered elements in a second object, the element
 * store, so names made of digits take their own path. An unset value means "not here" and lets a
 * lookup go on to the prototype. Enumeration runs JS_ForInInit, then JS_ForInNext until it returns
 * false, then JS_ForInRelease to free what the walk allocated.
 */
#include "foundation/JS_Object.h"

#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "foundation/Error_Report.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/RefString.h"
#include "foundation/VM_Context.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"

VVObjectBase* g_pJSObjectPrototype = nullptr;
VVObjectBase* g_pJSFunctionPrototype = nullptr;
VVObjectBase* g_pJSBooleanPrototype = nullptr;
VVObjectBase* g_pJSNumberPrototype = nullptr;
VVObjectBase* g_pJSStringPrototype = nullptr;
VVObjectBase* g_pJSArrayPrototype = nullptr;

namespace {

// The attributes JS_Put gives a property it creates; an existing data property keeps its own.
constexpr uint32_t kAllAttributes =
    VALUE_FLAG_ENUMERABLE | VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE;

// Undefined counts as absent here, while JS_GetPropertyChain stops only at unset values being
// passed over, so the two tests are not interchangeable.
bool IsAbsent(const RValue* v)
{
    const uint32_t kind = RValue_Kind(v);
    return kind == VALUE_UNSET || kind == VALUE_UNDEFINED;
}

// Overwrites the fields without releasing what they held, so a value that owns something must go
// through RValue_Release first, as JS_Delete does.
void SetUnset(RValue* v)
{
    v->v64 = 0;
    v->flags = 0;
    v->kind = VALUE_UNSET;
}

// An accessor slot (getter or setter) that holds a function.
bool HasFunction(const RValue* slot)
{
    return !IsAbsent(slot) && slot->pObj != nullptr;
}

// True for a name of decimal digits only (the empty name too), with its value.
bool DecimalName(const char* name, uint32_t* index)
{
    uint64_t value = 0;
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + uint64_t(*p - '0');
        // Clamping at each digit keeps the next multiplication by ten far from 64-bit overflow.
        // "4294967296" reaches 429496729 after nine digits, then 4294967296, and is held at
        // 4294967295 however many digits follow.
        if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
    }
    *index = uint32_t(value);
    return true;
}

// The element store an "Array" or arguments object keeps in slot 1.
VVObjectBase* ElementStore(VVObjectBase* object)
{
    // The slot array is preferred and the variable map is used only without one; a slot 1 that is
    // missing or holds no object gives null.
    RValue* cell = nullptr;
    if (object->m_pSlots != nullptr) {
        if (object->m_slotCapacity > 1) cell = &object->m_pSlots[1];
    } else if (object->m_pVarMap != nullptr) {
        if (RValue** found = VarMap_Find(object->m_pVarMap, 1)) cell = *found;
    }
    return cell != nullptr && RValue_Kind(cell) == VALUE_OBJECT ? cell->pObj : nullptr;
}

// Compares the text of the class name, not its address; an object without a class name matches
// nothing.
bool IsClass(const VVObjectBase* object, const char* name)
{
    return object->m_className != nullptr && std::strcmp(object->m_className, name) == 0;
}

// The value of element `index` of an element store, or null.
RValue* ElementCell(VVObjectBase* store, uint32_t index, bool make)
{
    // A store with a slot array is bounded by its slot count and is not grown here, so `make` has
    // an effect only on stores kept in a map.
    if (store->m_pSlots != nullptr)
        return index < uint32_t(store->m_slotCount) ? &store->m_pSlots[index] : nullptr;
    if (store->m_pVarMap == nullptr && !make) return nullptr;
    if (!make) {
        RValue** found = VarMap_Find(store->m_pVarMap, int32_t(index));
        return found != nullptr ? *found : nullptr;
    }
    return VVObjectBase_GetMapSlot(store, int32_t(index));
}

// The hooks are searched on the object and then up its chain.
// A chain longer than the count of live objects has come back on itself.
template <typename Hook>
Hook FindHook(VVObjectBase* object, Hook VVObjectBase::*member)
{
    // Counting steps needs no memory of visited holders: a chain without a circle cannot hold more
    // objects than are alive, so a larger count proves a loop and the search ends with null.
    int steps = 0;
    for (VVObjectBase* holder = object; holder != nullptr && steps <= g_ObjectTable.count;
         holder = holder->m_pPrototype, ++steps)
        if (holder->*member != nullptr) return holder->*member;
    return nullptr;
}

} // namespace

// Names that are not all digits are ordinary properties of the array object itself; the rest index
// the element store.
void JS_ArrayGetOwnProperty(VVObjectBase* object, RValue* out, const char* name)
{
    uint32_t index = 0;
    if (!DecimalName(name, &index)) {
        JS_OrdinaryGetOwnProperty(object, out, name);
        return;
    }
    SetUnset(out);
    VVObjectBase* store = ElementStore(object);
    RValue* cell = store != nullptr ? ElementCell(store, index, false) : nullptr;
    // With no cell the result is undefined, not unset, so JS_GetPropertyChain stops at the array
    // instead of asking its prototype.
    if (cell != nullptr) *out = *cell;
    else RValue_SetUndefined(out);
}

VVObjectBase* JS_ElementStore(VVObjectBase* object)
{
    return ElementStore(object);
}

void JS_ArgumentsGetOwnProperty(VVObjectBase* object, RValue* out, const char* name)
{
    uint32_t index = 0;
    VVObjectBase* store = ElementStore(object);
    // An index at or past the slot count falls back to the object's ordinary properties, where
    // such a name may have been defined.
    if (!DecimalName(name, &index) || store == nullptr || index >= uint32_t(store->m_slotCount)) {
        JS_OrdinaryGetOwnProperty(object, out, name);
        return;
    }
    SetUnset(out);
    // A missing cell leaves the result unset, so unlike for an array the lookup continues on the
    // prototype.
    if (RValue* cell = ElementCell(store, index, false)) *out = *cell;
}

// Clears the whole 8-byte payload before storing the pointer, so that no stale bytes remain where
// a pointer is narrower. The previous content of `out` is not released.
void JS_SetObjectValue(RValue* out, VVObjectBase* object)
{
    out->v64 = 0;
    out->pObj = object;
    out->flags = 0;
    out->kind = VALUE_OBJECT;
}

// The hooks sit on the object itself, so FindHook ends at its first step. The prototype is read at
// creation: an object made while g_pJSObjectPrototype is still null gets none.
VVObjectBase* JS_NewPlainObject()
{
    VVObjectBase* object = VVObjectBase_Alloc(g_InstanceVariableNames.GetCount(), VALUE_UNSET, false);
    object->m_pPrototype = g_pJSObjectPrototype;
    object->m_className = "Object";
    object->m_getOwnProperty = JS_OrdinaryGetOwnProperty;
    object->m_deleteProperty = JS_Delete;
    object->m_defineOwnProperty = JS_DefineOwnProperty;
    // JS_DefineOwnProperty refuses to add a name to an object that is not extensible.
    object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    return object;
}

// Slot 0 holds the getter and slot 1 the setter. A null function gets no cell at all, which is how
// JS_CanPut recognises a property without a setter.
VVObjectBase* JS_MakeAccessorPair(VVObjectBase* getter, VVObjectBase* setter)
{
    VVObjectBase* pair = VVObjectBase_Alloc(2, VALUE_UNSET, false);
    pair->m_objectKind = OBJECT_KIND_ACCESSOR;
    VVObjectBase* functions[2] = {getter, setter};
    for (int slot = 0; slot < 2; ++slot) {
        if (functions[slot] == nullptr) continue;
        RValue* cell = VVObjectBase_GetMapSlot(pair, slot);
        cell->v64 = 0;
        cell->pObj = functions[slot];
        cell->kind = VALUE_ACCESSOR;
    }
    return pair;
}

// A pair travels as an ordinary object value; only the object kind tells it from a script object
// stored as data.
VVObjectBase* JS_AccessorPairOf(const RValue* value)
{
    if (RValue_Kind(value) != VALUE_OBJECT || value->pObj == nullptr) return nullptr;
    return value->pObj->m_objectKind == OBJECT_KIND_ACCESSOR ? value->pObj : nullptr;
}

// The copy carries the cell's flags along with its value, and JS_CanPut and JS_DefineOwnProperty
// read the attributes from that copy.
void JS_OrdinaryGetOwnProperty(VVObjectBase* object, RValue* out, const char* name)
{
    SetUnset(out);
    if (object->m_pVarMap == nullptr) return;
    // Looked up, never entered: a name no object holds has no cell to read,
    // and entering every name read would grow the name table for good.
    const int slot = Variable_Find(object, name);
    if (slot < 0) return;
    if (RValue** cell = VarMap_Find(object->m_pVarMap, slot)) *out = **cell;
}

// A hook found further up the chain still runs on `object`, so only the behaviour is inherited and
// the properties looked at stay its own.
void JS_GetOwnProperty(VVObjectBase* object, RValue* out, const char* name)
{
    TGetOwnPropertyHook hook = FindHook(object, &VVObjectBase::m_getOwnProperty);
    if (hook == nullptr) {
        SetUnset(out);
        return;
    }
    hook(object, out, name);
}

void JS_GetPropertyChain(VVObjectBase* object, RValue* out, const char* name)
{
    SetUnset(out);
    // A chain that comes back on itself ends once every live object was seen.
    int steps = 0;
    for (VVObjectBase* holder = object; holder != nullptr && steps <= g_ObjectTable.count;
         holder = holder->m_pPrototype, ++steps) {
        JS_GetOwnProperty(holder, out, name);
        // A property that holds undefined counts as found and hides the same name further up.
        if (RValue_Kind(out) != VALUE_UNSET) return;
    }
    SetUnset(out);
}

// A name found nowhere yields an unset value with JS_RESULT_DONE, so callers must look at the kind
// to tell it from a stored value.
int JS_Get(VVObjectBase* object, RValue* out, const char* name)
{
    RValue found;
    JS_GetPropertyChain(object, &found, name);
    if (JS_AccessorPairOf(&found) == nullptr) {
        RValue_CopyConstruct(out, &found);
        return JS_RESULT_DONE;
    }
    RValue_SetUndefined(out);
    // The getter receives the object the read started from, not the prototype that held the pair.
    return JS_CallGetter(object, out, &found);
}

bool JS_IsDataDescriptor(const RValue* value)
{
    return RValue_Kind(value) != VALUE_UNSET && JS_AccessorPairOf(value) == nullptr;
}

bool JS_SameValue(const RValue* a, const RValue* b)
{
    const uint32_t kind = RValue_Kind(a);
    // Kinds are compared before values, so an int32 1 and a real 1.0 are different.
    if (kind != RValue_Kind(b)) return false;
    switch (kind) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64: {
        // The 8-byte payloads are compared as doubles whatever the kind.
        double x, y;
        std::memcpy(&x, &a->v64, sizeof x);
        std::memcpy(&y, &b->v64, sizeof y);
        return x == y;
    }
    // A null string pointer compares equal to the empty string.
    case VALUE_STRING: {
        const char* x = RValue_GetStringPtr(a);
        const char* y = RValue_GetStringPtr(b);
        return std::strcmp(x != nullptr ? x : "", y != nullptr ? y : "") == 0;
    }
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return true;
    case VALUE_OBJECT:
        return a->pObj == b->pObj;
    default:
        return false;
    }
}

// Decides without writing anything. An own property settles the matter first: an accessor needs a
// setter, a data value needs its writable flag. Only then do the object's extensibility and its
// prototypes count.
bool JS_CanPut(VVObjectBase* object, const char* name)
{
    RValue own;
    JS_GetOwnProperty(object, &own, name);
    if (VVObjectBase* pair = JS_AccessorPairOf(&own)) {
        RValue** setter = pair->m_pVarMap != nullptr ? VarMap_Find(pair->m_pVarMap, 1) : nullptr;
        return setter != nullptr && HasFunction(*setter);
    }
    if (!IsAbsent(&own)) return (own.flags & VALUE_FLAG_WRITABLE) != 0;
    const bool extensible = VVObjectBase_IsExtensible(object);
    if (object->m_pPrototype == nullptr) return extensible;
    RValue inherited;
    JS_GetPropertyChain(object, &inherited, name);
    if (IsAbsent(&inherited) || JS_AccessorPairOf(&inherited) != nullptr) return extensible;
    // A read-only value on a prototype blocks the write, even though the assignment would have
    // created a separate property on this object.
    return (inherited.flags & VALUE_FLAG_WRITABLE) != 0;
}

// Returns 1 when the property is as described, 0 when refused, and 2 when refused with throwFlag
// set. It throws nothing for a refusal itself; JS_Put turns the 2 into a TypeError.
int JS_DefineOwnProperty(VVObjectBase* object, const char* name, const RValue* descriptor,
                         bool throwFlag)
{
    ContextStackScope owner(object);
    const int reject = throwFlag ? 2 : 0;
    RValue current;
    JS_GetOwnProperty(object, &current, name);
    if (IsAbsent(&current)) {
        if (!VVObjectBase_IsExtensible(object)) return reject;
        RValue* cell = VVObjectBase_FindOrAddVarByName(object, name);
        if (cell == nullptr) return reject;
        RValue_Assign(cell, descriptor);
        // Set after the assignment so that the descriptor's attributes are the ones that remain.
        cell->flags = descriptor->flags;
        return 1;
    }
    // An unset descriptor asks for no change to a property that exists.
    if (RValue_Kind(descriptor) == VALUE_UNSET) return 1;
    if (JS_SameValue(&current, descriptor) && current.flags == descriptor->flags) return 1;

    const bool configurable = (current.flags & VALUE_FLAG_CONFIGURABLE) != 0;
    // A property that is not configurable can become neither configurable nor enumerable again;
    // clearing enumerable is still let through.
    if (!configurable) {
        if ((descriptor->flags & VALUE_FLAG_CONFIGURABLE) != 0) return reject;
        if ((descriptor->flags & VALUE_FLAG_ENUMERABLE) != 0 &&
            (current.flags & VALUE_FLAG_ENUMERABLE) == 0)
            return reject;
    }
    uint32_t flags = descriptor->flags;
    const bool currentData = JS_IsDataDescriptor(&current);
    const bool descriptorData = JS_IsDataDescriptor(descriptor);
    if (currentData != descriptorData) {
        if (!configurable) return reject;
        // When data turns into an accessor or back, enumerable and configurable survive only if
        // both sides have them, and the other bits come from the descriptor. A current enumerable
        // and configurable property with a descriptor that is only configurable ends up only
        // configurable.
        flags &= current.flags | ~(VALUE_FLAG_ENUMERABLE | VALUE_FLAG_CONFIGURABLE);
    } else if (currentData && !configurable && (current.flags & VALUE_FLAG_WRITABLE) == 0) {
        // A locked read-only value accepts only a descriptor with the same value that leaves
        // writable off.
        if ((descriptor->flags & VALUE_FLAG_WRITABLE) != 0) return reject;
        if (!JS_SameValue(&current, descriptor)) return reject;
    }
    // Two accessor pairs: the descriptor's pair replaces the current one.
    RValue* cell = VVObjectBase_FindOrAddVarByName(object, name);
    if (cell == nullptr) return reject;
    RValue_Assign(cell, descriptor);
    cell->flags = flags;
    return 1;
}

int JS_CallDefineOwnProperty(VVObjectBase* object, const char* name, const RValue* descriptor,
                             bool throwFlag)
{
    TDefineOwnPropertyHook hook = FindHook(object, &VVObjectBase::m_defineOwnProperty);
    return (hook != nullptr ? hook : JS_DefineOwnProperty)(object, name, descriptor, throwFlag);
}

void JS_Delete(VVObjectBase* object, RValue* out, const char* name, bool strict)
{
    uint32_t index = 0;
    // DecimalName accepts the empty name as index 0, so it is excluded here and handled as an
    // ordinary property.
    if (name[0] != '\0' && DecimalName(name, &index) &&
        (IsClass(object, "Array") || IsClass(object, "Arguments"))) {
        VVObjectBase* store = ElementStore(object);
        RValue* cell = store != nullptr && index < uint32_t(store->m_slotCount)
                           ? ElementCell(store, index, false)
                           : nullptr;
        // An index outside the store reports false, whereas an ordinary name that does not exist
        // reports true below.
        if (store == nullptr || index >= uint32_t(store->m_slotCount)) {
            RValue_SetBool(out, false);
            return;
        }
        if (cell != nullptr) RValue_Release(cell);
        RValue_SetBool(out, true);
        return;
    }
    const int slot = Variable_Find(object, name);
    RValue** found = slot >= 0 && object->m_pVarMap != nullptr ? VarMap_Find(object->m_pVarMap, slot)
                                                               : nullptr;
    RValue* cell = found != nullptr ? *found : nullptr;
    if (cell == nullptr || RValue_Kind(cell) == VALUE_UNSET) {
        RValue_SetBool(out, true);
        return;
    }
    // The refusal is reported as false in both modes; strict mode raises a TypeError as well.
    if ((cell->flags & VALUE_FLAG_CONFIGURABLE) == 0) {
        if (strict)
            JS_ThrowTypeError("Trying to delete a non-configurable variable in a strict mode script.");
        RValue_SetBool(out, false);
        return;
    }
    RValue_Release(cell);
    // The cell stays in the map, marked unset and with its flags cleared: lookups then go on to
    // the prototype and enumeration skips it.
    SetUnset(cell);
    RValue_SetBool(out, true);
}

void JS_CallDelete(VVObjectBase* object, RValue* out, const char* name, bool strict)
{
    TDeletePropertyHook hook = FindHook(object, &VVObjectBase::m_deleteProperty);
    (hook != nullptr ? hook : JS_Delete)(object, out, name, strict);
}

int JS_Put(VVObjectBase* object, const RValue* value, const char* name, bool throwFlag)
{
    if (!JS_CanPut(object, name)) {
        if (throwFlag) JS_ThrowTypeError("NoMessage");
        // A refused write without throwFlag is silent and returns JS_RESULT_DONE, so that code
        // does not prove the value was stored.
        return JS_Unwinding() ? JS_RESULT_UNWINDING : JS_RESULT_DONE;
    }
    RValue own;
    JS_GetOwnProperty(object, &own, name);
    RValue stored = *value;
    if (IsAbsent(&own) || JS_AccessorPairOf(&own) != nullptr) {
        RValue inherited;
        JS_GetPropertyChain(object, &inherited, name);
        // An inherited or own setter takes over the write, and no property is defined on the
        // object.
        if (JS_AccessorPairOf(&inherited) != nullptr) return JS_CallSetter(object, value, &inherited);
        stored.flags = kAllAttributes;
    } else {
        // Plain assignment must not change attributes, so the flags of the existing property
        // replace those that came with the value.
        stored.flags = own.flags;
        if (IsClass(object, "Arguments")) {
            uint32_t index = 0;
            VVObjectBase* store = ElementStore(object);
            if (DecimalName(name, &index) && store != nullptr) {
                ContextStackScope owner(object);
                // Existing arguments elements are written straight into the store, because the
                // define path would put the value in the object's own variables, not among the
                // elements.
                RValue* cell = ElementCell(store, index, true);
                if (cell != nullptr) {
                    RValue_Assign(cell, value);
                    cell->flags = own.flags;
                }
                return JS_RESULT_DONE;
            }
        }
    }
    // Only a refusal with throwFlag returns 2; the final check then reports the raised error, or
    // one raised inside the hook, to the caller.
    if (JS_CallDefineOwnProperty(object, name, &stored, throwFlag) == 2)
        JS_ThrowTypeError("NoMessage");
    return JS_Unwinding() ? JS_RESULT_UNWINDING : JS_RESULT_DONE;
}

// Overwrites the whole iterator, including the pointers it owns, so a used one must go through
// JS_ForInRelease first. State 0 walks the named variables, 1 the elements and 2 means this object
// is finished.
void JS_ForInInit(JS_ForInIterator* iterator, VVObjectBase* object, uint32_t mask)
{
    *iterator = JS_ForInIterator{object, 0, 0, mask, false, false, nullptr, nullptr, nullptr};
    // Starting as finished skips only this object; JS_ForInNext can still move on to its
    // prototype.
    if (object->m_pVarMap == nullptr && ElementStore(object) == nullptr) iterator->state = 2;
}

namespace {

// The next entry of the iterator's object, before any filtering.
bool NextEntry(JS_ForInIterator* it, const char** name, RValue* value, char* digits, size_t size)
{
    VVObjectBase* object = it->object;
    while (it->state == 0) {
        int32_t slot = 0;
        RValue** cell = object->m_pVarMap != nullptr
                            ? VarMap_GetNth(object->m_pVarMap, it->position, &slot)
                            : nullptr;
        // Running past the last map entry switches to the elements, counted from 0 again.
        if (cell == nullptr) {
            it->state = 1;
            it->position = 0;
            break;
        }
        ++it->position;
        *name = Variable_SlotName(object, slot);
        // A slot without a name cannot be reported, and the position has already moved past it.
        if (*name == nullptr) continue;
        *value = **cell;
        return true;
    }
    if (it->state == 1) {
        VVObjectBase* store = ElementStore(object);
        if (store != nullptr && it->position < store->m_slotCount) {
            RValue* cell = ElementCell(store, uint32_t(it->position), false);
            std::snprintf(digits, size, "%d", it->position);
            ++it->position;
            *name = digits;
            // A gap in the elements comes back unset and is dropped by NextOwnName, so a sparse
            // store yields only the indices that hold something.
            if (cell != nullptr) *value = *cell;
            else SetUnset(value);
            // Elements are plain values: enumerable.
            if (cell != nullptr && store->m_pSlots != nullptr) value->flags |= VALUE_FLAG_ENUMERABLE;
            return true;
        }
        it->state = 2;
    }
    return false;
}

} // namespace

namespace {

// The next name of this iterator's own object, without the prototypes.
bool NextOwnName(JS_ForInIterator* it, RValue* outName)
{
    // Room for the largest index, 2147483647, with its ten digits and terminator. A name may point
    // into this buffer, so it is copied to outName before returning.
    char digits[16];
    const char* name = nullptr;
    RValue value;
    while (it->state != 2) {
        if (!NextEntry(it, &name, &value, digits, sizeof digits)) break;
        const size_t length = std::strlen(name);
        // Names longer than two characters that begin with two brackets are internal and are
        // reported only on request.
        if (!it->includeInternal && length > 2 && name[0] == '[' && name[1] == '[') continue;
        if (RValue_Kind(&value) == VALUE_UNSET) continue;
        // The attribute filter applies only when the lowest mask bit is set; otherwise the flags
        // are not looked at.
        if ((value.flags & it->mask) == 0 && (it->mask & 1u) != 0) continue;
        if (it->origin != nullptr) {
            // A name the origin reaches through another holder is shadowed.
            RValue fromOrigin, fromHere;
            JS_GetPropertyChain(it->origin, &fromOrigin, name);
            JS_GetPropertyChain(it->object, &fromHere, name);
            if (fromOrigin.kind != fromHere.kind || fromOrigin.v64 != fromHere.v64) continue;
        }
        RValue_SetString(outName, name);
        return true;
    }
    return false;
}

} // namespace

// Iterative over the prototype iterators, so that a deep chain costs no
// native stack.
bool JS_ForInNext(JS_ForInIterator* first, RValue* outName)
{
    // Each call starts again at the first iterator; finished ones stay in state 2 and are passed
    // over quickly. Prototype iterators are created only when the walk reaches them.
    for (JS_ForInIterator* it = first; it != nullptr; it = it->prototype) {
        if (NextOwnName(it, outName)) return true;
        if (!it->walkPrototypes) return false;
        if (it->prototype == nullptr) {
            // A prototype met before closes a circle: the walk ends there.
            if (first->visited == nullptr) first->visited = new std::unordered_set<VVObjectBase*>{first->object};
            VVObjectBase* next = it->object->m_pPrototype;
            // The insert fails for an object already walked, which ends the enumeration instead of
            // repeating it.
            if (next == nullptr || !first->visited->insert(next).second) return false;
            it->prototype = new JS_ForInIterator;
            JS_ForInInit(it->prototype, it->object->m_pPrototype, it->mask);
            // These fields must be set after JS_ForInInit, which resets them.
            it->prototype->walkPrototypes = true;
            it->prototype->includeInternal = it->includeInternal;
            // Deeper iterators all inherit the object where the walk began, so shadowing is judged
            // from there and not from the next lower prototype.
            it->prototype->origin = it->origin != nullptr ? it->origin : it->object;
        }
    }
    return false;
}

// Frees the visited set and the chain of prototype iterators but not the iterator passed in, which
// belongs to the caller. The set hangs only on the iterator given to JS_ForInNext, so the chained
// ones have none to free. With both pointers cleared, a second call does nothing.
void JS_ForInRelease(JS_ForInIterator* iterator)
{
    delete iterator->visited;
    iterator->visited = nullptr;
    JS_ForInIterator* next = iterator->prototype;
    iterator->prototype = nullptr;
    while (next != nullptr) {
        JS_ForInIterator* after = next->prototype;
        delete next;
        next = after;
    }
}
