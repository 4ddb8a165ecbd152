// Functions of a shared library defined and called from game code: texts and
// reals in any order, sixteen reals, texts back, the refusals and the off
// switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/DLL_Main.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"

namespace {

// Runs the external_define family, external_call and external_free as built-ins against a small
// test library and checks what game code would see. A definition answers a number, which a later
// call passes first to name the function; a refused definition answers -1 and leaves its reason in
// the captured errors. Results are compared as descriptions, where a text stands in single quotes
// and a real does not. Definitions and the off switch are global, so teardown clears both before
// the next test.
class ExternalCalls : public testing::Test {
protected:
    void TearDown() override
    {
        DLL_FreeAll();
        g_DllCallsOff = false;
    }

    static double Define(std::vector<RValue> args) { return CallBuiltinReal("external_define", std::move(args)); }
    static std::string Call(std::vector<RValue> args)
    {
        RValue result = CallBuiltin("external_call", std::move(args));
        std::string text = DescribeValue(result);
        RValue_Release(&result);
        return text;
    }

    BuiltinRegistryScope m_registry;
    ErrorCapture m_errors;
};

RValue Library()
{
    return MakeText(ORBIT_TEST_EXTENSION);
}

} // namespace

TEST_F(ExternalCalls, RealsAndTextsReachTheFunctionInTheirOrderAndTextsComeBack)
{
    const double add = CallBuiltinReal("external_define2", {Library(), MakeText("ext_add"), MakeReal(0), MakeReal(0),
                                                            MakeReal(0)});
    const double mixed = Define({Library(), MakeText("ext_mixed"), MakeReal(0), MakeReal(0), MakeReal(4), MakeReal(0),
                                 MakeReal(1), MakeReal(0), MakeReal(1)});
    // The numbered forms take the argument types first and the result's type last, with no count:
    // here text, real, text, then a text result. In external_define the count is the fifth value
    // and the argument types follow it.
    const double join = CallBuiltinReal("external_define3", {Library(), MakeText("ext_join"), MakeReal(1), MakeReal(0),
                                                             MakeReal(1), MakeReal(1)});
    const double sum = Define({Library(), MakeText("ext_sum16"), MakeReal(0), MakeReal(0), MakeReal(16), MakeReal(0),
                               MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(0),
                               MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(0),
                               MakeReal(0), MakeReal(0), MakeReal(0)});
    const double nothing = CallBuiltinReal("external_define0", {Library(), MakeText("ext_nothing"), MakeReal(1)});
    // A refused definition is -1, and calling with that would only hand -1 back, so the test stops
    // here.
    ASSERT_GE(add, 0);
    ASSERT_GE(mixed, 0);
    ASSERT_GE(join, 0);
    ASSERT_GE(sum, 0);
    EXPECT_EQ(m_errors.Take(), "");

    EXPECT_EQ(Call({MakeReal(add), MakeReal(1.5), MakeText("2")}), "3.5") << "a text where a real goes is its number";
    // The function computes 7*1000 + 3*100 + 5*10 - 1 = 7349: "abc" counts its length 3, and the
    // real 9 in the last text place arrives as no text, which counts -1.
    EXPECT_EQ(Call({MakeReal(mixed), MakeReal(7), MakeText("abc"), MakeReal(5), MakeReal(9)}), "7349")
        << "a real where a text goes passes no text";
    EXPECT_EQ(Call({MakeReal(join), MakeText("left"), MakeReal(2.5), MakeText("right")}), "'left-2.5-right'");
    std::vector<RValue> sixteen{MakeReal(sum)};
    for (int i = 1; i <= 16; ++i) sixteen.push_back(MakeReal(1));
    // Sixteen ones give 136, which is 1 + 2 + ... + 16, so the function weights its arguments; a
    // plain sum would be 16.
    EXPECT_EQ(Call(std::move(sixteen)), "136");
    EXPECT_EQ(Call({MakeReal(nothing)}), "''") << "no text back reads as the empty text";
    EXPECT_EQ(Call({MakeReal(add), MakeReal(1)}), "0") << "a call of the wrong count enters nothing";
    // An id that names no definition answers -1, unlike the 0 of a wrong count above.
    EXPECT_EQ(Call({MakeReal(-1)}), "-1");
}

