/*
 * Checks the Math functions, the Number constructor with its constants, and the methods that turn
 * numbers into text. Most tests walk a table: each row becomes a call, and Answer reduces its
 * Outcome to one string, either the result or the thrown error, so ordinary results and
 * RangeErrors can share a table. What such a text cannot settle, such as the sign of a zero or the
 * kind of a value, is checked on the value itself. Number methods run on wrapper objects made by
 * the script's own constructor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "builtins/JS_BuiltinSetup.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Object.h"
#include "foundation/VVObjectBase.h"
#include "support/ScriptGlobalsFixture.h"

namespace {

class ScriptMathNumber : public ScriptGlobalsFixture {
protected:
    // The text of the call's result, or of what it threw.
    std::string Answer(const Outcome& outcome) { return outcome.thrown.empty() ? Text(outcome.value) : outcome.thrown; }
    // Goes through the script constructor, so the wrapper carries Number.prototype and CallOn can
    // find the methods on it.
    RValue NumberObject(double x) { return Construct("Number", {Num(x)}).value; }
};

TEST_F(ScriptMathNumber, MathFunctionsFollowIeeeAndTheScriptRules)
{
    // round takes ties to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. It also
    // answers in 32 bits, so 3e9 ends at -2147483648 and NaN at 0, while a missing argument gives
    // NaN. pow(1, Infinity) is NaN here, where the C library's pow gives 1. One NaN argument makes
    // the whole max NaN, and max and min without arguments give the infinity that any number would
    // beat.
    const struct {
        const char* function;
        std::vector<double> args;
        const char* expected;
    } cases[] = {
        {"abs", {NAN}, "NaN"},          {"abs", {-3}, "3"},             {"floor", {NAN}, "NaN"},
        {"floor", {-1.5}, "-2"},        {"ceil", {1.2}, "2"},           {"exp", {-INFINITY}, "0"},
        {"sqrt", {-1}, "NaN"},          {"log", {0}, "-Infinity"},      {"abs", {}, "NaN"},
        {"max", {}, "-Infinity"},       {"min", {}, "Infinity"},        {"max", {1, NAN, 3}, "NaN"},
        {"max", {INFINITY, 5}, "Infinity"}, {"min", {4, -2, 7}, "-2"},  {"max", {1, 3, 2}, "3"},
        {"round", {2.5}, "2"},          {"round", {3.5}, "4"},          {"round", {-2.5}, "-2"},
        {"round", {NAN}, "0"},          {"round", {3e9}, "-2147483648"}, {"round", {}, "NaN"},
        {"pow", {NAN, 0}, "1"},         {"pow", {-8, 1.0 / 3}, "NaN"},  {"pow", {2, 10}, "1024"},
        {"pow", {1, INFINITY}, "NaN"},  {"pow", {2, NAN}, "NaN"},       {"pow", {2, INFINITY}, "Infinity"},
        {"pow", {0.5, INFINITY}, "0"},  {"pow", {2}, "NaN"},            {"atan2", {1}, "NaN"},
        {"atan2", {0, -1}, "3.14"},
    };
    for (const auto& c : cases) {
        std::vector<RValue> args;
        for (double x : c.args) args.push_back(Num(x));
        const std::string answer = Answer(Call((std::string("Math.") + c.function).c_str(), args));
        SCOPED_TRACE(std::string(c.function) + " gave " + answer);
        // Only "3.14" is compared for pi, so the row does not depend on how many digits the text
        // conversion writes. The call with one argument is still compared whole, as "NaN".
        if (std::string(c.function) == "atan2" && c.args.size() == 2) EXPECT_EQ(answer.substr(0, 4), c.expected);
        else EXPECT_EQ(answer, c.expected);
    }
    // Signs of zero: max keeps the earlier of equal values, round gives +0.
    EXPECT_TRUE(std::signbit(Call("Math.max", {Num(-0.0), Num(0.0)}).value.val));
    EXPECT_FALSE(std::signbit(Call("Math.round", {Num(-0.5)}).value.val));
    // Texts convert; a conversion that throws comes out.
    EXPECT_EQ(Answer(Call("Math.abs", {Str("-4")})), "4");
    // An object whose valueOf and toString give objects has no number.
    const RValue throwing = Obj(JS_NewPlainObject());
    // The Object constructor serves as both methods because calling it gives an object, so neither
    // attempt at a conversion ends in a primitive value.
    VVObjectBase_SetObjectVar(throwing.pObj, "valueOf", Global("Object").pObj, 7);
    VVObjectBase_SetObjectVar(throwing.pObj, "toString", Global("Object").pObj, 7);
    // The failing argument comes second, after max already has 1 as a candidate; the exception
    // must still win over that partial result.
    EXPECT_EQ(Answer(Call("Math.max", {Num(1), throwing})), "TypeError: NoMessage");
    EXPECT_EQ(Get(Global("Math"), "PI").val, M_PI);
    const double random = Call("Math.random").value.val;
    EXPECT_GE(random, 0);
}

TEST_F(ScriptMathNumber, NumberToStringWithARadix)
{
    // In radix 2, 255 is 11111111 and the half is .1, which gives "-11111111.1". In radix 3 a half
    // is 0.111... without end, so that row has a null expectation and only its first digits are
    // compared. Radix 36 runs up to "z" for 35. An undefined radix counts as a missing one.
    const struct {
        double x;
        std::vector<RValue> args;
        const char* expected;
    } cases[] = {
        {255, {Num(16)}, "ff"},
        {-255.5, {Num(2)}, "-11111111.1"},
        {0.5, {Num(3)}, nullptr}, // ends, digits checked below
        {-INFINITY, {Num(2)}, "-Infinity"},
        {NAN, {Num(2)}, "NaN"},
        {255, {Num(10)}, "255"},
        {255, {}, "255"},
        {255, {Undefined()}, "255"},
        {255, {Num(2), Num(99)}, "255"}, // more than one argument: no radix
        {0, {Num(36)}, "0"},
        {35, {Num(36)}, "z"},
        {255, {Num(1)}, "RangeError: Number.prototype.toString radix must be between 2 and 36 inclusive."},
        {255, {Num(37)}, "RangeError: Number.prototype.toString radix must be between 2 and 36 inclusive."},
    };
    for (const auto& c : cases) {
        const std::string answer = Answer(CallOn(NumberObject(c.x), "toString", c.args));
        if (c.expected == nullptr) {
            EXPECT_EQ(answer.rfind("0.1111", 0), 0u) << answer;
            continue;
        }
        EXPECT_EQ(answer, c.expected) << c.x;
    }
    // The plain object is passed as self directly, because Number.prototype is not on its
    // prototype chain and a lookup on it would not reach this toString.
    EXPECT_EQ(CallValue(Global("Number.prototype.toString"), JS_NewPlainObject(), {}).thrown,
              "TypeError: Cannot use Number.prototype.toString on an object which is not of type Number.");
}

TEST_F(ScriptMathNumber, FixedExponentialAndPrecisionTexts)
{
    // toFixed takes exact ties away from zero: 2.5 gives 3, -2.5 gives -3, and 0.125, which a
    // double holds exactly, gives 0.13. 1.45 is stored slightly below its decimal value and so
    // gives 1.4. At -1e21 toFixed falls back to the exponent text. Exponents from toExponential
    // and toPrecision have at least three digits, as in "1.23e+002". toPrecision changes to that
    // form when the digits asked for cannot hold the whole part, as with 123456 and 2.
    const struct {
        double x;
        const char* method;
        std::vector<RValue> args;
        const char* expected;
    } cases[] = {
        {2.5, "toFixed", {Num(0)}, "3"},
        {-2.5, "toFixed", {Num(0)}, "-3"},
        {1.005, "toFixed", {Num(2)}, "1.00"}, // the double is below 1.005
        {0.125, "toFixed", {Num(2)}, "0.13"},
        {1.45, "toFixed", {Num(1)}, "1.4"},
        {99.995, "toFixed", {Num(2)}, "100.00"}, // the double is above: the carry makes a new digit
        {9.5, "toFixed", {Num(0)}, "10"},
        {123.456, "toFixed", {}, "123"},
        {-1e21, "toFixed", {Num(2)}, "-1e+21"},
        {NAN, "toFixed", {Num(2)}, "NaN"},
        {1, "toFixed", {Num(21)}, "RangeError: Number.prototype.toFixed fraction digits should be >= 1 and <= 20"},
        {1, "toFixed", {Num(-1)}, "RangeError: Number.prototype.toFixed fraction digits should be >= 1 and <= 20"},
        {1, "toExponential", {}, "1.00000e+000"},
        {123.456, "toExponential", {Num(2)}, "1.23e+002"},
        {0.00015, "toExponential", {Num(1)}, "1.5e-004"},
        {-INFINITY, "toExponential", {Num(2)}, "-Infinity"},
        {1, "toExponential", {Num(21)},
         "RangeError: Number.prototype.toExponential fraction digits should be >= 1 and <= 20"},
        {0, "toPrecision", {Num(3)}, "0.00"},
        {123, "toPrecision", {Num(5)}, "123.00"},
        {-123, "toPrecision", {Num(5)}, "-123.0"},
        {1.5, "toPrecision", {Num(3)}, "1.5"},
        {123456, "toPrecision", {Num(2)}, "1.2e+005"},
        {0.000012345, "toPrecision", {Num(2)}, "1.2e-005"},
        {123.456, "toPrecision", {}, "123.456"},
        {1, "toPrecision", {Num(0)}, "RangeError: Number.prototype.toPrecision fraction digits should be > 1 and <= 20"},
        {1, "toPrecision", {Num(1)}, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " of " + std::to_string(c.x));
        // A fresh wrapper is made for each row, and thrown texts go through the same comparison as
        // results.
        EXPECT_EQ(Answer(CallOn(NumberObject(c.x), c.method, c.args)), c.expected);
    }
}

TEST_F(ScriptMathNumber, NumberConstructorValueOfAndConstants)
{
    // A missing argument gives 0, not the NaN that an undefined value converts to. Blanks around
    // the digits are ignored, while a text that is no number gives NaN.
    EXPECT_EQ(Answer(Call("Number")), "0");
    EXPECT_EQ(Answer(Call("Number", {Str(" 12 ")})), "12");
    EXPECT_EQ(Answer(Call("Number", {Str("x")})), "NaN");
    const Outcome five = CallOn(NumberObject(5), "valueOf");
    // The kind is checked because the wrapper and the bare number would both read as "5" in a
    // text.
    EXPECT_EQ(KindOf(five.value), VALUE_REAL);
    EXPECT_EQ(five.value.val, 5);
    EXPECT_EQ(Answer(CallOn(Construct("Number").value, "valueOf")), "0");
    EXPECT_EQ(Answer(CallOn(NumberObject(1.5), "toLocaleString")), "1.5");
    EXPECT_EQ(NumberObject(1).pObj->m_pPrototype, Global("Number.prototype").pObj);
    // valueOf of a String wrapper is refused.
    VVObjectBase* text = JS_NewPlainObject();
    // Only the class name is changed and no string is stored, which is enough for both methods to
    // refuse the object.
    text->m_className = "String";
    EXPECT_EQ(CallValue(Global("Number.prototype.valueOf"), text, {}).thrown, "TypeError: NoMessage");
    EXPECT_EQ(CallValue(Global("Number.prototype.toLocaleString"), text, {}).thrown, "TypeError: NoMessage");

    // The largest finite double and, on the next line, the smallest positive one. Exact comparison
    // works because each literal converts to that very double.
    EXPECT_EQ(Global("Number.MAX_VALUE").val, 1.7976931348623157e308);
    EXPECT_EQ(Global("Number.MIN_VALUE").val, 5e-324);
    EXPECT_TRUE(std::isnan(Global("Number.NaN").val));
    EXPECT_EQ(Global("Number.NEGATIVE_INFINITY").val, -INFINITY);
    EXPECT_EQ(Global("Number.POSITIVE_INFINITY").val, INFINITY);
}

} // namespace
