/*
 * Builds the Math object and the Number constructor with its prototype. Math routines read their
 * arguments through MathNumber and write a real through SetReal; when a conversion fails they
 * return with the result untouched and the exception pending. Plain C functions become script
 * routines through the MathOf template, while routines with several arguments or special cases are
 * written out. The Number routines either convert an argument or read the primitive number held by
 * the object they are called on.
 */
#include <cmath>
#include <cstdint>
#include <limits>

#include "builtins/JS_BuiltinSetup.h"
#include "builtins/JS_Globals.h"
#include "builtins/JS_NumberFormat.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/JS_Library.h"
#include "foundation/JS_Object.h"
#include "foundation/VVObjectBase.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

void SetReal(RValue& result, double value)
{
    // What the result held is given up before it is overwritten, so a string or object reference
    // there is not lost.
    RValue_Release(&result);
    RValue_SetReal(&result, value);
}

// The number of a Math argument: false when the conversion failed (the
// TypeError thrown) or an exception is travelling.
bool MathNumber(const RValue* value, double* out)
{
    RValue number;
    // The preset NaN makes number a valid value to inspect and release even if the conversion
    // writes nothing.
    RValue_SetReal(&number, kJSNaN);
    const int code = JS_ToNumber(&number, value);
    // Throws for a plain failure alone; with the other unfinished code an exception is already on
    // its way. The caller sees false in both cases and must return at once.
    if (code == JS_RESULT_FAILED) JS_ThrowTypeError("NoMessage");
    *out = RValue_Kind(&number) == VALUE_REAL ? number.val : kJSNaN;
    RValue_Release(&number);
    return code == JS_RESULT_DONE;
}

// Makes one script routine per C function named as the template argument. A call without arguments
// gives NaN and leaves the function uncalled; arguments after the first are ignored.
template <double (*Function)(double)>
void MathOf(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    double x = kJSNaN;
    if (argc > 0 && !MathNumber(&args[0], &x)) return;
    SetReal(result, argc > 0 ? Function(x) : kJSNaN);
}

