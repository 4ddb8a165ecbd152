// The String built-in object: its names, UTF-16 positions over UTF-8 texts
// (surrogate pairs split and rejoined), case and white space on code points,
// String objects' index properties, and match, search, replace and split.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "builtins/JS_Array.h"
#include "builtins/JS_Globals.h"
#include "support/ScriptBuiltins.h"

namespace {

// Array and RegExp are set up as well, since split and match return Arrays and several methods
// take a RegExp as their argument.
class ScriptString : public ScriptObjectsWith<JS_InitArray, JS_InitString, JS_InitRegExp> {
protected:
    // The elements of an Array as "a|b|...", or the value's text.
    std::string Shown(const RValue& value)
    {
        // A null store means that the value is no Array, and it is then shown as plain text, so
        // one expected string per case can serve methods that return texts, numbers or lists.
        VVObjectBase* store = RValue_Kind(&value) == VALUE_OBJECT ? JS_Array_Store(value.pObj) : nullptr;
        if (store == nullptr) return RValue_Kind(&value) == VALUE_NULL ? "<null>" : Str(value);
        std::string out = "[";
        // An empty element shows as '' (so [''] differs from []).
        for (int32_t i = 0; i < store->m_slotCount; ++i) {
            const std::string element = Str(store->m_pSlots[i]);
            out += (i > 0 ? "|" : "") + (element.empty() ? "''" : element);
        }
        return out + "]";
    }
    // One call of a method on a primitive text per case, and no exception.
    struct MethodCase {
        const char* what;
        std::string self;
        const char* method;
        std::vector<RValue> args;
        std::string expected;
    };
    // The exception is read after every single call, so one that a case leaves behind is reported
    // under that case's name and not under the next.
    void Check(const std::vector<MethodCase>& cases)
    {
        for (const MethodCase& c : cases) {
            // The receiver is a primitive text, not a String object, so every case also goes
            // through the lookup of methods on primitives.
            EXPECT_EQ(Shown(Call(Text(c.self), c.method, c.args)), c.expected) << c.what;
            EXPECT_EQ(Thrown(), "") << c.what;
        }
    }
    // Without flags the constructor gets one argument only, rather than a second one that is
    // undefined.
    RValue RegExp(const char* pattern, const char* flags = nullptr)
    {
        std::vector<RValue> args{Text(pattern)};
        if (flags != nullptr) args.push_back(Text(flags));
        return New("RegExp", args);
    }
};

// "a", U+1F600 (two units) and "b".
const std::string kSmile = "\xF0\x9F\x98\x80";
// Six bytes, four UTF-16 units and three code points, so each way of counting gives a different
// length. In units, a is at 0, the pair at 1 and 2, and b at 3. It has to be defined after kSmile,
// as variables of one source file are initialized in order.
const std::string kAstral = "a" + kSmile + "b";

TEST_F(ScriptString, EveryNameOfTheTablesIsThereWithItsLength)
{
    // The length is the number of arguments that the function reports to scripts, which need not
    // be the number it accepts: concat reports 1 but is called with two below.
    const struct {
        const char* name;
        double length;
    } methods[] = {
        {"toString", 0},      {"valueOf", 0},     {"charAt", 1},      {"charCodeAt", 1},        {"concat", 1},
        {"indexOf", 1},       {"lastIndexOf", 1}, {"localeCompare", 1}, {"match", 1},           {"replace", 2},
        {"search", 1},        {"slice", 2},       {"split", 2},       {"substring", 2},         {"toLowerCase", 0},
        {"toLocaleLowerCase", 0}, {"toUpperCase", 0}, {"toLocaleUpperCase", 0}, {"trim", 0},
    };
    const RValue prototype = Object(g_pJSStringPrototype);
    EXPECT_STREQ(g_pJSStringPrototype->m_className, "[[String]]");
    // The prototype itself behaves as an empty text.
    EXPECT_EQ(Get(prototype, "length").val, 0);
    for (const auto& m : methods) {
        const RValue method = Get(prototype, m.name);
        EXPECT_TRUE(JS_IsCallable(&method)) << m.name;
        EXPECT_EQ(Get(method, "length").val, m.length) << m.name;
    }
    const RValue constructor = Global("String");
    EXPECT_EQ(Get(constructor, "length").val, 1);
    EXPECT_EQ(Get(prototype, "constructor").pObj, constructor.pObj);
    EXPECT_EQ(Get(Get(constructor, "fromCharCode"), "length").val, 1);
    Call(Text("a"), "toLocaleUpperCase");
    EXPECT_EQ(Thrown(), "ReferenceError: unimplemented function");
}

TEST_F(ScriptString, MethodsCountUnitsBytesAndCodePointsAsTheirRulesSay)
{
    // U+1F600 lies 0xF600 above 0x10000. Its upper ten bits, 0x3D, give the high surrogate 0xD83D,
    // which is 55357, and the lower ten, 0x200, give 0xDE00. A surrogate on its own is written as
    // three bytes, so the high one is ED A0 BD. substring(4, 1) is read as 1 to 4 and gives the
    // pair and b, whereas slice does not swap and gives an empty text. Searching for an empty text
    // from 9 stops at the length, 3. Unlike indexOf, search reports bytes, so x after a two-byte
    // letter is at 2.
    Check({
        // UTF-16 units: a character above U+FFFF is two.
        {"length of a pair", kAstral, "charCodeAt", {Real(1)}, "55357"},
        {"the high surrogate alone", kAstral, "charAt", {Real(1)}, "\xED\xA0\xBD"},
        {"slice rejoins the pair", kAstral, "slice", {Real(1), Real(3)}, kSmile},
        {"slice splitting the pair keeps the high one", kAstral, "slice", {Real(0), Real(2)}, "a\xED\xA0\xBD"},
        {"substring swaps its ends", kAstral, "substring", {Real(4), Real(1)}, kSmile + "b"},
        {"substring makes negatives 0", "abc", "substring", {Real(-2), Real(1)}, "a"},
        {"slice counts negatives from the end", "abcdef", "slice", {Real(-3), Real(-1)}, "de"},
        {"slice with to before from", "abc", "slice", {Real(2), Real(1)}, ""},
        {"charCodeAt out of range is 0", "abc", "charCodeAt", {Real(5)}, "0"},
        {"charAt(-1) is empty", "abc", "charAt", {Real(-1)}, ""},
        {"indexOf past a pair", kAstral, "indexOf", {Text("b")}, "3"},
        {"indexOf of the empty text", "abc", "indexOf", {Text(""), Real(9)}, "3"},
        {"indexOf from the end finds nothing", "abc", "indexOf", {Text("c"), Real(3)}, "-1"},
        {"lastIndexOf of both units", "a" + kSmile + kSmile, "lastIndexOf", {Text(kSmile)}, "3"},
        {"lastIndexOf before a negative position", "a", "lastIndexOf", {Text("a"), Real(-1)}, "-1"},
        {"lastIndexOf with NaN counts from 0", "aa", "lastIndexOf", {Text("a"), Real(kJSNaN)}, "0"},
        {"concat", "a", "concat", {Real(1), Text("b")}, "a1b"},
        {"localeCompare by bytes", "B", "localeCompare", {Text("a")}, "-1"},
        // Code points.
        {"lower case keeps DEL", "A\x7F", "toLowerCase", {}, "a\x7F"},
        {"lower case of two-byte letters", "\xC3\x80" "B", "toLowerCase", {}, "\xC3\xA0" "b"},
        {"upper case keeps the pair", "a" + kSmile, "toUpperCase", {}, "A" + kSmile},
        {"trim keeps a vertical tab", "\v a ", "trim", {}, "\v a"},
        {"trim of the listed white space", "\t\n\f\r \xC2\xA0\xE2\x80\xA8\xE2\x80\xA9", "trim", {}, ""},
        {"trim of nothing", "", "trim", {}, ""},
        // Bytes.
        {"search counts bytes", "\xC3\xA9x", "search", {Text("x")}, "2"},
        {"search finds nothing", "abc", "search", {Text("z")}, "-1"},
    });

    const RValue fromCharCode = Get(Global("String"), "fromCharCode");
    // Each number is cut to 16 bits, so 0x10041 becomes 0x41, the letter A. A high surrogate waits
    // for its low half: with 0xDE00 after 0xD83D the two become one character, but with a letter
    // after it the high half is lost. A low surrogate with nothing before it is kept as three
    // bytes.
    const struct {
        const char* what;
        std::vector<RValue> units;
        std::string expected;
    } units[] = {
        {"a private-use unit", {Real(0xE000)}, "\xEE\x80\x80"},
        {"a high surrogate before a letter is dropped", {Real(0xD800), Real(0x41)}, "A"},
        {"a pair", {Real(0xD83D), Real(0xDE00)}, kSmile},
        {"a lone low surrogate", {Real(0xDC00)}, "\xED\xB0\x80"},
        {"a unit 0 ends the text", {Real(0x41), Real(0), Real(0x42)}, "A"},
        {"units wrap at 2^16", {Real(0x10041)}, "A"},
        {"none", {}, ""},
    };
    for (const auto& c : units) {
        // JS_Call takes a pointer to arguments that it may change, and the table is const, so each
        // row is copied first.
        std::vector<RValue> args = c.units;
        RValue out = Undefined();
        // Called without a receiver, which works because fromCharCode depends on its arguments
        // alone.
        JS_Call(nullptr, &out, static_cast<CScriptRef*>(fromCharCode.pObj), int(args.size()), args.data());
        EXPECT_EQ(Str(out), c.expected) << c.what;
        // The result is owned by this loop and has to be released before out is declared again for
        // the next row.
        RValue_Release(&out);
    }
}

TEST_F(ScriptString, StringObjectsHaveIndexPropertiesAndAPrimitiveValue)
{
    const RValue object = New("String", {Text(kAstral)});
    ASSERT_EQ(KindOf(object), "object");
    // Counts UTF-16 units, so the valid indexes are 0 to 3 and b, the third character, is at 3.
    EXPECT_EQ(Get(object, "length").val, 4);
    EXPECT_EQ(Str(Get(object, "0")), "a");
    EXPECT_EQ(Str(Get(object, "3")), "b");
    EXPECT_EQ(KindOf(Get(object, "4")), "undefined");
    // Only the plain decimal form of a number counts as an index. The name 01 is looked up like
    // any other property and comes back unset, unlike index 4 above, which reads as undefined.
    const RValue notIndex = Get(object, "01");
    EXPECT_EQ(RValue_Kind(&notIndex), VALUE_UNSET) << "01 is no index";
    RValue own;
    JS_GetOwnProperty(object.pObj, &own, "1");
    EXPECT_EQ(own.flags, unsigned(VALUE_FLAG_ENUMERABLE)) << "read-only and enumerable";
    JS_ForInIterator it;
    // Asks for enumerable properties only, so the list below also proves that length is not
    // enumerable.
    JS_ForInInit(&it, object.pObj, VALUE_FLAG_ENUMERABLE);
    std::vector<std::string> names;
    RValue name = Undefined();
    // Each step stores a new name that the loop must release after copying its text, and the
    // iterator has a release of its own once the loop is done.
    while (JS_ForInNext(&it, &name)) {
        names.push_back(Str(name));
        RValue_Release(&name);
    }
    JS_ForInRelease(&it);
    // Sorted because the order in which the names are visited is not part of what is tested.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(Str(Call(object, "valueOf")), kAstral);
    // A primitive text's wrapper reads the same, without placeholders.
    const RValue primitive = Text(kAstral);
    EXPECT_EQ(Get(primitive, "length").val, 4);
    EXPECT_EQ(Str(Get(primitive, "3")), "b");
    EXPECT_EQ(Str(Call(primitive, "valueOf")), kAstral);
    EXPECT_EQ(Str(Call(object, "charAt", {Real(3)})), "b");
    // Called as a function, String converts its argument to a text. No argument gives an empty
    // text, not the word undefined.
    EXPECT_EQ(Str(Call(Object(g_pGlobalObject), "String", {Real(12)})), "12");
    EXPECT_EQ(Str(Call(Object(g_pGlobalObject), "String")), "");

    const RValue valueOf = Get(Object(g_pJSStringPrototype), "valueOf");
    RValue out = Undefined();
    // Takes valueOf off the prototype and gives it the global object, which holds no text to
    // return.
    JS_Call(g_pGlobalObject, &out, static_cast<CScriptRef*>(valueOf.pObj), 0, nullptr);
    EXPECT_EQ(Thrown(), "TypeError: NoMessage") << "valueOf of an object that is no String";
}

// A replacement callback receives the match, then its groups, then the position and the whole
// text. Counting back from the end finds the position however many groups there are: for "ab" in
// "xab" the arguments are "ab", 1 and "xab", so args[3 - 2] is 1 and the result is "AB@1".
void UpperCaseMatch(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    // Works on a copy, so the argument that the engine passed in stays as it was.
    std::string text = RValue_GetStringPtr(&args[0]);
    for (char& c : text) c = char(std::toupper(c));
    text += "@" + std::to_string(int(args[argc - 2].val));
    RValue_MakeString(&result, text.c_str());
}

TEST_F(ScriptString, ReplaceSplitAndMatchByTextAndByRegExp)
{
    const RValue upper = Object(JS_MakeBuiltinFunction(UpperCaseMatch, 1));
    // One letter more than the 100 matches that a global replace handles, so the last a must
    // survive.
    std::string hundredAndOne(101, 'a');
    // In "aXbX" the first X is replaced by its own text, the text before it, the text after it and
    // a dollar sign, which gives [XabX$]. A repeated group keeps its last round, so splitting at
    // 22 adds only one 2. An empty match must move the search on by a character, or it would never
    // end: x* on "ab" matches at 0, 1 and 2 and gives "-a-b-". Splitting an empty text gives one
    // empty element if the separator does not match, and none if it does.
    Check({
        {"split by a text", "a,,b", "split", {Text(",")}, "[a|''|b]"},
        {"split with a limit", "a,,b", "split", {Text(","), Real(2)}, "[a|'']"},
        {"split with a limit of 0", "a,b", "split", {Text(","), Real(0)}, "[]"},
        {"split without a separator", "a,b", "split", {}, "[a,b]"},
        {"split into bytes", "ab", "split", {Text("")}, "[a|b]"},
        {"split of the empty text", "", "split", {Text(",")}, "['']"},
        {"split of the empty text by the empty text", "", "split", {Text("")}, "[]"},
        {"split by a RegExp with a group", "a1b22c", "split", {RegExp("(\\d)+")}, "[a|1|b|2|c]"},
        {"split by empty matches", "abc", "split", {RegExp("x*")}, "[a|b|c]"},
        {"split by a match at the end", "ab", "split", {RegExp("$")}, "[ab]"},
        {"split of the empty text by a matching RegExp", "", "split", {RegExp("x*")}, "[]"},
        {"split of the empty text by a RegExp that does not match", "", "split", {RegExp("x")}, "['']"},
        {"replace of a text, first only", "aXbX", "replace", {Text("X"), Text("[$&$`$'$$]")}, "a[XabX$]bX"},
        {"$1 stays for a text pattern", "ab", "replace", {Text("a"), Text("$1")}, "$1b"},
        {"a $ at the end stays", "ab", "replace", {Text("a"), Text("$")}, "$b"},
        {"replace of a missing text", "ab", "replace", {Text("z"), Text("y")}, "ab"},
        {"replace by a function", "xab", "replace", {Text("ab"), upper}, "xAB@1"},
        {"$1 of a RegExp", "john smith", "replace", {RegExp("(\\w+)\\s(\\w+)"), Text("$2, $1")}, "smith, john"},
        {"global RegExp replace", "a1b2", "replace", {RegExp("\\d", "g"), Text("#")}, "a#b#"},
        {"global replace by a function", "ab", "replace", {RegExp("[ab]", "g"), upper}, "A@0B@1"},
        {"empty matches advance", "ab", "replace", {RegExp("x*", "g"), Text("-")}, "-a-b-"},
        {"only the first 100 matches", hundredAndOne, "replace", {RegExp("a", "g"), Text("b")},
         std::string(100, 'b') + "a"},
        {"global match", "a1b22", "match", {RegExp("\\d", "g")}, "[1|2|2]"},
        {"match of a text", "xaby", "match", {Text("a(b)")}, "[ab|b]"},
        {"no match", "xy", "match", {RegExp("\\d", "g")}, "<null>"},
    });
    // Kept in a variable, unlike the patterns in the table, so that its lastIndex can be read
    // after the call.
    const RValue empties = RegExp("x*", "g");
    Call(Text("ab"), "replace", {empties, Text("-")});
    EXPECT_EQ(Get(empties, "lastIndex").val, 0) << "a global replace ends with a search that finds nothing";
}

} // namespace
