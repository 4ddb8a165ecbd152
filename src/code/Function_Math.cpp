/*
 * Computes the numeric builtins of game code: random draws, rounding, trigonometry, statistics,
 * interpolation and vector geometry. The F_ wrappers read arguments through the VVGet calls, run a
 * small typed core and store the answer in result. Several Math_ functions share those cores, so a
 * plain compiled call and the builtin of the same purpose agree. Two pieces of state outlive a
 * call: g_MathEpsilon and the generator behind the Random_ calls. Every draw advances that
 * generator, so adding, dropping or reordering draws changes all later random results for a given
 * seed.
 */
#include "code/Function_Math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "foundation/RValue.h"
#include "foundation/Random.h"
#include "foundation/Timing.h"

double g_MathEpsilon = 1e-10;

void Math_SetEpsilon(double epsilon)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too;
    // a rejected value leaves the earlier tolerance in force.
    if (!(epsilon >= 0.0 && epsilon < 1.0)) return;
    g_MathEpsilon = epsilon == 0.0 ? 1e-11 : epsilon;
}

namespace {

// Single-precision results this close to 0 are 0, so that sin(pi) and
// cos(degtorad(90)) come out exact.
constexpr float kTrigSnap = 0.00001f;
// lengthdir results this close to an integer are that integer.
constexpr float kLengthdirSnap = 0.0001f;

// 2^63 is exact as a double while INT64_MAX is not, so range checks against it must exclude the
// upper end and may include the lower.
constexpr double kInt64Limit = 9223372036854775808.0;  // 2^63

// The narrowing comes first, so the threshold is applied to the value that is returned. The
// single-precision pi lies slightly above pi, so its sine is about -0.00000009, which becomes 0.
// NaN fails the comparison and passes through.
float Snap(double value)
{
    const float single = float(value);
    return std::fabs(single) < kTrigSnap ? 0.0f : single;
}

float DegreesToRadians(float degrees)
{
    // The product and quotient are worked in double and rounded once at the end, so 180 degrees
    // gives exactly the single-precision pi.
    return float(double(degrees) * kMathPiSingle / 180.0);
}

float RadiansToDegrees(double radians)
{
    // The divisor is the single-precision pi although the angle is a full double. An angle of pi
    // comes to about 179.999995, which the final rounding to float turns into 180.
    return float(radians * 180.0 / kMathPiSingle);
}

// The core integer draw: two generator outputs make a 63-bit number (the first
// the low word), taken modulo the magnitude; a magnitude of 0 stands for the
// whole 64-bit range.
int64_t Draw(uint64_t magnitude, bool negative)
{
    // The two outputs are taken in separate statements because the order of calls within one
    // expression is not fixed, and swapping the words would change every seeded sequence.
    const uint64_t low = Random_Next();
    // Dropping the top bit keeps the joined number below 2^63, so both the conversion to int64_t
    // and the negation in the return are free of overflow.
    const uint64_t high = Random_Next() & 0x7FFFFFFFu;
    // The substitute for 0 avoids a division by zero; being larger than any 63-bit number, it
    // leaves the draw unchanged.
    const uint64_t drawn = ((high << 32) | low) % (magnitude == 0 ? UINT64_MAX : magnitude);
    return negative ? -int64_t(drawn) : int64_t(drawn);
}

// irandom: the draw of n + 1 (n - 1 for negative n), so both 0 and n may come.
// Unsigned arithmetic keeps the ends of the 64-bit range defined.
int64_t IRandom(int64_t n)
{
    // For n = 5 the magnitude is 6 and the draw gives 0 to 5; for n = -3 it is 4 and gives 0 down
    // to -3. With n = 0 the answer is 0, yet two generator outputs are still used up.
    const bool negative = n < 0;
    const uint64_t magnitude = (negative ? 0 - uint64_t(n) : uint64_t(n)) + 1;
    return Draw(magnitude, negative);
}

int64_t IRandomRange(int64_t a, int64_t b)
{
    // For bounds 10 and 7, lo is 7 and the span 10 - 7 + 1 = 4, so a draw of 0 to 3 lands on 7 to
    // 10. The unsigned span wraps to 0 for the full 64-bit range, the case Draw treats specially.
    const int64_t lo = std::min(a, b);
    const int64_t hi = std::max(a, b);
    return int64_t(uint64_t(lo) + uint64_t(Draw(uint64_t(hi) - uint64_t(lo) + 1, false)));
}

// The clock reading and the timing start's raw counter mixed into 32 bits.
uint32_t SeedFromClock()
{
    const int64_t t = Timing_Time() + Timing_StartCounter();
    const uint32_t lo = uint32_t(t);
    const uint32_t hi = uint32_t(uint64_t(t) >> 32);
    // The last two terms together are lo with its 16-bit halves swapped, which carries the
    // fast-changing low bits into the upper half of the seed. With t = 0x00012345 the result is
    // 0x23442344.
    return (hi + lo) ^ (uint32_t(t >> 16) & 0xFFFFu) ^ (lo << 16);
}

// Through a 64-bit integer, so that a rounded zero is a positive one. A value
// outside that range (2^53 and beyond already have no fraction) and NaN come
// back as they are.
double RoundHalfEven(double x)
{
    // The negated test also catches NaN; converting it or an out-of-range value to int64_t would
    // be undefined.
    if (!(x >= -kInt64Limit && x < kInt64Limit)) return x;
    // Ties go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    // For -0.4 the rounded -0.0 becomes a plain 0 on its way through the integer.
    return double(int64_t(std::nearbyint(x)));
}

double Sign(double x)
{
    // NaN fails both comparisons and therefore gives 0.
    return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0);
}

