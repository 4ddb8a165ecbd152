// The numeric builtins of game code and the plain entry points the compiled
// game calls without value wrapping. Every random draw comes from the one
// generator of foundation/Random.h. Main thread only.
#pragma once

#include <cstdint>

struct RValue;

// The math tolerance: numbers closer than this compare equal. Compiled game
// code passes it to RValue_Compare and reads it for plain-number comparisons.
extern double g_MathEpsilon;  // 1e-10 at start

// math_set_epsilon's rule: taken when 0 <= e < 1, 0 meaning 1e-11.
void Math_SetEpsilon(double epsilon);

// π as the single-precision builtins and the degree conversions use it:
// rounded to single precision, widened back.
constexpr double kMathPiSingle = double(3.14159265358979323846f);

// Entry points of the compiled game.
double Math_Abs(double x);
// A real in [lo, hi) for the smaller and larger bound.
double Math_RandomRange(double a, double b);
// An integer in [0, n] (n >= 0) or [n, 0]; two generator outputs per draw.
int64_t Math_IRandom(int32_t n);
// An integer in [lo, hi], both ends included, the bounds in either order.
int32_t Math_IRandomRange(int32_t a, int32_t b);
// Degrees from the first point to the second, counter-clockwise with y down.
float Math_PointDirection(float x1, float y1, float x2, float y2);
// The components of a step of length len in direction dir (degrees); a
// result within 0.0001 of an integer is cut to it.
float Math_LengthdirX(float len, float dir);
float Math_LengthdirY(float len, float dir);
double Math_DegToRad(double degrees);
// Makes result a copy of one of the count values (count >= 1), picked at
// random; its old content is released first.
RValue& Math_ChooseFromArgs(RValue& result, int32_t count, RValue** values);

// Builtin registrar run by InitFSLFunctions.
void Function_Math_Register();
