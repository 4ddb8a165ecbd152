// The math tolerance: numbers closer than this compare equal. Compiled game
// code passes it to RValue_Compare and reads it for plain-number comparisons.
#pragma once

extern double g_MathEpsilon;  // 1e-10 at start

// math_set_epsilon's rule: taken when 0 <= e < 1, 0 meaning 1e-11.
void Math_SetEpsilon(double epsilon);
