// Arithmetic, bitwise, shift, negation and conversion instructions: typed
// entries compute in their own width, variables through their kind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/RefString.h"
#include "support/ErrorCapture.h"
#include "support/VMRun.h"

namespace {

// Runs short assembly sources through the VM and checks the kind and value, the text, or the error
// report that comes back. Each test walks a table: a row's source goes to VM_RunSource with the
// arguments it reads, the result is compared with the row, and the captured errors must be empty
// or, in the fault test, hold the row's message. Each test gets a fresh fixture, with vm built
// before errors and destroyed after it.
class VMArith : public testing::Test {
protected:
    VMScope vm;
    ErrorCapture errors;
};

// Passing the value as an argument keeps its int32 kind. An int pushed in the source and converted
// with conv.i.v becomes a real, as the conversion rows below check.
RValue Int32(int32_t n)
{
    RValue v;
    RValue_SetInt32(&v, n);
    return v;
}
RValue Int64(int64_t n)
{
    RValue v;
    RValue_SetInt64(&v, n);
    return v;
}
RValue Real(double d)
{
    RValue v;
    RValue_SetReal(&v, d);
    return v;
}

// Any other kind, and a string whose reference or text is null, reads as the empty text, so
// callers can compare the result without testing pointers first.
std::string Text(const RValue& v)
{
    return RValue_Kind(&v) == VALUE_STRING && v.pRefString != nullptr && v.pRefString->text != nullptr
               ? v.pRefString->text
               : "";
}

struct NumberCase {
    const char* what;
    const char* source;     // leaves the result for ret
    uint32_t kind;          // of the value returned
    // Compared as a double even for int32 and int64 results; the integers in the table are small
    // enough to convert exactly.
    double value;
};

// Each source pushes A, then B, then operates; arguments 0 and 1 are int32
// 2147483647 and int64 -7, argument 2 the real 2.5.
TEST_F(VMArith, TypedOperationsByPair)
{
    // The first type suffix belongs to B, pushed last, and the second to A: sub.i.d takes int 2
    // from double 1.5 and gives -0.5. Rem yields the truncated quotient, so 5 rem 2 is 2, while
    // mod yields the remainder. Doubles lose their fraction before a bitwise operation: 6.9 and 3
    // become 6 & 3, which is 2. An int shift count wraps at 32, so 3 shifted by 33 is 6. The
    // double -8 shifted right by 1 is -4, read as unsigned 64-bit: 2^64 - 4, rounded to the
    // nearest double.
    const NumberCase cases[] = {
        {"int overflow wraps", "push.int 2147483647\npush.int 1\nadd.i.i\nret.i", VALUE_REAL, -2147483648.0},
        {"int32 variables wrap and stay int32", "push.v -13 0\npush.int 1\nconv.i.v\nconv.v.v\npop.v.v local 100000\n"
                                                "push.v -13 0\npush.int 1\nadd.i.v\nret.v",
         VALUE_INT32, -2147483648.0},
        {"real variable plus int gives a real", "push.v -13 2\npush.int 1\nadd.i.v\nret.v", VALUE_REAL, 3.5},
        {"double minus int", "push.d 1.5\npush.int 2\nsub.i.d\nret.d", VALUE_REAL, -0.5},
        {"long times int", "push.long 3000000000\npush.int 3\nmul.i.l\nret.l", VALUE_INT64, 9000000000.0},
        {"double division by zero is infinite", "push.d 1\npush.d 0\ndiv.d.d\nret.d", VALUE_REAL, INFINITY},
        {"int division truncates", "push.int -7\npush.int 2\ndiv.i.i\nret.i", VALUE_REAL, -3.0},
        {"rem of ints", "push.int 5\npush.int 2\nrem.i.i\nret.i", VALUE_REAL, 2.0},
        {"rem truncates toward zero", "push.int -7\npush.int 2\nrem.i.i\nret.i", VALUE_REAL, -3.0},
        {"mod takes the sign of A", "push.int -7\npush.int 3\nmod.i.i\nret.i", VALUE_REAL, -1.0},
        {"mod of doubles", "push.d 7.5\npush.d 2\nmod.d.d\nret.d", VALUE_REAL, 1.5},
        {"int64 variable mod int", "push.v -13 1\npush.int 4\nmod.i.v\nret.v", VALUE_INT64, -3.0},
        {"smallest int by -1 wraps", "push.int -2147483648\npush.int -1\ndiv.i.i\nret.i", VALUE_REAL, -2147483648.0},
        {"and of doubles", "push.d 6.9\npush.d 3\nand.d.d\nret.d", VALUE_REAL, 2.0},
        {"or of double and bool", "push.d 4\npush.bool 1\nor.b.d\nret.d", VALUE_REAL, 5.0},
        {"xor of bools", "push.bool 1\npush.bool 0\nxor.b.b\nret.b", VALUE_BOOL, 1.0},
        {"logical shr of an int", "push.int -8\npush.int 1\nshr.i.i logical\nret.i", VALUE_REAL, 2147483644.0},
        {"arithmetic shr of an int", "push.int -8\npush.int 1\nshr.i.i\nret.i", VALUE_REAL, -4.0},
        {"shr of a negative double reads unsigned", "push.d -8\npush.int 1\nshr.i.d\nret.d", VALUE_REAL,
         18446744073709551612.0},
        {"shl of a long by 64 is 0", "push.long 5\npush.int 64\nshl.i.l\nret.l", VALUE_INT64, 0.0},
        {"shl of an int by 33 shifts by 1", "push.int 3\npush.int 33\nshl.i.i\nret.i", VALUE_REAL, 6.0},
        {"neg of a double", "push.d 2.5\nneg.d\nret.d", VALUE_REAL, -2.5},
        {"not of a bool", "push.bool 0\nnot.b\nret.b", VALUE_BOOL, 1.0},
        {"not of an int", "push.int 5\nnot.i\nret.i", VALUE_REAL, -6.0},
        {"conv float to double truncates", "push.f 2.75\nconv.f.d\nret.d", VALUE_REAL, 2.0},
        {"conv float to variable keeps it", "push.f 2.75\nconv.f.v\nret.v", VALUE_REAL, 2.75},
        {"conv long to variable is int64", "push.long 7\nconv.l.v\nret.v", VALUE_INT64, 7.0},
        {"conv int to variable is real", "push.int 7\nconv.i.v\nret.v", VALUE_REAL, 7.0},
        {"conv double to bool above a half", "push.d 0.6\nconv.d.b\nret.b", VALUE_BOOL, 1.0},
        {"conv of a real variable to int", "push.v -13 2\nconv.v.i\nret.i", VALUE_REAL, 2.0},
    };
    for (const NumberCase& c : cases) {
        // The braces build the arguments anew for each row, in the order that -13 0, -13 1 and -13
        // 2 read them.
        RValue result = VM_RunSource(c.source, nullptr, nullptr, {Int32(2147483647), Int64(-7), Real(2.5)});
        // The streamed part runs only when the expectation fails, so a clean row never calls Take.
        EXPECT_TRUE(errors.Empty()) << c.what << ": " << errors.Take();
        EXPECT_EQ(RValue_Kind(&result), c.kind) << c.what;
        // The kind decides which member holds the number. Reals and bools are both read from val,
        // where a true bool is 1.0.
        const double got = RValue_Kind(&result) == VALUE_INT32   ? double(result.v32)
                           : RValue_Kind(&result) == VALUE_INT64 ? double(result.v64)
                                                                 : result.val;
        // Exact equality is intended: the expected doubles are representable or round the same
        // way, and infinity equals itself.
        EXPECT_EQ(got, c.value) << c.what;
        RValue_Release(&result);
    }
}

struct TextCase {
    const char* what;
    const char* source;
    const char* text;
};

// Repetition takes the count as A and the string as B, so 3 times "ab" is "ababab" and a count of
// 0 or -2 gives no text. The opposite order is an error, which the fault test covers.
TEST_F(VMArith, StringsConcatenateRepeatAndConvert)
{
    // Strings come from arguments: 0 "ab", 1 "cd", 2 "12abc", 3 "TRUE"; 4 is undefined.
    const TextCase cases[] = {
        {"concatenation", "push.v -13 0\npush.v -13 1\nadd.v.v\nret.v", "abcd"},
        {"repetition", "push.int 3\nconv.i.d\npush.v -13 0\nmul.v.d\nret.v", "ababab"},
        {"repetition by zero", "push.int 0\npush.v -13 0\nmul.v.i\nret.v", ""},
        {"repetition by a negative count", "push.int -2\npush.v -13 0\nmul.v.i\nret.v", ""},
        {"undefined to string", "push.v -13 4\nconv.v.s\nret.s", "false"},
        {"int to string", "push.int -12\nconv.i.s\nret.s", "-12"},
        {"bool to string", "push.bool 1\nconv.b.s\nret.s", "true"},
    };
    // One set of arguments serves all the runs below, so a reference lost or kept by any run shows
    // in the counts at the end.
    RValue args[5];
    RValue_SetUndefined(&args[4]);
    RValue_MakeString(&args[0], "ab");
    RValue_MakeString(&args[1], "cd");
    RValue_MakeString(&args[2], "12abc");
    RValue_MakeString(&args[3], "TRUE");
    for (const TextCase& c : cases) {
        RValue result = VM_RunSource(c.source, nullptr, nullptr, {args[0], args[1], args[2], args[3], args[4]});
        EXPECT_TRUE(errors.Empty()) << c.what << ": " << errors.Take();
        EXPECT_EQ(Text(result), c.text) << c.what;
        RValue_Release(&result);
    }
    // Reading a string as a number or a bool.
    RValue twelve = VM_RunSource("push.v -13 0\nconv.v.i\nret.i", nullptr, nullptr, {args[2]});
    // Argument 2 was passed alone and so is argument 0 here. Its leading digits "12" are read and
    // "abc" is ignored.
    EXPECT_EQ(twelve.val, 12.0);
    RValue upper = VM_RunSource("push.v -13 3\nconv.v.b\nret.b", nullptr, nullptr, {args[0], args[1], args[2], args[3]});
    EXPECT_EQ(upper.val, 0.0) << "only the exact text true is true";
    // The run's arguments kept their references: the copies the run read were its own.
    for (int i = 0; i < 4; ++i) {
        // Checked before the release, which gives up the last reference. A run that kept one would
        // leave the count above 1. Argument 4 is undefined and has no string to count.
        EXPECT_EQ(args[i].pRefString->count, 1);
        RValue_Release(&args[i]);
    }
}

struct ErrorCase {
    const char* what;
    const char* source;
    const char* message;
};

// Division by zero is an error for ints but gives infinity for doubles, as the first table shows.
// Rem drops the divisor's fraction, so 0.5 becomes 0 and fails; mod keeps fractions, yet treats
// 1e-11 as zero.
TEST_F(VMArith, FaultsAreReportedWithTheHandlersText)
{
    const ErrorCase cases[] = {
        {"int division by zero", "push.int 1\npush.int 0\ndiv.i.i\nret.i", "DoDiv :: Divide by zero"},
        {"rem by a double under 1", "push.d 5.9\npush.d 0.5\nrem.d.d\nret.d", "DoRem :: Divide by zero"},
        {"mod by a tiny real", "push.d 5\npush.d 1e-11\nmod.d.d\nret.d", "DoMod :: Divide by zero"},
        {"int mod by zero", "push.int 5\npush.int 0\nmod.i.i\nret.i", "DoMod :: Divide by zero"},
        {"string times a number", "push.v -13 0\npush.int 3\nmul.i.v\nret.v", "DoMul :: Execution Error"},
        {"string plus a number", "push.v -13 0\npush.int 1\nadd.i.v\nret.v", "DoAdd :: Execution Error"},
        {"string minus anything", "push.v -13 0\npush.int 1\nsub.i.v\nret.v",
         "DoSub :: Execution Engine - Cannot operate on string type"},
        {"undefined in a division", "push.int 1\npush.v -13 1\ndiv.v.i\nret.v", "DoDiv :1: undefined value"},
        {"string shifted", "push.v -13 0\npush.int 1\nshl.i.v\nret.v",
         "DoShl :2: Execution Engine - Cannot operate on string type"},
        {"negated string", "push.v -13 0\nneg.v\nret.v", "DoNeg :1: Execution Engine - Cannot operate on string type"},
    };
    RValue ab, undefined;
    RValue_MakeString(&ab, "ab");
    RValue_SetUndefined(&undefined);
    for (const ErrorCase& c : cases) {
        RValue result = VM_RunSource(c.source, nullptr, nullptr, {ab, undefined});
        // Taken for every row, whether or not it matches, since each row must be judged by its own
        // report.
        const std::string report = errors.Take();
        // A substring search, so the report may carry other text around the handler's message.
        EXPECT_NE(report.find(c.message), std::string::npos) << c.what << ": " << report;
        EXPECT_EQ(RValue_Kind(&result), VALUE_UNDEFINED) << c.what << ": the run stops at the error";
        RValue_Release(&result);
    }
    // The runs shared this one string, so it is released once, after the last of them.
    RValue_Release(&ab);
}

} // namespace
