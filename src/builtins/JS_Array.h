// Array objects of the script-object model: an element store in slot 1 (a
// VVObjectBase whose slot array holds the elements; an unset slot is a hole),
// the Array constructor, Array.prototype and "@@NewArray@@". The store belongs
// to its array and is released with it.
#pragma once

#include <cstdint>

#include "foundation/RValue.h"

class CInstance;
class VVObjectBase;

// The largest element store: past it a write, a length or a constructor
// throws RangeError "Unable to resize array" instead of exhausting memory.
inline constexpr uint32_t kJSArrayMaxSlots = 1u << 26;

// The result becomes a new Array of length 0 with room for `capacity`
// elements; null (and RangeError thrown) when that room is beyond the limit.
VVObjectBase* JS_Array_Create(RValue* result, uint32_t capacity);
// The element store of an "Array" object, or null.
VVObjectBase* JS_Array_Store(VVObjectBase* array);
// Writes element `index` (flags 6), growing the store by half or to the
// index; false (RangeError thrown) when it cannot grow.
bool JS_ArrayStore_Write(VVObjectBase* array, uint32_t index, const RValue* value);
// A whole-number real key from 0 to 2^31-1 writes an element of an Array;
// any other key is a named property under its text. False for a non-object.
bool JS_Array_PutIndexed(const RValue* arrayValue, const RValue* key, const RValue* value);
// A name of decimal digits writes an element, any other goes to the define
// hook up the chain.
void JS_DefineByName(VVObjectBase* object, const RValue* value, const char* name);

void JS_Array_Construct(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// "@@NewArray@@": an Array of the arguments (flags 7), room for at least 8.
void JS_Array_NewArray(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
