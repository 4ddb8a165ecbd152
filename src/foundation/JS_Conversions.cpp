/*
 * Converts script values to numbers, integers, booleans, strings, primitives and wrapper objects.
 * An object takes the longest path: JS_ToNumber and JS_ToString hand it to F_JS_ToPrimitive and on
 * to JS_Object_DefaultValue, which calls the object's own valueOf and toString, and the primitive
 * that comes back is converted in a second pass. A conversion can therefore run script code and
 * throw, which is why the result codes are handed upwards. Texts are scanned here by hand, and
 * strtod sees only a part already known to be a decimal number.
 */
#include "foundation/JS_Conversions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#include "foundation/Error_Report.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Object.h"
#include "foundation/Number_ToText.h"
#include "foundation/RValue.h"
#include "foundation/RefString.h"
#include "foundation/Utf8.h"
#include "foundation/VVObjectBase.h"

RValue JS_NaNValue = {{0.0}, 0, VALUE_REAL};  // the real 0 until the object model stores NaN

namespace {

// The characters above U+00A0 that read as white space, as inclusive ranges
// in ascending order.
struct CharacterRange {
    // Sixteen bits are enough because Utf8_DecodeChar delivers 16-bit units. A range with equal
    // ends stands for a single character.
    uint16_t first, last;
};
// JS_IsWhiteSpace runs a binary search over this table, so a new range must go in its place by
// value and must not overlap its neighbours. Out of order, characters that are listed could be
// missed.
const CharacterRange kWhiteSpaceAboveLatin1[] = {
    {0x00AD, 0x00AD}, {0x0600, 0x0605}, {0x061C, 0x061C}, {0x06DD, 0x06DD}, {0x070F, 0x070F},
    {0x0903, 0x0903}, {0x093B, 0x093B}, {0x093E, 0x0940}, {0x0949, 0x094C}, {0x094E, 0x094F},
    {0x0982, 0x0983}, {0x09BE, 0x09C0}, {0x09C7, 0x09C8}, {0x09CB, 0x09CC}, {0x09D7, 0x09D7},
    {0x0A03, 0x0A03}, {0x0A3E, 0x0A40}, {0x0A83, 0x0A83}, {0x0ABE, 0x0AC0}, {0x0AC9, 0x0AC9},
    {0x0ACB, 0x0ACC}, {0x0B02, 0x0B03}, {0x0B3E, 0x0B3E}, {0x0B40, 0x0B40}, {0x0B47, 0x0B48},
    {0x0B4B, 0x0B4C}, {0x0B57, 0x0B57}, {0x0BBE, 0x0BBF}, {0x0BC1, 0x0BC2}, {0x0BC6, 0x0BC8},
    {0x0BCA, 0x0BCC}, {0x0BD7, 0x0BD7}, {0x0C01, 0x0C03}, {0x0C41, 0x0C44}, {0x0C82, 0x0C83},
    {0x0CBE, 0x0CBE}, {0x0CC0, 0x0CC4}, {0x0CC7, 0x0CC8}, {0x0CCA, 0x0CCB}, {0x0CD5, 0x0CD6},
    {0x0D02, 0x0D03}, {0x0D3E, 0x0D40}, {0x0D46, 0x0D48}, {0x0D4A, 0x0D4C}, {0x0D57, 0x0D57},
    {0x0D82, 0x0D83}, {0x0DCF, 0x0DD1}, {0x0DD8, 0x0DDF}, {0x0DF2, 0x0DF3}, {0x0F3E, 0x0F3F},
    {0x0F7F, 0x0F7F}, {0x102B, 0x102C}, {0x1031, 0x1031}, {0x1038, 0x1038}, {0x103B, 0x103C},
    {0x1056, 0x1057}, {0x1062, 0x1064}, {0x1067, 0x106D}, {0x1083, 0x1084}, {0x1087, 0x108C},
    {0x108F, 0x108F}, {0x109A, 0x109C}, {0x1680, 0x1680}, {0x1734, 0x1734}, {0x17B6, 0x17B6},
    {0x17BE, 0x17C5}, {0x17C7, 0x17C8}, {0x180E, 0x180E}, {0x1923, 0x1926}, {0x1929, 0x192B},
    {0x1930, 0x1931}, {0x1933, 0x1938}, {0x1A19, 0x1A1A}, {0x1A55, 0x1A55}, {0x1A57, 0x1A57},
    {0x1A61, 0x1A61}, {0x1A63, 0x1A64}, {0x1A6D, 0x1A72}, {0x1B04, 0x1B04}, {0x1B35, 0x1B35},
    {0x1B3B, 0x1B3B}, {0x1B3D, 0x1B41}, {0x1B43, 0x1B44}, {0x1B82, 0x1B82}, {0x1BA1, 0x1BA1},
    {0x1BA6, 0x1BA7}, {0x1BAA, 0x1BAA}, {0x1BE7, 0x1BE7}, {0x1BEA, 0x1BEC}, {0x1BEE, 0x1BEE},
    {0x1BF2, 0x1BF3}, {0x1C24, 0x1C2B}, {0x1C34, 0x1C35}, {0x1CE1, 0x1CE1}, {0x2000, 0x200F},
    {0x2028, 0x202F}, {0x205F, 0x2064}, {0x2066, 0x206F}, {0x3000, 0x3000}, {0x302E, 0x302F},
    {0xA823, 0xA824}, {0xA827, 0xA827}, {0xA880, 0xA881}, {0xA8B4, 0xA8C3}, {0xA952, 0xA953},
    {0xA983, 0xA983}, {0xA9B4, 0xA9B5}, {0xA9BA, 0xA9BB}, {0xA9BE, 0xA9C0}, {0xAA2F, 0xAA30},
    {0xAA33, 0xAA34}, {0xAA4D, 0xAA4D}, {0xAA7B, 0xAA7B}, {0xAA7D, 0xAA7D}, {0xAAEB, 0xAAEB},
    {0xAAEE, 0xAAEF}, {0xAAF5, 0xAAF5}, {0xABE3, 0xABE4}, {0xABE6, 0xABE7}, {0xABE9, 0xABEA},
    {0xABEC, 0xABEC}, {0xD800, 0xF8FF}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB},
};

