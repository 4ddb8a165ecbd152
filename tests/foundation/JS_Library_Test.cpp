// The runtime-core routines of the built-in objects: date arithmetic and
// parsing, indexOf/lastIndexOf/unshift on Array objects, the sort's
// partition, the digits of a radix, and replace's substitution step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/JS_Accumulators.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/JS_Library.h"
#include "foundation/JS_Object.h"
#include "foundation/RValue.h"
#include "foundation/RefString.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"
#include "support/ObjectModelFixture.h"

namespace {

// Gives the tests plain numbers to pass in and a way to call a runtime routine directly, without a
// script around it.
class ScriptLibrary : public ObjectModelFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, because the names below are entered into the
        // object model it prepares.
        ObjectModelFixture::SetUp();
        // Slots 0 and 1 carry internal values (an Array's element store).
        Variable_FindOrAdd(NewObject(), "first game variable");
        Variable_FindOrAdd(NewObject(), "second game variable");
    }
    static RValue Real(double d)
    {
        RValue v;
        RValue_SetReal(&v, d);
        return v;
    }
    // Calls a routine with the arguments as a plain array and answers the val of its result. The
    // kind is not looked at, so this suits routines that answer a number.
    static double Call(TRoutine routine, VVObjectBase* self, std::vector<RValue> args)
    {
        RValue r;
        // The result starts as undefined, so a routine never sees an uninitialised value in it.
        RValue_SetUndefined(&r);
        routine(r, VVObjectBase_AsSelf(self), nullptr, int(args.size()), args.data());
        return r.val;
    }
};

TEST_F(ScriptLibrary, DateArithmeticParseAndUTC)
{
    const double day = kJSMsPerDay;
    // Times are in milliseconds and months count from 0, so month 2 is March: day 10957 is 1
    // January 2000, and 31 + 29 days later comes 11017. A month outside 0 to 11 carries into the
    // year. An offset of +01:00 puts UTC one hour earlier, 946684800000 - 3600000 = 946681200000.
    // The year 99 is taken as 1999, and no arguments at all give the start of 1900.
    const struct {
        const char* what;
        double got, expected;
    } cases[] = {
        {"YearFromTime(0)", JS_Date_YearFromTime(0), 1970},
        {"YearFromTime(-1)", JS_Date_YearFromTime(-1), 1969},
        {"YearFromTime(365 days)", JS_Date_YearFromTime(31536000000.0), 1971},
        {"TimeFromYear(1972)", JS_Date_TimeFromYear(1972), 63072000000.0},
        {"1 March 2000 counts 29 February", JS_Date_MakeDay(2000, 2, 1), 11017},
        {"month 13 of 1999", JS_Date_MakeDay(1999, 13, 1), JS_Date_MakeDay(2000, 1, 1)},
        {"month -1 of 2000", JS_Date_MakeDay(2000, -1, 1), JS_Date_MakeDay(1999, 11, 1)},
        {"month of 29 February 2000", double(JS_Date_MonthFromTime(JS_Date_MakeDay(2000, 1, 29) * day)), 1},
        {"date of 29 February 2000", double(JS_Date_DateFromTime(JS_Date_MakeDay(2000, 1, 29) * day)), 29},
        {"date of 31 December 2000", double(JS_Date_DateFromTime(JS_Date_MakeDay(2000, 11, 31) * day)), 31},
        {"parse with an offset", JS_Date_ParseText("2000-01-01T00:00:00.000+01:00"), 946681200000.0},
        {"parse of a year alone", JS_Date_ParseText("1999"), 915148800000.0},
        {"UTC(99, 0)", Call(JS_Date_UTC, nullptr, {Real(99), Real(0)}), 915148800000.0},
        {"UTC()", Call(JS_Date_UTC, nullptr, {}), -2208988800000.0},
    };
    // Exact comparison is right here: the values are whole numbers below 2^53, which a double
    // holds without rounding.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    EXPECT_TRUE(std::isnan(JS_Date_MakeTime(1, kJSNaN, 0, 0)));
    // 8.64e15 is the last valid time in milliseconds. One more is still exact in a double, so this
    // tests the limit itself and not a rounded neighbour.
    EXPECT_TRUE(std::isnan(JS_Date_TimeClip(8.64e15 + 1)));
    EXPECT_EQ(std::fmod(Call(JS_Date_Now, nullptr, {}), 1000), 0) << "whole seconds";
    // One draw could pass by luck; a thousand make a result of 1.0 or more likelier to show.
    for (int i = 0; i < 1000; ++i) EXPECT_LT(Call(JS_Math_Random, nullptr, {}), 1.0);
}

