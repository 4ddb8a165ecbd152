// The RegExp built-in object on PCRE: its names, construction from texts,
// flags and other RegExp objects, exec's captures and byte offsets,
// "lastIndex" through exec and test, and patterns that backtrack without end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/JS_Array.h"
#include "builtins/JS_Globals.h"
#include "support/CaptureConsole.h"
#include "support/ScriptBuiltins.h"

namespace {

// Array is set up along with RegExp because exec returns an Array, and String because the last
// test passes a RegExp to methods of a text.
class ScriptRegExp : public ScriptObjectsWith<JS_InitArray, JS_InitString, JS_InitRegExp> {
protected:
    // Constructs as script code would with new. Bad flags or a bad pattern leave an exception that
    // the test reads with Thrown.
    RValue Make(std::vector<RValue> args) { return New("RegExp", args); }
    // An exec result as "index:a|b|<undefined>", or "<null>".
    std::string Match(const RValue& found)
    {
        if (RValue_Kind(&found) == VALUE_NULL) return "<null>";
        VVObjectBase* store = RValue_Kind(&found) == VALUE_OBJECT ? JS_Array_Store(found.pObj) : nullptr;
        // Puts the unexpected value into the text, so a failed comparison shows what came back
        // instead of only that it was wrong.
        if (store == nullptr) return "<not an array: " + Str(found) + ">";
        std::string out = Str(Get(found, "index")) + ":";
        // Reads the slots of the array directly, which keeps an undefined group apart from an
        // empty one: "0:a|<undefined>" against "0:bc||b|c".
        for (int32_t i = 0; i < store->m_slotCount; ++i) {
            const RValue& v = store->m_pSlots[i];
            out += (i > 0 ? "|" : "") + (RValue_Kind(&v) == VALUE_UNDEFINED ? std::string("<undefined>") : Str(v));
        }
        return out;
    }
    double LastIndex(const RValue& regexp) { return Get(regexp, "lastIndex").val; }
};

TEST_F(ScriptRegExp, EveryNameIsThereAndObjectsCarryTheirFlags)
{
    const RValue prototype = Object(g_pJSRegExpPrototype);
    EXPECT_STREQ(g_pJSRegExpPrototype->m_className, "RegExp");
    // Only the first entry spells out std::pair; the type of the list is deduced from it and the
    // other entries convert to that type.
    for (const auto& [name, length] : {std::pair{"toString", 0.0}, {"exec", 1.0}, {"test", 1.0}}) {
        const RValue method = Get(prototype, name);
        EXPECT_TRUE(JS_IsCallable(&method)) << name;
        EXPECT_EQ(Get(method, "length").val, length) << name;
    }
    const RValue constructor = Global("RegExp");
    EXPECT_EQ(Get(constructor, "length").val, 2);
    EXPECT_EQ(Get(prototype, "constructor").pObj, constructor.pObj);

    const RValue regexp = Make({Text("ab"), Text("mig")});
    // The flags are shown in a fixed order, so "mig" comes back as "gim".
    EXPECT_EQ(Str(Call(regexp, "toString")), "/ab/gim");
    RValue own;
    JS_GetOwnProperty(regexp.pObj, &own, "lastIndex");
    // Writable and nothing else, so scripts can set lastIndex but for-in does not list it, while
    // source has no flags at all.
    EXPECT_EQ(own.flags, unsigned(VALUE_FLAG_WRITABLE));
    JS_GetOwnProperty(regexp.pObj, &own, "source");
    EXPECT_EQ(own.flags, 0u);

    // An empty thrown text marks a construction that must succeed, and shown is then the expected
    // toString. A pattern that is no text is converted first, which is why no argument gives
    // /undefined/ and 12 gives /12/. A RegExp may be copied with its flags, but not combined with
    // new ones.
    const struct {
        const char* what;
        std::vector<RValue> args;
        const char* thrown;
        const char* shown;
    } constructions[] = {
        {"flags gg", {Text("a"), Text("gg")}, "SyntaxError: malformed flags in RegExp", ""},
        {"flag x", {Text("a"), Text("x")}, "SyntaxError: malformed flags in RegExp", ""},
        {"a RegExp and flags", {regexp, Text("g")}, "TypeError: flags is not undefined at RegExp construction", ""},
        {"a copy of a RegExp", {regexp}, "", "/ab/gim"},
        {"no argument", {}, "", "/undefined/"},
        {"a number", {Real(12)}, "", "/12/"},
        {"a pattern that does not compile", {Text("(a")}, "SyntaxError: missing )", ""},
    };
    for (const auto& c : constructions) {
        const RValue made = Make(c.args);
        EXPECT_EQ(Thrown(), c.thrown) << c.what;
        // After an exception there is no RegExp to show, so the toString check is skipped.
        if (*c.thrown != '\0') continue;
        EXPECT_EQ(Str(Call(made, "toString")), c.shown) << c.what;
    }
    // The pattern is the word undefined, found after the three characters of "is ".
    EXPECT_EQ(Match(Call(Make({}), "exec", {Text("is undefined")})), "3:undefined");
    // Called as a function it constructs too.
    EXPECT_EQ(Str(Call(Object(g_pGlobalObject), "RegExp", {Text("x"), Text("i")})), "/x/i");
}

TEST_F(ScriptRegExp, ExecReportsCapturesAtByteOffsetsAndMovesLastIndex)
{
    // The string for "index counts bytes" is split in two because a hex escape would otherwise
    // swallow the digit 1. Its first character takes two bytes, so the digit is found at 2.
    const struct {
        const char* what;
        const char* pattern;
        const char* flags;
        std::string subject;
        const char* found;
    } cases[] = {
        {"a group after the match's last is undefined", "a(b)?", "g", "ac", "0:a|<undefined>"},
        {"a group before the last that took no part is empty", "(a)|(b)(c)", "", "bc", "0:bc||b|c"},
        {"index counts bytes", "\\d", "", "\xC3\xA9" "1", "2:1"},
        {"case folded", "A", "i", "xa", "1:a"},
        {"lines", "^b", "m", "a\nb", "2:b"},
        {"without m the start is the text's", "^b", "", "a\nb", "<null>"},
        {"no match", "z", "", "abc", "<null>"},
    };
    for (const auto& c : cases) {
        // A fresh RegExp for each row, so no search starts from a lastIndex left by the row
        // before.
        const RValue regexp = Make({Text(c.pattern), Text(c.flags)});
        EXPECT_EQ(Match(Call(regexp, "exec", {Text(c.subject)})), c.found) << c.what;
    }
    const RValue first = Make({Text("a(b)?"), Text("g")});
    const RValue found = Call(first, "exec", {Text("ac")});
    EXPECT_EQ(Get(found, "length").val, 2);
    EXPECT_EQ(Str(Get(found, "input")), "ac");
    // The match is the single letter a, so lastIndex moves to the byte right after it.
    EXPECT_EQ(LastIndex(first), 1);

    const RValue global = Make({Text("a(b)c"), Text("g")});
    // The same call on "abcabc" is repeated. It matches at 0 and then at 3, finds nothing from 6
    // and resets lastIndex to 0, so the fourth call starts over.
    const struct {
        const char* found;
        double lastIndex;
    } steps[] = {{"0:abc|b", 3}, {"3:abc|b", 6}, {"<null>", 0}, {"0:abc|b", 3}};
    for (const auto& step : steps) {
        EXPECT_EQ(Match(Call(global, "exec", {Text("abcabc")})), step.found);
        EXPECT_EQ(LastIndex(global), step.lastIndex);
    }
    // test reads lastIndex but never moves it, on a match or without one.
    EXPECT_TRUE(Call(global, "test", {Text("abcabc")}).val);
    EXPECT_EQ(LastIndex(global), 3);
    // lastIndex is still 3, which is the end of "abc", so nothing is found although the text
    // contains a match at 0.
    EXPECT_FALSE(Call(global, "test", {Text("abc")}).val);
    EXPECT_EQ(LastIndex(global), 3);
    // A start past the end finds nothing, and exec puts lastIndex back to 0.
    const RValue far = Real(50);
    JS_Put(global.pObj, &far, "lastIndex", false);
    EXPECT_EQ(Match(Call(global, "exec", {Text("abc")})), "<null>");
    EXPECT_EQ(LastIndex(global), 0);
    // A pattern that is not global searches from 0 but still sets lastIndex.
    const RValue once = Make({Text("b")});
    EXPECT_EQ(Match(Call(once, "exec", {Text("abc")})), "1:b");
    // The match covers byte 1, so its end is 2.
    EXPECT_EQ(LastIndex(once), 2);
}

TEST_F(ScriptRegExp, EngineErrorsGoToTheConsoleAndRunawayPatternsThrow)
{
    {
        // The inner braces limit the capture to this one call on the prototype, which reports to
        // the console and gives null instead of throwing.
        ScopedConsoleCapture capture(g_pDebugConsole);
        EXPECT_EQ(Match(Call(Object(g_pJSRegExpPrototype), "exec", {Text("a")})), "<null>");
        EXPECT_EQ(capture.Text(), "PCRE_ERROR_NULL error\n") << "the prototype has no compiled pattern";
    }

    // Nested repeats on a text that never matches try every way of cutting it.
    const std::string subject = std::string(40, 'a') + "cb";
    const RValue runaway = Make({Text("(a+)+b")});
    for (const char* method : {"exec", "test"}) {
        Call(runaway, method, {Text(subject)});
        EXPECT_EQ(Thrown(), "Error: regular expression too complex: the match limit was reached") << method;
    }
    // The second argument serves replace as the replacement and split as the limit. All four must
    // pass the engine's error on as an exception rather than treat it as no match.
    for (const char* method : {"search", "match", "replace", "split"}) {
        Call(Text(subject), method, {runaway, Real(5)});
        EXPECT_EQ(Thrown(), "Error: regular expression too complex: the match limit was reached") << method;
    }
    const RValue exec = Get(Object(g_pJSRegExpPrototype), "exec");
    RValue out = Undefined();
    // The function is called directly with the global object as receiver, because that object has
    // no exec of its own to look up.
    JS_Call(g_pGlobalObject, &out, static_cast<CScriptRef*>(exec.pObj), 0, nullptr);
    EXPECT_EQ(Thrown(), "TypeError: NoMessage") << "exec on an object that is no RegExp";
}

} // namespace
