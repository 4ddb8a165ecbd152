/*
 * Turns script string calls into new strings or numbers, with arguments read through BuiltinArgs
 * and the answer left in result. Positions in scripts start at 1 and mostly count UTF-8
 * characters, so the routines turn them into byte addresses by walking from the start of the text;
 * the byte builtins index directly instead. New text is mostly built in a std::string and handed
 * to one helper that makes the result's string record, and routines that can lengthen text test
 * its size against a common limit before building it. The three functions after the unnamed
 * namespace serve other C++ code, and the builtins have their script names only once the
 * registration function has run.
 */
#include "builtins/Function_String.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "foundation/MemoryManager.h"
#include "foundation/RValue.h"
#include "foundation/RefString.h"
#include "foundation/Utf8.h"
#include "platform/Platform_Text.h"

namespace {

// The result becomes a new string of exactly these bytes.
void SetText(RValue& result, std::string_view text)
{
    // The local reference is given up only after the result has taken the record; dropping it
    // earlier could free the record while it is still needed. The length travels as int32_t, so
    // text must not be longer than that type can hold.
    RefString* record = RefString_CreateN(text.data(), int32_t(text.size()));
    RValue_SetStringFromRecord(&result, record);
    RefString_Dec(record);
}

// A result that would pass the limit: reported, and the result is empty.
bool RefuseTooLong(RValue& result, const char* builtin, uint64_t bytes)
{
    // A text of exactly the limit is still allowed. On true the result is already set, so the
    // caller must return at once and leave it alone.
    if (bytes <= kTextResultMaxBytes) return false;
    char message[160];
    std::snprintf(message, sizeof(message), "%s :: the text would be longer than %zu bytes",
                  builtin, kTextResultMaxBytes);
    Error_ReportRuntime(message, false);
    SetText(result, "");
    return true;
}

// Counts characters, not bytes, and takes a missing text as empty.
int64_t CharCount(const char* text)
{
    return text != nullptr ? Utf8_Length(text) : 0;
}

// The address `count` characters on, or of the terminating zero.
const char* SkipChars(const char* text, int64_t count)
{
    // Utf8_DecodeChar moves text on by one whole character. The test for zero keeps a count past
    // the end from running beyond the terminator, and a zero or negative count returns the address
    // unchanged. The text must not be null, since it is read here.
    while (count > 0 && *text != '\0') {
        Utf8_DecodeChar(text);
        --count;
    }
    return text;
}

// Accepts ASCII only, which F_StringFilter relies on when it stores a kept character as a single
// byte.
bool IsAsciiLetter(uint16_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiDigit(uint16_t c)
{
    return c >= '0' && c <= '9';
}

std::string EncodeChar(uint16_t character)
{
    // A 16-bit character takes at most three bytes in UTF-8, so four are enough. The encoder moves
    // cursor, and the distance moved is the length: 0xE9 gives the two bytes C3 A9.
    char bytes[4] = {};
    char* cursor = bytes;
    Utf8_EncodeChar(cursor, character);
    return std::string(bytes, size_t(cursor - bytes));
}

// string(value)
void F_String(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // A value that is already a string is assigned as it is; other kinds go through a temporary
    // text, which this routine must free once the result is set.
    if (RValue_Kind(&args[0]) == VALUE_STRING) {
        RValue_Assign(&result, &args[0]);
        return;
    }
    char* text = RValue_ToText(&args[0]);
    RValue_SetString(&result, text);
    MemoryManager_Free(text);
}

// string_format(x, total, decimals): a fixed-point text of at least
// total + decimals characters, padded with spaces on the left.
void F_StringFormat(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // A string argument is passed through unformatted, and the width and decimals are then not
    // read.
    if (RValue_Kind(&args[0]) == VALUE_STRING) {
        RValue_Assign(&result, &args[0]);
        return;
    }
    const double x = VVGetReal(args, 0);
    // Negative sizes count as 0, so the conversion to unsigned cannot turn them into huge ones.
    const uint64_t total = uint64_t(std::max<int64_t>(VVGetInt64(args, 1), 0));
    const uint64_t decimals = uint64_t(std::max<int64_t>(VVGetInt64(args, 2), 0));
    if (RefuseTooLong(result, "string_format", std::max(total, decimals)) ||
        RefuseTooLong(result, "string_format", total + decimals))
        return;
    // The field width is the sum of both sizes: x = 3.14159, total = 5 and decimals = 2 give width
    // 7, so "3.14" gets three spaces in front. The size tests have to come before this narrowing
    // to int.
    const int width = int(total + decimals);
    const int precision = int(decimals);
    // The scope lasts to the end of the function, so the measuring call and the writing call
    // format under the same locale and agree on the length.
    Platform_LocaleScope numbers(PlatformLocale::kNumbers);
    // The first call only measures. The width is a minimum, so a large x can need far more room
    // than asked for: 1e300 has 301 digits before the point. That is why the measured length is
    // tested again.
    const int length = std::snprintf(nullptr, 0, "%*.*f", width, precision, x);
    if (length < 0 || RefuseTooLong(result, "string_format", uint64_t(length))) return;
    std::string text(size_t(length), '\0');
    // The extra byte in the size is for the terminating zero, which lands on the string's own
    // terminator.
    std::snprintf(text.data(), text.size() + 1, "%*.*f", width, precision, x);
    SetText(result, text);
}

// chr(code): the character of the code's low 16 bits; codes below 0x80,
// negative ones included, give one byte of their low 7 bits.
void F_Chr(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    int32_t code = VVGetInt32(args, 0);
    // Codes above 0xFFFF wrap before the ASCII test, so 0x10041 becomes 0x41, "A", and 0x10000
    // becomes 0 and gives the empty string. A code of -1 gives 0x7F.
    if (code > 0xFFFF) code &= 0xFFFF;
    const uint16_t character = code >= 0x80 ? uint16_t(code) : uint16_t(code & 0x7F);
    // A zero ends the text: chr(0) is the empty string.
    SetText(result, character == 0 ? std::string() : EncodeChar(character));
}

// Stores the low 8 bits as one raw byte without UTF-8 encoding: 233 gives the single byte E9,
// where chr(233) gives C3 A9. A low byte of zero, as from 256, gives the empty string.
void F_AnsiChar(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char byte = char(VVGetInt32(args, 0) & 0xFF);
    SetText(result, byte == '\0' ? std::string_view() : std::string_view(&byte, 1));
}

// Gives the code of the first character, or 0 for a missing text.
void F_Ord(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, String_Ord(VVGetString(args, 0)));
}

// Counts characters, so "é" stored as C3 A9 has length 1 here and 2 in F_StringByteLength.
void F_StringLength(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, double(CharCount(VVGetString(args, 0))));
}

