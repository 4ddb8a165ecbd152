/*
 * Implements the script Array: how its elements are stored, how its length behaves, and the
 * methods of its prototype. Each Array object keeps a second object, the store, whose slots are
 * the elements and whose m_slotCount is the length; an unset slot is a hole. Hooks set by
 * JS_Array_Create turn property access by digit names and "length" into work on that store.
 * Methods such as pop, slice, splice and join go through property reads and writes by index name,
 * so they also serve other objects with a length, while concat, sort and the callback methods read
 * the store directly. Helpers report failure by returning false once an exception is pending or a
 * step was refused, and the methods then stop where they are. JS_InitArray has to run before
 * arrays are made, or they miss the Array prototype.
 */
#include "builtins/JS_Array.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builtins/JS_Globals.h"
#include "builtins/JS_BuiltinSetup.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/JS_Library.h"
#include "foundation/JS_Object.h"
#include "foundation/MemoryManager.h"
#include "foundation/VM_Context.h"
#include "foundation/VVObjectBase.h"

namespace {

// Overwrites the slot without releasing what it held, so the caller must first have released the
// old value, moved it elsewhere, or be filling raw memory.
void SetHole(RValue* slot)
{
    slot->v64 = 0;
    slot->flags = 0;
    slot->kind = VALUE_UNSET;
}

// An element holding undefined is not a hole. The presence test HasIndex, join and the callback
// walks all depend on that difference.
bool IsHole(const RValue* slot)
{
    return RValue_Kind(slot) == VALUE_UNSET;
}

// A name made only of decimal digits (the empty name too), with its value
// (saturated above 2^32).
bool DigitName(const char* name, uint64_t* index)
{
    // Builds the number digit by digit: "12" goes 0, 1, 12. The cap at 2^33 is applied at each
    // digit, because a long run of digits could otherwise wrap round and come out as a small,
    // valid-looking index.
    uint64_t value = 0;
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = std::min<uint64_t>(value * 10 + uint64_t(*p - '0'), uint64_t(1) << 33);
    }
    *index = value;
    return true;
}

// Makes the store's room at least `capacity` slots; new slots are holes.
bool Reserve(VVObjectBase* store, uint32_t capacity)
{
    // Room only grows here. A smaller request succeeds at once and leaves the slots as they are,
    // which is why Resize can shrink the length without giving memory back.
    if (capacity <= uint32_t(store->m_slotCapacity)) return true;
    if (capacity > kJSArrayMaxSlots) {
        JS_ThrowRangeError("Unable to resize array");
        return false;
    }
    // The block may move, so a slot pointer taken before this call must be read again from
    // m_pSlots afterwards. The store's fields change only after the null check, so a refused
    // request leaves them as they were.
    auto* slots = static_cast<RValue*>(MEMORY_REALLOC(store->m_pSlots, sizeof(RValue) * size_t(capacity)));
    if (slots == nullptr) {
        JS_ThrowRangeError("Unable to resize array");
        return false;
    }
    // The added memory is raw. It must become holes before anyone releases or tests those slots,
    // since Resize and JS_ArrayStore_Write take slots past the length to be holes already.
    for (uint32_t i = uint32_t(store->m_slotCapacity); i < capacity; ++i) SetHole(&slots[i]);
    store->m_pSlots = slots;
    store->m_slotCapacity = int32_t(capacity);
    return true;
}

// The store's length becomes `length`: elements past it are released and
// become holes; new elements are holes.
bool Resize(VVObjectBase* store, uint32_t length)
{
    // Shrinking from 5 to 2 releases slots 2, 3 and 4 and turns them into holes. Growing from 2 to
    // 5 only raises the count, because the slots past the old length are holes already.
    const uint32_t old = uint32_t(store->m_slotCount);
    // Room is secured before the count changes, so a growth that throws leaves the old length in
    // force.
    if (length > old && !Reserve(store, length)) return false;
    for (uint32_t i = length; i < old; ++i) {
        RValue_Release(&store->m_pSlots[i]);
        SetHole(&store->m_pSlots[i]);
    }
    store->m_slotCount = int32_t(length);
    return true;
}

// "length" of an Array: the store's length, writable, neither enumerable nor
// configurable; the define hook below changes it.
void ArrayGetOwnProperty(VVObjectBase* object, RValue* out, const char* name)
{
    if (std::strcmp(name, "length") == 0) {
        VVObjectBase* store = JS_Array_Store(object);
        RValue_SetReal(out, store != nullptr ? double(store->m_slotCount) : 0.0);
        out->flags = VALUE_FLAG_WRITABLE;
        return;
    }
    // The store's count is an int32, so a digit name above 0x7FFFFFFF cannot be a slot. PutElement
    // keeps such names as ordinary properties, and this read has to split at the same bound to
    // find them again.
    uint64_t index = 0;
    if (DigitName(name, &index) && index > 0x7FFFFFFF) JS_OrdinaryGetOwnProperty(object, out, name);
    else JS_ArrayGetOwnProperty(object, out, name);
}

// Accepts a value only when its number and its 32-bit unsigned form agree. 3 gives 3 and 3 and
// passes; -1 gives 4294967295 and 2.5 gives 2, so both throw a RangeError. NaN is refused too, as
// it compares unequal to everything.
bool SetLength(VVObjectBase* array, const RValue* value)
{
    RValue number, wrapped;
    RValue_SetReal(&number, 0);
    RValue_SetReal(&wrapped, 0);
    if (JS_ToNumber(&number, value) != JS_RESULT_DONE || JS_ToUint32(&wrapped, value) != JS_RESULT_DONE) {
        // A conversion can run script code that throws. The TypeError is raised only when nothing
        // is unwinding yet, so the script's own exception is not replaced.
        if (!JS_Unwinding()) JS_ThrowTypeError("NoMessage");
        return false;
    }
    if (number.val != wrapped.val) {
        JS_ThrowRangeError("Invalid array length");
        return false;
    }
    VVObjectBase* store = JS_Array_Store(array);
    return store != nullptr && Resize(store, uint32_t(wrapped.val));
}