double Frac(double x)
{
    double whole;
    // The split truncates toward zero, so the fraction keeps the sign of x: -2.75 gives -0.75, not
    // 0.25.
    return std::modf(x, &whole);
}

// These one-line functions give each operation a single double(double) address, which the
// templates below need as an argument; the std names are overloaded. They check no domain, so
// Ln(0) is minus infinity and Ln of a negative number is NaN.
double Ln(double x) { return std::log(x); }
double Log2(double x) { return std::log(x) / std::log(2.0); }
double Log10(double x) { return std::log10(x); }
double Exp(double x) { return std::exp(x); }
double Floor(double x) { return std::floor(x); }
double Ceil(double x) { return std::ceil(x); }
double Abs(double x) { return std::fabs(x); }
double Square(double x) { return x * x; }
// Unlike DegreesToRadians this stays in double throughout, but it uses the same single-precision
// pi, so the two differ only by the final rounding.
double DegToRad(double x) { return x * kMathPiSingle / 180.0; }
double RadToDeg(double x) { return x * 180.0 / kMathPiSingle; }
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
double Asin(double x) { return std::asin(x); }
double Acos(double x) { return std::acos(x); }

// f(x) for one real argument.
template <double (*Fn)(double)>
void F_Real(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The value goes through as a double, with neither the narrowing nor the snap to 0 that F_Trig
    // applies.
    RValue_SetReal(&result, Fn(VVGetReal(args, 0)));
}

// The trigonometric functions of a single-precision argument in radians, or
// in degrees converted first.
template <double (*Fn)(double), bool Degrees>
void F_Trig(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    float x = VVGetFloat(args, 0);
    if (Degrees) x = DegreesToRadians(x);
    // For dcos(90) the converted angle is half the single-precision pi, whose cosine of about
    // -0.00000004 is snapped to 0. The tangent of that angle is a very large finite number and is
    // returned as such.
    RValue_SetReal(&result, Snap(Fn(double(x))));
}

// arcsin and arccos and their degree forms: outside [-1, 1] the error, and 0.
template <double (*Fn)(double), bool Degrees>
void F_InverseTrig(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float x = VVGetFloat(args, 0);
    // NaN takes this branch as well, since it fails both comparisons.
    if (!(x >= -1.0f && x <= 1.0f)) {
        // Only the function pointer is compared, so the degree forms report under the same names
        // as the radian forms.
        Error_ReportRuntime(Fn == Asin ? "Error in function arcsin()." : "Error in function arccos().",
                            false);
        RValue_SetReal(&result, 0.0);
        return;
    }
    const double angle = Fn(double(x));
    // The snap follows the conversion, so for the degree forms its threshold is measured in
    // degrees.
    RValue_SetReal(&result, Snap(Degrees ? double(RadiansToDegrees(angle)) : angle));
}

template <bool Degrees>
void F_Arctan(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const double angle = std::atan(double(VVGetFloat(args, 0)));
    // As in F_InverseTrig, the conversion to degrees precedes the snap.
    RValue_SetReal(&result, Snap(Degrees ? double(RadiansToDegrees(angle)) : angle));
}

