// The comparison and type operators of the script-object model. The
// comparisons answer with the conversion codes of JS_Conversions.h; a
// conversion that fails throws its TypeError here and answers 1.
#pragma once

#include "foundation/RValue.h"

// ===: no conversion; numbers and bools compare by value, strings by text,
// objects by identity.
bool JS_StrictEquals(const RValue* a, const RValue* b);
// ==: only out's payload is written (1.0 equal, 0.0 not).
int JS_EqualityComparison(RValue* out, const RValue* left, const RValue* right);
// Whether left < right: out becomes real 1 or 0, or undefined when either
// side is NaN. The left side converts first when leftFirst is set.
int JS_RelationalComparison(RValue* out, const RValue* left, const RValue* right, bool leftFirst);
// "number", "string", "undefined", "function", "object", "boolean" or "[[unknown]]".
const char* JS_TypeOf(const RValue* value);
