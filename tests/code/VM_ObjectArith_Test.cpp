// The script-object forms of the arithmetic, logic and conversion
// instructions: the operands are read into values and converted as
// ECMAScript does, the result is always a new entry (a real, a text, or a
// bool for the logical forms), and what cannot be converted throws a script
// error that a try block takes. Every expected value is what the same
// JavaScript expression gives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "foundation/GC_Main.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Library.h"
#include "foundation/JS_Object.h"
#include "support/BuiltinRegistry.h"
#include "support/ErrorCapture.h"
#include "support/ScriptGlobalsFixture.h"
#include "support/VMRun.h"

namespace {

// valueOf routines: five answers 5, thrower throws an Error; collecting
// answers this.x after a collection.
void FiveValue(RValue& r, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&r, 5);
}
void ThrowingValue(RValue& r, CInstance*, CInstance*, int, RValue*)
{
    // The result entry is set to undefined before the throw, so it holds a definite value while
    // the error unwinds through the instruction that asked for the conversion.
    RValue_SetUndefined(&r);
    JS_ThrowError("Error", "valueOf threw");
}
void CollectingValue(RValue& r, CInstance* self, CInstance*, int, RValue*)
{
    // The collection comes before self is read: if the running instruction did not keep its
    // operand reachable, the object would be gone by the time x is fetched from it.
    GC_Collect();
    RValue_SetUndefined(&r);
    JS_Get(VVObjectBase_FromSelf(self), &r, "x");
}
// Gives a plain object its own valueOf, a native function with no declared parameters. Conversions
// find it before anything on the prototype chain, so the routine alone decides which number or
// error the operand yields.
VVObjectBase* WithValueOf(TRoutine routine)
{
    VVObjectBase* object = JS_NewPlainObject();
    RValue method;
    JS_SetObjectValue(&method, JS_MakeBuiltinFunction(routine, 0));
    JS_Put(object, &method, "valueOf", false);
    return object;
}
// Makes {x: 5} whose valueOf collects first: only the operand stack holds it.
void MakeCollecting(RValue& r, CInstance*, CInstance*, int, RValue*)
{
    VVObjectBase* object = WithValueOf(CollectingValue);
    RValue five;
    RValue_SetReal(&five, 5);
    JS_Put(object, &five, "x", false);
    // From here the object is referred to only by the call's result, which the calling run keeps
    // on its operand stack. No argument or variable names it.
    JS_SetObjectValue(&r, object);
}

// A binary case: A, the JavaScript operator, B, and what JavaScript gives.
// Operands are argument names, or typed constants ("int 2", "d 2.5",
// "bool 1", "long 5", "f 2.75"), "unset" (a variable never set) or "u" (a
// typed undefined entry, which takes no room on the stack).
struct BinaryCase {
    // The left operand, which is pushed first and so lies below b on the stack.
    const char* a;
    const char* op;
    const char* b;
    // Compared with the text Shown makes, so it fixes the kind as well as the value: 12 is a real,
    // '12' a text, true a bool, and "threw ..." a caught error.
    const char* expected;
};
// The operand x uses the same notation as BinaryCase. The op is looked up in ExpectUnary's own
// table, where - and + mean the unary forms.
struct UnaryCase {
    const char* op;
    const char* x;
    const char* expected;
};