template <bool Degrees>
void F_Arctan2(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The vertical component is the first argument, as in std::atan2: darctan2(1, 0) gives 90 and
    // darctan2(0, 1) gives 0. Results run from -180 to 180 degrees.
    const float y = VVGetFloat(args, 0);
    const float x = VVGetFloat(args, 1);
    const double angle = std::atan2(double(y), double(x));
    RValue_SetReal(&result, Snap(Degrees ? double(RadiansToDegrees(angle)) : angle));
}

void F_Sqrt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const double x = VVGetReal(args, 0);
    // NaN is not below 0, so it skips the error and comes out of std::sqrt as NaN.
    if (x < 0.0) {
        // A defined 0 rather than a NaN that would spread through the game's
        // positions and speeds.
        Error_ReportRuntime("Cannot apply sqrt to negative number.", false);
        RValue_SetReal(&result, 0.0);
        return;
    }
    RValue_SetReal(&result, std::sqrt(x));
}

void F_Power(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The base is read into a local so that the arguments are converted in order; two calls inside
    // one argument list would have no fixed order. A negative base with a fractional exponent
    // gives NaN.
    const double x = VVGetReal(args, 0);
    RValue_SetReal(&result, std::pow(x, VVGetReal(args, 1)));
}

// logn(n, x)
void F_Logn(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const double n = VVGetReal(args, 0);
    // The change of base: logn(2, 8) is ln 8 / ln 2, about 3. A base of 1 makes the divisor 0 and
    // the result non-finite.
    RValue_SetReal(&result, std::log(VVGetReal(args, 1)) / std::log(n));
}

void F_Random(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The unit draw is scaled by the argument, so a negative argument gives results from 0
    // downwards, and an argument of 0 still advances the generator.
    RValue_SetReal(&result, Random_Real(1.0) * VVGetReal(args, 0));
}

void F_RandomRange(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const double a = VVGetReal(args, 0);
    RValue_SetReal(&result, Math_RandomRange(a, VVGetReal(args, 1)));
}

void F_IRandom(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The argument becomes an integer before the draw. The answer goes back as a double, which
    // holds whole numbers exactly only up to 2^53.
    RValue_SetReal(&result, double(IRandom(VVGetInt64(args, 0))));
}

void F_IRandomRange(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int64_t a = VVGetInt64(args, 0);
    RValue_SetReal(&result, double(IRandomRange(a, VVGetInt64(args, 1))));
}

void F_RandomUseOldVersion(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Zero and negative arguments both switch the old version off.
    Random_SetOldVersion(VVGetInt32(args, 0) > 0);
    RValue_SetReal(&result, 0.0);
}

void F_RandomSetSeed(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Random_SetSeed(VVGetUint32(args, 0));
    RValue_SetReal(&result, 0.0);
}

void F_RandomGetSeed(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, double(Random_GetSeed()));
}

void F_Randomize(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // Hands back the value returned by Random_SetSeed, whereas random_set_seed answers 0.
    RValue_SetReal(&result, double(Random_SetSeed(SeedFromClock())));
}

void F_Choose(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Math_ChooseFromArgs needs at least one value, so an empty call must be answered here.
    if (argc <= 0 || argv == nullptr) {
        RValue_SetReal(&result, 0.0);
        return;
    }
    // The shared picker takes an array of pointers. These point into argv and serve only for the
    // duration of this call.
    std::vector<RValue*> values(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i) values[size_t(i)] = &argv[i];
    Math_ChooseFromArgs(result, argc, values.data());
}

// min and max: a copy of the first argument whose real is the smallest
// (largest); the first of equal values wins and keeps its kind.
template <bool Largest>
void F_MinMax(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (args.Count() == 0) {
        RValue_SetReal(&result, 0.0);
        return;
    }
    int winner = 0;
    double best = VVGetReal(args, 0);
    for (int i = 1; i < args.Count(); ++i) {
        const double value = VVGetReal(args, i);
        // The strict comparison is what lets the first of equals win: in min(3, 1, 1) the winner
        // is index 1. A NaN in first place is never displaced, and a later NaN never wins.
        if (Largest ? value > best : value < best) {
            best = value;
            winner = i;
        }
    }
    // Copies the original argument rather than storing best, which would turn the result into a
    // real.
    RValue_Assign(&result, &args[winner]);
}