void F_StringByteLength(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* s = VVGetString(args, 0);
    RValue_SetReal(&result, s != nullptr ? double(std::strlen(s)) : 0.0);
}

// string_pos(substr, s): the character position from 1, 0 when absent.
void F_StringPos(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* pattern = VVGetString(args, 0);
    const char* s = VVGetString(args, 1);
    // The search reports a position from 0, and the final + 1 turns it into the script's position.
    // Starting at -1 makes a failed search, a missing text or an empty pattern come out as 0.
    int64_t position = -1;
    if (pattern != nullptr && s != nullptr && *pattern != '\0')
        Utf8_FindChars(s, pattern, Utf8_Length(pattern), &position);
    RValue_SetReal(&result, double(position + 1));
}

// string_copy(s, index, count)
void F_StringCopy(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* s = VVGetString(args, 0);
    // An index below 1 is raised to 1 without shortening the count: copying 3 characters of
    // "hello" from index -2 gives "hel".
    const int32_t index = std::max(VVGetInt32(args, 1), 1);
    const int32_t count = std::max(VVGetInt32(args, 2), 0);
    if (s == nullptr) {
        SetText(result, "");
        return;
    }
    // Both walks stop at the terminator, so ranges past the end are cut: index 4 and count 10 on
    // "hello" give "lo", and an index beyond the text gives an empty string.
    const char* start = SkipChars(s, index - 1);
    const char* end = SkipChars(start, count);
    SetText(result, std::string_view(start, size_t(end - start)));
}

