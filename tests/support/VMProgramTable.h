// A table of small programs for the interpreter, each run as written (its
// instructions fused where the loop can) and with every "|" turned into a
// branch that keeps them apart: both runs must give the same, and what they
// give (the result described, or the error reported) must hold the
// expected text.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/RValue.h"
#include "support/ErrorCapture.h"
#include "support/VMRun.h"

struct VMProgramCase {
    const char* what;
    std::string source;
    const char* expected;
};

inline void VM_ExpectPrograms(const std::vector<VMProgramCase>& programs, const std::vector<RValue>& args,
                              ErrorCapture& errors, std::string (*describe)(const RValue&),
                              const std::function<void(const char* what)>& afterEach = {})
{
    for (const VMProgramCase& p : programs) {
        std::string results[2];
        for (int apart = 0; apart < 2; ++apart) {
            RValue r = VM_RunSource(VM_Gaps(p.source, apart != 0), nullptr, nullptr, args);
            const std::string reported = errors.Take();
            results[apart] = reported.empty() ? describe(r) : reported;
            RValue_Release(&r);
            if (afterEach) afterEach(p.what);
        }
        EXPECT_NE(results[0].find(p.expected), std::string::npos) << p.what << ": " << results[0];
        EXPECT_EQ(results[0], results[1]) << p.what << ": fused and apart";
    }
}
