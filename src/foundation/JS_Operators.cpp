/*
 * Compares script values and names their types. Strict equality and the type name work from the
 * kinds as they stand, while loose equality and ordering first convert operands through the
 * JS_Conversions functions. Loose equality converts one operand at a time and calls itself on the
 * new pair until the kinds match or no conversion applies. Ordering converts both operands to
 * primitives, then compares two strings by code point and anything else as doubles. Converted
 * operands live in scoped holders, so early returns release them too.
 */
#include "foundation/JS_Operators.h"

#include <cmath>
#include <cstring>

#include "foundation/Error_Report.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/VVObjectBase.h"

namespace {

bool IsNumberKind(uint32_t kind)
{
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64;
}

const char* TextOf(const RValue* v)
{
    // A string value without text reads as empty, so strcmp and strlen never get a null pointer.
    const char* text = RValue_GetStringPtr(v);
    return text != nullptr ? text : "";
}

// Holds a converted operand and releases it on every path.
struct Temporary {
    RValue value;
    // Undefined from the start, so the destructor has a valid value to release even when a
    // conversion stops before writing one.
    Temporary() { RValue_SetUndefined(&value); }
    ~Temporary() { RValue_Release(&value); }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
};

// Code point by code point, as UTF-8 reads.
uint32_t NextCodePoint(const unsigned char*& p)
{
    const uint32_t lead = *p;
    // The terminator gives 0 without advancing, so further calls stay on it.
    if (lead == 0) return 0;
    ++p;
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    uint32_t value = more == 3 ? lead & 0x07 : more == 2 ? lead & 0x0F : more == 1 ? lead & 0x1F : lead;
    // Each continuation byte adds six bits: 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9. A sequence
    // cut short by the terminator ends there instead of reading past it.
    while (more-- > 0 && *p != 0)
        value = (value << 6) | (*p++ & 0x3F);
    return value;
}

bool StringLess(const char* left, const char* right)
{
    const size_t l = std::strlen(left), r = std::strlen(right);
    // Equal strings, or a right side that is a prefix of the left, are not less: "ab" < "a" is
    // false. The next test takes the opposite case, "a" < "ab".
    if (r <= l && std::memcmp(left, right, r) == 0) return false;
    if (l < r && std::memcmp(left, right, l) == 0) return true;
    auto a = reinterpret_cast<const unsigned char*>(left);
    auto b = reinterpret_cast<const unsigned char*>(right);
    for (;;) {
        const uint32_t x = NextCodePoint(a), y = NextCodePoint(b);
        // Well-formed strings that pass both prefix tests differ before either ends. This is
        // reached when different bytes decode alike, as 0xC1 0x81 and "A" both give 0x41.
        if (x == 0 || y == 0) {
            Error_Fatal("I don't think we should get here...");
            return true;
        }
        if (x != y) return x < y;
    }
}

} // namespace

bool JS_StrictEquals(const RValue* a, const RValue* b)
{
    const uint32_t ka = RValue_Kind(a), kb = RValue_Kind(b);
    auto numeric = [](uint32_t k) { return IsNumberKind(k) || k == VALUE_BOOL; };
    // Differing kinds go on only when both are numeric, so the switch on the left kind serves both
    // sides. Bool counts as numeric here: true against 1 compares 1.0 with 1.0.
    if (ka != kb && !(numeric(ka) && numeric(kb))) return false;
    switch (ka) {
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return true;
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: {
        const double x = RValue_ToReal(const_cast<RValue*>(a));
        const double y = RValue_ToReal(const_cast<RValue*>(b));
        return x == y; // NaN is unequal to everything, +0 equals -0
    }
    case VALUE_STRING:
        return std::strcmp(TextOf(a), TextOf(b)) == 0;
    case VALUE_OBJECT:
        return a->pObj == b->pObj;
    // Kinds not listed, unset among them, are unequal even to themselves.
    default:
        return false;
    }
}