// Writes an indexed element into the store when the index can be a slot and the array has a store;
// otherwise defines it as a named property. ArrayDefineOwnProperty and JS_DefineByName both come
// through here, so the two agree on where an element lives.
bool PutElement(VVObjectBase* array, uint64_t index, const char* name, const RValue* value)
{
    if (index <= 0x7FFFFFFF && JS_Array_Store(array) != nullptr)
        return JS_ArrayStore_Write(array, uint32_t(index), value);
    // Works on a copy of the struct so that the new flags do not reach the caller's value.
    RValue stored = *value;
    stored.flags = 7;
    return JS_DefineOwnProperty(array, name, &stored, false) == 1;
}

// Digit names are tested before "length", and both are handled without throwFlag; that flag
// matters only for the remaining names, which become ordinary properties.
int ArrayDefineOwnProperty(VVObjectBase* array, const char* name, const RValue* descriptor, bool throwFlag)
{
    uint64_t index = 0;
    if (DigitName(name, &index)) return PutElement(array, index, name, descriptor) ? 1 : 0;
    if (std::strcmp(name, "length") == 0) return SetLength(array, descriptor) ? 1 : 0;
    return JS_DefineOwnProperty(array, name, descriptor, throwFlag);
}

// Deleting an element leaves a hole.
void ArrayDelete(VVObjectBase* array, RValue* out, const char* name, bool strict)
{
    // Deleting does not shorten the array: after deleting element 1 of three, the length is still
    // 3. Names that are not digits, and indexes at or past the length, are left to the ordinary
    // delete.
    uint64_t index = 0;
    VVObjectBase* store = JS_Array_Store(array);
    if (store == nullptr || !DigitName(name, &index) || index >= uint64_t(store->m_slotCount)) {
        JS_Delete(array, out, name, strict);
        return;
    }
    RValue_Release(&store->m_pSlots[index]);
    SetHole(&store->m_pSlots[index]);
    RValue_SetBool(out, true);
}

// Gives the object a method was called on. Several callers test it for null before use, so keep
// those tests when changing them.
VVObjectBase* SelfObject(CInstance* self)
{
    return VVObjectBase_FromSelf(self);
}

// ---- Property-based access by the decimal text of an index.

struct IndexName {
    // The largest 64-bit number has 20 digits, so 24 bytes hold any index with its terminating
    // zero. Used as a temporary in a call, the text lives until that whole call expression ends; a
    // pointer to it must not be kept longer.
    char text[24];
    explicit IndexName(uint64_t index) { std::snprintf(text, sizeof text, "%llu", (unsigned long long)index); }
};

// "length" as ToUint32; false when reading or converting it threw.
bool ReadLength(VVObjectBase* object, uint32_t* length)
{
    // Skips the conversion when the read itself failed and carries that code on. A plain failure
    // becomes a TypeError here, while a code for an exception already under way is passed over, so
    // callers need only return on false.
    RValue value, wrapped;
    RValue_SetUndefined(&value);
    RValue_SetReal(&wrapped, 0);
    const int code = JS_Get(object, &value, "length");
    const int converted = code == JS_RESULT_DONE ? JS_ToUint32(&wrapped, &value) : code;
    RValue_Release(&value);
    *length = uint32_t(wrapped.val);
    if (converted == JS_RESULT_FAILED) JS_ThrowTypeError("NoMessage");
    return converted == JS_RESULT_DONE;
}

// Judges by whether the lookup leaves an unset value, so an element that holds undefined counts as
// present.
bool HasIndex(VVObjectBase* object, uint64_t index)
{
    RValue found;
    JS_GetPropertyChain(object, &found, IndexName(index).text);
    return !IsHole(&found);
}

bool GetIndex(VVObjectBase* object, uint64_t index, RValue* out)
{
    return JS_Get(object, out, IndexName(index).text) == JS_RESULT_DONE;
}

bool PutIndex(VVObjectBase* object, uint64_t index, const RValue* value)
{
    return JS_Put(object, value, IndexName(index).text, false) == JS_RESULT_DONE;
}

// The delete's own answer in `gone` is ignored; only a pending exception counts as failure.
bool DeleteIndex(VVObjectBase* object, uint64_t index)
{
    RValue gone;
    JS_CallDelete(object, &gone, IndexName(index).text, true);
    return !JS_Unwinding();
}

bool PutLength(VVObjectBase* object, double length)
{
    RValue value;
    RValue_SetReal(&value, length);
    return JS_Put(object, &value, "length", false) == JS_RESULT_DONE;
}

// Moves element `from` to `to` (deleting `to` when `from` is absent).
bool MoveIndex(VVObjectBase* object, uint64_t from, uint64_t to)
{
    // Carries absence along with the values, so gaps keep their place when elements shift. For a,
    // hole, c, a shift deletes index 0 because 1 is absent, then moves c from 2 to 1.
    if (!HasIndex(object, from)) return DeleteIndex(object, to);
    RValue value;
    RValue_SetUndefined(&value);
    const bool done = GetIndex(object, from, &value) && PutIndex(object, to, &value);
    RValue_Release(&value);
    return done;
}

// Defines `value` as element n of a new result Array.
void DefineElement(VVObjectBase* array, uint32_t index, const RValue* value)
{
    JS_DefineByName(array, value, IndexName(index).text);
}

// A relative position of slice and splice: negative from the end, clamped.
uint32_t Clamp(int64_t position, uint32_t length)
{
    // With length 5, -2 becomes 3, -9 becomes 0 and 7 becomes 5. The sum is done in 64 bits
    // because a length above the int32 range would go wrong in 32.
    if (position < 0) return uint32_t(std::max<int64_t>(int64_t(length) + position, 0));
    return uint32_t(std::min<int64_t>(position, length));
}

