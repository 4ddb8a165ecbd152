// Conversions of the script-object model. They answer with a result code:
// 0 done, 1 failed (the caller raises the TypeError), 2 an exception is
// already unwinding. Also the number reader that the value conversions share.
#pragma once

struct RValue;

enum : int {
    JS_RESULT_DONE = 0,
    JS_RESULT_FAILED = 1,
    JS_RESULT_UNWINDING = 2,
};

// The result becomes a real: reals and bools as they are; a string read as a
// whole (hexadecimal after "0x"/"0X", "Infinity" with an optional sign, or a
// decimal number, white space around it allowed; empty or blank 0, anything
// else NaN); undefined NaN; null 0; int32 and int64 converted. Objects fail
// (no primitive conversion yet); arrays, pointers and the other kinds leave
// the result as the caller prepared it and answer 0.
int JS_ToNumber(RValue* result, const RValue* value);

// ' ', '\t', '\n', '\v', '\f' and '\r'.
inline bool JS_IsWhiteSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
const char* JS_SkipWhiteSpace(const char* text);

// Reads the longest leading part of `text` that forms a decimal number
// (optional sign, digits with an optional fraction, optional exponent) into
// `value` and answers the position after it; answers `text` and 0 when the
// text does not start with one.
const char* JS_ReadDecimal(const char* text, double* value);