// An index below 1 reads the first character; one past the end lands on the terminator and gives
// the empty string.
void F_StringCharAt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* s = VVGetString(args, 0);
    const int32_t index = std::max(VVGetInt32(args, 1), 1);
    if (s == nullptr) {
        SetText(result, "");
        return;
    }
    const char* at = SkipChars(s, index - 1);
    const uint16_t character = Utf8_DecodeChar(at);
    SetText(result, character == 0 ? std::string() : EncodeChar(character));
}

// Gives -1 for a missing text or an index past the end, while F_Ord answers 0 for a missing text.
// An index below 1 reads the first character.
void F_StringOrdAt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* s = VVGetString(args, 0);
    const int32_t index = std::max(VVGetInt32(args, 1), 1);
    if (s == nullptr) {
        RValue_SetReal(&result, -1.0);
        return;
    }
    const char* at = SkipChars(s, index - 1);
    RValue_SetReal(&result, *at == '\0' ? -1.0 : double(Utf8_DecodeChar(at)));
}

// string_byte_at(s, index): positions past either end read the nearest byte;
// an empty or missing text reads 0.
void F_StringByteAt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* s = VVGetString(args, 0);
    // Widened to 64 bits so that index - 1 cannot overflow for the smallest 32-bit value.
    const int64_t index = VVGetInt32(args, 1);
    const int64_t length = s != nullptr ? int64_t(std::strlen(s)) : 0;
    if (length == 0) {
        RValue_SetReal(&result, 0.0);
        return;
    }
    // In "abc", index 9 is clamped to offset 2 and reads 99, and index 0 reads 97. The clamp needs
    // length to be at least 1, which the early return ensures. The unsigned cast keeps bytes from
    // 0x80 up from coming out negative where char is signed.
    const int64_t at = std::clamp<int64_t>(index - 1, 0, length - 1);
    RValue_SetReal(&result, double(static_cast<unsigned char>(s[at])));
}

// Changes one byte in a copy of the text. An index outside it is reported and the text comes back
// unchanged, so an empty or missing text always takes that path.
void F_StringSetByteAt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* s = VVGetString(args, 0);
    const int64_t index = VVGetInt32(args, 1);
    const int32_t byte = VVGetInt32(args, 2);
    std::string text = s != nullptr ? s : "";
    if (index - 1 < 0 || index - 1 >= int64_t(text.size())) {
        Error_ReportRuntime("string_set_byte_at : index beyond end of string", false);
        SetText(result, text);
        return;
    }
    // Only the low 8 bits are stored, so 256 acts as 0: at index 2 of "abc" it leaves "a".
    text[size_t(index - 1)] = char(byte & 0xFF);
    // A zero byte ends the text there.
    SetText(result, std::string_view(text.c_str()));
}

// string_delete(s, index, count): nothing unless count > 0 and index names a
// character.
void F_StringDelete(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* s = VVGetString(args, 0);
    const int64_t first = int64_t(VVGetInt32(args, 1)) - 1;
    const int32_t count = VVGetInt32(args, 2);
    if (s == nullptr) s = "";
    // A count reaching past the end is not refused; it removes everything from index on.
    if (count <= 0 || first < 0 || first >= CharCount(s)) {
        SetText(result, s);
        return;
    }
    // Deleting 3 characters of "hello" from index 2 puts start at "ello" and end at "o", and
    // joining what lies outside them gives "ho".
    const char* start = SkipChars(s, first);
    const char* end = SkipChars(start, count);
    std::string text(s, size_t(start - s));
    text += end;
    SetText(result, text);
}