void F_Mean(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    double sum = 0.0;
    for (int i = 0; i < args.Count(); ++i) sum += VVGetReal(args, i);
    // The count is tested first because an empty call would otherwise divide 0 by 0.
    RValue_SetReal(&result, args.Count() > 0 ? sum / args.Count() : 0.0);
}

// The element at count / 2 of the sorted reals: the upper middle of an even count.
void F_Median(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (args.Count() == 0) {
        RValue_SetReal(&result, 0.0);
        return;
    }
    std::vector<double> values(size_t(args.Count()));
    for (int i = 0; i < args.Count(); ++i) values[size_t(i)] = VVGetReal(args, i);
    auto middle = values.begin() + args.Count() / 2;
    // Only the middle element has to reach its sorted place, so a full sort is not needed. For 5,
    // 1, 4, 2 the index is 4 / 2 = 2, and the sorted order 1, 2, 4, 5 gives 4.
    std::nth_element(values.begin(), middle, values.end());
    RValue_SetReal(&result, *middle);
}

void F_Clamp(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const double x = VVGetReal(args, 0);
    const double lo = VVGetReal(args, 1);
    const double hi = VVGetReal(args, 2);
    // The upper bound is applied last and so wins when the bounds are reversed: clamp(5, 10, 0)
    // gives 0. A NaN x also ends as hi, because std::min keeps its first argument when the
    // comparison fails.
    RValue_SetReal(&result, std::min(hi, std::max(x, lo)));
}

void F_Lerp(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const double a = VVGetReal(args, 0);
    const double b = VVGetReal(args, 1);
    const double t = VVGetReal(args, 2);
    // t is not limited to 0..1, so values outside extrapolate: lerp(10, 20, 1.5) gives 25.
    RValue_SetReal(&result, a + t * (b - a));
}

// Each coordinate difference, the sum of squares and the root rounded to
// single precision in turn.
float Distance(std::initializer_list<float> differences)
{
    double sum = 0.0;
    for (float d : differences) sum += double(d) * double(d);
    return float(std::sqrt(double(float(sum))));
}

void F_PointDistance(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float x1 = VVGetFloat(args, 0);
    const float y1 = VVGetFloat(args, 1);
    const float x2 = VVGetFloat(args, 2);
    const float y2 = VVGetFloat(args, 3);
    // The coordinates are already floats when subtracted, so positions closer together than single
    // precision can tell apart have distance 0.
    RValue_SetReal(&result, Distance({x2 - x1, y2 - y1}));
}

void F_PointDistance3D(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    float v[6];
    for (int i = 0; i < 6; ++i) v[i] = VVGetFloat(args, i);
    // The arguments are two whole points in turn, x, y, z and then x, y, z, hence the offset of 3
    // between partners.
    RValue_SetReal(&result, Distance({v[3] - v[0], v[4] - v[1], v[5] - v[2]}));
}

void F_PointDirection(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float x1 = VVGetFloat(args, 0);
    const float y1 = VVGetFloat(args, 1);
    const float x2 = VVGetFloat(args, 2);
    const float y2 = VVGetFloat(args, 3);
    RValue_SetReal(&result, Math_PointDirection(x1, y1, x2, y2));
}

template <float (*Component)(float, float)>
void F_Lengthdir(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float len = VVGetFloat(args, 0);
    RValue_SetReal(&result, Component(len, VVGetFloat(args, 1)));
}

void F_DotProduct(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    double v[4];
    for (int i = 0; i < 4; ++i) v[i] = VVGetReal(args, i);
    // Worked in double, unlike the normalised form. The arguments are x1, y1, x2, y2, so 1, 2, 3,
    // 4 gives 4 * 2 + 3 * 1 = 11.
    RValue_SetReal(&result, v[3] * v[1] + v[2] * v[0]);
}

void F_DotProduct3D(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    double v[6];
    for (int i = 0; i < 6; ++i) v[i] = VVGetReal(args, i);
    // The brackets fix the order of addition, x and y before z, which can affect the last bits of
    // the sum.
    RValue_SetReal(&result, v[5] * v[2] + (v[4] * v[1] + v[3] * v[0]));
}