// ---- The Array's own routines.

void ArrayPush(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    VVObjectBase* object = SelfObject(self);
    VVObjectBase* store = JS_Array_Store(object);
    // The quick way for one value on a real Array: write at the current length, then read the
    // count again for the new length. The write may move the slots but not the store object, so
    // `store` stays usable. Anything else goes through property writes below.
    if (argc == 1 && store != nullptr) {
        if (JS_ArrayStore_Write(object, uint32_t(store->m_slotCount), &args[0]))
            RValue_SetReal(&result, double(store->m_slotCount));
        return;
    }
    uint32_t length = 0;
    if (object == nullptr || !ReadLength(object, &length)) return;
    // Counted as a double because the length may be as high as 2^32-1, and one more push would
    // wrap a 32-bit counter to 0.
    double next = length;
    for (int i = 0; i < argc; ++i, ++next)
        if (!PutIndex(object, uint64_t(next), &args[i])) return;
    if (PutLength(object, next)) RValue_SetReal(&result, next);
}

void ArrayReverse(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    VVObjectBase* object = SelfObject(self);
    uint32_t length = 0;
    if (object == nullptr || !ReadLength(object, &length)) return;
    // Swaps pairs from the outside in: length 5 swaps 0 with 4 and 1 with 3, and the middle
    // element stays where it is.
    for (uint32_t lower = 0; lower < length / 2; ++lower) {
        const uint32_t upper = length - 1 - lower;
        // Presence and both values are taken before either side is written, since the first write
        // would destroy what the second one needs.
        const bool hasLower = HasIndex(object, lower), hasUpper = HasIndex(object, upper);
        RValue low, high;
        RValue_SetUndefined(&low);
        RValue_SetUndefined(&high);
        bool done = (!hasLower || GetIndex(object, lower, &low)) && (!hasUpper || GetIndex(object, upper, &high));
        // An element absent on one side is deleted on the other, so gaps are mirrored too instead
        // of turning into undefined values.
        if (done) done = hasUpper ? PutIndex(object, lower, &high) : DeleteIndex(object, lower);
        if (done) done = hasLower ? PutIndex(object, upper, &low) : DeleteIndex(object, upper);
        RValue_Release(&low);
        RValue_Release(&high);
        if (!done) return;
    }
    RValue_Release(&result);
    JS_SetObjectValue(&result, object);
}

// pop (the last element) and shift (the first, the rest moved down).
template <bool kShift>
void ArrayRemoveEnd(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    VVObjectBase* object = SelfObject(self);
    uint32_t length = 0;
    RValue_SetUndefined(&result);
    if (object == nullptr || !ReadLength(object, &length)) return;
    // An empty object still gets its length written back as 0, which gives an object without a
    // usable length a proper one; the result stays undefined.
    if (length == 0) {
        PutLength(object, 0);
        return;
    }
    if (!GetIndex(object, kShift ? 0 : length - 1, &result)) return;
    // Runs for shift only. With length 3 it moves 1 to 0 and 2 to 1, in rising order so that each
    // source is read before it is overwritten; index 2 is then left over for the delete below.
    for (uint32_t k = 1; kShift && k < length; ++k)
        if (!MoveIndex(object, k, k - 1)) return;
    // The delete is needed for objects that are not Arrays, where writing a smaller length need
    // not remove the last element.
    if (DeleteIndex(object, length - 1)) PutLength(object, length - 1);
}

void ArraySlice(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    VVObjectBase* object = SelfObject(self);
    uint32_t length = 0;
    if (object == nullptr || !ReadLength(object, &length)) return;
    const BuiltinArgs list(argc, args);
    // Both ends are clamped to the length, so slice(1, -1) on five elements runs from 1 up to but
    // not including 4.
    const uint32_t start = argc > 0 ? Clamp(VVGetInt32(list, 0), length) : 0;
    const uint32_t end = argc > 1 ? Clamp(VVGetInt32(list, 1), length) : length;
    // An end at or before the start gives an empty array. The size is only a first allocation, cut
    // to the limit because the length of an array-like object can be far larger than what it
    // really holds.
    VVObjectBase* out = JS_Array_Create(&result, end > start ? std::min(end - start, kJSArrayMaxSlots) : 0);
    if (out == nullptr) return;
    // n moves on even when an element is absent, so each copied element keeps its distance from
    // the start.
    for (uint32_t k = start, n = 0; k < end; ++k, ++n) {
        if (!HasIndex(object, k)) continue;
        RValue value;
        RValue_SetUndefined(&value);
        const bool read = GetIndex(object, k, &value);
        if (read) DefineElement(out, n, &value);
        RValue_Release(&value);
        if (!read || JS_Unwinding()) return;
    }
}

