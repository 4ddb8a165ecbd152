// UTF-8 helpers shared by the text builtins and the runtime. Characters are
// 16-bit; texts are zero-terminated. Decoding never steps past the
// terminating zero, and a malformed sequence reads as one byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

// Text for a place a terminal may show (standard error, the debug output):
// each control byte (below 0x20, and 0x7F) is written as "\x" and two hex
// digits ("\x1b"), and each control character of the second range, U+0080 to
// U+009F (two bytes in UTF-8), as "\u" and four ("\u009b"), so that a text
// from a game file cannot move the cursor, retitle or clear the terminal.
// Every other byte stays as it is, so UTF-8 text stays whole. With
// `keepLineBreaks` tabs stay, and a carriage return, a line feed or a pair of
// the two (either order) is one line feed, as the error box reads them.
std::string Text_EscapeControls(std::string_view text, bool keepLineBreaks);
// How many of the text's first bytes, at most `limit`, make a start that can
// be written alone: the cut falls neither inside a UTF-8 character nor inside
// an escape that Text_EscapeControls writes.
size_t Text_CutLength(std::string_view text, size_t limit);