// These wrappers exist because the std functions are overloaded for several types, while a
// template argument has to name a single double-to-double function.
double Abs(double x) { return std::fabs(x); }
double Acos(double x) { return std::acos(x); }
double Asin(double x) { return std::asin(x); }
double Atan(double x) { return std::atan(x); }
double Ceil(double x) { return std::ceil(x); }
double Cos(double x) { return std::cos(x); }
double Exp(double x) { return std::exp(x); }
double Floor(double x) { return std::floor(x); }
double Log(double x) { return std::log(x); }
double Sin(double x) { return std::sin(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Tan(double x) { return std::tan(x); }

void JS_Math_Atan2(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (argc < 2) return SetReal(result, kJSNaN);
    double y = 0, x = 0;
    // The short circuit keeps x from being converted once y has failed, so at most one exception
    // is raised.
    if (!MathNumber(&args[0], &y) || !MathNumber(&args[1], &x)) return;
    SetReal(result, std::atan2(y, x));
}

// max (sign 1) and min (sign -1): the earlier of two equal values stays.
template <int Sign>
void Extreme(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    // Starts at the value that loses to every other: minus infinity for max, plus infinity for
    // min. A call without arguments returns it as is, so max() is -Infinity and min() is Infinity.
    double best = -Sign * kInfinity;
    bool sawNaN = false;
    for (int i = 0; i < argc; ++i) {
        double x = 0;
        if (!MathNumber(&args[i], &x)) return;
        // NaN is remembered and not returned at once, so the later arguments are still converted
        // and can still throw. For max(1, NaN, 3) best ends at 3, but the result is NaN.
        if (std::isnan(x)) sawNaN = true;
        else if (Sign > 0 ? x > best : x < best) best = x;
    }
    SetReal(result, sawNaN ? kJSNaN : best);
}

void JS_Math_Pow(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (argc < 2) return SetReal(result, kJSNaN);
    double x = 0, y = 0;
    // The exponent is converted before the base, so when both would fail the script sees the
    // exponent's exception.
    if (!MathNumber(&args[1], &y) || !MathNumber(&args[0], &x)) return;
    double power = 0;
    // Tested first because C's pow(1, NaN) is 1, where a NaN exponent has to give NaN. The zero
    // exponent comes next and gives 1 even for a NaN base.
    if (std::isnan(y)) power = kJSNaN;
    else if (y == 0) power = 1;
    // Where C gives 1 (a base of one with an infinite exponent), the script
    // language gives NaN.
    else if (std::fabs(x) == 1 && std::isinf(y)) power = kJSNaN;
    else power = std::pow(x, y);
    SetReal(result, power);
}

void JS_Math_Round(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (argc < 1) return SetReal(result, kJSNaN);
    double x = 0;
    if (!MathNumber(&args[0], &x)) return;
    // Read as the builtins read reals: NaN and the infinities are 0.
    if (!std::isfinite(x)) x = 0;
    const double rounded = std::nearbyint(x);
    // The range is checked before the cast because casting an out-of-range double to int32_t is
    // undefined in C++. 3e9 therefore becomes -2147483648. Going through an integer also turns a
    // negative zero, as from -0.25, into plain 0.
    const int32_t whole = rounded >= -2147483648.0 && rounded <= 2147483647.0 ? int32_t(rounded) : INT32_MIN;
    SetReal(result, double(whole));
}

// Receiver check shared by valueOf and toLocaleString. A null return means the TypeError has been
// thrown, so the caller has nothing left to do but return.
VVObjectBase* NumberSelf(CInstance* self)
{
    VVObjectBase* object = JS_ThisObject(self);
    if (JS_IsClass(object, "Number")) return object;
    JS_ThrowTypeError("NoMessage");
    return nullptr;
}

void JS_Number_ValueOf(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    if (VVObjectBase* object = NumberSelf(self)) SetReal(result, JS_PrimitiveNumber(object));
}

void JS_Number_ToLocaleString(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    VVObjectBase* object = NumberSelf(self);
    if (object == nullptr) return;
    RValue number;
    RValue_SetReal(&number, JS_PrimitiveNumber(object));
    // Uses the same number conversion as toString with radix 10, so both methods give the same
    // text.
    JS_ToString(&result, &number);
}

void JS_Number_Call(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    // Number() without arguments is 0, while an undefined that is passed explicitly goes through
    // the conversion below.
    if (argc < 1) return SetReal(result, 0);
    RValue number;
    RValue_SetReal(&number, kJSNaN);
    const int code = JS_ToNumber(&number, &args[0]);
    if (code == JS_RESULT_FAILED) JS_ThrowTypeError("Could not convert to a number");
    if (code != JS_RESULT_DONE) {
        RValue_Release(&number);
        return;
    }
    RValue_Release(&result);
    // The value moves into the result by plain assignment, so number must not be released after
    // this.
    result = number;
}

void JS_Number_Construct(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue number;
    RValue_SetReal(&number, 0);
    // An argument that cannot be converted counts as 0 here, unlike the plain call above, which
    // throws a TypeError.
    if (argc > 0 && JS_ToNumber(&number, &args[0]) != JS_RESULT_DONE) RValue_SetReal(&number, 0);
    if (RValue_Kind(&number) != VALUE_REAL) {
        RValue_Release(&number);
        RValue_SetReal(&number, 0);
    }
    RValue wrapper;
    RValue_SetUndefined(&wrapper);
    // Wraps the primitive, so new Number(5) gives an object holding 5 where Number(5) gives the
    // bare real.
    F_JS_ToObject(&wrapper, &number);
    RValue_Release(&result);
    result = wrapper;
}

} // namespace

void JS_InitMath()
{
    VVObjectBase* math = JS_NewBuiltinObject("Math");
    const struct {
        const char* name;
        double value;
    } constants[] = {
        {"E", 2.718281828459045},     {"LN10", 2.302585092994046},     {"LN2", 0.6931471805599453},
        {"LOG2E", 1.4426950408889634}, {"LOG10E", 0.4342944819032518},  {"PI", 3.141592653589793},
        {"SQRT1_2", 0.7071067811865476}, {"SQRT2", 1.4142135623730951},
    };
    for (const auto& constant : constants) VVObjectBase_SetRealVar(math, constant.name, constant.value, 0);
    // The template instances share the TRoutine signature with the written-out routines, so one
    // table can register both kinds.
    const struct {
        const char* name;
        TRoutine routine;
    } functions[] = {
        {"abs", MathOf<Abs>},     {"acos", MathOf<Acos>},   {"asin", MathOf<Asin>},   {"atan", MathOf<Atan>},
        {"atan2", JS_Math_Atan2}, {"ceil", MathOf<Ceil>},   {"cos", MathOf<Cos>},     {"exp", MathOf<Exp>},
        {"floor", MathOf<Floor>}, {"log", MathOf<Log>},     {"max", Extreme<1>},      {"min", Extreme<-1>},
        {"pow", JS_Math_Pow},     {"random", JS_Math_Random}, {"round", JS_Math_Round}, {"sin", MathOf<Sin>},
        {"sqrt", MathOf<Sqrt>},   {"tan", MathOf<Tan>},
    };
    for (const auto& function : functions) JS_AddMethod(math, function.name, function.routine, 0, 0);
    JS_SetGlobalObjectVar("Math", math);
}

void JS_InitNumber()
{
    VVObjectBase* prototype = JS_NewBuiltinObject("Number");
    // The prototype holds a primitive number of its own, 0, in the slot that the Number methods
    // read from their receiver.
    VVObjectBase_SetRealVar(prototype, "[[PrimitiveValue]]", 0.0, 0);
    g_pJSNumberPrototype = prototype;
    JS_AddMethod(prototype, "toString", JS_Number_ToString, 0);
    JS_AddMethod(prototype, "toLocaleString", JS_Number_ToLocaleString, 0);
    JS_AddMethod(prototype, "valueOf", JS_Number_ValueOf, 0);
    JS_AddMethod(prototype, "toFixed", JS_Number_ToFixed, 1);
    JS_AddMethod(prototype, "toExponential", JS_Number_ToExponential, 1);
    JS_AddMethod(prototype, "toPrecision", JS_Number_ToPrecision, 1);

    CScriptRef* constructor = JS_MakeBuiltinFunction(JS_Number_Call, 0);
    // A plain call runs JS_Number_Call and returns a primitive; with new, this second routine runs
    // and returns a wrapper object.
    constructor->m_construct = JS_Number_Construct;
    // MIN_VALUE is the smallest positive double, the subnormal denorm_min of about 4.9e-324.
    // numeric_limits<double>::min() would give the smallest normal value instead, about 2.2e-308.
    const struct {
        const char* name;
        double value;
    } constants[] = {
        {"MAX_VALUE", std::numeric_limits<double>::max()},
        {"MIN_VALUE", std::numeric_limits<double>::denorm_min()},
        {"NaN", kJSNaN},
        {"NEGATIVE_INFINITY", -kInfinity},
        {"POSITIVE_INFINITY", kInfinity},
    };
    for (const auto& constant : constants) VVObjectBase_SetRealVar(constructor, constant.name, constant.value, 0);
    JS_LinkConstructor("Number", constructor, prototype);
}
