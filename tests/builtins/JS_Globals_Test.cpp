/*
 * Checks the global object the fixture sets up: which names resolve, how the fg object mirrors the
 * registered builtin functions and variables, and what the parsing, number-testing and URI
 * functions answer. Names are looked up by dotted path through Global and Get, and calls come back
 * as an Outcome with a value or a thrown text. The two tests of fg fill a registry first and then
 * call JS_InitGlobalObject again, an order they depend on because fg is read right after. The
 * variable test also shares one score between its getter, its setter and its own checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "builtins/JS_Globals.h"
#include "code/Code_Function.h"
#include "code/Variable_BuiltIn.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Object.h"
#include "foundation/VVObjectBase.h"
#include "support/BuiltinRegistry.h"
#include "support/ScriptGlobalsFixture.h"

namespace {

// Stands behind both game-wide test variables, so a write through the writable one is also seen
// when the read-only one is read.
double s_globalsTestScore = 0;
// Ignores the object and the index and reads the score afresh on each call, so script reads follow
// changes made from C++.
bool GetGlobalsTestScore(VVObjectBase*, int32_t, RValue* value)
{
    RValue_SetReal(value, s_globalsTestScore);
    return true;
}
bool SetGlobalsTestScore(VVObjectBase*, int32_t, RValue* value)
{
    s_globalsTestScore = value->val;
    return true;
}

class ScriptGlobals : public ScriptGlobalsFixture {};

TEST_F(ScriptGlobals, EveryNameTheSetUpRegistersResolves)
{
    // Constructors (with their prototype's "constructor" pointing back),
    // plain objects, functions and values of the global object.
    for (const char* name : {"Function", "Object", "Boolean", "Error", "EvalError", "RangeError",
                             "ReferenceError", "SyntaxError", "TypeError", "URIError", "Number"}) {
        SCOPED_TRACE(name);
        const RValue constructor = Global(name);
        ASSERT_TRUE(JS_IsCallable(&constructor));
        const RValue back = Global((std::string(name) + ".prototype.constructor").c_str());
        // Compares the object pointers, so a second function object that merely behaves alike
        // would not pass.
        EXPECT_EQ(back.pObj, constructor.pObj);
    }
    for (const char* name : {"Math", "JSON", "fg", "global"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(KindOf(Global(name)), VALUE_OBJECT);
    }
    // A dotted name resolves only if each holder on its path does, so this list also covers the
    // constructors, their prototypes, Math and JSON as containers.
    for (const char* name : {"isNaN", "isFinite", "parseInt", "parseFloat", "decodeURI", "decodeURIComponent",
                             "encodeURI", "encodeURIComponent", "Function.prototype.call",
                             "Function.prototype.apply", "Function.prototype.bind", "Function.prototype.toString",
                             "Object.prototype.hasOwnProperty", "Object.keys", "Object.freeze", "Math.max",
                             "Number.prototype.toFixed", "JSON.parse", "JSON.stringify",
                             "Error.prototype.toString", "Boolean.prototype.valueOf"}) {
        SCOPED_TRACE(name);
        const RValue function = Global(name);
        EXPECT_TRUE(JS_IsCallable(&function));
    }
    EXPECT_TRUE(std::isnan(Global("NaN").val));
    EXPECT_EQ(Global("Infinity").val, INFINITY);
    EXPECT_EQ(KindOf(Global("undefined")), VALUE_UNDEFINED);
    EXPECT_EQ(Global("global").pObj, g_pGlobalObject);
    EXPECT_EQ(Global("Math.PI").val, M_PI);
    // The globals are fixed: not writable, not configurable.
    RValue own;
    JS_GetOwnProperty(g_pGlobalObject, &own, "Object");
    EXPECT_EQ(own.flags, 0u);
    // Every later function object takes Function.prototype, whose own
    // prototype is Object.prototype.
    EXPECT_EQ(Global("Math.max").pObj->m_pPrototype, g_pJSFunctionPrototype);
    EXPECT_EQ(g_pJSFunctionPrototype->m_pPrototype, g_pJSObjectPrototype);
    EXPECT_EQ(Global("Object.prototype").pObj, g_pJSObjectPrototype);
}

TEST_F(ScriptGlobals, FgHoldsEveryRegisteredBuiltinWithItsArgumentCount)
{
    // The registry has to be full before the global object is set up again; functions registered
    // afterwards would not be covered by that set-up.
    Builtins_RegisterAll();
    JS_InitGlobalObject();
    // Keeps the loop below from passing on an empty registry.
    ASSERT_GT(Function_Count(), 0);
    bool sawVariableCount = false;
    for (int i = 0; i < Function_Count(); ++i) {
        const char* name = nullptr;
        TRoutine routine = nullptr;
        int count = 0;
        Function_GetInfo(i, &name, &routine, &count, nullptr);
        // A name registered twice keeps its last record on fg.
        const RValue function = Get(Global("fg"), name);
        ASSERT_TRUE(JS_IsCallable(&function)) << name;
        // A different routine means that another record of the same name took the place on fg. Its
        // argument count says nothing about this record, so the index is skipped.
        if (static_cast<CScriptRef*>(function.pObj)->m_pNativeRoutine != routine) continue;
        EXPECT_EQ(Get(function, "length").val, double(count)) << name;
        // Set only after the length was compared, so the final check proves that at least one
        // function with count -1 really shows a length of -1.
        sawVariableCount |= count == -1;
    }
    EXPECT_TRUE(sawVariableCount);
    // The global object looks names up in fg after its own.
    EXPECT_EQ(g_pGlobalObject->m_pEnclosingScope, g_pJSHostObject);
}

TEST_F(ScriptGlobals, FgReadsAndWritesTheGameWideBuiltinVariables)
{
    // The first list holds the instance variable and the second the game-wide ones. A null setter
    // makes a variable read-only.
    Variable_InitWith({[] { Variable_BuiltInAdd("globals_test_x", GetGlobalsTestScore, nullptr); }},
                      {[] { Variable_BuiltInAdd("globals_test_score", GetGlobalsTestScore, SetGlobalsTestScore); },
                       [] { Variable_BuiltInAdd("globals_test_fixed", GetGlobalsTestScore, nullptr); }});
    JS_InitGlobalObject();
    s_globalsTestScore = 12;
    const RValue fg = Global("fg");
    EXPECT_EQ(Get(fg, "globals_test_score").val, 12);
    const RValue seven = Num(7);
    EXPECT_EQ(JS_Put(fg.pObj, &seven, "globals_test_score", false), JS_RESULT_DONE);
    EXPECT_EQ(s_globalsTestScore, 7);
    // A read-only one keeps its value; an instance builtin is not on fg.
    JS_Put(fg.pObj, &seven, "globals_test_fixed", false);
    EXPECT_EQ(Get(fg, "globals_test_fixed").val, 7);
    // The score now changes behind the script's back. Reading 3 shows that the refused write left
    // no ordinary property with the value 7 in front of the getter.
    s_globalsTestScore = 3;
    EXPECT_EQ(Get(fg, "globals_test_fixed").val, 3);
    EXPECT_FALSE(VVObjectBase_HasVar(fg.pObj, "globals_test_x"));
    // Drops the variables registered above, so that they do not stay behind for later tests.
    Variable_BuiltInFree();
}

TEST_F(ScriptGlobals, ParseIntReadsDigitsOfTheRadixInThirtyTwoBits)
{
    // Results wrap to signed 32 bits: 4294967296 is 2^32 and gives 0, 2147483648 is 2^31 and gives
    // the lowest value, and 12345678901 less three times 2^32 gives -539222987. Reading stops at
    // the first character that is no digit of the radix, so "0x1A" in radix 10 gives 0. Tab, line
    // feed, form feed, carriage return and blank are skipped in front, a vertical tab is not.
    const struct {
        const char* text;
        double radix; // NaN: no radix argument
        double expected;
    } cases[] = {
        {"  -0x1A", NAN, -26},        {"0x1A", 10, 0},          {"0x1A", 16, 26},
        {"12", 1, NAN},               {"12", 37, NAN},          {"\v12", NAN, NAN},
        {"\t\n\f\r 12", NAN, 12},     {"4294967296", NAN, 0},   {"2147483648", NAN, -2147483648.0},
        {"12345678901", NAN, -539222987}, {"zZ", 36, 35 * 36 + 35}, {"+7x", NAN, 7},
        {"", NAN, NAN},               {"-", NAN, NAN},          {"ff", 16, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<RValue> args = {Str(c.text)};
        // A NaN radix in the table means that the argument is left out altogether, which is a
        // different call from passing NaN.
        if (!std::isnan(c.radix)) args.push_back(Num(c.radix));
        const Outcome outcome = Call("parseInt", args);
        ASSERT_EQ(outcome.thrown, "");
        // NaN is not equal to itself, so an expected NaN needs its own test.
        if (std::isnan(c.expected)) EXPECT_TRUE(std::isnan(outcome.value.val));
        else EXPECT_EQ(outcome.value.val, c.expected);
    }
    EXPECT_TRUE(std::isnan(Call("parseInt").value.val));
}

TEST_F(ScriptGlobals, ParseFloatIsNaNAndIsFinite)
{
    // Trailing text is dropped, so "3.5abc" gives 3.5 and "0x10" stops after its first zero.
    // "1e400" is beyond the range of a double and gives NaN here, as does the word Infinity.
    const struct {
        const char* text;
        double expected;
    } floats[] = {{"  3.5abc", 3.5}, {"1e400", NAN}, {"Infinity", NAN}, {"-2.5e-3", -0.0025},
                  {"0x10", 0},       {".5", 0.5},    {"x1", NAN},       {"\v1", NAN}};
    for (const auto& c : floats) {
        SCOPED_TRACE(c.text);
        const Outcome outcome = Call("parseFloat", {Str(c.text)});
        if (std::isnan(c.expected)) EXPECT_TRUE(std::isnan(outcome.value.val));
        else EXPECT_EQ(outcome.value.val, c.expected);
    }
    EXPECT_TRUE(std::isnan(Call("parseFloat").value.val));

    // Asks for the boolean kind as well as a non-zero value, so a real 1 would not pass as true.
    const auto truth = [](const Outcome& o) { return RValue_Kind(&o.value) == VALUE_BOOL && o.value.val != 0; };
    // A missing argument acts like NaN: isNaN answers true and isFinite false. Texts are converted
    // first, so "12" counts as a finite number.
    EXPECT_TRUE(truth(Call("isNaN")));
    EXPECT_TRUE(truth(Call("isNaN", {Str("abc")})));
    EXPECT_FALSE(truth(Call("isNaN", {Str("12")})));
    EXPECT_FALSE(truth(Call("isFinite")));
    EXPECT_TRUE(truth(Call("isFinite", {Str("12")})));
    EXPECT_FALSE(truth(Call("isFinite", {Num(INFINITY)})));
    EXPECT_FALSE(truth(Call("isFinite", {Num(NAN)})));
}

TEST_F(ScriptGlobals, TheUriFunctionsAreUnimplemented)
{
    for (const char* name : {"decodeURI", "decodeURIComponent", "encodeURI", "encodeURIComponent"})
        EXPECT_EQ(Call(name, {Str("a b")}).thrown, "ReferenceError: unimplemented function") << name;
}

} // namespace