// The caller sets out's kind, since no path here does. For true == "1", the bool becomes 1, the
// next call turns "1" into 1, and the third compares two reals.
int JS_EqualityComparison(RValue* out, const RValue* left, const RValue* right)
{
    const uint32_t kl = RValue_Kind(left), kr = RValue_Kind(right);
    if (kl == kr) {
        bool equal = false;
        switch (kl) {
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            equal = true;
            break;
        case VALUE_REAL:
        case VALUE_BOOL:
            equal = left->val == right->val;
            break;
        case VALUE_STRING:
            equal = std::strcmp(TextOf(left), TextOf(right)) == 0;
            break;
        case VALUE_OBJECT:
            equal = left->pObj == right->pObj;
            break;
        default:
            break;
        }
        out->val = equal ? 1.0 : 0.0;
        return JS_RESULT_DONE;
    }
    const bool nullish = (kl == VALUE_UNDEFINED && kr == VALUE_NULL) ||
                         (kl == VALUE_NULL && kr == VALUE_UNDEFINED);
    if (nullish) {
        out->val = 1.0;
        return JS_RESULT_DONE;
    }
    // One holder per call is enough, because each call converts a single operand. It outlives the
    // nested comparison that reads it.
    Temporary converted;
    auto again = [&](bool convertLeft, bool toPrimitive, const char* message) {
        const RValue* source = convertLeft ? left : right;
        const int code = toPrimitive ? F_JS_ToPrimitive(&converted.value, source, VALUE_REAL)
                                     : JS_ToNumber(&converted.value, source);
        // Only a failed conversion raises the TypeError here; other unfinished codes go back to
        // the caller unchanged.
        if (code == JS_RESULT_FAILED) JS_ThrowTypeError(message);
        if (code != JS_RESULT_DONE) return code;
        // The converted operand returns to its own side, so a later failure still names the
        // correct side.
        return convertLeft ? JS_EqualityComparison(out, &converted.value, right)
                           : JS_EqualityComparison(out, left, &converted.value);
    };
    const char* rightNumber = "Failed to convert right-hand-side of == to a number.";
    const char* leftNumber = "Failed to convert left-hand-side of == to a number.";
    if (kl == VALUE_REAL && kr == VALUE_STRING) return again(false, false, rightNumber);
    if (kl == VALUE_STRING && kr == VALUE_REAL) return again(true, false, leftNumber);
    if (kl == VALUE_BOOL) return again(true, false, leftNumber);
    if (kr == VALUE_BOOL) return again(false, false, rightNumber);
    if ((kl == VALUE_STRING || kl == VALUE_REAL) && kr == VALUE_OBJECT)
        return again(false, true, "Failed to convert right-hand-side of == to a primitive.");
    if (kl == VALUE_OBJECT && (kr == VALUE_STRING || kr == VALUE_REAL))
        return again(true, true, "Failed to convert left-hand-side of == to a primitive.");
    // Pairs with no conversion rule are unequal, such as null against 0 or an object against
    // undefined.
    out->val = 0.0;
    return JS_RESULT_DONE;
}

int JS_RelationalComparison(RValue* out, const RValue* left, const RValue* right, bool leftFirst)
{
    out->kind = VALUE_REAL;
    out->flags = 0;
    Temporary a, b;
    const int first = F_JS_ToPrimitive(leftFirst ? &a.value : &b.value, leftFirst ? left : right,
                                       VALUE_REAL);
    // If the first conversion does not finish, the second is skipped and its code carried over, so
    // the checks below cover both. Whatever the order, a holds the left side and b the right.
    const int second = first != JS_RESULT_DONE ? first
                       : F_JS_ToPrimitive(leftFirst ? &b.value : &a.value,
                                          leftFirst ? right : left, VALUE_REAL);
    if (second == JS_RESULT_FAILED) {
        JS_ThrowTypeError("Comparison failed to convert left argument to primitive value.");
        return JS_RESULT_FAILED;
    }
    if (second != JS_RESULT_DONE) return second;
    bool less = false;
    // Text order needs strings on both sides: "10" < "9" is true by code point, but "10" < 9
    // compares 10 with 9 and is false.
    if (RValue_Kind(&a.value) == VALUE_STRING && RValue_Kind(&b.value) == VALUE_STRING) {
        less = StringLess(TextOf(&a.value), TextOf(&b.value));
    } else {
        Temporary x, y;
        RValue_SetReal(&x.value, 0.0);
        RValue_SetReal(&y.value, 0.0);
        JS_ToNumber(&x.value, &a.value);
        JS_ToNumber(&y.value, &b.value);
        const double l = RValue_Kind(&x.value) == VALUE_REAL ? x.value.val : 0.0;
        const double r = RValue_Kind(&y.value) == VALUE_REAL ? y.value.val : 0.0;
        // Undefined rather than 0 lets a caller that negates the answer, as for >=, tell NaN from
        // a plain "not less".
        if (std::isnan(l) || std::isnan(r)) {
            out->v64 = 0;
            out->kind = VALUE_UNDEFINED;
            return JS_RESULT_DONE;
        }
        less = l < r; // the infinities and signed zeros order as IEEE doubles do
    }
    out->val = less ? 1.0 : 0.0;
    return JS_RESULT_DONE;
}

const char* JS_TypeOf(const RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
        return "number";
    case VALUE_STRING:
        return "string";
    case VALUE_UNDEFINED:
    case VALUE_UNSET:
        return "undefined";
    case VALUE_OBJECT:
        // The null test comes first because the object's kind is read through the pointer; a null
        // object pointer answers "object".
        return value->pObj != nullptr && value->pObj->m_objectKind == OBJECT_KIND_FUNCTION
                   ? "function"
                   : "object";
    case VALUE_NULL:
        return "object";
    case VALUE_BOOL:
        return "boolean";
    default:
        return "[[unknown]]";
    }
}