void ArraySplice(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    VVObjectBase* object = SelfObject(self);
    uint32_t length = 0;
    if (object == nullptr || !ReadLength(object, &length)) return;
    const BuiltinArgs list(argc, args);
    // Omitted or negative starts are settled first, because the delete count is then limited by
    // what remains after the start: with length 5 and start 3, a request for 10 becomes 2.
    const uint32_t start = Clamp(argc > 0 ? VVGetInt32(list, 0) : 0, length);
    const uint32_t deleteCount =
        uint32_t(std::clamp<int64_t>(argc > 1 ? VVGetInt32(list, 1) : 0, 0, int64_t(length - start)));
    const uint32_t itemCount = argc > 2 ? uint32_t(argc - 2) : 0;
    // The removed elements are collected before anything is moved, while they are still in place.
    // A failure up to the end of that loop leaves the object's elements unmoved.
    VVObjectBase* removed = JS_Array_Create(&result, deleteCount);
    if (removed == nullptr) return;
    for (uint32_t k = 0; k < deleteCount; ++k) {
        if (!HasIndex(object, start + k)) continue;
        RValue value;
        RValue_SetUndefined(&value);
        const bool read = GetIndex(object, start + k, &value);
        if (read) DefineElement(removed, k, &value);
        RValue_Release(&value);
        if (!read) return;
    }
    // The tail moves down, lowest first, so no source is overwritten before it is read. With
    // length 6, start 1, three deleted and one item, 4 goes to 2 and 5 to 3; then indexes 5 and 4
    // are deleted and the final length is 4.
    if (itemCount < deleteCount) {
        for (uint32_t k = start; k < length - deleteCount; ++k)
            if (!MoveIndex(object, k + deleteCount, k + itemCount)) return;
        for (uint32_t k = length; k > length - deleteCount + itemCount; --k)
            if (!DeleteIndex(object, k - 1)) return;
    } else if (itemCount > deleteCount) {
        // The tail moves up, highest first, for the same reason in reverse. With length 4, start
        // 1, one deleted and three items, 3 goes to 5 and then 2 to 4, which frees 1 to 3 for the
        // items.
        for (uint32_t k = length - deleteCount; k > start; --k)
            if (!MoveIndex(object, k + deleteCount - 1, uint64_t(k) + itemCount - 1)) return;
    }
    for (uint32_t i = 0; i < itemCount; ++i)
        if (!PutIndex(object, uint64_t(start) + i, &args[i + 2])) return;
    // Computed in double so that adding items to a length near 2^32 does not wrap.
    PutLength(object, double(length) - deleteCount + itemCount);
}

// The arrays whose join (or toLocaleString) is under way, outermost first.
// Each element's text can join a nested array in turn, a native call deeper
// every time: an array met again inside its own join joins as the empty text,
// so that an array holding itself ends, and nesting past the bound throws a
// RangeError the script can catch before the native stack runs out.
constexpr size_t kJoinMaxNesting = 512;
// Shared by every join in progress and used strictly as a stack: JoinScope pushes on entry and
// pops on leaving, so the last entry belongs to the innermost join.
std::vector<VVObjectBase*> s_joining;

// Ties an object's entry in s_joining to the lifetime of one JoinElements call, so each early
// return, including those after an exception, takes the entry off again.
class JoinScope {
public:
    // False when the object's join must not go on: the result is then the
    // empty text of a cycle, or a RangeError has been thrown.
    bool Enter(VVObjectBase* object, RValue& result)
    {
        // Looked for before the depth test, so a cycle gives the empty text even at the full
        // depth. If an array holds 1 and itself, the inner join comes back here and finds the
        // outer entry, and the whole text is "1,".
        if (std::find(s_joining.begin(), s_joining.end(), object) != s_joining.end()) {
            JS_SetText(result, "");
            return false;
        }
        if (s_joining.size() >= kJoinMaxNesting) {
            JS_ThrowRangeError("Array.join : arrays nested too deep to join");
            return false;
        }
        s_joining.push_back(object);
        m_entered = true;
        return true;
    }
    ~JoinScope()
    {
        // Pops only what this scope pushed. A scope refused as a cycle has added nothing, and
        // popping there would remove the entry of an outer join.
        if (m_entered) s_joining.pop_back();
    }

private:
    bool m_entered = false;
};

// join and toLocaleString: an absent element adds nothing and takes the next
// separator with it; undefined and null add nothing.
template <typename ElementText>
void JoinElements(RValue& result, VVObjectBase* object, const std::string& separator, ElementText elementText)
{
    // Declared first so that it outlives all the work below. The conditions run in order: a null
    // object is never entered, and the object is on the stack before its length is read.
    JoinScope scope;
    uint32_t length = 0;
    if (object == nullptr || !scope.Enter(object, result) || !ReadLength(object, &length)) return;
    std::string out;
    bool previousAbsent = false;
    for (uint32_t k = 0; k < length; ++k) {
        // For 1, hole, 3 the separator is added before the hole, the hole marks itself absent, and
        // 3 then follows without another one: "1,3". With undefined in place of the hole the text
        // is "1,,3".
        if (k > 0 && !previousAbsent) {
            // The length is checked before each append, so an overlong text is refused before the
            // memory for it is taken.
            if (JS_RefuseLongText(out.size() + separator.size())) return;
            out += separator;
        }
        RValue value;
        RValue_SetUndefined(&value);
        if (!HasIndex(object, k)) {
            previousAbsent = true;
            continue;
        }
        previousAbsent = false;
        if (!GetIndex(object, k, &value)) return;
        const uint32_t kind = RValue_Kind(&value);
        std::string text;
        // undefined and null count as done with an empty text and do not reach elementText, so no
        // conversion code runs for them.
        const bool done = kind == VALUE_UNDEFINED || kind == VALUE_NULL || elementText(&value, &text);
        RValue_Release(&value);
        if (!done || JS_RefuseLongText(out.size() + text.size())) return;
        out += text;
    }
    JS_SetText(result, out);
}

void ArrayJoin(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    std::string separator = ",";
    int code = 0;
    // The separator is converted once, before any element is read. Its conversion can run script
    // code, so a failure ends the call before JoinElements registers the object.
    if (argc > 0 && !JS_TextOf(&args[0], &separator, &code)) {
        if (code != JS_RESULT_UNWINDING) JS_ThrowTypeError("Array.join : toString on seperator caused exception");
        return;
    }
    JoinElements(result, SelfObject(self), separator, [](const RValue* value, std::string* text) {
        int code = 0;
        if (JS_TextOf(value, text, &code)) return true;
        if (code != JS_RESULT_UNWINDING) JS_ThrowTypeError("Array.join : toString on element caused exception");
        return false;
    });
}