TEST_F(ScriptLibrary, ArraySearchesUnshiftAndSort)
{
    RValue a = Real(1), b = Real(2);
    RValue elements[] = {a, b, a};
    VVObjectBase* array = JS_MakeArrayObject(3, elements);
    EXPECT_EQ(Call(JS_Array_IndexOf, array, {a}), 0);
    // The second argument is the index to start from: from 1 the match at index 0 is passed over
    // and the one at 2 is found.
    EXPECT_EQ(Call(JS_Array_IndexOf, array, {a, Real(1)}), 2);
    EXPECT_EQ(Call(JS_Array_IndexOf, array, {a, Real(-1)}), -1) << "a negative start finds nothing";
    EXPECT_EQ(Call(JS_Array_LastIndexOf, array, {a}), 2);
    EXPECT_EQ(Call(JS_Array_LastIndexOf, array, {b, Real(99)}), 1) << "a start past the end searches from the last";

    RValue text;
    RValue_MakeString(&text, "kept");
    RValue pair[] = {text, a};
    VVObjectBase* two = JS_MakeArrayObject(2, pair);
    // The test gives up its reference before the array is used, so "kept" can be read below only
    // if the array holds a reference of its own.
    RValue_Release(&text);
    RValue x = Real(7), y = Real(8);
    // The answer is the new length, 2 + 2. The arguments keep their order in front, 7 before 8,
    // and the old elements move up by two.
    EXPECT_EQ(Call(JS_Array_Unshift, two, {x, y}), 4);
    RValue out;
    RValue_SetUndefined(&out);
    std::string order;
    for (const char* index : {"0", "1", "2", "3"}) {
        JS_Get(two, &out, index);
        // Text and numbers are joined into one string, so that a single comparison checks the
        // kind, value and place of all four elements.
        order += RValue_Kind(&out) == VALUE_STRING ? RValue_GetStringPtr(&out) : std::to_string(int(out.val));
        order += ' ';
        RValue_Release(&out);
    }
    EXPECT_EQ(order, "7 8 kept 1 ");

    // Descending by a comparator function; a non-function stops with -5.
    CScriptRef* descending = JS_MakeBuiltinFunction([](RValue& r, CInstance*, CInstance*, int, RValue* args) {
        // A positive answer puts the first argument after the second: for 3 and 9 it is 9 - 3 = 6,
        // so 9 goes first.
        RValue_SetReal(&r, args[1].val - args[0].val);
    }, 2);
    RValue comparator;
    JS_SetObjectValue(&comparator, descending);
    std::vector<RValue> values;
    for (double v : {3, 9, 1, 4, 4, 7, 0}) values.push_back(Real(v));
    // Both bounds are inclusive, hence size - 1. The values are single digits, so the joined text
    // below shows the order without separators, and the two 4s show that equal values are both
    // kept.
    EXPECT_EQ(JS_SortPartition(values.data(), 0, int(values.size()) - 1, &comparator), 0);
    std::string sorted;
    for (const RValue& v : values) sorted += std::to_string(int(v.val));
    EXPECT_EQ(sorted, "9744310");
    RValue notFunction = Real(1);
    EXPECT_EQ(JS_SortPartition(values.data(), 0, 2, &notFunction), -5);
}

