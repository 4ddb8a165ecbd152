// What the set-up of every built-in object of the script-object model shares:
// prototypes, method tables, constructors stored on the global object, and
// the small argument and text helpers their routines use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/RValue.h"
#include "foundation/Routine.h"

class CScriptRef;
class VVObjectBase;

struct JS_MethodRow {
    const char* name;
    int length;
    TRoutine routine;
};

// A plain object (the Object prototype, the ordinary hooks) of that class.
VVObjectBase* JS_NewBuiltinObject(const char* className);
// One function object per row, stored on the target with the flags.
void JS_AddMethods(VVObjectBase* target, const JS_MethodRow* rows, size_t count, uint32_t flags);
// The constructor: a function object of the call routine and length, with
// the construct hook (none when null), the prototype in slot 0 with the
// prototype flags, the prototype's "constructor" (flags 0), and the global
// object's property of that name (flags 0) when the global object exists.
CScriptRef* JS_InstallConstructor(const char* name, TRoutine call, int length, TRoutine construct,
                                  VVObjectBase* prototype, uint32_t prototypeFlags);

// The methods that exist under their standard names but are not provided:
// ReferenceError "unimplemented function".
void JS_Builtin_Unimplemented(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// Argument `index`, or undefined when it was not passed.
const RValue* JS_Arg(int argc, RValue* args, int index);
bool JS_IsClassObject(const RValue* value, const char* className);
bool JS_HasClass(const VVObjectBase* object, const char* className);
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
