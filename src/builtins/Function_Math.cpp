/*
 * Holds the comparison tolerance and its range-checked setter.
 */
#include "builtins/Function_Math.h"

double g_MathEpsilon = 1e-10;

void Math_SetEpsilon(double epsilon)
{
    // Negated so that NaN is refused too.
    if (!(epsilon >= 0.0 && epsilon < 1.0)) return;
    g_MathEpsilon = epsilon == 0.0 ? 1e-11 : epsilon;
}