TEST_F(ScriptLibrary, RadixDigitsAndReplacementTexts)
{
    EXPECT_EQ(Number_IntegerDigits(255, 16), "ff");
    EXPECT_EQ(Number_IntegerDigits(0, 2), "0");
    // These are the digits after the point, without the point: 0.5 is .1 in base 2, and 0.75 is
    // three quarters, so .3 in base 4.
    EXPECT_EQ(Number_FractionDigits(0.5, 2), "1");
    EXPECT_EQ(Number_FractionDigits(0.75, 4), "3");

    // "abcdefghijklmnop" with one match over "bc" and captures of one letter.
    const char* subject = "abcdefghijklmnop";
    // The count includes the whole match, which is capture 0 and covers the range from 1 up to but
    // not including 3. Capture i holds the letter 'A' + i, so capture 1 is "B" and capture 10 is
    // "K".
    auto matchWith = [&](int captures) {
        JS_Match m;
        m.captures.push_back({1, 3, "bc"});
        for (int i = 1; i < captures; ++i) m.captures.push_back({0, 1, std::string(1, char('A' + i))});
        return std::vector<JS_Match>{m};
    };
    const struct {
        const char* replacement;
        int captures;
        const char* expected;
    } cases[] = {
        {"[$&]", 1, "a[bc]defghijklmnop"},
        {"$$", 1, "a$defghijklmnop"},
        {"$`|$'", 1, "aa|defghijklmnopdefghijklmnop"},
        {"$10", 12, "aKdefghijklmnop"},
        {"$10", 5, "aB0defghijklmnop"},
        {"$x$", 1, "a$x$defghijklmnop"},
    };
    // "$10" depends on how many captures there are. With 12, capture 10 exists and gives "K"; with
    // 5 the highest is 4, so it is read as "$1" followed by a plain 0, giving "B0". A "$" that
    // starts no known form, as in "$x$", stays as it is.
    for (const auto& c : cases) {
        RValue replacement;
        RValue_MakeString(&replacement, c.replacement);
        EXPECT_EQ(JS_ReplaceSubstitute(subject, 0, matchWith(c.captures), &replacement, false, nullptr), c.expected)
            << c.replacement << " with " << c.captures << " captures";
        RValue_Release(&replacement);
    }
    JS_Match split;
    EXPECT_TRUE(JS_SplitMatch("a, b", 1, ", ", &split));
    // The separator covers indexes 1 and 2, and end is the index after it, where the next piece
    // starts. At index 2 there is only its second character, so the match below fails.
    EXPECT_EQ(split.end, 3);
    EXPECT_FALSE(JS_SplitMatch("a, b", 2, ", ", &split));
}

// The accumulator starts as an empty text in its first block and grows past
// it rather than writing beyond it.
TEST(ScriptLibraryScratch, TheTextAccumulatorGrowsPastItsFirstBlock)
{
    JS_TextAcc acc;
    TextAcc_Init(acc);
    EXPECT_STREQ(TextAcc_Text(acc), "");
    // The count answered is 3 for two characters, one more than strlen would give.
    EXPECT_EQ(TextAcc_Append(acc, "ab"), 3u);
    TextAcc_AppendChar(acc, 'c');
    EXPECT_STREQ(TextAcc_Text(acc), "abc");
    const std::string piece(1000, 'x');
    for (int i = 0; i < 40; ++i) TextAcc_Append(acc, piece.c_str());
    // The full length, 40003, shows that no piece was lost or cut short while the accumulator
    // grew.
    EXPECT_EQ(std::string(TextAcc_Text(acc)).size(), 3u + 40u * 1000u);
    TextAcc_Free(acc);
}

// A list that owns its values releases them when cleared; one that only
// holds them leaves their references to their owner.
TEST(ScriptLibraryScratch, APairListReleasesOnlyTheValuesItOwns)
{
    RValue text;
    RValue_SetString(&text, "held");
    RValue number;
    number.kind = VALUE_REAL;
    number.flags = 0;
    number.val = 2;
    // The count is taken while only this test holds the text, so the later checks measure just
    // what the lists add and take away.
    const int32_t before = text.pRefString->count;

    JS_PairList owning;
    PairList_Add(owning, text, number);
    PairList_Add(owning, number, text);
    EXPECT_EQ(owning.count, 2);
    // The text was added once in the first place of a pair and once in the second, and each place
    // holds one reference.
    EXPECT_EQ(text.pRefString->count, before + 2);
    PairList_Clear(owning);
    EXPECT_EQ(owning.count, 0);
    EXPECT_EQ(owning.head, nullptr);
    EXPECT_EQ(text.pRefString->count, before);

    JS_PairList borrowing;
    // The mode has to be set before the first pair is added, because it already decides whether
    // adding takes a reference. With both places of the pair holding the text, an owning list
    // would have raised the count by 2.
    borrowing.mode = kPairsNodesOnly;
    PairList_Add(borrowing, text, text);
    EXPECT_EQ(text.pRefString->count, before);
    PairList_Clear(borrowing);
    EXPECT_EQ(text.pRefString->count, before);
    // This drops the reference the test made itself; neither list has touched it.
    RValue_Release(&text);
}

} // namespace
