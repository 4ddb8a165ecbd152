#include <gtest/gtest.h>
#include <json-c/json.h>

#include <string>

#include "builtins/JS_BuiltinSetup.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Object.h"
#include "foundation/VVObjectBase.h"
#include "support/NestedJson.h"
#include "support/ScriptGlobalsFixture.h"

namespace {

class ScriptJson : public ScriptGlobalsFixture {
protected:
    Outcome Parse(const std::string& text) { return Call("JSON.parse", {Str(text.c_str())}); }
    std::string Stringify(const RValue& value) { return Text(Call("JSON.stringify", {value}).value); }
    // The same JSON value, members in any order: an object's members come in
    // the order of its variable map, which the names made before it decide.
    static bool SameJson(const std::string& written, const char* expected)
    {
        json_object* a = json_tokener_parse(written.c_str());
        json_object* b = json_tokener_parse(expected);
        const bool same = a != nullptr && b != nullptr && json_object_equal(a, b) != 0;
        json_object_put(a);
        json_object_put(b);
        return same;
    }
};

TEST_F(ScriptJson, ParseMapsJsonValuesToScriptValues)
{
    const Outcome array = Parse("[1, 2, 3]");
    ASSERT_EQ(array.thrown, "");
    EXPECT_TRUE(JS_IsClass(array.value.pObj, "Array"));
    EXPECT_EQ(Text(Get(array.value, "length")), "3");
    EXPECT_EQ(Get(array.value, "2").val, 3);

    EXPECT_EQ(KindOf(Parse("null").value), VALUE_UNDEFINED);
    const Outcome truth = Parse("true");
    ASSERT_EQ(truth.thrown, "");
    EXPECT_EQ(KindOf(truth.value), VALUE_REAL);
    EXPECT_EQ(truth.value.val, 1);
    EXPECT_EQ(Parse("-2.5e1").value.val, -25);
    EXPECT_EQ(Text(Parse("\"h\\u00e9\"").value), "h\xc3\xa9");

    const Outcome object = Parse(R"({"a": {"b": [true, null, "x"]}, "n": 7})");
    ASSERT_EQ(object.thrown, "");
    EXPECT_EQ(Get(object.value, "n").val, 7);
    const RValue inner = Get(object.value, "a.b");
    EXPECT_EQ(Text(Get(inner, "length")), "3");
    EXPECT_EQ(KindOf(Get(inner, "1")), VALUE_UNDEFINED);
    EXPECT_EQ(Text(Get(inner, "2")), "x");
    EXPECT_EQ(Get(object.value, "a").pObj->m_pPrototype, g_pJSObjectPrototype);

    // A reviver is not called: the value comes back as parsed.
    const Outcome revived = Call("JSON.parse", {Str("[5]"), Global("Math.abs")});
    EXPECT_EQ(Get(revived.value, "0").val, 5);
}

TEST_F(ScriptJson, BadTextIsASyntaxError)
{
    const struct {
        std::string text;
        const char* thrown;
    } cases[] = {
        {"1x", "SyntaxError: JSON.parse - unexpected non-whitespace character at pos 1 of input"},
        {"[1,", "SyntaxError: JSON.parse - error parsing input data"},
        {"", "SyntaxError: JSON.parse - error parsing input data"},
        {"{\"a\" 1}", "SyntaxError: JSON.parse - unexpected non-whitespace character at pos 5 of input"},
    };
    for (const auto& c : cases) EXPECT_EQ(Parse(c.text).thrown, c.thrown) << c.text;
    // Nesting far past any sane depth is refused, not followed down the stack.
    for (const char* open : {"[", "{\"a\":"}) {
        std::string deep;
        for (int i = 0; i < 100000; ++i) deep += open;
        const Outcome outcome = Parse(deep);
        EXPECT_EQ(outcome.thrown.rfind("SyntaxError: JSON.parse", 0), 0u) << outcome.thrown;
    }
    // A value without text: undefined reads as the text "undefined".
    EXPECT_EQ(Call("JSON.parse").thrown.rfind("SyntaxError", 0), 0u);
}

// JSON.parse reads as deep as JSON.stringify writes: 256 levels, an empty
// structure at the bottom counted as well.
TEST_F(ScriptJson, ParseReadsAsDeepAsStringifyWrites)
{
    for (char open : {'[', '{'}) {
        for (int levels : {33, 255, 256, 257}) {
            for (bool empty : {false, true}) {
                const std::string label = open + std::to_string(levels) + (empty ? " empty" : "");
                const Outcome parsed = Parse(NestedJson(open, levels, empty));
                if (levels > 256) {
                    EXPECT_EQ(parsed.thrown.rfind("SyntaxError: JSON.parse", 0), 0u) << label;
                    continue;
                }
                ASSERT_EQ(parsed.thrown, "") << label;
                const std::string written = Stringify(parsed.value);
                EXPECT_EQ(written.find("null"), std::string::npos) << label;
                EXPECT_EQ(Parse(written).thrown, "") << label;
            }
        }
    }
}

TEST_F(ScriptJson, StringifyWritesValuesAndCutsCycles)
{
    const Outcome parsed = Parse(R"({"a": [1, 2.5, "t"], "b": {"c": 0}})");
    ASSERT_EQ(parsed.thrown, "");
    // Reals are written as json_encode writes them, whole ones with ".0".
    const std::string written = Stringify(parsed.value);
    EXPECT_TRUE(SameJson(written, R"({"a":[1.0,2.5,"t"],"b":{"c":0.0}})")) << written;
    EXPECT_NE(written.find("1.0"), std::string::npos) << written;
    EXPECT_EQ(Stringify(Num(3)), "3.0");
    EXPECT_EQ(Stringify(Str("q\"")), "\"q\\\"\"");
    EXPECT_EQ(Stringify(Undefined()), "null");

    // An object met again inside itself is written as null.
    VVObjectBase* loop = JS_NewPlainObject();
    VVObjectBase_SetRealVar(loop, "n", 1, 7);
    VVObjectBase_SetObjectVar(loop, "self", loop, 7);
    const std::string looped = Stringify(Obj(loop));
    EXPECT_TRUE(SameJson(looped, R"({"n":1.0,"self":null})")) << looped;
    // Further arguments (a replacer, an indentation) change nothing.
    EXPECT_EQ(Text(Call("JSON.stringify", {parsed.value, Global("Math.abs"), Num(4)}).value),
              Stringify(parsed.value));
}

// Every element keeps its index: a hole is written as null, and a named
// property of an array is no element. What is written reads back with each
// value at its place.
TEST_F(ScriptJson, StringifyKeepsEveryElementAtItsIndex)
{
    const Outcome deleted = Construct("Array", {Num(1), Num(2), Num(3)});
    RValue gone = Undefined();
    JS_CallDelete(deleted.value.pObj, &gone, "1", false);
    const Outcome sparse = Construct("Array", {Num(3)});
    const RValue last = Str("last"), tag = Str("x");
    JS_Put(sparse.value.pObj, &last, "2", false);
    const Outcome named = Construct("Array", {Num(1), Num(2)});
    JS_Put(named.value.pObj, &tag, "tag", false);
    const struct {
        const char* what;
        RValue array;
        const char* written;
    } cases[] = {
        {"a deleted element", deleted.value, "[1.0, null, 3.0]"},
        {"new Array(3) with only [2] set", sparse.value, "[null, null, \"last\"]"},
        {"a named property", named.value, "[1.0, 2.0]"},
    };
    for (const auto& c : cases) {
        const std::string written = Stringify(c.array);
        EXPECT_TRUE(SameJson(written, c.written)) << c.what << ": " << written;
        const Outcome back = Parse(written);
        EXPECT_EQ(Text(Get(back.value, "length")), Text(Get(c.array, "length"))) << c.what;
    }
    EXPECT_EQ(Text(Get(Parse(Stringify(deleted.value)).value, "2")), "3");
}

} // namespace