// Takes negative char values too, as the bytes of UTF-8 text can be; the library's isdigit is
// undefined for those unless they are converted first.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Gives 0 to 15, or -1 for any other character. The terminating zero gives -1 as well, which ends
// the loop in ReadHex.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The end of the decimal number at the start of `text`, or `text` itself.
const char* ScanDecimal(const char* text)
{
    const char* p = text;
    if (*p == '+' || *p == '-') ++p;
    // Digits on both sides of the point are counted together, so "5." and ".5" are numbers, while
    // "." and "+" are not and give back `text`.
    int digits = 0;
    while (IsDigit(*p))
        ++p, ++digits;
    if (*p == '.') {
        ++p;
        while (IsDigit(*p))
            ++p, ++digits;
    }
    if (digits == 0) return text;
    if (*p == 'e' || *p == 'E') {
        // The exponent is taken only when a digit follows. In "3e+x" `q` finds none, so `p` stays
        // behind the 3 and "e+x" is left as the rest.
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        if (IsDigit(*q)) {
            while (IsDigit(*q))
                ++q;
            p = q;
        }
    }
    return p;
}

// The digits after "0x" as a 32-bit number: bits beyond 32 fall away and the
// top bit is the sign, so "0xFFFFFFFF" is -1.
const char* ReadHex(const char* digits, double* value)
{
    // Unsigned arithmetic lets the high bits drop off without undefined behaviour: "0x100000005"
    // ends as 5.
    uint32_t bits = 0;
    const char* p = digits;
    for (int digit; (digit = HexDigit(*p)) >= 0; ++p)
        bits = bits * 16u + uint32_t(digit);
    *value = double(int32_t(bits));
    return p;
}

bool StartsWith(const char* text, const char* word)
{
    return std::strncmp(text, word, std::strlen(word)) == 0;
}

