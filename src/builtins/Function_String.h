// The text builtins of game code and the plain text helpers other parts call.
// Texts are zero-terminated UTF-8 of 16-bit characters; positions count
// characters from 1, except in the byte builtins. Main thread only.
#pragma once

#include <cstddef>

struct RValue;

// The longest text a builtin makes. A longer result is refused with a runtime
// error before anything is built: trying it would exhaust memory.
constexpr size_t kTextResultMaxBytes = size_t(1) << 30;

// The code of the first character; 0 for a null or empty text (the compiled
// game's ord).
int String_Ord(const char* text);
// The last character equal to c1 or c2, scanning back from the terminating
// zero, which is compared first (a zero c1 or c2 finds the end); null when
// none. Only ASCII characters and zero can match.
const char* Utf8_FindLastOf(const char* text, char c1, char c2);
// The value's text form in a new memory-manager block the caller frees.
char* String_FromValue(const RValue* value);

// Builtin registrar run by InitFSLFunctions.
void Function_String_Register();
