#include "foundation/JS_Conversions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/RValue.h"
#include "foundation/RefString.h"

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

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

bool IsBlankFrom(const char* p)
{
    return *JS_SkipWhiteSpace(p) == '\0';
}

double StringToNumber(const char* text)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const char* p = JS_SkipWhiteSpace(text);
    if (*p == '\0') return 0.0;

    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        if (HexDigit(*p) < 0) return nan;
        double value = 0.0;
        for (int digit; (digit = HexDigit(*p)) >= 0; ++p)
            value = value * 16.0 + digit;
        return IsBlankFrom(p) ? value : nan;
    }

    const char* word = p;
    if (*word == '+' || *word == '-') ++word;
    if (std::strncmp(word, "Infinity", 8) == 0) {
        double infinity = std::numeric_limits<double>::infinity();
        return IsBlankFrom(word + 8) ? (*p == '-' ? -infinity : infinity) : nan;
    }

    double value;
    const char* end = JS_ReadDecimal(p, &value);
    if (end == p || !IsBlankFrom(end)) return nan;
    return value;
}

} // namespace

const char* JS_SkipWhiteSpace(const char* text)
{
    while (JS_IsWhiteSpace(*text))
        ++text;
    return text;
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

int JS_ToNumber(RValue* result, const RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        RValue_SetReal(result, value->val);
        return JS_RESULT_DONE;
    case VALUE_STRING: {
        const char* text = RValue_GetStringPtr(value);
        RValue_SetReal(result, text != nullptr ? StringToNumber(text) : 0.0);
        return JS_RESULT_DONE;
    }
    case VALUE_UNDEFINED:
        RValue_SetReal(result, std::numeric_limits<double>::quiet_NaN());
        return JS_RESULT_DONE;
    case VALUE_NULL:
        RValue_SetReal(result, 0.0);
        return JS_RESULT_DONE;
    case VALUE_INT32:
        RValue_SetReal(result, double(value->v32));
        return JS_RESULT_DONE;
    case VALUE_INT64:
        RValue_SetReal(result, double(value->v64));
        return JS_RESULT_DONE;
    case VALUE_OBJECT:
        // An object converts through its primitive value, which the object
        // model does not provide yet.
        return JS_RESULT_FAILED;
    default:
        return JS_RESULT_DONE;
    }
}
