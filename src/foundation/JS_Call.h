// Calls of function objects and the script-level exception state. A function
// object runs its script through the interpreter (which installs itself as the
// script runner), else its native routine. A thrown exception is one value
// for the program; while it travels to its handler the unwinding flag is set,
// and every call a native caller makes answers 2.
#pragma once

#include "foundation/RValue.h"
#include "foundation/Routine.h"

class VVObjectBase;
class CScriptRef;

// Runs a script-backed function: (function, self, result, count, arguments).
using JS_ScriptRunner = void (*)(CScriptRef* function, VVObjectBase* self, RValue* result,
                                 int argc, RValue* args);
void JS_InstallScriptRunner(JS_ScriptRunner runner);

// A function object of the routine (none for one a script will back): the
// Function prototype, class name "Function", the ordinary property hooks and
// "length" = the declared argument count.
CScriptRef* JS_MakeBuiltinFunction(TRoutine routine, int length);

// An object value that refers to a function object.
bool JS_IsCallable(const RValue* value);
// The bound receiver, when the function has one, replaces self. Answers 2
// when an exception is unwinding afterwards, else 0.
int JS_Call(VVObjectBase* self, RValue* result, CScriptRef* function, int argc, RValue* args);
// As JS_Call for a callable value; 1 without calling otherwise.
int JS_CallIfCallable(VVObjectBase* self, RValue* result, const RValue* value, int argc,
                      RValue* args);
// The getter of the accessor pair the value refers to (undefined without one),
// and its setter (nothing without one). Answer as JS_Call.
int JS_CallGetter(VVObjectBase* self, RValue* out, const RValue* accessor);
int JS_CallSetter(VVObjectBase* self, const RValue* value, const RValue* accessor);

// The exception state.
bool JS_Unwinding();
// Makes a copy of the value the current exception and starts unwinding.
void JS_Throw(const RValue* value);
// Ends the unwinding: the exception moves into out (the caller owns it).
void JS_Catch(RValue* out);
// The exception being thrown, without taking it.
const RValue* JS_CurrentException();
// A thrown exception stays pending through the catch or finally block that
// took it, after its unwinding has stopped there.
bool JS_ExceptionPending();
// Raised by every throw (and rethrow): tells one throw from the next.
uint32_t JS_ThrowCount();
// The handler has been reached: the exception is still pending.
void JS_StopUnwinding();
// The end of a catch block: the exception is handled.
void JS_FinishCatch();
// The end of a finally block: a pending exception travels on.
void JS_Rethrow();

// Error objects: plain objects of class "Error" with "message", "name" and
// "callstack" texts, under the prototype of their kind (set by the built-in
// object set-up; none before it).
VVObjectBase* JS_MakeError(const char* kindName, const char* message);
void JS_ThrowError(const char* kindName, const char* message);
void JS_ThrowTypeError(const char* message);
void JS_ThrowReferenceError(const char* message);
void JS_ThrowRangeError(const char* message);
void JS_ThrowSyntaxError(const char* message);
// The prototype of an error kind ("Error", "TypeError", ...), settable by the set-up.
VVObjectBase*& JS_ErrorPrototype(const char* kindName);
