// Conversions of the script-object model. They answer with a result code:
// 0 done, 1 failed (the caller raises the TypeError), 2 an exception is
// already unwinding. Also the number reader that the value conversions share.
#pragma once

#include <bit>
#include <cstdint>

struct RValue;
class VVObjectBase;
class CInstance;

enum : int {
    JS_RESULT_DONE = 0,
    JS_RESULT_FAILED = 1,
    JS_RESULT_UNWINDING = 2,
};

// The NaN the model writes where a conversion finds no number: every bit set
// but the sign (high word 0x7FFFFFFF, low word 0xFFFFFFFF).
inline constexpr double kJSNaN = std::bit_cast<double>(uint64_t(0x7FFFFFFFFFFFFFFF));

// What ToNumber gives undefined. Zero-filled (the real 0) until the script
// object model's global set-up stores NaN in it, so a game without the object
// model reads undefined as 0.
extern RValue JS_NaNValue;

// The result becomes a real: reals and bools as they are; a string read as a
// whole (hexadecimal after "0x"/"0X" as a signed 32-bit number, "Infinity"
// with an optional sign, or a decimal number, white space around it allowed;
// empty or blank 0, anything else NaN); undefined a copy of JS_NaNValue; null
// 0; int32 and int64 converted; an object through its primitive value
// (valueOf first), answering 1 or 2 when that fails; arrays, pointers and the
// other kinds leave the result as the caller prepared it and answer 0.
int JS_ToNumber(RValue* result, const RValue* value);

// The integer conversions: ToInteger gives sign(x) * floor(|x|) (NaN 0, a
// failed conversion 0); ToInt32/ToUint32 write a real holding the wrapped
// 32-bit value and pass a failed ToNumber's code on with `out` unwritten;
// ToUint16 always writes a real 0..65535.
double JS_ToInteger(const RValue* value);
int JS_ToInt32(RValue* out, const RValue* value);
int JS_ToUint32(RValue* out, const RValue* value);
void JS_ToUint16(RValue* out, const RValue* value);

// Real, string, undefined, int32, int64, null and bool.
bool JS_IsPrimitive(const RValue* value);
bool JS_ToBoolean(const RValue* value);
// The hint is a value kind: VALUE_STRING asks for a string; VALUE_REAL,
// VALUE_INT32 and VALUE_INT64 for a number; anything else for neither
// (a "Date" then converts as for a string, every other object as for a number).
int F_JS_ToPrimitive(RValue* out, const RValue* value, uint32_t hint);
int JS_Object_DefaultValue(VVObjectBase* object, RValue* out, uint32_t hint);
// The String built-ins' maker of String objects, which ToObject uses for
// strings once the built-in objects are set up (until then, and after a
// run's objects are freed, a plain wrapper of class "String").
using JS_StringWrapRoutine = VVObjectBase* (*)(const RValue* text);
extern JS_StringWrapRoutine g_pJSStringWrap;
// ToObject: an object value is copied; a number, string or bool becomes a
// new wrapper object of class "Number", "String" or "Boolean" holding it in
// "[[PrimitiveValue]]"; undefined, null and every other kind answer 1.
int F_JS_ToObject(RValue* out, const RValue* value);
// The Boolean constructor: a Boolean object of ToBoolean of argument 0.
void JS_Boolean_Construct(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// out is released first and becomes a new string.
int JS_ToString(RValue* out, const RValue* value);

// The white space of texts that the model reads: tab to carriage return,
// space, U+00A0 and U+2028, and above U+00A0 the characters that Unicode 8.0
// puts in the categories Mc, Zs, Zl, Zp, Cc, Cf, Cs and Co. Characters are
// the 16-bit units that Utf8_DecodeChar gives.
bool JS_IsWhiteSpace(uint32_t character);
// The first character of the UTF-8 text that is not white space.
const char* JS_SkipWhiteSpace(const char* text);

// Reads the longest leading part of `text` that forms a decimal number
// (optional sign, digits with an optional fraction, optional exponent) into
// `value` and answers the position after it; answers `text` and 0 when the
// text does not start with one.
const char* JS_ReadDecimal(const char* text, double* value);