// The dot product of two vectors of Dimensions single-precision coordinates
// (the first vector's, then the second's) over the product of their lengths.
// A vector of length 0 gives a non-finite result.
template <int Dimensions>
void F_DotProductNormalised(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    double a[Dimensions], b[Dimensions];
    for (int i = 0; i < Dimensions; ++i) a[i] = VVGetFloat(args, i);
    for (int i = 0; i < Dimensions; ++i) b[i] = VVGetFloat(args, Dimensions + i);
    double dot = 0.0, squaresA = 0.0, squaresB = 0.0;
    for (int i = 0; i < Dimensions; ++i) {
        dot += b[i] * a[i];
        squaresA += a[i] * a[i];
        squaresB += b[i] * b[i];
    }
    // Each length is rounded to single precision as in Distance while the dot product stays in
    // double, so parallel vectors can come out slightly off 1. For (3, 4) with itself the result
    // is exactly 25 / (5 * 5) = 1.
    const float lengthA = float(std::sqrt(double(float(squaresA))));
    const float lengthB = float(std::sqrt(double(float(squaresB))));
    RValue_SetReal(&result, dot / (double(lengthA) * double(lengthB)));
}

// angle_difference(a, b): a - b in degrees, brought into [-180, 180).
void F_AngleDifference(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float a = VVGetFloat(args, 0);
    const float b = VVGetFloat(args, 1);
    float d = a - b;
    // The first reduction brings d within 360 of 0, so that adding 540 always makes it positive;
    // fmod keeps the sign of its operand. For 10 and 350, d = -340, then 200, then 20. For d =
    // -1000 the steps are -280, 260 and 80; without this line the answer would be -280.
    d = float(std::fmod(double(d), 360.0));
    d = float(std::fmod(double(d) + 540.0, 360.0));
    RValue_SetReal(&result, double(d) - 180.0);
}

// Leaves result untouched, and a value that Math_SetEpsilon rejects is ignored without an error.
void F_MathSetEpsilon(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Math_SetEpsilon(VVGetReal(args, 0));
}

void F_MathGetEpsilon(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, g_MathEpsilon);
}

} // namespace

double Math_Abs(double x)
{
    return std::fabs(x);
}

double Math_RandomRange(double a, double b)
{
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    // With bounds 10 and 4, a unit draw of 0.25 gives 4 + 0.25 * 6 = 5.5. Equal bounds return that
    // bound but still use up a draw.
    return lo + Random_Real(1.0) * (hi - lo);
}

int64_t Math_IRandom(int32_t n)
{
    // The argument widens to 64 bits, so adding 1 to the largest 32-bit value cannot overflow.
    return IRandom(n);
}

// The drawn value lies between two 32-bit bounds, so narrowing it back loses nothing.
int32_t Math_IRandomRange(int32_t a, int32_t b)
{
    // In 64 bits: the span of the whole 32-bit range does not fit 32.
    return int32_t(IRandomRange(a, b));
}

float Math_PointDirection(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    // Vertical directions are answered with exact constants: down is 270 and up is 90, because y
    // grows downwards. Two equal points give 0.
    if (dx == 0.0f) return dy > 0.0f ? 270.0f : (dy < 0.0f ? 90.0f : 0.0f);
    const float a = RadiansToDegrees(std::atan2(double(dy), double(dx)));
    // With y down atan2 turns clockwise, so the angle is mirrored and negative results avoided: a
    // step of (1, 1) has a = 45 and gives 315, while (1, -1) has a = -45 and gives 45.
    return a <= 0.0f ? -a : 360.0f - a;
}

namespace {

// The fraction is measured from the integer on the side of zero, so 3.00005 becomes 3 while
// 2.99995 is returned as it is.
float SnapToInteger(float v)
{
    float whole;
    const float fraction = std::modf(v, &whole);
    return std::fabs(fraction) < kLengthdirSnap ? whole : v;
}

} // namespace

float Math_LengthdirX(float len, float dir)
{
    const float c = float(std::cos(double(DegreesToRadians(dir))));
    // The snap comes after the scaling, so the rounding error it must absorb grows with len: at 90
    // degrees a length of 10 gives 0, but a length of 10000 leaves about -0.0004.
    return SnapToInteger(c * len);
}

float Math_LengthdirY(float len, float dir)
{
    const float s = float(std::sin(double(DegreesToRadians(dir))));
    // Negated because y grows downwards: direction 90 with length 10 gives -10, a step up,
    // matching Math_PointDirection.
    return SnapToInteger(-(s * len));
}

double Math_DegToRad(double degrees)
{
    return DegToRad(degrees);
}

