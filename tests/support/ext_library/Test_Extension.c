/* A small shared library that the tests of external calls define functions
   from: reals and texts in every order, many reals, texts back. */
#include <stdio.h>
#include <string.h>

double ext_add(double a, double b) { return a + b; }

double ext_mixed(double a, const char* text, double b, const char* other)
{
    return a * 1000 + (text ? (double)strlen(text) : -1) * 100 + b * 10 + (other ? (double)strlen(other) : -1);
}

static char s_joined[256];

const char* ext_join(const char* a, double n, const char* b)
{
    snprintf(s_joined, sizeof s_joined, "%s-%g-%s", a ? a : "(null)", n, b ? b : "(null)");
    return s_joined;
}

double ext_sum16(double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8,
                 double a9, double a10, double a11, double a12, double a13, double a14, double a15)
{
    return a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5 + 7 * a6 + 8 * a7 + 9 * a8 + 10 * a9 + 11 * a10 +
           12 * a11 + 13 * a12 + 14 * a13 + 15 * a14 + 16 * a15;
}

static int s_calls;
double ext_count(void) { return ++s_calls; }

const char* ext_nothing(void) { return NULL; }