// string_insert(substr, s, index)
void F_StringInsert(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* inserted = VVGetString(args, 0);
    const char* s = VVGetString(args, 1);
    const int64_t index = VVGetInt32(args, 2);
    if (inserted == nullptr) inserted = "";
    if (s == nullptr) s = "";
    const size_t insertedBytes = std::strlen(inserted);
    const size_t bytes = std::strlen(s);
    if (RefuseTooLong(result, "string_insert", uint64_t(insertedBytes) + bytes)) return;
    // The position is clamped instead of refused: an index of 1 or less inserts in front, and one
    // beyond the text appends. Inserting "X" into "abc" at index 2 skips one character and gives
    // "aXbc".
    const char* at = SkipChars(s, std::clamp<int64_t>(index - 1, 0, CharCount(s)));
    std::string text;
    text.reserve(insertedBytes + bytes);
    text.append(s, size_t(at - s));
    text.append(inserted, insertedBytes);
    text.append(at);
    SetText(result, text);
}

// string_lower and string_upper: every character the user's locale classes
// as upper (lower) case, mapped; the locale is the calling thread's alone.
template <char32_t (*Map)(char32_t)>
void F_StringCase(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* s = VVGetString(args, 0);
    if (s == nullptr) s = "";
    // The locale has to be in force before the first mapping and stay so through both passes,
    // because the second pass writes into a buffer sized by the first.
    Platform_LocaleScope user(PlatformLocale::kUserText);
    // A mapping outside 16 bits cannot be held in the character type used here, so that character
    // stays as it was.
    auto mapped = [](uint16_t character) {
        const char32_t to = Map(character);
        return to <= 0xFFFF ? uint16_t(to) : character;
    };
    // The size is summed from the mapped characters, since changing case can change the encoded
    // length: U+2C65 takes three bytes and its upper case U+023A two.
    uint64_t bytes = 0;
    for (const char* cursor = s; *cursor != '\0';) {
        const uint16_t to = mapped(Utf8_DecodeChar(cursor));
        bytes += to < 0x80 ? 1 : (to < 0x800 ? 2 : 3);
    }
    if (RefuseTooLong(result, Map == Platform_CharToLower ? "string_lower" : "string_upper", bytes))
        return;
    std::string text(size_t(bytes), '\0');
    // The encoder advances out as it writes, and the resize afterwards trims the text to the bytes
    // really written.
    char* out = text.data();
    for (const char* cursor = s; *cursor != '\0';) Utf8_EncodeChar(out, mapped(Utf8_DecodeChar(cursor)));
    text.resize(size_t(out - text.data()));
    SetText(result, text);
}

// string_repeat(s, count)
void F_StringRepeat(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* s = VVGetString(args, 0);
    const int64_t count = VVGetInt64(args, 1);
    const size_t bytes = s != nullptr ? std::strlen(s) : 0;
    if (count <= 0 || bytes == 0) {
        SetText(result, "");
        return;
    }
    // Compared by division: the product of two large sizes overflows.
    if (uint64_t(count) > kTextResultMaxBytes / bytes) {
        // The exact product is never computed; one byte over the limit is passed just to bring
        // about the report and the empty result.
        RefuseTooLong(result, "string_repeat", kTextResultMaxBytes + 1);
        return;
    }
    // Doubled, then topped up: a long repeat of a short text is a few block
    // copies, not a step a copy.
    const size_t total = bytes * size_t(count);
    std::string text;
    // With the whole size reserved, the appends below do not have to reallocate.
    text.reserve(total);
    text.append(s, bytes);
    while (text.size() * 2 <= total) text.append(text.data(), text.size());
    // The remainder is shorter than the text so far and a whole number of copies, so its beginning
    // can supply it. For "ab" five times, the size goes 2, 4, 8, and the last 2 bytes make 10.
    text.append(text.data(), total - text.size());
    SetText(result, text);
}