// A whole text as a number: one number between white space, else NaN.
double StringToNumber(const char* text)
{
    const double nan = kJSNaN;
    const double infinity = std::numeric_limits<double>::infinity();
    const char* p = JS_SkipWhiteSpace(text);
    // A blank text must be caught here, because the decimal reader would find no digit in it and
    // the answer would be NaN instead of 0.
    if (*p == '\0') return 0.0;

    double value = nan;
    const char* end = p;
    // The prefix is tested before the decimal reader, which would take the "0" of "0x10" and leave
    // "x10" as a rest. That is what happens behind a sign, so "-0x10" is NaN.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        // ReadHex would read a bare "0x" as 0, so at least one digit is required first.
        if (HexDigit(p[2]) < 0) return nan;
        end = ReadHex(p + 2, &value);
    } else if (StartsWith(p, "Infinity")) {
        value = infinity;
        end = p + 8;
    } else if (StartsWith(p, "-Infinity") || StartsWith(p, "+Infinity")) {
        value = *p == '-' ? -infinity : infinity;
        end = p + 9;
    } else {
        end = JS_ReadDecimal(p, &value);
        if (end == p) return nan;
    }
    // Only white space may follow the number: " 12 " is 12 and "12px" is NaN.
    return *JS_SkipWhiteSpace(end) == '\0' ? value : nan;
}

} // namespace

bool JS_IsWhiteSpace(uint32_t character)
{
    if (character <= 0xA0)
        return character == ' ' || (character >= '\t' && character <= '\r') || character == 0xA0;
    const CharacterRange* end = std::end(kWhiteSpaceAboveLatin1);
    // Finds the first range that does not end before the character; only that one can contain it.
    // U+2005 finds 2000-200F and is inside, while U+2010 finds 2028-202F, which starts too late.
    const CharacterRange* range = std::lower_bound(
        std::begin(kWhiteSpaceAboveLatin1), end, character,
        [](const CharacterRange& r, uint32_t c) { return r.last < c; });
    return range != end && range->first <= character;
}

const char* JS_SkipWhiteSpace(const char* text)
{
    for (;;) {
        // The decoder advances `next`, and `text` follows only once the character has proved to be
        // white space. The answer thus points at the first byte of the character that stopped the
        // loop, or at the terminating zero.
        const char* next = text;
        const uint16_t character = Utf8_DecodeChar(next);
        if (character == 0 || !JS_IsWhiteSpace(character)) return text;
        text = next;
    }
}

const char* JS_ReadDecimal(const char* text, double* value)
{
    const char* end = ScanDecimal(text);
    if (end == text) {
        *value = 0.0;
        return text;
    }
    // strtod alone would also take hexadecimal and "inf"/"nan" forms, so it
    // reads a copy of exactly the decimal part.
    size_t length = size_t(end - text);
    // Up to 63 characters fit here with their terminator; a longer number goes through the string,
    // so no digit is cut off.
    char small[64];
    std::string large;
    char* copy = small;
    if (length >= sizeof(small)) {
        large.assign(text, length);
        copy = large.data();
    } else {
        std::memcpy(small, text, length);
        small[length] = '\0';
    }
    *value = std::strtod(copy, nullptr);
    return end;
}

// An object is the only kind that can fail or run script code. Its primitive value passes through
// this function once more, and as a primitive is never an object, the recursion ends there.
int JS_ToNumber(RValue* result, const RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        RValue_SetReal(result, value->val);
        return JS_RESULT_DONE;
    case VALUE_STRING: {
        const char* text = RValue_GetStringPtr(value);
        // A string value without a text pointer counts as empty, hence 0.
        RValue_SetReal(result, text != nullptr ? StringToNumber(text) : 0.0);
        return JS_RESULT_DONE;
    }
    // The assignment below does not release what `result` held, so callers must pass one that owns
    // nothing, such as a fresh real.
    case VALUE_UNDEFINED:
        *result = JS_NaNValue;
        return JS_RESULT_DONE;
    case VALUE_NULL:
        RValue_SetReal(result, 0.0);
        return JS_RESULT_DONE;
    case VALUE_INT32:
        RValue_SetReal(result, double(value->v32));
        return JS_RESULT_DONE;
    case VALUE_INT64:
        // Beyond 2^53 a double cannot hold every integer: 9007199254740993 becomes
        // 9007199254740992.
        RValue_SetReal(result, double(value->v64));
        return JS_RESULT_DONE;
    case VALUE_OBJECT: {
        RValue primitive;
        // It has to be a valid value from the start, since F_JS_ToPrimitive releases its target
        // before writing, and the release below also runs after a failure.
        RValue_SetUndefined(&primitive);
        int code = F_JS_ToPrimitive(&primitive, value, VALUE_REAL);
        if (code == JS_RESULT_DONE)
            code = JS_ToNumber(result, &primitive) == JS_RESULT_DONE ? JS_RESULT_DONE
                                                                     : JS_RESULT_FAILED;
        RValue_Release(&primitive);
        return code;
    }
    default:
        return JS_RESULT_DONE;
    }
}