// Turns each table row into a small assembly program, runs it inside a try block and compares the
// outcome as text. Push supplies the operands, Run the surrounding program and Shown the text, so
// a test body only lists cases.
class VMObjectArith : public ScriptGlobalsFixture {
protected:
    void SetUp() override
    {
        ScriptGlobalsFixture::SetUp();
        // Run's try block calls @@try_hook@@, @@finish_catch@@ and @@try_unhook@@ by name, so the
        // built-in functions have to be registered before the first case.
        Builtins_RegisterAll();
        RValue bare;
        JS_SetObjectValue(&bare, NewObject());
        RValue maker;
        JS_SetObjectValue(&maker, JS_MakeBuiltinFunction(MakeCollecting, 0));
        // The position in this list is the argument number: Push writes the index into the
        // instruction and Run passes the values in the same order. For example 'five' is entry 18
        // and becomes "push.v -13 18". Quotes are part of a text's name, which keeps '5' apart
        // from "int 5".
        m_args = {{"'1'", Str("1")},   {"'5'", Str("5")},       {"'3'", Str("3")},
                  {"'0x10'", Str("0x10")}, {"''", Str("")},     {"'7'", Str("7")},
                  {"'33'", Str("33")}, {"'-16'", Str("-16")},   {"'2'", Str("2")}, {"'6'", Str("6")},
                  {"'1.9'", Str("1.9")}, {"'0'", Str("0")},     {"'Infinity'", Str("Infinity")},
                  {"'0x'", Str("0x")}, {"[]", Construct("Array").value}, {"{}", Construct("Object").value},
                  {"null", Null()},    {"undefined", Undefined()}, {"five", Obj(WithValueOf(FiveValue))},
                  {"thrower", Obj(WithValueOf(ThrowingValue))},
                  // No prototype: neither valueOf nor toString.
                  {"bare", bare},      {"maker", maker}};
    }
    void TearDown() override
    {
        Function_Free();
        // Prototypes the fixture leaves set would be roots of the next collection.
        g_pJSArrayPrototype = g_pJSDatePrototype = g_pJSRegExpPrototype = nullptr;
        // The base fixture is taken down last, mirroring SetUp, where it is set up first.
        ScriptGlobalsFixture::TearDown();
    }

    // The instruction that pushes the operand, and its type suffix.
    std::pair<std::string, std::string> Push(const std::string& operand)
    {
        struct Typed {
            std::string prefix, push, suffix;
        };
        static const Typed kTyped[] = {{"int ", "push.int", "i"},   {"d ", "push.d", "d"}, {"bool ", "push.bool", "b"},
                                       {"long ", "push.long", "l"}, {"f ", "push.f", "f"}};
        // rfind with position 0 matches only at the start of the operand. "int 2" gives "push.int
        // 2" with suffix i, and "d 2.5" gives "push.d 2.5" with suffix d. No prefix begins
        // another, so the order of the table does not matter.
        for (const Typed& t : kTyped)
            if (operand.rfind(t.prefix, 0) == 0)
                return {t.push + " " + operand.substr(t.prefix.size()) + "\n", t.suffix};
        // Pushing the unset variable must not fail by itself: the expected errors name the
        // operator, so the unset value has to reach the arithmetic instruction.
        if (operand == "unset") return {"push.v -14 0\n", "v"};
        // Only the type suffix stands for this operand: "int 1 + u" pushes just the 1 and runs
        // "add.u.i es 1".
        if (operand == "u") return {"", "u"};
        for (size_t i = 0; i < m_args.size(); ++i)
            if (m_args[i].first == operand) return {"push.v -13 " + std::to_string(i) + "\n", "v"};
        // ADD_FAILURE marks the test failed but does not leave the function, so a misspelt operand
        // falls back to the form that needs no push.
        ADD_FAILURE() << "no operand " << operand;
        return {"", "u"};
    }

    // Runs the body inside a try block: the result it returns, or "threw"
    // and the error caught.
    std::string Run(const std::string& body)
    {
        std::vector<RValue> args;
        for (const auto& named : m_args) args.push_back(named.second);
        // The body must end in a ret, otherwise it would run on into @caught. When it throws,
        // control arrives at @caught with the error on the stack; the error is parked in a local
        // while the catch is finished and the hook removed, then returned as the result of the
        // run.
        const std::string source = "push.int -1\nconv.i.v\npush.int @caught\nconv.i.v\ncall.i @@try_hook@@ 2\n"
                                   "popz.v\n" + body + "@caught:\npop.v.v local 100001\n"
                                   "call.i @@finish_catch@@ 0\npopz.v\ncall.i @@try_unhook@@ 0\npopz.v\n"
                                   "push.v local 100001\nret.v\n";
        RValue result = VM_RunSource(source, nullptr, nullptr, args);
        // Errors that the try block did not take end up here. They show as "reported ...", which
        // matches no expected text, so such a case fails and prints the message.
        const std::string reported = errors.Take();
        std::string shown = reported.empty() ? Shown(result) : "reported " + reported;
        // The text in shown has to be made before this release, since a text result is read from
        // the entry itself.
        RValue_Release(&result);
        // A caught error must also have ended the unwinding. The suffix spoils the comparison even
        // where the value is right.
        if (JS_Unwinding()) shown += " (still unwinding)";
        return shown;
    }

