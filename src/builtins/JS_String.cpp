// The String built-in object. Strings are UTF-8; charAt, charCodeAt, indexOf,
// lastIndexOf, slice, substring and "length" count UTF-16 units (a character
// above U+FFFF is two), match, search, replace and split count bytes, and the
// case mappings and trim work on code points.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builtins/JS_Array.h"
#include "builtins/JS_Globals.h"
#include "builtins/JS_RegExp.h"
#include "builtins/JS_BuiltinSetup.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/JS_Library.h"
#include "foundation/JS_Object.h"
#include "foundation/Utf8.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"
#include "platform/Platform_Text.h"

namespace {

// ---- Texts as code points and as UTF-16 units.

// The next code point of the UTF-8 text (up to 0x1FFFFF); a malformed
// sequence reads as its first byte.
uint32_t NextCodePoint(const std::string& text, size_t* at)
{
    // Reading past the end gives 0, which is no continuation byte, so a sequence cut off by the
    // end of the text counts as malformed instead of being read beyond it.
    const auto byte = [&](size_t i) { return i < text.size() ? uint8_t(text[i]) : 0; };
    const uint8_t lead = byte(*at);
    // The lead byte tells how many continuation bytes follow. A stray continuation byte, or one
    // from 0xF8 up, gets 0 and stands for itself.
    int extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 && lead < 0xF0 ? 2 : lead >= 0xC0 && lead < 0xE0 ? 1 : 0;
    uint32_t point = extra == 3 ? lead & 0x07 : extra == 2 ? lead & 0x0F : extra == 1 ? lead & 0x1F : lead;
    for (int i = 1; i <= extra; ++i) {
        if ((byte(*at + size_t(i)) & 0xC0) != 0x80) {
            extra = 0;
            point = lead;
            break;
        }
        // Each continuation byte adds six bits. For C3 A9 the lead leaves 3, and 3 << 6 | 0x29
        // gives 0xE9.
        point = point << 6 | (byte(*at + size_t(i)) & 0x3F);
    }
    *at += size_t(extra) + 1;
    return point;
}

// A malformed byte becomes a code point of its own, so FF does not survive a round trip:
// FromCodePoints writes it as C3 BF.
std::vector<uint32_t> CodePoints(const std::string& text)
{
    std::vector<uint32_t> points;
    for (size_t at = 0; at < text.size();) points.push_back(NextCodePoint(text, &at));
    return points;
}

// Standard UTF-8; code points from 0x1FFFFF up are dropped.
void AppendCodePoint(std::string* out, uint32_t point)
{
    // Surrogates get no special case and take three bytes like their neighbours. That lets half of
    // a pair be stored in a text and read back by NextCodePoint as the same unit.
    if (point < 0x80) {
        *out += char(point);
    } else if (point < 0x800) {
        *out += char(0xC0 | point >> 6);
        *out += char(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        *out += char(0xE0 | point >> 12);
        *out += char(0x80 | (point >> 6 & 0x3F));
        *out += char(0x80 | (point & 0x3F));
    } else if (point < 0x1FFFFF) {
        *out += char(0xF0 | point >> 18);
        *out += char(0x80 | (point >> 12 & 0x3F));
        *out += char(0x80 | (point >> 6 & 0x3F));
        *out += char(0x80 | (point & 0x3F));
    }
}

// Covers the half-open range from..to, and to must not exceed the number of points.
std::string FromCodePoints(const std::vector<uint32_t>& points, size_t from, size_t to)
{
    std::string out;
    for (size_t i = from; i < to; ++i) AppendCodePoint(&out, points[i]);
    return out;
}

std::u16string Utf16Of(const std::string& text)
{
    std::u16string units;
    for (size_t at = 0; at < text.size();) {
        const uint32_t point = NextCodePoint(text, &at);
        if (point < 0x10000) {
            units += char16_t(point);
        } else {
            // U+1F600 minus 0x10000 is 0xF600; its upper ten bits are 0x3D, giving D83D, and the
            // lower ten are 0x200, giving DE00. The mask keeps points above U+10FFFF inside the
            // surrogate range.
            units += char16_t(0xD800 + ((point - 0x10000) >> 10 & 0x3FF));
            units += char16_t(0xDC00 + (point & 0x3FF));
        }
    }
    return units;
}

bool IsHigh(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLow(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Units back to UTF-8: pairs rejoined, a high surrogate before anything but
// a low one dropped, a lone surrogate at the end or a lone low one written
// as itself; a unit 0 ends the text.
std::string Utf8Of(const char16_t* units, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        if (unit == 0) break;
        if (IsHigh(unit) && i + 1 < count) {
            if (IsLow(units[i + 1])) {
                // Undoes the split of Utf16Of: D83D DE00 gives 0x3D * 1024 + 0x200 + 0x10000 =
                // 0x1F600. The low unit is then skipped, as it is already used.
                AppendCodePoint(&out, (uint32_t(unit) - 0xD800) * 1024 + (uint32_t(units[i + 1]) - 0xDC00) + 0x10000);
                ++i;
            }
            continue;
        }
        AppendCodePoint(&out, unit);
    }
    return out;
}

// ---- The self object, the arguments and the result.

VVObjectBase* SelfObject(CInstance* self)
{
    return VVObjectBase_FromSelf(self);
}

// The text of a value; a failed conversion throws TypeError "NoMessage", an
// exception in it travels on.
bool TextOrThrow(const RValue* value, std::string* out)
{
    // The code tells a plain failure from one that already threw; only the plain one gets a
    // TypeError here.
    int code = 0;
    if (JS_TextOf(value, out, &code)) return true;
    if (code != JS_RESULT_UNWINDING && !JS_Unwinding()) JS_ThrowTypeError("NoMessage");
    return false;
}

bool SelfText(CInstance* self, std::string* out)
{
    RValue value;
    RValue_SetUndefined(&value);
    // Without a self object the value stays undefined, and it is the text of undefined that the
    // methods work on.
    if (VVObjectBase* object = SelfObject(self)) JS_SetObjectValue(&value, object);
    return TextOrThrow(&value, out);
}

// ToInteger of argument `index`, as a clamped 64-bit number.
int64_t IntegerArg(int argc, RValue* args, int index)
{
    const double value = JS_ToInteger(JS_Argument(argc, args, index));
    // The bound lies below 2 to the 53rd, so the cast is exact, and infinities become ordinary
    // numbers. Callers can add a text length to the value without overflow.
    return int64_t(std::clamp(value, -9e15, 9e15));
}

void SetUnits(RValue& result, const char16_t* units, size_t count)
{
    JS_SetText(result, Utf8Of(units, count));
}

// ---- The String object.

void StringGetOwnProperty(VVObjectBase* object, RValue* out, const char* name)
{
    JS_OrdinaryGetOwnProperty(object, out, name);
    const uint32_t kind = RValue_Kind(out);
    // An undefined cell is not yet an answer: it may be one of the placeholders from
    // MakeStringObject, whose unit is still to be worked out.
    if (kind != VALUE_UNSET && kind != VALUE_UNDEFINED) return;
    RValue nameValue;
    RValue_MakeString(&nameValue, name);
    const double index = JS_ToInteger(&nameValue);
    RValue_Release(&nameValue);
    char digits[32];
    // Only the plain decimal spelling counts as an index. "01" prints as "1" and "abc" as "0", so
    // neither matches its name. The absolute value keeps negatives out as well: "-1" prints as
    // "1", and no negative index gets as far as the array access below.
    std::snprintf(digits, sizeof digits, "%.0f", std::fabs(index));
    if (std::strcmp(digits, name) != 0) {
        out->v64 = 0;
        out->flags = 0;
        out->kind = VALUE_UNSET;
        return;
    }
    RValue primitive;
    JS_OrdinaryGetOwnProperty(object, &primitive, "[[PrimitiveValue]]");
    const char* bytes = RValue_Kind(&primitive) == VALUE_STRING ? RValue_GetStringPtr(&primitive) : nullptr;
    const std::u16string units = Utf16Of(bytes != nullptr ? bytes : "");
    // An index past the last unit is answered with undefined, while a name that is no index was
    // answered as unset above.
    RValue_SetUndefined(out);
    if (index >= double(units.size())) return;
    // Hooks hand out plain copies of cells, so the one-unit text is kept in
    // the index's own cell (read-only, enumerable) and read from there.
    const std::string unit = Utf8Of(&units[size_t(index)], 1);
    VVObjectBase_SetStringVar(object, name, unit.c_str(), VALUE_FLAG_ENUMERABLE);
    JS_OrdinaryGetOwnProperty(object, out, name);
}

// The String object of a text. The objects that new String makes list their
// indices in for-in through a placeholder each; the short-lived wrappers of
// ToObject (a method called on a primitive text) leave them out, and read
// their indices through the hook all the same.
VVObjectBase* MakeStringObject(const std::string& text, bool placeholders)
{
    VVObjectBase* object = JS_NewBuiltinObject("String");
    if (g_pJSStringPrototype != nullptr) object->m_pPrototype = g_pJSStringPrototype;
    object->m_getOwnProperty = StringGetOwnProperty;
    VVObjectBase_SetStringVar(object, "[[PrimitiveValue]]", text.c_str(), 0);
    // Counted in UTF-16 units, so a text of one letter and one character above U+FFFF has length 3
    // and gets the indices 0, 1 and 2.
    const size_t count = Utf16Of(text).size();
    RValue undefined;
    RValue_SetUndefined(&undefined);
    char digits[24];
    for (size_t i = 0; placeholders && i < count; ++i) {
        std::snprintf(digits, sizeof digits, "%zu", i);
        // Left undefined on purpose: that value makes StringGetOwnProperty go on and fill in the
        // unit when the index is first read.
        VVObjectBase_SetValueVar(object, digits, &undefined, 7);
    }
    VVObjectBase_SetRealVar(object, "length", double(count), 0);
    return object;
}

void StringCall(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    std::string text;
    // With no argument, or an unset one, the text stays empty instead of becoming the text of
    // undefined.
    if (argc > 0 && RValue_Kind(&args[0]) != VALUE_UNSET && !TextOrThrow(&args[0], &text)) return;
    JS_SetText(result, text);
}

void StringConstruct(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    std::string text;
    int code = 0;
    if (argc > 0 && !JS_TextOf(&args[0], &text, &code)) {
        if (code != JS_RESULT_UNWINDING && !JS_Unwinding())
            JS_ThrowTypeError("Could not convert argument to a string in new String");
        return;
    }
    RValue_Release(&result);
    // The construct hook makes an object and asks for placeholders, whereas StringCall yields a
    // bare text.
    JS_SetObjectValue(&result, MakeStringObject(text, true));
}

// Installed as g_pJSStringWrap. A value without bytes is wrapped as the empty text.
VVObjectBase* WrapText(const RValue* text)
{
    const char* bytes = RValue_GetStringPtr(text);
    return MakeStringObject(bytes != nullptr ? bytes : "", false);
}

// Serves both toString and valueOf. The text is read from the property set by MakeStringObject, so
// objects of another class are refused.
void StringValueOf(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    VVObjectBase* object = SelfObject(self);
    if (!JS_IsClass(object, "String")) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    JS_Get(object, &result, "[[PrimitiveValue]]");
}

void StringFromCharCode(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    std::u16string units;
    for (int i = 0; i < argc; ++i) {
        RValue unit;
        RValue_SetReal(&unit, 0);
        JS_ToUint16(&unit, &args[i]);
        units += char16_t(unit.val);
    }
    // The units are gathered first and converted together, so a pair given as two arguments is
    // rejoined: 0xD83D, 0xDE00 becomes one character of four bytes.
    SetUnits(result, units.data(), units.size());
}

// The unit at argument 0's position, or 0 out of range.
bool UnitAt(CInstance* self, int argc, RValue* args, char16_t* unit)
{
    // False means the self text could not be had and an exception is travelling; a position out of
    // range still succeeds.
    std::string text;
    if (!SelfText(self, &text)) return false;
    const std::u16string units = Utf16Of(text);
    const int64_t position = IntegerArg(argc, args, 0);
    *unit = position >= 0 && position < int64_t(units.size()) ? units[size_t(position)] : 0;
    return true;
}

void StringCharAt(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    char16_t unit = 0;
    // Out of range the unit is 0, at which Utf8Of stops, so the result is the empty text. Half of
    // a pair comes out as a lone surrogate.
    if (UnitAt(self, argc, args, &unit)) SetUnits(result, &unit, 1);
}

void StringCharCodeAt(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    char16_t unit = 0;
    // Gives the unit, not the code point: at the first half of U+1F600 the result is 55357, which
    // is 0xD83D.
    if (UnitAt(self, argc, args, &unit)) RValue_SetReal(&result, unit);
}

void StringConcat(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    std::string text, more;
    if (!SelfText(self, &text)) return;
    for (int i = 0; i < argc; ++i) {
        // The length is checked before each append, so an overlong result is refused before it is
        // built.
        if (!TextOrThrow(&args[i], &more) || JS_RefuseLongText(text.size() + more.size())) return;
        text += more;
    }
    JS_SetText(result, text);
}

// The self text and the search text of indexOf and lastIndexOf, as units.
bool SearchTexts(CInstance* self, int argc, RValue* args, std::u16string* text, std::u16string* search)
{
    // The self text is converted before the argument, so when both would fail, the failure of the
    // self text is the one reported.
    std::string self8, search8;
    if (!SelfText(self, &self8) || !TextOrThrow(JS_Argument(argc, args, 0), &search8)) return false;
    *text = Utf16Of(self8);
    *search = Utf16Of(search8);
    return true;
}

bool UnitsAt(const std::u16string& text, size_t at, const std::u16string& search)
{
    // compare throws when at lies past the end of the text. Both callers keep at + search.size()
    // within the length, so that does not occur.
    return text.compare(at, search.size(), search) == 0;
}

void StringIndexOf(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    std::u16string text, search;
    if (!SearchTexts(self, argc, args, &text, &search)) return;
    const int64_t length = int64_t(text.size());
    // Clamped to the text, so an empty search text has a valid position to report: looking for ""
    // in "abc" from 9 gives 3.
    const int64_t start = std::clamp<int64_t>(argc > 1 ? IntegerArg(argc, args, 1) : 0, 0, length);
    double found = -1;
    if (search.empty()) found = double(start);
    // A search text longer than what is left fails the bound at once and the answer stays -1.
    for (int64_t k = start; found < 0 && k + int64_t(search.size()) <= length; ++k)
        if (UnitsAt(text, size_t(k), search)) found = double(k);
    RValue_SetReal(&result, found);
}

void StringLastIndexOf(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    std::u16string text, search;
    if (!SearchTexts(self, argc, args, &text, &search)) return;
    const int64_t length = int64_t(text.size());
    const int64_t position = argc > 1 ? IntegerArg(argc, args, 1) : length;
    double found = -1;
    // Starts at the last place where the search text still fits. In "abcabc", "abc" from position
    // 4 begins at min(4, 6 - 3) = 3 and is found there. A search text longer than the whole gives
    // a negative start and -1.
    for (int64_t k = std::min(position, length - int64_t(search.size())); found < 0 && k >= 0; --k)
        if (UnitsAt(text, size_t(k), search)) found = double(k);
    RValue_SetReal(&result, found);
}

void StringLocaleCompare(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    std::string text, that;
    if (!SelfText(self, &text) || !TextOrThrow(JS_Argument(argc, args, 0), &that)) return;
    // Compares the bytes and consults no locale. For well-formed UTF-8 the byte order is also the
    // code point order.
    const int order = text.compare(that);
    RValue_SetReal(&result, order < 0 ? -1 : order > 0 ? 1 : 0);
}

// slice (negative positions count from the end) and substring (negative
// positions are 0, and the ends are swapped when from > to).
template <bool kSubstring>
void StringPart(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    std::string text;
    if (!SelfText(self, &text)) return;
    const std::u16string units = Utf16Of(text);
    const int64_t length = int64_t(units.size());
    // Brings a position into 0..length. With length 6, slice(-3, -1) becomes 3 and 5, while
    // substring turns both into 0.
    const auto clamp = [&](int64_t value) {
        if (value < 0) return kSubstring ? 0 : std::max<int64_t>(length + value, 0);
        return std::min(value, length);
    };
    int64_t from = clamp(IntegerArg(argc, args, 0));
    // A missing end means the end of the text; going through ToInteger it would become 0 instead.
    int64_t to = RValue_Kind(JS_Argument(argc, args, 1)) == VALUE_UNDEFINED ? length : clamp(IntegerArg(argc, args, 1));
    if (kSubstring && from > to) std::swap(from, to);
    // Matters to slice, which does not swap: slice(4, 1) is empty, while substring(4, 1) gives
    // units 1 to 3. It also keeps the count below from going negative.
    if (to < from) to = from;
    SetUnits(result, units.data() + from, size_t(to - from));
}

// toLowerCase and toUpperCase: every code point through the case tables.
template <char32_t (*Map)(char32_t)>
void StringCase(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    std::string text;
    if (!SelfText(self, &text)) return;
    std::vector<uint32_t> points = CodePoints(text);
    {
        // The block limits how long the locale scope is held: it ends once the mapping is done,
        // before the result is made.
        Platform_LocaleScope locale(PlatformLocale::kUserText);
        // One point maps to one point, so the number of characters stays the same even when their
        // byte lengths change. Values above U+10FFFF are no characters and pass unchanged.
        for (uint32_t& point : points)
            if (point <= 0x10FFFF) point = uint32_t(Map(char32_t(point)));
    }
    JS_SetText(result, FromCodePoints(points, 0, points.size()));
}

bool IsTrimmed(uint32_t point)
{
    switch (point) {
    case 0x09: case 0x0A: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

void StringTrim(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    std::string text;
    if (!SelfText(self, &text)) return;
    // Trimmed by code point, since single bytes would mislead: A0 is the no-break space as a code
    // point, but also the second byte of U+00E0, stored as C3 A0.
    const std::vector<uint32_t> points = CodePoints(text);
    size_t from = 0, to = points.size();
    while (from < to && IsTrimmed(points[from])) ++from;
    while (to > from && IsTrimmed(points[to - 1])) --to;
    JS_SetText(result, FromCodePoints(points, from, to));
}

// ---- match, search, replace and split.

// Argument 0 as a RegExp: itself, or a new one made from it. Null when the
// construction threw.
VVObjectBase* RegExpArg(int argc, RValue* args)
{
    const RValue* pattern = JS_Argument(argc, args, 0);
    if (JS_IsClassObject(pattern, "RegExp")) return pattern->pObj;
    RValue made;
    // The constructor leaves this untouched when it throws, so anything but an object afterwards
    // means failure.
    RValue_SetUndefined(&made);
    RValue patternCopy = *pattern;
    // Passing one argument leaves the flags undefined, so a RegExp made here is not global.
    JS_RegExp_Construct(made, nullptr, nullptr, 1, &patternCopy);
    return RValue_Kind(&made) == VALUE_OBJECT ? made.pObj : nullptr;
}

void StringMatch(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    std::string text;
    if (!SelfText(self, &text)) return;
    VVObjectBase* regexp = RegExpArg(argc, args);
    if (regexp == nullptr) return;
    RValue subject;
    RValue_MakeString(&subject, text.c_str());
    // Without the global flag the answer is that of exec itself, groups, "index" and "input"
    // included.
    if (!JS_BoolProperty(regexp, "global")) {
        JS_RegExp_Exec(result, VVObjectBase_AsSelf(regexp), nullptr, 1, &subject);
        RValue_Release(&subject);
        return;
    }
    JS_RegExp_PutLastIndex(regexp, 0, false);
    RValue list;
    RValue_SetUndefined(&list);
    VVObjectBase* matches = JS_Array_Create(&list, 8);
    uint32_t n = 0;
    int previous = 0;
    while (matches != nullptr && !JS_Unwinding()) {
        RValue found;
        RValue_SetUndefined(&found);
        JS_RegExp_Exec(found, VVObjectBase_AsSelf(regexp), nullptr, 1, &subject);
        // Ends the loop both on null, when no match is left, and on undefined, when exec threw.
        if (RValue_Kind(&found) != VALUE_OBJECT) break;
        RValue lastIndex;
        RValue_SetUndefined(&lastIndex);
        JS_Get(regexp, &lastIndex, "lastIndex");
        const BuiltinArgs read(1, &lastIndex);
        const int at = VVGetInt32(read, 0);
        RValue_Release(&lastIndex);
        // An empty match leaves "lastIndex" where it was, and exec would find it again without
        // end, so the index is moved on by hand. With x* on "ab" the matches are empty at 0, 1 and
        // 2; the index then becomes 3, past the text, and exec answers null.
        if (at == previous) {
            JS_RegExp_PutLastIndex(regexp, at + 1, false);
            previous = at + 1;
        } else {
            previous = at;
        }
        RValue whole;
        RValue_SetUndefined(&whole);
        JS_Get(found.pObj, &whole, "0");
        JS_ArrayStore_Write(matches, n++, &whole);
        RValue_Release(&whole);
    }
    RValue_Release(&subject);
    RValue_Release(&result);
    if (n == 0) {
        result.v64 = 0;
        result.flags = 0;
        result.kind = VALUE_NULL;
    } else {
        // Hands the list over to the result, so it is not released here.
        result = list;
    }
}

void StringSearch(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    std::string text;
    if (!SelfText(self, &text)) return;
    VVObjectBase* regexp = RegExpArg(argc, args);
    if (regexp == nullptr) return;
    std::vector<int> pairs;
    // Searches from 0 directly instead of going through exec, so "lastIndex" is neither read nor
    // changed. The answer is a byte offset: "!" after one two-byte character is found at 2, where
    // indexOf says 1.
    const int count = JS_RegExp_Search(regexp, text.c_str(), int(text.size()), 0, &pairs);
    if (count >= 0) RValue_SetReal(&result, count > 0 ? pairs[0] : -1);
}

// A match of a RegExp as the substitution step takes it.
JS_Match MatchOf(const std::string& text, const std::vector<int>& pairs, int count)
{
    // Needs a found match, with count at least 1. Capture 0 is the whole match; a group that took
    // no part becomes an empty text at 0, so no -1 reaches the substitution.
    JS_Match match;
    match.end = pairs[1];
    for (int i = 0; i < count; ++i) {
        const int start = pairs[size_t(2 * i)], end = pairs[size_t(2 * i + 1)];
        const bool took = start >= 0 && end >= start;
        match.captures.push_back({took ? start : 0, took ? end : 0,
                                  took ? text.substr(size_t(start), size_t(end - start)) : std::string()});
    }
    return match;
}

// Later matches of a global replace are still searched for, but not handed to the substitution.
constexpr size_t kMaxReplacedMatches = 100;

void ReplaceRegExp(RValue& result, const std::string& text, VVObjectBase* regexp, const RValue* replacement)
{
    const bool global = JS_BoolProperty(regexp, "global");
    const bool isFunction = JS_IsCallable(replacement);
    std::string replacementText;
    // For a function this is a borrowed copy of the argument; for a text it is overwritten with a
    // new string owned here. That is why each exit below releases it only when it is no function.
    RValue replacementValue = *replacement;
    if (!isFunction) {
        if (!TextOrThrow(replacement, &replacementText)) return;
        RValue_MakeString(&replacementValue, replacementText.c_str());
    }
    std::vector<JS_Match> matches;
    std::vector<int> pairs;
    // Reset first, since a global replace covers the whole text whatever "lastIndex" held before.
    if (global && !JS_RegExp_PutLastIndex(regexp, 0, true)) return;
    int offset = 0;
    for (;;) {
        const int count = JS_RegExp_Search(regexp, text.c_str(), int(text.size()), offset, &pairs);
        // Either an exception came from the search or the put of "lastIndex" failed; no
        // substitution is made then.
        if (count < 0 || (count > 0 && !JS_RegExp_PutLastIndex(regexp, pairs[1], true))) {
            if (!isFunction) RValue_Release(&replacementValue);
            return;
        }
        if (count == 0) {
            JS_RegExp_PutLastIndex(regexp, 0, false);
            break;
        }
        if (matches.size() < kMaxReplacedMatches) matches.push_back(MatchOf(text, pairs, count));
        if (!global) break;
        // An end equal to the start of the search means an empty match, and one more byte is
        // skipped so the loop moves on. Once the offset passes the end, the search finds nothing
        // and the loop stops. With X on "aXbX" the offsets are 0, 2 and 4.
        offset = pairs[1] == offset ? offset + 1 : pairs[1];
    }
    const std::string out =
        JS_ReplaceSubstitute(text.c_str(), 0, matches, &replacementValue, isFunction, g_pGlobalObject);
    if (!isFunction) RValue_Release(&replacementValue);
    // The replacement function can throw while the text is built, so the output is dropped if an
    // exception is travelling.
    if (JS_Unwinding() || JS_RefuseLongText(out.size())) return;
    JS_SetText(result, out);
}

void StringReplace(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    std::string text;
    if (!SelfText(self, &text)) return;
    const RValue* replacement = JS_Argument(argc, args, 1);
    if (JS_IsClassObject(JS_Argument(argc, args, 0), "RegExp")) {
        ReplaceRegExp(result, text, args[0].pObj, replacement);
        return;
    }
    std::string search;
    if (!TextOrThrow(JS_Argument(argc, args, 0), &search)) return;
    // A search text is matched literally, and only its first occurrence is replaced.
    const char* found = Utf8_FindSubstring(text.c_str(), search.c_str());
    if (found == nullptr) {
        JS_SetText(result, text);
        return;
    }
    const size_t at = size_t(found - text.c_str());
    std::string replaced;
    if (JS_IsCallable(replacement)) {
        // The found text is given in the form of a RegExp match with capture 0 alone, so function
        // replacements take the same path in both cases.
        JS_Match match;
        match.end = int(at + search.size());
        match.captures.push_back({int(at), match.end, search});
        replaced = JS_ReplaceSubstitute(text.c_str(), 0, {match}, replacement, true, g_pGlobalObject);
        if (JS_Unwinding()) return;
        JS_SetText(result, replaced);
        return;
    }
    std::string pattern;
    if (!TextOrThrow(replacement, &pattern)) return;
    // No groups in a text search: "$1" and the like stay as written.
    std::string expanded;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        // A dollar sign is special only before another one, an ampersand, a backquote or an
        // apostrophe. One at the very end sees a zero as its neighbour and stays as written.
        if (pattern[i] != '$' || (next != '$' && next != '&' && next != '`' && next != '\'')) {
            expanded += pattern[i];
            continue;
        }
        // Skips the second character so it is not read again: "$$&" gives a dollar sign and a
        // plain ampersand. Replacing "b" in "abc" by "[$&$`]" expands to "[ba]" and yields
        // "a[ba]c".
        ++i;
        if (next == '$') expanded += '$';
        else if (next == '&') expanded += search;
        else if (next == '`') expanded.append(text, 0, at);
        else expanded.append(text, at + search.size(), std::string::npos);
    }
    replaced = text.substr(0, at) + expanded + text.substr(at + search.size());
    if (!JS_RefuseLongText(replaced.size())) JS_SetText(result, replaced);
}

// The pieces of split, appended at the Array's length; true when the limit
// is reached.
struct Pieces {
    VVObjectBase* array;
    // Checked after each write, so at least one piece is stored before Add can report it as
    // reached.
    uint32_t limit;
    uint32_t count = 0;
    bool Add(const std::string& piece)
    {
        RValue text;
        RValue_MakeString(&text, piece.c_str());
        JS_ArrayStore_Write(array, count++, &text);
        RValue_Release(&text);
        return count >= limit;
    }
};

void SplitRegExp(const std::string& text, VVObjectBase* regexp, Pieces* pieces)
{
    std::vector<int> pairs;
    const int size = int(text.size());
    if (size == 0) {
        // An empty text gives no pieces when the pattern matches it, and otherwise one empty
        // piece.
        if (JS_RegExp_Search(regexp, "", 0, 0, &pairs) == 0) pieces->Add(text);
        return;
    }
    // p is where the current piece begins and q where the next search starts. They part when an
    // empty match at p has to be stepped over.
    int p = 0;
    for (int q = 0; q < size;) {
        const int count = JS_RegExp_Search(regexp, text.c_str(), size, q, &pairs);
        if (count < 0) return;
        if (count == 0) break;
        const int b = pairs[0], e = pairs[1];
        // A match at the very end splits nothing off.
        if (b >= size) break;
        // A match ending where the piece begins would split off nothing, so the search moves on by
        // a byte. An empty pattern on "ab" is passed over at 0, splits off "a" at 1, is passed
        // over there, and "b" remains as the last piece.
        if (e == p) {
            q = std::max(q, b) + 1;
            continue;
        }
        if (pieces->Add(text.substr(size_t(p), size_t(std::max(b - p, 0))))) return;
        p = e;
        // Captured groups go into the Array between the pieces and count towards the limit: (,) on
        // "a,b" gives "a", "," and "b".
        for (int g = 1; g < count; ++g) {
            const int gs = pairs[size_t(2 * g)], ge = pairs[size_t(2 * g + 1)];
            if (pieces->Add(gs >= 0 ? text.substr(size_t(gs), size_t(ge - gs)) : std::string())) return;
        }
        q = e;
    }
    pieces->Add(text.substr(size_t(p)));
}

void StringSplit(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    std::string text;
    if (!SelfText(self, &text)) return;
    RValue list;
    RValue_SetUndefined(&list);
    VVObjectBase* array = JS_Array_Create(&list, 8);
    RValue_Release(&result);
    // The result holds the Array from here on, so the early returns below hand back whatever has
    // been added so far.
    result = list;
    Pieces pieces{array, 0xFFFFFFFFu};
    if (argc >= 2 && RValue_Kind(&args[1]) != VALUE_UNDEFINED) {
        RValue limit;
        RValue_SetReal(&limit, 0);
        if (JS_ToUint32(&limit, &args[1]) != JS_RESULT_DONE) return;
        pieces.limit = uint32_t(limit.val);
    }
    const RValue* separator = JS_Argument(argc, args, 0);
    if (RValue_Kind(separator) == VALUE_UNDEFINED) {
        pieces.Add(text);
        return;
    }
    const bool regexp = JS_IsClassObject(separator, "RegExp");
    std::string separatorText;
    // Converted before the limit is looked at, so a separator that throws does so even with a
    // limit of 0.
    if (!regexp && !TextOrThrow(separator, &separatorText)) return;
    // Add writes before it checks, so a limit of 0 has to leave here for the Array to stay empty.
    if (pieces.limit == 0) return;
    if (regexp) {
        SplitRegExp(text, separator->pObj, &pieces);
        return;
    }
    if (text.empty()) {
        // An empty separator splits an empty text into no pieces; another one leaves the empty
        // text as the only piece.
        if (!separatorText.empty()) pieces.Add(text);
        return;
    }
    size_t p = 0;
    JS_Match match;
    for (size_t q = 0; q != text.size();) {
        // A match ending at p is an empty separator at the start of the piece; accepting it would
        // add empty pieces and never advance q.
        if (JS_SplitMatch(text.c_str(), int(q), separatorText.c_str(), &match) && size_t(match.end) != p) {
            if (pieces.Add(text.substr(p, q - p))) return;
            p = q = size_t(match.end);
        } else {
            ++q;
        }
    }
    // The rest after the last separator, which is empty when the text ends with one: "a," gives
    // "a" and "".
    pieces.Add(text.substr(p));
}

} // namespace

void JS_InitString()
{
    static const JS_MethodRow kMethods[] = {
        {"toString", 0, StringValueOf},
        {"valueOf", 0, StringValueOf},
        {"charAt", 1, StringCharAt},
        {"charCodeAt", 1, StringCharCodeAt},
        {"concat", 1, StringConcat},
        {"indexOf", 1, StringIndexOf},
        {"lastIndexOf", 1, StringLastIndexOf},
        {"localeCompare", 1, StringLocaleCompare},
        {"match", 1, StringMatch},
        {"replace", 2, StringReplace},
        {"search", 1, StringSearch},
        {"slice", 2, StringPart<false>},
        {"split", 2, StringSplit},
        {"substring", 2, StringPart<true>},
        {"toLowerCase", 0, StringCase<Platform_CharToLower>},
        {"toLocaleLowerCase", 0, JS_Unimplemented},
        {"toUpperCase", 0, StringCase<Platform_CharToUpper>},
        {"toLocaleUpperCase", 0, JS_Unimplemented},
        {"trim", 0, StringTrim},
    };
    g_pJSStringPrototype = JS_NewBuiltinObject("[[String]]");
    // The hook through which a primitive text gets a String object when a method is called on it.
    g_pJSStringWrap = WrapText;
    VVObjectBase_SetRealVar(g_pJSStringPrototype, "length", 0, 0);
    VVObjectBase_SetStringVar(g_pJSStringPrototype, "[[PrimitiveValue]]", "", 0);
    JS_AddMethods(g_pJSStringPrototype, kMethods, std::size(kMethods), 6);
    // Unlike RegExp, String has two routines: called plainly it converts to a text, and with new
    // it makes an object.
    CScriptRef* constructor = JS_InstallConstructor("String", StringCall, 1, StringConstruct, g_pJSStringPrototype, 0);
    static const JS_MethodRow kStatics[] = {{"fromCharCode", 1, StringFromCharCode}};
    JS_AddMethods(constructor, kStatics, std::size(kStatics), 0);
}