double JS_ToInteger(const RValue* value)
{
    RValue number;
    // The preset 0 is what remains for kinds that JS_ToNumber leaves unwritten.
    RValue_SetReal(&number, 0.0);
    if (JS_ToNumber(&number, value) != JS_RESULT_DONE || RValue_Kind(&number) != VALUE_REAL)
        return 0.0;
    const double x = number.val;
    if (std::isnan(x)) return 0.0;
    if (std::isinf(x) || x == 0.0) return x;
    // Flooring the magnitude rounds toward zero: -2.7 gives -floor(2.7) = -2, where a plain floor
    // would give -3.
    return x < 0 ? -std::floor(-x) : std::floor(x);
}

namespace {

// The low 32 bits of the number truncated toward zero; 0 for NaN, the
// infinities and magnitudes of 2^63 and above.
uint32_t Low32(double x)
{
    // Casting a double outside the int64 range is undefined behaviour, so such values must be
    // turned away before the cast.
    if (!std::isfinite(x) || std::fabs(x) >= 9223372036854775808.0) return 0;
    // Going through int64 keeps negative numbers in two's complement: -1 gives 0xFFFFFFFF, and
    // 4294967301, which is 2^32 + 5, gives 5.
    return uint32_t(uint64_t(int64_t(std::trunc(x))));
}

// Reads the same low 32 bits in one of two ways: 4294967295 becomes -1 when signed and stays
// 4294967295 when unsigned.
int ToWord(RValue* out, const RValue* value, bool isSigned)
{
    RValue number;
    RValue_SetReal(&number, 0.0);
    const int code = JS_ToNumber(&number, value);
    if (code != JS_RESULT_DONE) {
        RValue_Release(&number);
        return code;
    }
    const uint32_t u = Low32(RValue_Kind(&number) == VALUE_REAL ? number.val : 0.0);
    RValue_SetReal(out, isSigned ? double(int32_t(u)) : double(u));
    return JS_RESULT_DONE;
}

} // namespace

int JS_ToInt32(RValue* out, const RValue* value)
{
    return ToWord(out, value, true);
}

int JS_ToUint32(RValue* out, const RValue* value)
{
    return ToWord(out, value, false);
}

void JS_ToUint16(RValue* out, const RValue* value)
{
    RValue number;
    RValue_SetReal(&number, 0.0);
    // The code is dropped: after a failed conversion `number` still holds 0. An exception thrown
    // on the way keeps unwinding, so a caller that must know has to ask JS_Unwinding. In range
    // terms, -1 gives 65535 and 65537 gives 1.
    JS_ToNumber(&number, value);
    RValue_SetReal(out, double(Low32(RValue_Kind(&number) == VALUE_REAL ? number.val : 0.0) & 0xFFFFu));
}

// Decides both whether F_JS_ToPrimitive copies a value as it is and whether JS_Object_DefaultValue
// accepts a method's answer, so adding a kind here changes both.
bool JS_IsPrimitive(const RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL:
        return true;
    default:
        return false;
    }
}