    // Each kind is written differently so that a wrong result type fails like a wrong value. Only
    // a real appears as a bare number; an integer entry would come out as "kind ..." and fail a
    // case expecting 5. No case expects an object as its answer, so an object is taken to be the
    // caught error.
    std::string Shown(const RValue& r)
    {
        switch (RValue_Kind(&r)) {
        // -0 compares equal to 0, so only the sign bit tells them apart, as for -1 * 0.
        case VALUE_REAL: return r.val == 0 && std::signbit(r.val) ? "-0" : Text(r);
        case VALUE_STRING: return "'" + Text(r) + "'";
        case VALUE_BOOL: return r.val != 0 ? "true" : "false";
        case VALUE_OBJECT: return "threw " + Describe(r);
        default: return std::string("kind ") + RValue_KindName(&r);
        }
    }

    void ExpectBinary(const std::vector<BinaryCase>& cases)
    {
        // The JavaScript operator as the instruction and its form.
        static const std::pair<const char*, const char*> kOps[] = {
            {"+", "add.%s es 1"}, {"(+)", "add.%s es 2"}, {"-", "sub.%s es 1"},  {"*", "mul.%s es 1"},
            {"/", "div.%s es 1"}, {"%", "mod.%s es 1"},   {"&", "and.%s es 1"},  {"|", "or.%s es 1"},
            {"^", "xor.%s es 1"}, {"<<", "shl.%s es 1"},  {">>", "shr.%s es 1"}, {">>>", "shr.%s logical es 1"}};
        for (const BinaryCase& c : cases) {
            std::string instruction;
            for (const auto& [op, form] : kOps)
                if (std::string(op) == c.op) instruction = form;
            // ASSERT leaves this helper at once, so an operator missing from the table skips the
            // remaining rows. A wrong result is only an EXPECT and lets them run.
            ASSERT_FALSE(instruction.empty()) << c.op;
            const auto [pushA, typeA] = Push(c.a);
            const auto [pushB, typeB] = Push(c.b);
            // The type of the top entry, b, is written first. "'1' + int 2" becomes "push.v -13
            // 0", "push.int 2", "add.i.v es 1".
            instruction.replace(instruction.find("%s"), 2, typeB + "." + typeA);
            const std::string what = std::string(c.a) + " " + c.op + " " + c.b;
            EXPECT_EQ(Run(pushA + pushB + instruction + "\nret.v\n"), c.expected) << what;
        }
    }

    // Works like ExpectBinary with one operand, except that each table entry brings its own ret: !
    // and the bool conversion leave a typed bool and need ret.b, the others return a variable
    // entry with ret.v.
    void ExpectUnary(const std::vector<UnaryCase>& cases)
    {
        // "bool" and "number" are the conversions.
        static const std::pair<const char*, const char*> kOps[] = {
            {"-", "neg.%s es 1\nret.v"},     {"+", "neg.%s es 2\nret.v"},      {"!", "not.%s es 1\nret.b"},
            {"~", "not.%s es 2\nret.v"},     {"bool", "conv.%s.b es 1\nret.b"}, {"number", "conv.%s.v es 2\nret.v"}};
        for (const UnaryCase& c : cases) {
            std::string instruction;
            for (const auto& [op, form] : kOps)
                if (std::string(op) == c.op) instruction = form;
            ASSERT_FALSE(instruction.empty()) << c.op;
            const auto [push, type] = Push(c.x);
            instruction.replace(instruction.find("%s"), 2, type);
            EXPECT_EQ(Run(push + instruction + "\n"), c.expected) << c.op << " " << c.x;
        }
    }

    VMScope vm;
    ErrorCapture errors;
    std::vector<std::pair<std::string, RValue>> m_args;
};

