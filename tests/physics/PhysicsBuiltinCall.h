// Physics builtins called by name with real arguments, and their results
// checked, where "no result" (NaN) is an answer of its own.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "support/BuiltinCall.h"

// The builtin's result as a real; NaN when it set none.
inline double CallPhysicsBuiltin(const char* name, CInstance* self, std::vector<double> args)
{
    const RValue result = CallBuiltinReals(name, self, std::move(args));
    return RValue_Kind(&result) == VALUE_REAL ? result.val : NAN;
}

// expected NaN: the builtin must have set no result.
inline void ExpectBuiltinResult(double result, double expected, const char* builtin)
{
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(result)) << builtin << " sets no result, got " << result;
    else
        EXPECT_EQ(result, expected) << builtin;
}

// A builtin called in a case that must be reported.
struct PhysicsBuiltinCase {
    const char* builtin;
    std::vector<double> args;
    const char* report; // found in what was reported, followed by the suffix
    double result;      // NaN: none set
};

template <typename Capture, size_t N>
void ExpectBuiltinCases(const PhysicsBuiltinCase (&cases)[N], CInstance* self, Capture& errors,
                        const std::string& reportSuffix = "")
{
    for (const PhysicsBuiltinCase& c : cases) {
        ExpectBuiltinResult(CallPhysicsBuiltin(c.builtin, self, c.args), c.result, c.builtin);
        const std::string report = errors.Take();
        EXPECT_NE(report.find(c.report + reportSuffix), std::string::npos)
            << c.builtin << ": " << report;
    }
}
