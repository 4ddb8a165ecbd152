// What the set-up routines of the built-in objects share: making the objects,
// their methods and constructors, and reading a method's arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/RValue.h"
#include "foundation/Routine.h"

class CInstance;
class CScriptRef;
class VVObjectBase;

// A new plain object of the class, under the Object prototype as it is now.
VVObjectBase* JS_NewBuiltinObject(const char* className);
// A function object of the routine stored on the object under the name.
CScriptRef* JS_AddMethod(VVObjectBase* object, const char* name, TRoutine routine, int length,
                         uint32_t flags = 6);
// The constructor's slot 0 (its "prototype") holds the prototype with the flags.
void JS_SetConstructPrototype(CScriptRef* constructor, VVObjectBase* prototype, uint32_t flags = 6);
// Ties a constructor to its prototype: the constructor's slot 0 holds the
// prototype (with the flags), the prototype's "constructor" the constructor
// (flags 0), and the global object gets the constructor under the name.
void JS_LinkConstructor(const char* name, CScriptRef* constructor, VVObjectBase* prototype,
                        uint32_t prototypeFlags = 6);
// Stores the object on the global object under the name with flags 0.
void JS_SetGlobalObjectVar(const char* name, VVObjectBase* object);

// The object a method was called on (null when none).
VVObjectBase* JS_ThisObject(CInstance* self);
// Argument i, or undefined when the caller passed fewer.
const RValue* JS_Argument(int argc, const RValue* args, int index);
// True when argument i was passed and is not undefined.
bool JS_HasArgument(int argc, const RValue* args, int index);
// Whether the object's class name is the text.
bool JS_IsClass(const VVObjectBase* object, const char* className);
// The result becomes a new string of the text (the old content released);
// past the longest text a RangeError, as JS_SetText.
void JS_SetResultText(RValue& result, const char* text);
// The number in "[[PrimitiveValue]]" of a wrapper object (0 without one).
double JS_PrimitiveNumber(VVObjectBase* object);

struct JS_MethodRow {
    const char* name;
    int length;
    TRoutine routine;
};

// One function object per row, stored on the target with the flags.
void JS_AddMethods(VVObjectBase* target, const JS_MethodRow* rows, size_t count, uint32_t flags);
// The constructor: a function object of the call routine and length, with
// the construct hook (none when null), the prototype in slot 0 with the
// prototype flags, the prototype's "constructor" (flags 0), and the global
// object's property of that name (flags 0) when the global object exists.
CScriptRef* JS_InstallConstructor(const char* name, TRoutine call, int length, TRoutine construct,
                                  VVObjectBase* prototype, uint32_t prototypeFlags);

// The functions that exist under their standard names but are not provided:
// ReferenceError "unimplemented function".
void JS_Unimplemented(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

bool JS_IsClassObject(const RValue* value, const char* className);
// ToBoolean of the property (false when the object has none).
bool JS_BoolProperty(VVObjectBase* object, const char* name);
// JS_ToString's text of the value: false when the conversion failed or threw
// (the caller decides what a failure throws; an exception is left travelling).
bool JS_TextOf(const RValue* value, std::string* out, int* code = nullptr);
// The result becomes a new string of these bytes; past the longest text a
// RangeError, and the result stays as it was.
void JS_SetText(RValue& result, const std::string& text);
// The longest text the built-in objects make; past it RangeError.
bool JS_RefuseLongText(size_t bytes);
