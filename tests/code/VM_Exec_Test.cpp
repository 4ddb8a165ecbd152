// Runs, calls, returns, branches and the stack of the interpreter.
#include <gtest/gtest.h>

#include "support/ErrorCapture.h"
#include "support/VMRun.h"

namespace {

class VMExec : public testing::Test {
protected:
    VMScope vm;
    ErrorCapture errors;
};

TEST_F(VMExec, ArithmeticLoopReturnsItsSum)
{
    // local 100000 = i, 100001 = s; while (i < 10) { s += i; i += 1 } return s
    RValue r = VM_RunSource(R"(
        push.int 0
        conv.i.v
        pop.v.v local 100000
        push.int 0
        conv.i.v
        pop.v.v local 100001
    @loop:
        push.v local 100000
        push.int 10
        conv.i.v
        set.v.v lt
        bf @done
        push.v local 100001
        push.v local 100000
        add.v.v
        pop.v.v local 100001
        push.v local 100000
        push.int 1
        add.i.v
        pop.v.v local 100000
        b @loop
    @done:
        push.v local 100001
        ret.v
    )");
    EXPECT_EQ(RValue_Kind(&r), VALUE_REAL) << errors.Take();
    EXPECT_EQ(r.val, 45.0);
}

} // namespace