RValue& Math_ChooseFromArgs(RValue& result, int32_t count, RValue** values)
{
    int32_t pick = Random_IRandom(count);
    // Folds a draw equal to count onto the last value, so the index stays inside the array.
    if (pick > count - 1) pick = count - 1;
    RValue_Assign(&result, values[pick]);
    return result;
}

// Binds the routines above to their names in the "Math.." table.
void Function_Math_Register()
{
    Function_Bind("random", F_Random);
    Function_Bind("random_range", F_RandomRange);
    Function_Bind("irandom", F_IRandom);
    Function_Bind("irandom_range", F_IRandomRange);
    Function_Bind("random_use_old_version", F_RandomUseOldVersion);
    Function_Bind("random_set_seed", F_RandomSetSeed);
    Function_Bind("random_get_seed", F_RandomGetSeed);
    Function_Bind("randomize", F_Randomize);
    // Both spellings share one routine, as do the normalised and normalized names further down.
    Function_Bind("randomise", F_Randomize);
    Function_Bind("abs", F_Real<Abs>);
    Function_Bind("round", F_Real<RoundHalfEven>);
    Function_Bind("floor", F_Real<Floor>);
    Function_Bind("ceil", F_Real<Ceil>);
    Function_Bind("sign", F_Real<Sign>);
    Function_Bind("frac", F_Real<Frac>);
    Function_Bind("sqrt", F_Sqrt);
    Function_Bind("sqr", F_Real<Square>);
    Function_Bind("exp", F_Real<Exp>);
    Function_Bind("ln", F_Real<Ln>);
    Function_Bind("log2", F_Real<Log2>);
    Function_Bind("log10", F_Real<Log10>);
    Function_Bind("sin", F_Trig<Sin, false>);
    Function_Bind("cos", F_Trig<Cos, false>);
    Function_Bind("tan", F_Trig<Tan, false>);
    Function_Bind("arcsin", F_InverseTrig<Asin, false>);
    Function_Bind("arccos", F_InverseTrig<Acos, false>);
    Function_Bind("arctan", F_Arctan<false>);
    Function_Bind("arctan2", F_Arctan2<false>);
    Function_Bind("dsin", F_Trig<Sin, true>);
    Function_Bind("dcos", F_Trig<Cos, true>);
    Function_Bind("dtan", F_Trig<Tan, true>);
    Function_Bind("darcsin", F_InverseTrig<Asin, true>);
    Function_Bind("darccos", F_InverseTrig<Acos, true>);
    Function_Bind("darctan", F_Arctan<true>);
    Function_Bind("darctan2", F_Arctan2<true>);
    Function_Bind("degtorad", F_Real<DegToRad>);
    Function_Bind("radtodeg", F_Real<RadToDeg>);
    Function_Bind("power", F_Power);
    Function_Bind("logn", F_Logn);
    Function_Bind("min", F_MinMax<false>);
    Function_Bind("max", F_MinMax<true>);
    // The same routines as min and max, so the argument count is not held to three here.
    Function_Bind("min3", F_MinMax<false>);
    Function_Bind("max3", F_MinMax<true>);
    Function_Bind("mean", F_Mean);
    Function_Bind("median", F_Median);
    Function_Bind("choose", F_Choose);
    Function_Bind("clamp", F_Clamp);
    Function_Bind("lerp", F_Lerp);
    Function_Bind("point_distance", F_PointDistance);
    Function_Bind("point_direction", F_PointDirection);
    Function_Bind("lengthdir_x", F_Lengthdir<Math_LengthdirX>);
    Function_Bind("lengthdir_y", F_Lengthdir<Math_LengthdirY>);
    Function_Bind("point_distance_3d", F_PointDistance3D);
    Function_Bind("dot_product", F_DotProduct);
    Function_Bind("dot_product_normalised", F_DotProductNormalised<2>);
    Function_Bind("dot_product_normalized", F_DotProductNormalised<2>);
    Function_Bind("dot_product_3d", F_DotProduct3D);
    Function_Bind("dot_product_3d_normalised", F_DotProductNormalised<3>);
    Function_Bind("dot_product_3d_normalized", F_DotProductNormalised<3>);
    Function_Bind("math_set_epsilon", F_MathSetEpsilon);
    Function_Bind("math_get_epsilon", F_MathGetEpsilon);
    Function_Bind("angle_difference", F_AngleDifference);
}