const char* const kThrown = "threw Error: valueOf threw";

TEST_F(VMObjectArith, AdditionJoinsTextsOrAddsNumbers)
{
    // Objects are reduced to primitives before the choice between joining and adding: five gives
    // 5, so with 1 it adds to 6 and with '1' it joins to '51', while [] gives '' and joins even
    // with a number. Error messages are compared whole, and the numeric form has its own wording.
    ExpectBinary({
        {"'1'", "+", "int 2", "'12'"},
        {"[]", "+", "{}", "'[object Object]'"},
        {"int 1", "+", "undefined", "NaN"},
        {"int 1", "+", "u", "NaN"},
        {"int 1", "+", "'1'", "'11'"},
        {"null", "+", "int 1", "1"},
        {"bool 1", "+", "int 1", "2"},
        {"five", "+", "int 1", "6"},
        {"five", "+", "'1'", "'51'"},
        {"[]", "+", "int 1", "'1'"},
        {"d 1e21", "+", "''", "'1e+21'"},
        {"int 2", "+", "int 3", "5"},
        {"long 3000000000", "+", "f 2.75", "3000000002.75"},
        {"unset", "+", "int 1", "threw ReferenceError: could not find variable before '+' operator"},
        {"int 1", "+", "unset", "threw ReferenceError: could not find variable after '+' operator"},
        {"thrower", "+", "int 1", kThrown},
        // The text on the left was already converted when the right one threw.
        {"'1'", "+", "thrower", kThrown},
        {"bare", "+", "int 1", "threw TypeError: Could not convert left-hand-side of add operator to a primitive"},
        {"int 1", "+", "bare", "threw TypeError: Could not convert right-hand-side of add operator to a primitive"},
        // The numeric form adds numbers whatever they were.
        {"'1'", "(+)", "int 2", "3"},
        {"undefined", "(+)", "int 1", "NaN"},
        {"int 1", "(+)", "unset", "threw ReferenceError: could not find variable after '+'"},
        {"bare", "(+)", "int 1", "threw TypeError: Could not convert left-hand-side of add operator to a number # 2"},
    });
}

TEST_F(VMObjectArith, SubtractionMultiplicationAndDivisionConvertToNumbers)
{
    // Here texts are always turned into numbers, never joined. [] becomes '' and then 0, so [] - 1
    // is -1; {} becomes a text that is no number, so the product is NaN. Null counts as 0 but
    // undefined as NaN. Message wording differs between operators, so each is spelled out.
    ExpectBinary({
        {"undefined", "-", "int 1", "NaN"},
        {"'5'", "-", "'3'", "2"},
        {"five", "-", "int 1", "4"},
        {"null", "-", "int 1", "-1"},
        {"[]", "-", "int 1", "-1"},
        {"int 1", "-", "unset", "threw ReferenceError: could not find variable after '-'"},
        {"int 1", "-", "bare", "threw TypeError: Could not convert right-hand-side of subtraction operator to a number"},
        {"null", "*", "int 3", "0"},
        {"'5'", "*", "'3'", "15"},
        {"{}", "*", "int 2", "NaN"},
        {"five", "*", "int 2", "10"},
        {"int -1", "*", "int 0", "-0"},
        {"thrower", "*", "int 2", kThrown},
        {"unset", "*", "int 2", "threw ReferenceError: could not find lhs variable on multiply"},
        {"int 2", "*", "bare", "threw TypeError: Could not convert right-hand-side of '*' operator to a number"},
        {"int 1", "/", "'0'", "Infinity"},
        {"int -1", "/", "int 0", "-Infinity"},
        {"'6'", "/", "'3'", "2"},
        {"null", "/", "null", "NaN"},
        {"int 1", "/", "unset", "threw ReferenceError: could not find lhs variable on div"},
        {"bare", "/", "int 1", "threw TypeError: Could not convert left-hand-side of '*' operator to a number"},
    });
}