bool JS_ToBoolean(const RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
        // NaN needs its own test because it compares unequal to 0. Minus zero equals 0 and is
        // false.
        return !(value->val == 0.0 || std::isnan(value->val));
    case VALUE_INT32:
        return value->v32 != 0;
    case VALUE_INT64:
        return value->v64 != 0;
    case VALUE_STRING: {
        const char* text = RValue_GetStringPtr(value);
        // Only emptiness counts, so the text "0" is true.
        return text != nullptr && text[0] != '\0';
    }
    // No method is asked, so even a Boolean object that wraps false is true.
    case VALUE_OBJECT:
        return true;
    case VALUE_BOOL:
        return value->val != 0.0;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return false;
    default:
        Error_Fatal("unhandled type (%d) for JS_ToBoolean", int(RValue_Kind(value)));
        return false;
    }
}

JS_StringWrapRoutine g_pJSStringWrap = nullptr;

namespace {

// A wrapper of a primitive value: class name, prototype (the Object
// prototype until the built-in objects set theirs) and the value.
VVObjectBase* MakeWrapper(const char* className, VVObjectBase* prototype, const RValue* primitive)
{
    VVObjectBase* wrapper = JS_NewPlainObject();
    // The pointer is stored, not the characters, so the name must outlive the object; the callers
    // here pass string literals.
    wrapper->m_className = className;
    if (prototype != nullptr) wrapper->m_pPrototype = prototype;
    VVObjectBase_SetValueVar(wrapper, "[[PrimitiveValue]]", primitive, 0);
    return wrapper;
}

} // namespace

void JS_Boolean_Construct(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue value;
    RValue_SetBool(&value, argc > 0 && JS_ToBoolean(&args[0]));
    VVObjectBase* wrapper = MakeWrapper("Boolean", g_pJSBooleanPrototype, &value);
    // Its own prototype-shaped object, whose "constructor" leads back to it.
    VVObjectBase* own = JS_NewPlainObject();
    VVObjectBase_SetObjectVar(own, "constructor", wrapper, 6);
    RValue* slot = VVObjectBase_GetSlotByIndex(wrapper, 0);
    RValue_Release(slot);
    JS_SetObjectValue(slot, own);
    slot->flags = 6;
    RValue_Release(&result);
    JS_SetObjectValue(&result, wrapper);
}

int F_JS_ToObject(RValue* out, const RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_OBJECT:
        if (value->pObj == nullptr) return JS_RESULT_FAILED;
        RValue_Release(out);
        JS_SetObjectValue(out, value->pObj);
        return JS_RESULT_DONE;
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64: {
        RValue number;
        // Integers are widened first, so the "[[PrimitiveValue]]" of a Number object made here is
        // a real whichever of the three kinds came in.
        JS_ToNumber(&number, value);
        VVObjectBase* wrapper = MakeWrapper("Number", g_pJSNumberPrototype, &number);
        // Released only after the wrapper is built, so that `value` is still readable if `out`
        // names the same cell.
        RValue_Release(out);
        JS_SetObjectValue(out, wrapper);
        return JS_RESULT_DONE;
    }
    case VALUE_STRING: {
        // The maker is used only when the String prototype exists too; with either one missing, a
        // plain wrapper is made.
        VVObjectBase* wrapper = g_pJSStringWrap != nullptr && g_pJSStringPrototype != nullptr
                                    ? g_pJSStringWrap(value)
                                    : MakeWrapper("String", g_pJSStringPrototype, value);
        RValue_Release(out);
        JS_SetObjectValue(out, wrapper);
        return JS_RESULT_DONE;
    }
    case VALUE_BOOL: {
        // The constructor wants a writable argument, so it gets a copy of the cell. A bool owns
        // nothing, so the copy needs no release.
        RValue argument = *value;
        JS_Boolean_Construct(*out, nullptr, nullptr, 1, &argument);
        return JS_RESULT_DONE;
    }
    default:
        return JS_RESULT_FAILED;
    }
}