void ArrayToLocaleString(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    JoinElements(result, SelfObject(self), ",", [](const RValue* value, std::string* text) {
        RValue object, method, answer;
        RValue_SetUndefined(&object);
        RValue_SetUndefined(&method);
        RValue_SetUndefined(&answer);
        // Turns a plain value such as a number into an object first, because the method has to be
        // looked up on an object.
        if (F_JS_ToObject(&object, value) != JS_RESULT_DONE) {
            JS_ThrowTypeError("Array.toLocaleString : toString on element caused exception");
            return false;
        }
        bool done = JS_Get(object.pObj, &method, "toLocaleString") == JS_RESULT_DONE;
        if (done && JS_IsCallable(&method))
            done = JS_Call(object.pObj, &answer, static_cast<CScriptRef*>(method.pObj), 0, nullptr) ==
                       JS_RESULT_DONE &&
                   JS_TextOf(&answer, text);
        RValue_Release(&method);
        RValue_Release(&answer);
        // JS_TextOf is called here without a code to tell a throw from a failure, so the pending
        // exception is asked for as well.
        return done && !JS_Unwinding();
    });
}

void ArrayConcat(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    VVObjectBase* out = JS_Array_Create(&result, 8);
    if (out == nullptr) return;
    uint32_t n = 0;
    // Item -1 stands for the object the method was called on, which puts it through the same steps
    // as the arguments and ahead of them. For 1, 2 joined with an Array holding 3, item -1 writes
    // 1 and 2 and item 0 writes 3.
    for (int item = -1; item < argc; ++item) {
        RValue selfValue;
        JS_SetObjectValue(&selfValue, SelfObject(self));
        const RValue* value = item < 0 ? &selfValue : &args[item];
        if (VVObjectBase* store = JS_IsClassObject(value, "Array") ? JS_Array_Store(value->pObj) : nullptr) {
            // Holes are closed up.
            for (int32_t k = 0; k < store->m_slotCount; ++k) {
                if (IsHole(&store->m_pSlots[k])) continue;
                RValue element = store->m_pSlots[k];
                if (!JS_ArrayStore_Write(out, n++, &element)) return;
            }
            continue;
        }
        RValue text;
        RValue_SetUndefined(&text);
        const int code = JS_ToString(&text, value);
        if (code != JS_RESULT_DONE) {
            RValue_Release(&text);
            if (code == JS_RESULT_FAILED) JS_ThrowTypeError("Array.concat : toString on element caused exception");
            return;
        }
        const bool written = JS_ArrayStore_Write(out, n++, &text);
        RValue_Release(&text);
        if (!written) return;
    }
}

// The default order of sort: undefined, then holes, last, the rest by the
// bytes of their texts.
void SortDefaultCompare(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const RValue* x = JS_Argument(argc, args, 0);
    const RValue* y = JS_Argument(argc, args, 1);
    // Ordinary values rank 0, undefined 1 and holes 2, and a higher rank sorts later: b, hole,
    // undefined, a becomes a, b, undefined, hole. Two values of rank 0 are compared by text below.
    auto rank = [](const RValue* v) { return IsHole(v) ? 2 : RValue_Kind(v) == VALUE_UNDEFINED ? 1 : 0; };
    if (rank(x) != 0 || rank(y) != 0) {
        RValue_SetReal(&result, rank(x) == rank(y) ? 0 : rank(x) > rank(y) ? 1 : -1);
        return;
    }
    std::string a, b;
    int code = 0;
    // y is converted only when x succeeded, so `code` describes the conversion that failed.
    if (!JS_TextOf(x, &a, &code) || !JS_TextOf(y, &b, &code)) {
        if (code != JS_RESULT_UNWINDING)
            JS_ThrowTypeError("Could not convert array entry to string in call to Array.prototype.sort.");
        return;
    }
    // Compares bytes of text and not numbers, so 10 comes before 9 because "1" is less than "9".
    const int order = a.compare(b);
    RValue_SetReal(&result, order < 0 ? -1 : order > 0 ? 1 : 0);
}

void ArraySort(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    VVObjectBase* array = SelfObject(self);
    VVObjectBase* store = JS_Array_Store(array);
    RValue comparator;
    if (argc > 0) {
        // Tested before the array is touched, so a bad comparator throws with the elements still
        // in place.
        if (!JS_IsCallable(&args[0])) {
            JS_ThrowTypeError("Could not call comparison function from Array.prototype.sort");
            return;
        }
        comparator = args[0];
    } else {
        // Without an argument the default order is wrapped as a callable function, so the sort
        // below has a single kind of comparator to call.
        JS_SetObjectValue(&comparator, JS_MakeBuiltinFunction(SortDefaultCompare, 2));
    }
    RValue_Release(&result);
    JS_SetObjectValue(&result, array);
    // The result is already the array itself, so fewer than two elements, or no store at all, need
    // no more work.
    if (store == nullptr || store->m_slotCount < 2) return;
    // The elements leave the store while they are sorted, so a comparison
    // that changes the array cannot pull the slots away under the sort; they
    // go back afterwards, as far as they were sorted when a comparison threw.
    const int32_t count = store->m_slotCount;
    // A plain struct copy moves ownership of the elements into `values`. That is why the slots are
    // then made holes without a release; releasing them would free what the vector now holds.
    std::vector<RValue> values(store->m_pSlots, store->m_pSlots + count);
    for (int32_t i = 0; i < count; ++i) SetHole(&store->m_pSlots[i]);
    JS_SortPartition(values.data(), 0, count - 1, &comparator);
    ContextStackScope owner(array);
    for (int32_t i = 0; i < count; ++i) {
        // A comparison may have changed the array, so count and slots are read afresh for each
        // element. Whatever was written into a slot meanwhile is released first. If the length
        // fell from 5 to 3, the last two values have no slot left and are released instead.
        if (i < store->m_slotCount) {
            RValue_Release(&store->m_pSlots[i]);
            store->m_pSlots[i] = values[i];
        } else {
            RValue_Release(&values[i]);
        }
    }
}

// ---- The callback methods: a walk over the store's elements as they were
// counted when the call began.