TEST_F(VMObjectArith, RemainderIsTheScriptOne)
{
    // The sign follows the dividend: -5 % 2 is -1, and -0 % 5 stays -0. An infinite divisor leaves
    // the dividend as it is, while a zero divisor or an infinite dividend gives NaN.
    ExpectBinary({
        {"'5'", "%", "int 2", "1"},
        {"int -5", "%", "int 2", "-1"},
        {"d 5.5", "%", "int 2", "1.5"},
        {"int 5", "%", "'Infinity'", "5"},
        {"int 5", "%", "int 0", "NaN"},
        {"'Infinity'", "%", "int 2", "NaN"},
        {"d -0", "%", "int 5", "-0"},
        {"unset", "%", "int 2", "threw ReferenceError: could not find lhs variable on mod"},
        {"bare", "%", "int 2", "threw TypeError: Could not convert left-hand-side of '%' operator to a number"},
    });
}

TEST_F(VMObjectArith, BitwiseOperationsWorkOn32BitIntegers)
{
    // Operands are truncated, then wrapped modulo 2^32 into the signed range: 4294967295 becomes
    // -1, 4294967301 becomes 5 and 1.9 becomes 1. NaN becomes 0, hence undefined & 1 is 0.
    ExpectBinary({
        {"'7'", "&", "int 3", "3"},
        {"d 4294967295", "&", "int -1", "-1"},
        {"undefined", "&", "int 1", "0"},
        {"'0x10'", "&", "int 255", "16"},
        {"unset", "&", "int 1", "threw ReferenceError: could not find variable before '&'"},
        {"bare", "&", "int 1", "threw TypeError: DoAdd - could not convert lhs expr to a number"},
        {"'1.9'", "|", "int 0", "1"},
        {"d 4294967301", "|", "int 0", "5"},
        {"null", "|", "int 2", "2"},
        {"int 0", "|", "bare", "threw TypeError: DoOr - could not convert rhs expr to a number"},
        {"'5'", "^", "int 1", "4"},
        {"bool 1", "^", "int 1", "0"},
        {"int -1", "^", "d 4294967295", "0"},
        {"int 1", "^", "unset", "threw ReferenceError: could not find variable after '^'"},
        {"thrower", "^", "int 1", kThrown},
    });
}

TEST_F(VMObjectArith, ShiftsCountModulo32)
{
    // Only the low five bits of the count are used: 33 shifts by 1, 32 by 0 and -1 by 31, so 3 <<
    // -1 keeps just the lowest bit, moved into the sign. The logical shift reads the left side as
    // unsigned: -8 is 4294967288, and half of that is 2147483644.
    ExpectBinary({
        {"int 1", "<<", "'33'", "2"},
        {"int 1", "<<", "int 31", "-2147483648"},
        {"'3'", "<<", "int -1", "-2147483648"},
        {"five", "<<", "int 1", "10"},
        {"bare", "<<", "int 1", "threw TypeError: DoOr - could not convert lhs expr to a number"},
        {"int -8", ">>", "int 1", "-4"},
        {"'-16'", ">>", "'2'", "-4"},
        {"d 4294967295", ">>", "int 0", "-1"},
        {"int -16", ">>", "int 33", "-8"},
        {"int 1", ">>", "bare", "threw TypeError: DoOr - could not convert rhs expr to a number #2"},
        {"int -1", ">>>", "int 0", "4294967295"},
        {"int -8", ">>>", "int 1", "2147483644"},
        {"int 1", ">>>", "int 32", "1"},
        {"'-16'", ">>>", "'2'", "1073741820"},
        {"unset", ">>>", "int 1", "threw ReferenceError: could not find variable before '>>'"},
        {"bare", ">>>", "int 1", "threw TypeError: DoOr - could not convert lhs expr to a number #1"},
    });
}