int F_JS_ToPrimitive(RValue* out, const RValue* value, uint32_t hint)
{
    if (JS_IsPrimitive(value)) {
        // Copying before the release allows `out` and `value` to be the same cell.
        RValue copy;
        RValue_CopyConstruct(&copy, value);
        RValue_Release(out);
        *out = copy;
        return JS_RESULT_DONE;
    }
    if (RValue_Kind(value) == VALUE_OBJECT && value->pObj != nullptr)
        return JS_Object_DefaultValue(value->pObj, out, hint);
    Error_Fatal("unhandled type for F_JS_ToPrimitive (%d)", int(RValue_Kind(value)));
    return JS_RESULT_FAILED;
}

// Tries two methods in the order that the hint sets. A missing method, or one that answers with an
// object, leads on to the next; the first primitive answer wins, and without one the result is 1.
// An exception ends the search at once, so the second method is not called while it unwinds.
int JS_Object_DefaultValue(VVObjectBase* object, RValue* out, uint32_t hint)
{
    bool stringFirst = hint == VALUE_STRING;
    if (hint != VALUE_STRING && hint != VALUE_REAL && hint != VALUE_INT32 && hint != VALUE_INT64)
        stringFirst = object->m_className != nullptr && std::strcmp(object->m_className, "Date") == 0;
    const char* const order[2] = {stringFirst ? "toString" : "valueOf",
                                  stringFirst ? "valueOf" : "toString"};
    for (const char* name : order) {
        RValue method;
        RValue_SetUndefined(&method);
        if (JS_Get(object, &method, name) == JS_RESULT_UNWINDING) {
            RValue_Release(&method);
            return JS_RESULT_UNWINDING;
        }
        if (!JS_IsCallable(&method)) {
            RValue_Release(&method);
            continue;
        }
        RValue result;
        RValue_SetUndefined(&result);
        const int code = JS_CallIfCallable(object, &result, &method, 0, nullptr);
        // Released before the code is examined, so that every way out below is covered.
        RValue_Release(&method);
        if (code == JS_RESULT_UNWINDING) {
            RValue_Release(&result);
            return JS_RESULT_UNWINDING;
        }
        if (JS_IsPrimitive(&result)) {
            // The cell is moved: `out` takes over what `result` owned, which is why `result` is
            // not released on this path.
            RValue_Release(out);
            *out = result;
            return JS_RESULT_DONE;
        }
        RValue_Release(&result);
    }
    return JS_RESULT_FAILED;
}

int JS_ToString(RValue* out, const RValue* value)
{
    // Unlike in F_JS_ToPrimitive, `out` is cleared before `value` is read, so the two must be
    // different cells.
    RValue_Release(out);
    out->kind = VALUE_UNSET;
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64: {
        const double x = RValue_ToReal(const_cast<RValue*>(value));
        char text[256];
        // These cases are settled before Number_ToText is reached. The test for zero also drops
        // the sign of -0, which reads "0".
        if (std::isnan(x)) std::strcpy(text, "NaN");
        else if (std::isinf(x)) std::strcpy(text, x > 0 ? "Infinity" : "-Infinity");
        else if (x == 0.0) std::strcpy(text, "0");
        else Number_ToText(text, &x, 0, sizeof text);
        RValue_SetString(out, text);
        return JS_RESULT_DONE;
    }
    case VALUE_STRING:
        RValue_CopyConstruct(out, value);
        return JS_RESULT_DONE;
    case VALUE_UNDEFINED:
        RValue_SetString(out, "undefined");
        return JS_RESULT_DONE;
    case VALUE_NULL:
        RValue_SetString(out, "null");
        return JS_RESULT_DONE;
    case VALUE_BOOL:
        RValue_SetString(out, value->val != 0.0 ? "true" : "false");
        return JS_RESULT_DONE;
    case VALUE_OBJECT: {
        RValue primitive;
        RValue_SetUndefined(&primitive);
        const int code = F_JS_ToPrimitive(&primitive, value, VALUE_STRING);
        // The value is primitive by now, so this recursion goes one level deep. After a failure
        // `out` stays unset and only the code says why.
        if (code == JS_RESULT_DONE) JS_ToString(out, &primitive);
        RValue_Release(&primitive);
        return code;
    }
    default:
        RValue_SetString(out, "[[unknown]]");
        return JS_RESULT_DONE;
    }
}
