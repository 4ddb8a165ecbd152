// The text forms of Number.prototype: toString with a radix, toFixed,
// toExponential and toPrecision. The number is the "[[PrimitiveValue]]" of
// the object the method is called on.
#pragma once

class CInstance;
struct RValue;

void JS_Number_ToString(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Number_ToFixed(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Number_ToExponential(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Number_ToPrecision(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