// The characters of s that pass the filter; others, letters beyond ASCII
// among them, are dropped.
template <bool (*Keep)(uint16_t)>
void F_StringFilter(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* s = VVGetString(args, 0);
    std::string text;
    for (const char* cursor = s != nullptr ? s : ""; *cursor != '\0';) {
        const uint16_t character = Utf8_DecodeChar(cursor);
        // Narrowing to one byte loses nothing because the filters bound below accept only ASCII; a
        // filter that kept wider characters would need EncodeChar here.
        if (Keep(character)) text += char(character);
    }
    SetText(result, text);
}

bool IsLetterOrDigit(uint16_t c)
{
    return IsAsciiLetter(c) || IsAsciiDigit(c);
}

// string_replace and string_replace_all (s, substr, newstr): matches are
// found left to right in what follows the last one, so the replacement text
// is never searched.
template <bool All>
void F_StringReplace(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* s = VVGetString(args, 0);
    const char* pattern = VVGetString(args, 1);
    const char* replacement = VVGetString(args, 2);
    if (s == nullptr) {
        // A missing s is passed on as a null string, not turned into an empty one as in most of
        // the other routines.
        RValue_SetString(&result, nullptr);
        return;
    }
    // An empty pattern must leave here: it has no characters to skip, so the loop could not move
    // past a match.
    if (pattern == nullptr || *pattern == '\0') {
        SetText(result, s);
        return;
    }
    if (replacement == nullptr) replacement = "";
    const int patternChars = Utf8_Length(pattern);
    const size_t replacementBytes = std::strlen(replacement);
    std::string text;
    const char* rest = s;
    while (*rest != '\0') {
        const char* match = Utf8_FindChars(rest, pattern, patternChars);
        if (match == nullptr) break;
        // Tested on every round before appending, so the text under construction does not outgrow
        // the limit however many matches there are.
        if (RefuseTooLong(result, All ? "string_replace_all" : "string_replace",
                          uint64_t(text.size()) + uint64_t(match - rest) + replacementBytes))
            return;
        text.append(rest, size_t(match - rest));
        text.append(replacement, replacementBytes);
        // Skips the match in s, not the replacement. Replacing every "aa" in "aaa" by "a" writes
        // "a", leaves "a" as the rest, finds nothing more and ends as "aa".
        rest = SkipChars(match, patternChars);
        if (!All) break;
    }
    const size_t restBytes = std::strlen(rest);
    // Whatever follows the last match is still to be copied, after one replacement as after many,
    // and it counts towards the limit too.
    if (RefuseTooLong(result, All ? "string_replace_all" : "string_replace",
                      uint64_t(text.size()) + restBytes))
        return;
    text.append(rest, restBytes);
    SetText(result, text);
}

// string_count(substr, s): overlapping matches count, since each next search
// starts one character after the start of the last match.
void F_StringCount(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* pattern = VVGetString(args, 0);
    const char* s = VVGetString(args, 1);
    int64_t count = 0;
    if (pattern != nullptr && s != nullptr) {
        const int patternChars = Utf8_Length(pattern);
        // The count goes up only when a round completes, so the break on a failed search adds
        // nothing. For "aa" in "aaaa" the matches start at characters 0, 1 and 2, giving 3.
        for (const char* cursor = s; *cursor != '\0'; ++count) {
            cursor = Utf8_FindChars(cursor, pattern, patternChars);
            if (cursor == nullptr) break;
            // Steps a whole character, so the next search does not begin inside a multi-byte one.
            Utf8_DecodeChar(cursor);
        }
    }
    RValue_SetReal(&result, double(count));
}

