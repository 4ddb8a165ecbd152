// Calls of function objects and the script-level exception state. A function
// object runs its script through the interpreter (which installs itself as the
// script runner), else its native routine. A thrown exception is one value
// for the program; while it travels to its handler the unwinding flag is set,
// and every call a native caller makes answers 2.
#pragma once

#include <string>

#include "foundation/RValue.h"
#include "foundation/Routine.h"

class VVObjectBase;
class CScriptRef;
class CScript;
class CCode;

// Runs a script-backed function: (function, self, result, count, arguments).
using JS_ScriptRunner = void (*)(CScriptRef* function, VVObjectBase* self, RValue* result,
                                 int argc, RValue* args);
void JS_InstallScriptRunner(JS_ScriptRunner runner);

// A function object of the routine (none for one a script will back): the
// Function prototype, class name "Function", the ordinary property hooks and
// "length" = the declared argument count.
// With `construct`, `new` on it makes a plain object.
CScriptRef* JS_MakeBuiltinFunction(TRoutine routine, int length, bool construct = false);
// A function object for a script or code (what `function` makes): its calls'
// locals are enclosed by the captured scope (none for a null one), and slot 0
// holds a new prototype object whose "constructor" is the function.
CScriptRef* JS_MakeScriptFunction(CScript* script, CCode* code, int length, VVObjectBase* capturedScope);
// A function object that calls the target with the receiver as `this` and
// the arguments in front of those the call gives ("[[BoundArgs]]", an Array);
// its "length" is the target's less the bound arguments, at least 0.
CScriptRef* JS_MakeBoundFunction(CScriptRef* target, const RValue* receiver, int argc, const RValue* args);

// `instanceof`: 1 when the function's prototype (slot 0) is on the value's
// chain, 0 when not or when the value is no object, 2 when that prototype
// is no object.
int JS_HasInstance(VVObjectBase* function, RValue* value);
// The construct hooks (the function object in self's place): a new plain
// object; and for script functions one whose prototype is the function's
// slot 0 object, on which the function is then called (what it returns is
// dropped).
void JS_ConstructPlainObject(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_ConstructScriptObject(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// An arguments object over the arguments: "length", the elements in an
// element store of at least the function's "length" cells, and "callee"
// unless asked not to.
void JS_CreateArgumentsObject(RValue* out, CScriptRef* function, int argc, const RValue* args, bool noCallee);
// An "Array" object holding copies of the values.
VVObjectBase* JS_MakeArrayObject(int count, const RValue* values);

// The function's declared argument count: its "length" value read as a real
// (undefined when it has none). An own data property of an object with the
// ordinary hooks is read through the cached slot of the name "length";
// anything else through JS_Get.
void JS_FunctionLength(CScriptRef* function, RValue* out);
// The cell of the first way, read in place; null when it does not apply.
const RValue* JS_OwnFunctionLength(CScriptRef* function);
// The slot of the name "length", looked up once and kept while no name is
// given another slot; JS_ForgetLengthSlot sets it back to not yet looked up.
int JS_LengthSlot();
void JS_ForgetLengthSlot();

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
// Ends the unwinding of an exception that no handler took and gives the
// report of it: the message of an error object (else the value's text form)
// and the call stack it names.
std::string JS_TakeUncaught();
// No exception, travelling or pending: the state of a run that never threw.
// For the end of a run, whose objects a left exception may name: they are
// freed with the others, and the next run's collector must not reach them.
void JS_ForgetException();

// Native code whose calls' exceptions must not travel past it (the
// collector's dispose calls) raises a barrier around them: a throw inside
// finds a handler only in the runs started within the barrier, and is
// otherwise left unwinding for that native code to drop.
class JS_CallBarrier {
public:
    JS_CallBarrier();
    ~JS_CallBarrier();
    JS_CallBarrier(const JS_CallBarrier&) = delete;
    JS_CallBarrier& operator=(const JS_CallBarrier&) = delete;
};
// How many barriers are raised now.
int JS_CallBarrierDepth();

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
