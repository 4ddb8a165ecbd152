// The comparison instruction: numbers within the math tolerance, texts by
// their bytes, and the pairs that never compare.
#include <gtest/gtest.h>

#include <string>

#include "code/Function_Math.h"
#include "foundation/RefArray.h"
#include "support/ErrorCapture.h"
#include "support/VMCompareCase.h"
#include "support/VMRun.h"

namespace {

// Checks the comparison instruction by running small sources and reading the bool they return. One
// test feeds a table of operand pairs through VM_ComparisonSource, and the other changes the
// global tolerance around a single run.
class VMCompare : public testing::Test {
protected:
    VMScope vm;
    ErrorCapture errors;
};

using Case = VMCompareCase;

// The int row compares through a wrapped difference: 2147483647 - (-1) becomes -2147483648, so gt
// is false. The tolerance rows differ by 5e-11, which counts as equal: eq, le and ge hold while
// lt, gt and ne do not.
TEST_F(VMCompare, KindsOverTypedPairs)
{
    // Arguments: 0 the string "abc", 1 "abd", 2 an array, 3 another array with equal contents.
    const Case cases[] = {
        {"0.1 + 0.2 equals 0.3", "push.d 0.1\npush.d 0.2\nadd.d.d\npush.d 0.3", "d.d", "eq", true},
        {"int difference wraps", "push.int 2147483647\npush.int -1", "i.i", "gt", false},
        {"texts by their bytes", "push.v -13 0\npush.v -13 1", "v.v", "lt", true},
        {"string with a number", "push.v -13 0\npush.int 1\nconv.i.v", "v.v", "eq", false},
        {"string with a number, not equal", "push.v -13 0\npush.int 1\nconv.i.v", "v.v", "ne", true},
        {"bool 1 and 0.5 truncate to equal", "push.bool 1\npush.d 0.5", "d.b", "eq", true},
        {"within the tolerance: le", "push.d 1\npush.d 1.00000000005", "d.d", "le", true},
        {"within the tolerance: eq", "push.d 1\npush.d 1.00000000005", "d.d", "eq", true},
        {"within the tolerance: ge", "push.d 1\npush.d 1.00000000005", "d.d", "ge", true},
        {"within the tolerance: lt", "push.d 1\npush.d 1.00000000005", "d.d", "lt", false},
        {"within the tolerance: ne", "push.d 1\npush.d 1.00000000005", "d.d", "ne", false},
        {"within the tolerance: gt", "push.d 1\npush.d 1.00000000005", "d.d", "gt", false},
        {"an array with itself", "push.v -13 2\npush.v -13 2", "v.v", "eq", true},
        {"equal contents, different arrays", "push.v -13 2\npush.v -13 3", "v.v", "eq", false},
        {"long and int", "push.long -5\npush.int 3", "i.l", "lt", true},
    };
    RValue args[4];
    RValue_MakeString(&args[0], "abc");
    RValue_MakeString(&args[1], "abd");
    // Storing at index 0 turns each undefined value into an array of its own. Both hold the single
    // real 1.0, so only identity can tell them apart.
    for (int i = 2; i < 4; ++i) {
        RValue_SetUndefined(&args[i]);
        RValue element;
        RValue_SetReal(&element, 1.0);
        RValue_SetIndexed(&args[i], &element, 0);
    }
    for (const Case& c : cases) {
        const std::string source = VM_ComparisonSource(c);
        RValue result = VM_RunSource(source, nullptr, nullptr, {args[0], args[1], args[2], args[3]});
        EXPECT_TRUE(errors.Empty()) << c.what << ": " << errors.Take();
        EXPECT_EQ(RValue_Kind(&result), VALUE_BOOL) << c.what;
        EXPECT_EQ(result.val != 0.0, c.expected) << c.what;
    }
    // The four arguments outlive every run and are released once here.
    for (RValue& a : args) RValue_Release(&a);
}

TEST_F(VMCompare, TheToleranceIsReadAtEachComparison)
{
    // The tolerance is a global that outlives the fixture, so it is put back before the
    // expectation is checked.
    const double saved = g_MathEpsilon;
    g_MathEpsilon = 0.5;
    // The operands are 0.4 apart, inside the tolerance of 0.5, so eq gives true.
    RValue result = VM_RunSource("push.d 1\npush.d 1.4\nset.d.d eq\nret.b");
    g_MathEpsilon = saved;
    EXPECT_EQ(result.val, 1.0);
}

} // namespace
