// What the set-up routines of the built-in objects share: making the objects,
// their methods and constructors, and reading a method's arguments.
#pragma once

#include <cstdint>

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
// The result becomes a new string of the text (the old content released).
void JS_SetResultText(RValue& result, const char* text);
// The number in "[[PrimitiveValue]]" of a wrapper object (0 without one).
double JS_PrimitiveNumber(VVObjectBase* object);