// string_hash_to_newline(x): each "#" not after a backslash becomes CR LF.
void F_StringHashToNewline(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Only text converted here is owned and later freed; a string argument's text is merely read
    // through s.
    char* made = nullptr;
    const char* s = nullptr;
    if (RValue_Kind(&args[0]) == VALUE_STRING)
        s = RValue_GetStringPtr(&args[0]);
    else
        s = made = RValue_ToText(&args[0]);
    std::string text;
    uint16_t previous = 0;
    for (const char* cursor = s != nullptr ? s : ""; *cursor != '\0';) {
        const char* start = cursor;
        const uint16_t character = Utf8_DecodeChar(cursor);
        // The backslash stays in the result together with its "#". Other characters are copied as
        // their original bytes, without being encoded again.
        if (character == '#' && previous != '\\')
            text += "\r\n";
        else
            text.append(start, size_t(cursor - start));
        previous = character;
    }
    // Freed only after the loop, since cursor reads from this buffer until then.
    if (made != nullptr) MemoryManager_Free(made);
    SetText(result, text);
}

} // namespace

// The pointer is a by-value copy, so decoding moves only the local one and the caller's stays put.
int String_Ord(const char* text)
{
    if (text == nullptr) return 0;
    return Utf8_DecodeChar(text);
}

// Searches backwards from the end for either character and returns an address inside text, or null
// when neither occurs. With '/' and '.' on "a/b.c" it returns the address of the dot. The scan
// starts on the terminator, so passing '\0' as c1 or c2 matches there at once.
const char* Utf8_FindLastOf(const char* text, char c1, char c2)
{
    if (text == nullptr) return nullptr;
    const char* cursor = text + std::strlen(text);
    for (;;) {
        if (*cursor == c1 || *cursor == c2) return cursor;
        if (cursor == text) return nullptr;
        // Reached only while cursor is beyond text, so the step back cannot leave the buffer.
        --cursor;
        // Back to the lead byte of the character that ends here.
        while (cursor > text && (static_cast<unsigned char>(*cursor) & 0xC0) == 0x80) --cursor;
    }
}

// Returns a block of exactly the text's length plus its terminator, which the caller owns. The
// converted text is freed only after it has been copied.
char* String_FromValue(const RValue* value)
{
    char* text = RValue_ToText(value);
    const size_t size = std::strlen(text) + 1;
    char* fitted = static_cast<char*>(MEMORY_ALLOC(size));
    std::memcpy(fitted, text, size);
    MemoryManager_Free(text);
    return fitted;
}

// Binds the routines above to their names in the "Math.." table.
void Function_String_Register()
{
    Function_Bind("string", F_String);
    Function_Bind("string_format", F_StringFormat);
    Function_Bind("chr", F_Chr);
    Function_Bind("ansi_char", F_AnsiChar);
    Function_Bind("ord", F_Ord);
    Function_Bind("string_length", F_StringLength);
    Function_Bind("string_pos", F_StringPos);
    Function_Bind("string_copy", F_StringCopy);
    Function_Bind("string_char_at", F_StringCharAt);
    Function_Bind("string_ord_at", F_StringOrdAt);
    Function_Bind("string_byte_length", F_StringByteLength);
    Function_Bind("string_byte_at", F_StringByteAt);
    Function_Bind("string_set_byte_at", F_StringSetByteAt);
    Function_Bind("string_delete", F_StringDelete);
    Function_Bind("string_insert", F_StringInsert);
    // Both names share one template body; the mapping given here also decides which name a
    // too-long report shows.
    Function_Bind("string_lower", F_StringCase<Platform_CharToLower>);
    Function_Bind("string_upper", F_StringCase<Platform_CharToUpper>);
    Function_Bind("string_repeat", F_StringRepeat);
    Function_Bind("string_letters", F_StringFilter<IsAsciiLetter>);
    Function_Bind("string_digits", F_StringFilter<IsAsciiDigit>);
    Function_Bind("string_lettersdigits", F_StringFilter<IsLetterOrDigit>);
    Function_Bind("string_replace", F_StringReplace<false>);
    Function_Bind("string_replace_all", F_StringReplace<true>);
    Function_Bind("string_count", F_StringCount);
    Function_Bind("string_hash_to_newline", F_StringHashToNewline);
}