void ThrowCallbackError(const char* prefix, const char* method)
{
    JS_ThrowTypeError((std::string(prefix) + method).c_str());
}

// Argument 0 of a walk method must be callable; TypeError when it is not.
bool HasCallback(const char* method, int argc, RValue* args)
{
    if (argc >= 1 && JS_IsCallable(&args[0])) return true;
    ThrowCallbackError("Could not call comparison function from Array.prototype.", method);
    return false;
}

// Calls the callback for element i (skipping holes and elements gone since):
// false when the walk must stop (an exception or a failed call).
bool CallFor(VVObjectBase* array, const RValue* callback, VVObjectBase* receiver, uint32_t i, int extra,
             const RValue* accumulator, const char* method, RValue* answer, bool* visited)
{
    *visited = false;
    // Looked up again for each element because an earlier callback may have shortened the array or
    // moved its slots. A missing element returns true with `visited` false: the walk goes on
    // without a call.
    VVObjectBase* store = JS_Array_Store(array);
    if (store == nullptr || i >= uint32_t(store->m_slotCount) || IsHole(&store->m_pSlots[i])) return true;
    if (!JS_IsCallable(callback)) {
        ThrowCallbackError("Type error occurred in function called by Array.prototype.", method);
        return false;
    }
    RValue callArgs[4];
    int n = 0;
    // reduce passes accumulator, element, index and array; the other methods pass the last three.
    // The arguments are copies, released after the call, so they do not point into slots that the
    // callback may change.
    if (extra) RValue_CopyConstruct(&callArgs[n++], accumulator);
    RValue_CopyConstruct(&callArgs[n++], &store->m_pSlots[i]);
    RValue_SetReal(&callArgs[n++], i);
    JS_SetObjectValue(&callArgs[n++], array);
    // `answer` is reused from element to element, so the previous answer is let go here. The
    // caller must hand in an initialised value.
    RValue_Release(answer);
    const int code = JS_Call(receiver, answer, static_cast<CScriptRef*>(callback->pObj), n, callArgs);
    for (int k = 0; k < n; ++k) RValue_Release(&callArgs[k]);
    *visited = true;
    return code == JS_RESULT_DONE;
}

// The order must match kNames in ArrayWalk, which is indexed by the enum's number to find the
// method name for error messages.
enum class Walk { kEvery, kSome, kForEach, kMap, kFilter };

// One walk for five methods; the kind, fixed at compile time, picks how the result starts and what
// each callback answer does to it.
template <Walk kind>
void ArrayWalk(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    static const char* const kNames[] = {"every", "some", "forEach", "map", "filter"};
    const char* method = kNames[int(kind)];
    VVObjectBase* array = SelfObject(self);
    VVObjectBase* store = JS_Array_Store(array);
    if (!HasCallback(method, argc, args)) return;
    const RValue callback = args[0];
    VVObjectBase* receiver = argc > 1 && RValue_Kind(&args[1]) == VALUE_OBJECT ? args[1].pObj : nullptr;
    // Fixed at the start, so elements the callback appends are not visited, while those it removes
    // are skipped by CallFor.
    const uint32_t length = store != nullptr ? uint32_t(store->m_slotCount) : 0;
    VVObjectBase* out = nullptr;
    if constexpr (kind == Walk::kMap || kind == Walk::kFilter) {
        out = JS_Array_Create(&result, kind == Walk::kMap ? length : 8);
        if (out == nullptr) return;
        // map takes its full length at once, so an element skipped as a hole leaves a hole at the
        // same index in the result.
        if (kind == Walk::kMap && !Resize(JS_Array_Store(out), length)) return;
    } else if constexpr (kind == Walk::kForEach) {
        RValue_SetUndefined(&result);
    } else {
        // The starting value is also the answer for an empty array: true for every, false for
        // some.
        RValue_SetBool(&result, kind == Walk::kEvery);
    }
    RValue answer;
    RValue_SetUndefined(&answer);
    for (uint32_t i = 0; i < length; ++i) {
        bool visited = false;
        if (!CallFor(array, &callback, receiver, i, 0, nullptr, method, &answer, &visited)) break;
        if (!visited) continue;
        const bool truth = JS_ToBoolean(&answer);
        if constexpr (kind == Walk::kEvery || kind == Walk::kSome) {
            // Stops at the first answer that settles the matter: false for every, true for some.
            // Until then the starting result stands.
            if (truth == (kind == Walk::kSome)) {
                RValue_SetBool(&result, truth);
                break;
            }
        } else if constexpr (kind == Walk::kMap) {
            DefineElement(out, i, &answer);
        } else if constexpr (kind == Walk::kFilter) {
            // The callback may have changed the array, so the store is fetched again and the index
            // checked before the element is read. What filter keeps is the slot's value after the
            // call, not the one the callback was given.
            VVObjectBase* now = JS_Array_Store(array);
            if (truth && now != nullptr && i < uint32_t(now->m_slotCount)) {
                RValue element = now->m_pSlots[i];
                JS_ArrayStore_Write(out, uint32_t(JS_Array_Store(out)->m_slotCount), &element);
            }
        }
        // Adding to the result can throw without a return value that says so, so the walk checks
        // here before it calls the script again.
        if (JS_Unwinding()) break;
    }
    RValue_Release(&answer);
}

