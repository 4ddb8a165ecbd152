// UTF-8 helpers shared by the text builtins and the runtime. Characters are
// 16-bit; texts are zero-terminated. Decoding never steps past the
// terminating zero, and a malformed sequence reads as one byte.
#pragma once

#include <cstdint>

uint16_t Utf8_DecodeChar(const char*& cursor);
void Utf8_EncodeChar(char*& cursor, uint16_t character);
int Utf8_Length(const char* text);
int Utf8_CompareNoCase(const char* a, const char* b);
int Utf8_CompareN(const char* a, const char* b, int n);
const char* Utf8_FindSubstring(const char* text, const char* pattern);
// The same search for a pattern whose length in characters the caller knows
// (a loop that searches again and again counts it once): the first place at
// or after text where the next patternChars characters equal the pattern's,
// tried at every character; null when there is none. *position (when given)
// counts the characters passed on the way.
const char* Utf8_FindChars(const char* text, const char* pattern, int patternChars,
                           int64_t* position = nullptr);
// Message texts in the older data model write a line break as "#" and a hash
// as "\#": rewrites them in place to carriage returns (13) and "#". Answers
// the text's length in characters; the newer model leaves the text alone. A
// null text gives 0.
int Text_ConvertHashNewlines(char* text);