TEST_F(ExternalCalls, DefinitionsAreRefusedWithTheirReasons)
{
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* error;
    } cases[] = {
        {"too few arguments", {Library(), MakeText("ext_add"), MakeReal(0), MakeReal(0)},
         "Wrong number of arguments to external_define()"},
        {"a count that is not the types given", {Library(), MakeText("ext_add"), MakeReal(0), MakeReal(0), MakeReal(3),
                                                 MakeReal(0)},
         "Wrong number of arguments to external_define()"},
        {"five with a text", {Library(), MakeText("ext_sum16"), MakeReal(0), MakeReal(0), MakeReal(5), MakeReal(0),
                              MakeReal(1), MakeReal(0), MakeReal(0), MakeReal(0)},
         "more than 4 arguments cannot have string arguments"},
        {"a library that is not there", {MakeText("no_such_library.so"), MakeText("f"), MakeReal(0), MakeReal(0),
                                         MakeReal(0)},
         "Error defining an external function."},
        {"an entry the library lacks", {Library(), MakeText("ext_missing"), MakeReal(0), MakeReal(0), MakeReal(0)},
         "Error defining an external function."},
    };
    // Not const, because each case's arguments are moved into its one call; the name stays usable
    // for the messages.
    for (Case& c : cases) {
        EXPECT_EQ(Define(std::move(c.args)), -1) << c.name;
        EXPECT_NE(m_errors.Take().find(c.error), std::string::npos) << c.name;
    }
    ScopedConsoleCapture debug(g_pDebugConsole);
    // One past the limit, with 17 types to match the count of 17, so that a count mismatch cannot
    // be the reason for the refusal.
    std::vector<RValue> seventeen{Library(), MakeText("ext_sum16"), MakeReal(0), MakeReal(0), MakeReal(17)};
    for (int i = 0; i < 17; ++i) seventeen.push_back(MakeReal(0));
    EXPECT_EQ(Define(std::move(seventeen)), -1);
    EXPECT_NE(m_errors.Take().find("at most 16 arguments"), std::string::npos);
}

TEST_F(ExternalCalls, OffOrFreedNothingIsEnteredAndDefiningAgainLoadsTheLibraryAnew)
{
    // The library's own counter shows whether its code ran: each call that enters it answers one
    // more than the last.
    const double count = CallBuiltinReal("external_define0", {Library(), MakeText("ext_count"), MakeReal(0)});
    const double add = CallBuiltinReal("external_define2", {Library(), MakeText("ext_add"), MakeReal(0), MakeReal(0),
                                                            MakeReal(0)});
    EXPECT_EQ(Call({MakeReal(count)}), "1");
    g_DllCallsOff = true;
    EXPECT_EQ(Call({MakeReal(count)}), "0") << "the library's code does not run";
    g_DllCallsOff = false;
    // 2 and not 3: the call made while off never reached the counter, and the definition outlived
    // the switch.
    EXPECT_EQ(Call({MakeReal(count)}), "2");
    CallBuiltinReal("external_free", {Library()});
    EXPECT_EQ(Call({MakeReal(count)}), "0");
    // 1 + 2 would be 3, so the 0 shows that freeing by library name ended this definition too.
    EXPECT_EQ(Call({MakeReal(add), MakeReal(1), MakeReal(2)}), "0") << "both definitions shared the library";
    const double again = CallBuiltinReal("external_define0", {Library(), MakeText("ext_count"), MakeReal(0)});
    EXPECT_EQ(Call({MakeReal(again)}), "1") << "loaded anew, its state starts again";
}