template <bool kRight>
void ArrayReduce(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    const char* method = kRight ? "reduceRight" : "reduce";
    VVObjectBase* array = SelfObject(self);
    VVObjectBase* store = JS_Array_Store(array);
    if (!HasCallback(method, argc, args)) return;
    const RValue callback = args[0];
    const int64_t length = store != nullptr ? store->m_slotCount : 0;
    RValue accumulator;
    RValue_SetUndefined(&accumulator);
    // Signed and 64 bits wide, because reduceRight ends by counting down past 0 to -1.
    int64_t i = kRight ? length - 1 : 0;
    if (argc > 1) {
        RValue_CopyConstruct(&accumulator, &args[1]);
    } else if (length == 0) {
        JS_ThrowTypeError("Reduce of empty array with no initial value");
        return;
    } else {
        // Slot 0 (or the last) as it is, a hole included.
        RValue_CopyConstruct(&accumulator, &store->m_pSlots[i]);
        if (IsHole(&accumulator)) RValue_SetUndefined(&accumulator);
        // The element used as the start is not passed to the callback as well. Summing 1, 2, 3
        // without an initial value starts from 1 at index 1 and makes two calls, 1+2 and 3+3.
        i += kRight ? -1 : 1;
    }
    RValue answer;
    RValue_SetUndefined(&answer);
    for (; kRight ? i >= 0 : i < length; i += kRight ? -1 : 1) {
        bool visited = false;
        if (!CallFor(array, &callback, nullptr, uint32_t(i), 1, &accumulator, method, &answer, &visited)) break;
        if (!visited) continue;
        RValue_Release(&accumulator);
        // The answer moves into the accumulator without a copy. Resetting `answer` without a
        // release is what keeps CallFor from freeing the value the accumulator now holds.
        accumulator = answer;
        RValue_SetUndefined(&answer);
    }
    RValue_Release(&answer);
    RValue_Release(&result);
    // Hands the accumulator over to the result, so it must not be released here.
    result = accumulator;
}

// The length argument of the constructor: a whole number from 0 to 2^32-1.
bool ConstructLength(const RValue* value, double* length)
{
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
        *length = value->val;
        // NaN fails the first comparison, and the floor test refuses fractions such as 2.5. The
        // length is written even when the answer is false, so callers must look at the answer
        // first.
        return value->val >= 0 && value->val <= 4294967295.0 && std::floor(value->val) == value->val;
    case VALUE_INT32:
        *length = value->v32;
        return value->v32 >= 0;
    case VALUE_INT64:
        *length = double(value->v64);
        return value->v64 >= 0 && value->v64 <= 4294967295LL;
    default:
        return false;
    }
}

} // namespace

// Finds the store that belongs to an Array and gives null for any other object or for an Array
// whose cell holds no object. Callers use the null to fall back to property access or to give up,
// so every use of the pointer needs that test unless the array was just created.
VVObjectBase* JS_Array_Store(VVObjectBase* array)
{
    if (!JS_IsClass(array, "Array") || array->m_pVarMap == nullptr) return nullptr;
    // Key 1 must stay the same as the slot that JS_Array_Create fills.
    RValue** cell = VarMap_Find(array->m_pVarMap, 1);
    if (cell == nullptr || RValue_Kind(*cell) != VALUE_OBJECT) return nullptr;
    return (*cell)->pObj;
}

VVObjectBase* JS_Array_Create(RValue* result, uint32_t capacity)
{
    if (capacity > kJSArrayMaxSlots) {
        JS_ThrowRangeError("Unable to resize array");
        return nullptr;
    }
    VVObjectBase* array = JS_NewPlainObject();
    // JS_Array_Store recognises arrays by this class name, so it must be set before any element
    // can be written.
    array->m_className = "Array";
    if (g_pJSArrayPrototype != nullptr) array->m_pPrototype = g_pJSArrayPrototype;
    // These three hooks keep reads, definitions and deletes by name in step with the store;
    // without them "length" and index names would not reach the slots.
    array->m_getOwnProperty = ArrayGetOwnProperty;
    array->m_defineOwnProperty = ArrayDefineOwnProperty;
    array->m_deleteProperty = ArrayDelete;
    // At least one slot: a store without a slot array reads as no store.
    const uint32_t room = std::max<uint32_t>(capacity, 1);
    VVObjectBase* store = VVObjectBase_Alloc(int(room), VALUE_UNSET, true);
    for (int32_t i = 0; i < store->m_slotCapacity; ++i) SetHole(&store->m_pSlots[i]);
    // The capacity asked for is room, not length: a new array has length 0, and a caller that
    // wants a length calls Resize afterwards.
    store->m_slotCount = 0;
    RValue* cell = VVObjectBase_GetSlotByIndex(array, 1);
    RValue_Release(cell);
    JS_SetObjectValue(cell, store);
    // The old result is released only when the new array is complete, so a refused capacity leaves
    // the result untouched. The returned pointer is the same object the result now holds.
    RValue_Release(result);
    JS_SetObjectValue(result, array);
    return array;
}

// Writes one element, extending the length and the room as needed. `value` must not point into
// this array's own slots, because growing can move them before the value is read.
bool JS_ArrayStore_Write(VVObjectBase* array, uint32_t index, const RValue* value)
{
    VVObjectBase* store = JS_Array_Store(array);
    if (store == nullptr) return false;
    const uint32_t capacity = uint32_t(store->m_slotCapacity);
    if (index >= capacity) {
        // By half, or to the index; near the limit only as far as it.
        uint64_t grown = uint64_t(capacity) * 3 / 2;
        // With 8 slots, index 8 grows the room to 12, while index 20 needs more than that and gets
        // 21. For one slot the half rounds away, 1*3/2 being 1, so this line also guarantees
        // progress.
        if (grown <= index) grown = uint64_t(index) + 1;
        // Near the limit, growth by half is cut back as long as the index itself still fits;
        // otherwise Reserve would refuse a write that has room.
        if (grown > kJSArrayMaxSlots && index < kJSArrayMaxSlots) grown = kJSArrayMaxSlots;
        if (!Reserve(store, uint32_t(std::min<uint64_t>(grown, 0xFFFFFFFFu)))) return false;
    }
    // Read after Reserve, which may have moved the block.
    RValue* slots = store->m_pSlots;
    if (index >= uint32_t(store->m_slotCount)) {
        // Writing index 5 at length 2 turns the holes at 2, 3 and 4 into undefined values and
        // makes the length 6. Holes therefore come from Resize and deletes, not from writing past
        // the end.
        for (uint32_t i = uint32_t(store->m_slotCount); i < index; ++i)
            if (IsHole(&slots[i])) RValue_SetUndefined(&slots[i]);
        store->m_slotCount = int32_t(index + 1);
    }
    ContextStackScope owner(array);
    RValue_Assign(&slots[index], value);
    // Set after the assignment so that the element's flags do not depend on the value's. Callers
    // that want other flags must change them after this call, as JS_Array_NewArray does.
    slots[index].flags = 6;
    return true;
}

