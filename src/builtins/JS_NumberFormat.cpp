/*
 * Turns the number held by a Number object into text in four forms. The methods settle the radix
 * or digit count first, throwing a RangeError when it is out of range, then send NaN and the
 * infinities to their plain names, and leave finite values to the helpers. The helpers start from
 * printf output and correct it where the script text differs: the exponent is widened, and
 * fixed-point rounding is done by hand on the decimal digits.
 */
#include "builtins/JS_NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "builtins/JS_BuiltinSetup.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/JS_Library.h"

namespace {

void SetText(RValue& result, const std::string& text)
{
    JS_SetResultText(result, text.c_str());
}

// ToString of the number, for NaN, the infinities and radix 10.
void SetNumberText(RValue& result, double x)
{
    RValue number;
    RValue_SetReal(&number, x);
    RValue text;
    RValue_SetUndefined(&text);
    JS_ToString(&text, &number);
    RValue_Release(&result);
    result = text;
}

std::string Printed(const char* format, int digits, double x)
{
    // The first call only measures. The format has to take an int precision and then a double, as
    // "%.*f" does. The second call writes its terminator over the string's own, hence size() + 1.
    const int size = std::snprintf(nullptr, 0, format, digits, x);
    std::string text(size_t(size > 0 ? size : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, digits, x);
    return text;
}

// The exponent of printf's "e" form written with at least three digits.
std::string WideExponent(std::string text)
{
    const size_t e = text.find('e');
    if (e == std::string::npos || e + 2 > text.size()) return text;
    // Skips the 'e' and its sign. For "1.5e+07" the digits start at index 5 and count is 2, so one
    // zero goes in and the text becomes "1.5e+007".
    const size_t digits = e + 2;
    const size_t count = text.size() - digits;
    if (count < 3) text.insert(digits, 3 - count, '0');
    return text;
}

// A fraction-digit count argument in 0..20, or the RangeError thrown.
bool DigitCount(const RValue* argument, double low, const char* refusal, int* out)
{
    const double count = JS_ToInteger(argument);
    // The range is tested on the double, before the cast, so a huge or infinite count is refused
    // and not cast. The lower bound is the caller's: 1 for toPrecision, 0 for the other two.
    if (count < low || count > 20) {
        JS_ThrowRangeError(refusal);
        return false;
    }
    *out = int(count);
    return true;
}

// Fixed-point text with `digits` fraction digits, rounded from the exact
// binary value with ties away from zero (printf alone rounds ties to even).
std::string FixedText(double x, int digits)
{
    // Every digit of the exact value: no double needs more than 1074.
    std::string exact = Printed("%.*f", 1100, std::fabs(x));
    const size_t point = exact.find('.');
    // Keeps the integer part and the digits, and the point only when digits follow it: 2.5 with 0
    // digits keeps just "2".
    const size_t keep = point + size_t(digits) + (digits > 0 ? 1 : 0);
    // The first dropped digit decides alone, because the digits are exact. 1.005 is stored as
    // 1.00499..., so two digits give "1.00", while 2.5 with none sees '5' and gives "3".
    const bool roundUp = exact[point + size_t(digits) + 1] >= '5';
    exact.resize(keep);
    if (roundUp) {
        // Carries leftwards through nines, stepping over the point. 9.99 with one digit is cut to
        // "9.9", turns into "0.0", runs off the front and gets a leading '1': "10.0".
        size_t i = exact.size();
        for (;;) {
            if (i == 0) {
                exact.insert(exact.begin(), '1');
                break;
            }
            --i;
            if (exact[i] == '.') continue;
            if (exact[i] == '9') {
                exact[i] = '0';
                continue;
            }
            ++exact[i];
            break;
        }
    }
    // The digits were made from the magnitude, so the sign returns here. -0.001 with two digits
    // gives "-0.00", but negative zero is not below 0 and gets no sign.
    if (x < 0) exact.insert(exact.begin(), '-');
    return exact;
}

} // namespace

void JS_Number_ToString(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    VVObjectBase* object = JS_ThisObject(self);
    if (!JS_IsClass(object, "Number")) {
        JS_ThrowTypeError("Cannot use Number.prototype.toString on an object which is not of type Number.");
        return;
    }
    const double x = JS_PrimitiveNumber(object);
    // An explicit undefined counts as no radix and means 10.
    const bool radixGiven = argc == 1 && RValue_Kind(&args[0]) != VALUE_UNDEFINED;
    const double radix = radixGiven ? JS_ToInteger(&args[0]) : 10;
    if (radix == 10) return SetNumberText(result, x);
    if (radix < 2 || radix > 36) {
        JS_ThrowRangeError("Number.prototype.toString radix must be between 2 and 36 inclusive.");
        return;
    }
    if (!std::isfinite(x)) return SetNumberText(result, x);
    double integer = 0;
    // Whole part and fraction are converted separately, and the sign is written apart: -255.5
    // becomes "-", 255 and 0.5.
    const double fraction = std::modf(std::fabs(x), &integer);
    std::string text = x < 0 ? "-" : "";
    text += Number_IntegerDigits(integer, int(radix));
    if (fraction != 0) {
        text += '.';
        text += Number_FractionDigits(fraction, int(radix));
    }
    SetText(result, text);
}

void JS_Number_ToFixed(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    int digits = 0;
    if (argc > 0 &&
        !DigitCount(&args[0], 0, "Number.prototype.toFixed fraction digits should be >= 1 and <= 20", &digits))
        return;
    const double x = JS_PrimitiveNumber(JS_ThisObject(self));
    if (std::isnan(x)) return SetText(result, "NaN");
    // From 1e21 on, the ordinary number text is used. This also catches the infinities, so
    // FixedText receives finite values only; NaN had to be handled before, since it fails this
    // comparison.
    if (std::fabs(x) >= 1e21) return SetNumberText(result, x);
    SetText(result, FixedText(x, digits));
}

void JS_Number_ToExponential(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    // Without an argument five fraction digits are written: 12345.678 gives "1.23457e+004".
    int digits = 5;
    if (JS_HasArgument(argc, args, 0) &&
        !DigitCount(&args[0], 0, "Number.prototype.toExponential fraction digits should be >= 1 and <= 20",
                    &digits))
        return;
    const double x = JS_PrimitiveNumber(JS_ThisObject(self));
    if (std::isnan(x)) return SetText(result, "NaN");
    if (std::isinf(x)) return SetNumberText(result, x);
    SetText(result, WideExponent(Printed("%.*e", digits, x)));
}

void JS_Number_ToPrecision(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    const double x = JS_PrimitiveNumber(JS_ThisObject(self));
    if (!JS_HasArgument(argc, args, 0)) return SetNumberText(result, x);
    int precision = 0;
    if (!DigitCount(&args[0], 1, "Number.prototype.toPrecision fraction digits should be > 1 and <= 20", &precision))
        return;
    if (std::isnan(x)) return SetText(result, "NaN");
    if (std::isinf(x)) return SetNumberText(result, x);
    // The g form counts significant digits, drops trailing zeros and changes to an exponent when
    // the number needs more whole digits than the precision: 1234.5 with 2 gives "1.2e+003". 5
    // with 3 prints as "5" and is then padded below to "5.00".
    std::string text = WideExponent(Printed("%.*g", precision, x));
    // A whole number shorter than the precision is padded with zero digits.
    if (text.find('.') == std::string::npos && int(text.size()) < precision)
        text = Printed("%.*f", precision - int(text.size()), x);
    SetText(result, text);
}
