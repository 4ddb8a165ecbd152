// One row of a comparison-instruction table: the operands pushed, the typed
// set instruction's suffix and kind, and the answer expected.
#pragma once

#include <string>

struct VMCompareCase {
    const char* what;
    const char* operands;  // pushes A, then B
    const char* types;     // the set's suffix: B's type, then A's
    const char* kind;
    bool expected;
};

// The program that compares the row's operands and returns the answer.
inline std::string VM_ComparisonSource(const VMCompareCase& c)
{
    return std::string(c.operands) + "\nset." + c.types + " " + c.kind + "\nret.b";
}