TEST_F(VMObjectArith, NegationAndUnaryPlusConvertToNumbers)
{
    // Negating zero has to give -0, which computing 0 - x would not. An empty text counts as 0,
    // '0x10' is read as hexadecimal, and '0x' without digits is NaN.
    ExpectUnary({
        {"-", "'3'", "-3"},
        {"-", "undefined", "NaN"},
        {"-", "null", "-0"},
        {"-", "''", "-0"},
        {"-", "int 0", "-0"},
        {"-", "five", "-5"},
        {"-", "'0x10'", "-16"},
        {"-", "u", "NaN"},
        {"-", "unset", "threw ReferenceError: could not find lhs variable in unary-"},
        {"-", "bare", "threw TypeError: Unary - could not convert expr to a number"},
        {"-", "thrower", kThrown},
        {"+", "'0x10'", "16"},
        {"+", "''", "0"},
        {"+", "'0x'", "NaN"},
        {"+", "bool 1", "1"},
        {"+", "[]", "0"},
        {"+", "{}", "NaN"},
        {"+", "unset", "threw ReferenceError: could not find lhs variable in unary - #2"},
    });
}

TEST_F(VMObjectArith, LogicalAndBitwiseNot)
{
    // For ! a text is false only when empty, so '0' counts as true, and an object is true whatever
    // it holds. For ~ the operand is truncated toward zero: -1.5 becomes -1 and gives 0, where
    // rounding down would give 1.
    ExpectUnary({
        {"!", "''", "true"},
        {"!", "'0'", "false"},
        {"!", "null", "true"},
        {"!", "{}", "false"},
        {"!", "int 0", "true"},
        {"!", "u", "true"},
        {"!", "unset", "threw ReferenceError: could not find lhs variable in logical not"},
        {"~", "'7'", "-8"},
        {"~", "undefined", "-1"},
        {"~", "d 4294967295", "0"},
        {"~", "d -1.5", "0"},
        {"~", "five", "-6"},
        {"~", "bare", "threw TypeError: Unary ~ could not convert expr to a number"},
        {"~", "unset", "threw ReferenceError: could not find lhs variable in binary not"},
    });
}

TEST_F(VMObjectArith, ConversionsToBoolAndNumber)
{
    // The bool rows ask only for truth, so '0' is true although the number conversion would make
    // it 0. The number rows do run valueOf, which is why five gives 5 and thrower throws.
    ExpectUnary({
        {"bool", "''", "false"},
        {"bool", "'0'", "true"},
        {"bool", "{}", "true"},
        {"bool", "null", "false"},
        {"bool", "undefined", "false"},
        {"bool", "u", "false"},
        // The typed conversion would want more than a half.
        {"bool", "d 0.5", "true"},
        {"bool", "unset", "threw ReferenceError: could not find lhs variable on conv"},
        {"number", "'0x10'", "16"},
        {"number", "null", "0"},
        {"number", "undefined", "NaN"},
        {"number", "u", "NaN"},
        {"number", "five", "5"},
        {"number", "bool 1", "1"},
        {"number", "'Infinity'", "Infinity"},
        {"number", "bare", "threw TypeError: DoConv - could not convert expr to a number"},
        {"number", "thrower", kThrown},
    });
}

// Without a try block the error ends the run with its message, as a runtime
// error does; an object that only the operand stack holds survives a
// collection that its own valueOf runs.
TEST_F(VMObjectArith, UncaughtErrorsEndTheRunAndOperandsStayHeld)
{
    std::vector<RValue> args;
    for (const auto& named : m_args) args.push_back(named.second);
    // VM_RunSource is called directly because Run would wrap the code in a try block and catch the
    // error.
    RValue result = VM_RunSource("push.v -14 0\nneg.v es 1\nret.v", nullptr, nullptr, args);
    EXPECT_NE(errors.Take().find("Unable to find a handler for exception could not find lhs variable in unary-"),
              std::string::npos);
    // The ret.v is never reached, so the result stays undefined.
    EXPECT_EQ(RValue_Kind(&result), uint32_t(VALUE_UNDEFINED));
    EXPECT_FALSE(JS_Unwinding());

    // Null is the receiver and maker, on top, the callee. The call leaves the new object on the
    // stack, 1 is pushed above it, and the add runs its valueOf, which collects and then reads x:
    // 5 + 1 is 6.
    EXPECT_EQ(Run(Push("null").first + Push("maker").first + "call.v 0 0\npush.int 1\nadd.i.v es 1\nret.v\n"), "6");
}

} // namespace