bool JS_Array_PutIndexed(const RValue* arrayValue, const RValue* key, const RValue* value)
{
    if (RValue_Kind(arrayValue) != VALUE_OBJECT || arrayValue->pObj == nullptr) return false;
    VVObjectBase* object = arrayValue->pObj;
    // Only whole real keys in the int32 range take the direct way to the store: 3.0 does, while
    // 2.5, -1 and keys of other kinds are turned into text and defined by name.
    if (RValue_Kind(key) == VALUE_REAL && key->val >= 0 && key->val <= 2147483647.0 &&
        std::floor(key->val) == key->val && JS_Array_Store(object) != nullptr)
        return JS_ArrayStore_Write(object, uint32_t(key->val), value);
    std::string name;
    if (!JS_TextOf(key, &name)) return false;
    RValue stored = *value;
    stored.flags = 7;
    return JS_DefineOwnProperty(object, name.c_str(), &stored, false) == 1;
}

// Defines a property by name and sends digit names on an Array to the store. It returns nothing,
// so a caller that must notice a failed write has to ask JS_Unwinding, as ArraySlice does.
void JS_DefineByName(VVObjectBase* object, const RValue* value, const char* name)
{
    uint64_t index = 0;
    if (DigitName(name, &index) && JS_IsClass(object, "Array")) {
        PutElement(object, index, name, value);
        return;
    }
    RValue stored = *value;
    stored.flags = 6;
    JS_CallDefineOwnProperty(object, name, &stored, false);
}

void JS_Array_Construct(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (argc == 1) {
        const uint32_t kind = RValue_Kind(&args[0]);
        // A single number is a length, not an element: 3 gives three holes, whereas the text "3"
        // gives one element.
        if (kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64) {
            double length = 0;
            if (!ConstructLength(&args[0], &length)) {
                JS_ThrowRangeError("NoMessage");
                return;
            }
            VVObjectBase* array = JS_Array_Create(&result, uint32_t(length));
            // JS_Array_Create only made room; this raises the length, and the new elements stay
            // holes.
            if (array != nullptr) Resize(JS_Array_Store(array), uint32_t(length));
            return;
        }
        VVObjectBase* array = JS_Array_Create(&result, 1);
        JS_ArrayStore_Write(array, 0, &args[0]);
        // Replaces the flags JS_ArrayStore_Write has just set with those of the argument, so it
        // has to come after the write.
        JS_Array_Store(array)->m_pSlots[0].flags = args[0].flags;
        return;
    }
    VVObjectBase* array = JS_Array_Create(&result, uint32_t(std::max(argc, 0)));
    for (int i = 0; array != nullptr && i < argc; ++i) JS_ArrayStore_Write(array, uint32_t(i), &args[i]);
}

// Makes an array of exactly the given values. A single number is an element here, so 3 gives one
// element and not a length of three. Room for at least 8 lets a short array grow a little without
// moving its slots.
void JS_Array_NewArray(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    VVObjectBase* array = JS_Array_Create(&result, uint32_t(std::max(argc, 8)));
    for (int i = 0; array != nullptr && i < argc; ++i) {
        JS_ArrayStore_Write(array, uint32_t(i), &args[i]);
        JS_Array_Store(array)->m_pSlots[i].flags = 7;
    }
}

// Sets up the prototype, its methods and the constructor, in that order, because the constructor
// is installed with the finished prototype.
void JS_InitArray()
{
    static const JS_MethodRow kMethods[] = {
        {"toString", 0, JS_Array_ToString},
        {"toLocaleString", 0, ArrayToLocaleString},
        {"concat", 1, ArrayConcat},
        {"join", 0, ArrayJoin},
        {"pop", 0, ArrayRemoveEnd<false>},
        {"push", 1, ArrayPush},
        {"reverse", 0, ArrayReverse},
        {"shift", 0, ArrayRemoveEnd<true>},
        {"slice", 2, ArraySlice},
        {"sort", 1, ArraySort},
        {"splice", 2, ArraySplice},
        {"unshift", 1, JS_Array_Unshift},
        {"indexOf", 1, JS_Array_IndexOf},
        {"lastIndexOf", 1, JS_Array_LastIndexOf},
        {"every", 1, ArrayWalk<Walk::kEvery>},
        {"some", 1, ArrayWalk<Walk::kSome>},
        {"forEach", 1, ArrayWalk<Walk::kForEach>},
        {"map", 1, ArrayWalk<Walk::kMap>},
        {"filter", 1, ArrayWalk<Walk::kFilter>},
        {"reduce", 1, ArrayReduce<false>},
        {"reduceRight", 1, ArrayReduce<true>},
    };
    // JS_Array_Create reads this global for each new array, so an array made before this line
    // keeps the prototype of a plain object.
    g_pJSArrayPrototype = JS_NewBuiltinObject("[[Array]]");
    JS_AddMethods(g_pJSArrayPrototype, kMethods, std::size(kMethods), 6);
    CScriptRef* constructor =
        JS_InstallConstructor("Array", JS_Array_Construct, 0, JS_Array_Construct, g_pJSArrayPrototype, 0);
    static const JS_MethodRow kStatics[] = {{"isArray", 0, JS_Array_IsArray}};
    // isArray is added to the constructor and not to the prototype, so scripts reach it through
    // Array itself and not through an array.
    JS_AddMethods(constructor, kStatics, std::size(kStatics), 0);
}
