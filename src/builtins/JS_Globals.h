// The standard built-in objects of the script-object model (Object, Function,
// Array, String, Math, Boolean, the error types, Number, Date, RegExp, JSON)
// and the global object's own values. JS_InitGlobals builds them once per load
// of game data that uses the object model; each JS_Init* routine builds one
// object and its prototype and stores the constructor on the global object.
#pragma once

class VVObjectBase;

// The "fg" object: every builtin function and named constant of the runtime
// as a property. Null until the set-up has run.
extern VVObjectBase* g_pJSHostObject;

// Builds every built-in object in the order the later ones rely on: Function
// first (every later function object takes its prototype), then the global
// object's values, Object, Array, String, Math, Boolean, the errors, Number,
// Date, RegExp and JSON.
void JS_InitGlobals();
// True from JS_InitGlobals until the objects are freed at shutdown.
bool JS_GlobalsBuilt();

void JS_InitFunction();
void JS_InitGlobalObject();
void JS_InitObject();
void JS_InitArray();
void JS_InitString();
void JS_InitMath();
void JS_InitBoolean();
void JS_InitErrors();
void JS_InitNumber();
void JS_InitDate();
void JS_InitRegExp();
void JS_InitJSON();
