// The string builtins, called by name as compiled code calls them, and the
// plain text helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "builtins/Function_String.h"
#include "foundation/MemoryManager.h"
#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"

namespace {

// R and T keep the case tables short: R wraps a number, T a text.
RValue R(double d)
{
    return MakeReal(d);
}

RValue T(std::string_view text)
{
    return MakeText(text);
}

// A string value without text, as a failed conversion leaves one.
RValue NoText()
{
    // The value is of string kind but holds a null pointer, which a builtin must accept without
    // reading through it.
    RValue v;
    RValue_MakeString(&v, nullptr);
    return v;
}

struct Case {
    const char* name;
    std::vector<RValue> args;
    std::string expected;  // as DescribeValue writes the result
};

// The list is taken by non-const reference because the arguments are moved into the call, so a
// table can be run once. The label names the builtin and the expected result, since all failures
// are reported from the same line.
void RunCases(std::vector<Case>& cases)
{
    for (Case& c : cases) {
        const std::string label = std::string(c.name) + " -> " + c.expected;
        EXPECT_EQ(CallAndDescribe(c.name, std::move(c.args)), c.expected) << label;
    }
}

class StringBuiltins : public testing::Test {
protected:
    BuiltinRegistryScope m_registry;
};

TEST_F(StringBuiltins, NumbersAndValuesAsText)
{
    std::vector<Case> cases;
    // Whole numbers print without decimals and others with two. 1e20 is whole too, yet prints with
    // .00, and negative zero loses its sign.
    cases.push_back({"string", {R(5)}, "'5'"});
    cases.push_back({"string", {R(2.5)}, "'2.50'"});
    cases.push_back({"string", {R(-0.0)}, "'0'"});
    cases.push_back({"string", {R(1e20)}, "'100000000000000000000.00'"});
    cases.push_back({"string", {R(std::nan(""))}, "'NaN'"});
    cases.push_back({"string", {T("as is")}, "'as is'"});
    cases.push_back({"string", {MakeUndefined()}, "'undefined'"});
    // The padded width is the second argument plus the third, and the decimal point counts towards
    // it. For 3.14159 with 3 and 2 that is five characters, so one space comes before 3.14. A
    // longer result is not cut, as 2.000 shows with 0 and 3, and a text argument comes back
    // unpadded.
    cases.push_back({"string_format", {R(7), R(4), R(0)}, "'   7'"});
    cases.push_back({"string_format", {T("x"), R(5), R(5)}, "'x'"});
    cases.push_back({"string_format", {R(1), R(-3), R(-1)}, "'1'"});
    cases.push_back({"string_format", {R(2), R(0), R(3)}, "'2.000'"});
    cases.push_back({"string_format", {R(3.14159), R(3), R(2)}, "' 3.14'"});
    cases.push_back({"string_format", {R(-1.005e3), R(8), R(1)}, "'  -1005.0'"});
    // Wider than any fixed buffer would hold.
    cases.push_back({"string_format", {R(1), R(300), R(0)}, "'" + std::string(299, ' ') + "1'"});
    // 1e22 is exactly representable as a double, so the digits must come out as a one and 22
    // zeros.
    cases.push_back({"string_format", {R(1e22), R(0), R(2)}, "'1" + std::string(22, '0') + ".00'"});
    RunCases(cases);
}

TEST_F(StringBuiltins, CharactersAndTheirCodes)
{
    std::vector<Case> cases;
    // chr encodes its code as UTF-8, so 200 becomes two bytes. Minus one gives the single byte
    // 0x7F, and zero gives a text without characters.
    cases.push_back({"chr", {R(65)}, "'A'"});
    cases.push_back({"chr", {R(0x20AC)}, "'\xE2\x82\xAC'"});
    cases.push_back({"chr", {R(200)}, "'\xC3\x88'"});
    cases.push_back({"chr", {R(-1)}, "'\x7F'"});
    cases.push_back({"chr", {R(0)}, "''"});
    // Only the low 16 bits of a larger code count.
    cases.push_back({"chr", {R(0x120AC)}, "'\xE2\x82\xAC'"});
    cases.push_back({"chr", {R(0x10041)}, "'A'"});
    // Unlike chr, ansi_char keeps the low byte and writes it raw: 0x1E9 becomes the lone byte
    // 0xE9, not a UTF-8 sequence.
    cases.push_back({"ansi_char", {R(0x1E9)}, "'\xE9'"});
    cases.push_back({"ansi_char", {R(0)}, "''"});
    cases.push_back({"ord", {T("")}, "0"});
    cases.push_back({"ord", {T("\xC3\xA9")}, "233"});
    cases.push_back({"ord", {NoText()}, "0"});
    // Positions start at 1 and count characters, not bytes. Zero is taken as the first character,
    // but a position past the end answers -1 instead of being pulled back.
    cases.push_back({"string_ord_at", {T("abc"), R(0)}, "97"});
    cases.push_back({"string_ord_at", {T("abc"), R(4)}, "-1"});
    cases.push_back({"string_ord_at", {T("a\xE2\x82\xAC"), R(2)}, "8364"});
    cases.push_back({"string_ord_at", {NoText(), R(1)}, "-1"});
    cases.push_back({"string_length", {T("h\xC3\xA9llo")}, "5"});
    cases.push_back({"string_length", {NoText()}, "0"});
    cases.push_back({"string_byte_length", {T("h\xC3\xA9llo")}, "6"});
    cases.push_back({"string_char_at", {T("abc"), R(3)}, "'c'"});
    cases.push_back({"string_char_at", {T("abc"), R(4)}, "''"});
    cases.push_back({"string_char_at", {T("abc"), R(-5)}, "'a'"});
    cases.push_back({"string_char_at", {T("x\xC3\xA9"), R(2)}, "'\xC3\xA9'"});
    cases.push_back({"string_char_at", {NoText(), R(1)}, "''"});
    // Byte positions are clamped at both ends: 10 reads the last byte of the text, 'c', and -3 the
    // first. This differs from string_char_at, which gives an empty text past the end.
    cases.push_back({"string_byte_at", {T("abc"), R(10)}, "99"});
    cases.push_back({"string_byte_at", {T("abc"), R(-3)}, "97"});
    cases.push_back({"string_byte_at", {T("\xC3\xA9"), R(2)}, "169"});
    cases.push_back({"string_byte_at", {T(""), R(1)}, "0"});
    RunCases(cases);
}

TEST_F(StringBuiltins, PiecesPositionsAndEdits)
{
    std::vector<Case> cases;
    // Start and count are in characters. A start of 0 means the first character without shortening
    // the count, a count past the end stops at the end, and a negative count copies nothing.
    cases.push_back({"string_copy", {T("hello"), R(2), R(3)}, "'ell'"});
    cases.push_back({"string_copy", {T("hello"), R(0), R(2)}, "'he'"});
    cases.push_back({"string_copy", {T("hello"), R(4), R(100)}, "'lo'"});
    cases.push_back({"string_copy", {T("hello"), R(2), R(-1)}, "''"});
    cases.push_back({"string_copy", {T("hello"), R(9), R(2)}, "''"});
    cases.push_back({"string_copy", {T("\xC3\xA9t\xC3\xA9"), R(2), R(2)}, "'t\xC3\xA9'"});
    cases.push_back({"string_copy", {NoText(), R(1), R(2)}, "''"});
    cases.push_back({"string_delete", {T("hello"), R(2), R(2)}, "'hlo'"});
    cases.push_back({"string_delete", {T("hello"), R(6), R(1)}, "'hello'"});
    cases.push_back({"string_delete", {T("hello"), R(1), R(0)}, "'hello'"});
    cases.push_back({"string_delete", {T("hello"), R(4), R(50)}, "'hel'"});
    cases.push_back({"string_delete", {T("\xC3\xA9t\xC3\xA9"), R(1), R(1)}, "'t\xC3\xA9'"});
    // The piece to insert comes first and the text it goes into second. It lands before the
    // character at the position, so 2 puts it after 'a'; 0 goes to the front and 99 to the end.
    cases.push_back({"string_insert", {T("XY"), T("abc"), R(2)}, "'aXYbc'"});
    cases.push_back({"string_insert", {T("XY"), T("abc"), R(0)}, "'XYabc'"});
    cases.push_back({"string_insert", {T("XY"), T("abc"), R(99)}, "'abcXY'"});
    cases.push_back({"string_insert", {T("-"), T("\xC3\xA9\xC3\xA9"), R(2)}, "'\xC3\xA9-\xC3\xA9'"});
    cases.push_back({"string_pos", {T(""), T("abc")}, "0"});
    cases.push_back({"string_pos", {T("c"), T("abc")}, "3"});
    // The literal is split because a hex escape takes as many hex digits as follow it, and 'b' is
    // one.
    cases.push_back({"string_pos", {T("\xC3\xA9"), T("a\xC3\xA9" "b")}, "2"});
    cases.push_back({"string_pos", {T("b"), T("")}, "0"});
    cases.push_back({"string_pos", {T("abcd"), T("abc")}, "0"});
    // A zero written in two bytes is a character to compare, not an end.
    cases.push_back({"string_pos", {T("\xC0\x80" "b"), T("x\xC0\x80" "a\xC0\x80" "b")}, "4"});
    // The low byte is what gets written: 0x141 becomes 0x41, 'A'. Writing a zero ends the text
    // there, so 'a' is what remains.
    cases.push_back({"string_set_byte_at", {T("abc"), R(2), R(0x141)}, "'aAc'"});
    cases.push_back({"string_set_byte_at", {T("abc"), R(2), R(0)}, "'a'"});
    RunCases(cases);
}

TEST_F(StringBuiltins, ReplacingCountingAndFiltering)
{
    std::vector<Case> cases;
    // Text just put in is not searched again; otherwise replacing "a" by "aa" would not end.
    cases.push_back({"string_replace_all", {T("aaa"), T("a"), T("aa")}, "'aaaaaa'"});
    cases.push_back({"string_replace_all", {T("abc"), T(""), T("x")}, "'abc'"});
    cases.push_back({"string_replace_all", {T("a.b.c"), T("."), T("")}, "'abc'"});
    cases.push_back({"string_replace_all", {T(""), T("a"), T("b")}, "''"});
    cases.push_back({"string_replace_all", {T("\xC3\xA9x\xC3\xA9"), T("\xC3\xA9"), T("e")}, "'exe'"});
    cases.push_back({"string_replace", {T("abcabc"), T("b"), T("")}, "'acabc'"});
    cases.push_back({"string_replace", {T("abc"), T("z"), T("y")}, "'abc'"});
    // Matches may overlap: "aa" starts at positions 1, 2 and 3 of "aaaa". An empty search text
    // counts once per character.
    cases.push_back({"string_count", {T("aa"), T("aaaa")}, "3"});
    cases.push_back({"string_count", {T(""), T("abc")}, "3"});
    cases.push_back({"string_count", {T("x"), T("")}, "0"});
    cases.push_back({"string_count", {T("\xC3\xA9"), T("\xC3\xA9\xC3\xA9x")}, "2"});
    // A '#' becomes a carriage return and a line feed, unless a backslash precedes it; then both
    // characters stay as they are.
    cases.push_back({"string_hash_to_newline", {T("a#b")}, "'a\r\nb'"});
    cases.push_back({"string_hash_to_newline", {T("a\\#b")}, "'a\\#b'"});
    cases.push_back({"string_hash_to_newline", {T("##")}, "'\r\n\r\n'"});
    cases.push_back({"string_hash_to_newline", {R(12)}, "'12'"});
    cases.push_back({"string_repeat", {T("ab"), R(3)}, "'ababab'"});
    cases.push_back({"string_repeat", {T("ab"), R(0)}, "''"});
    cases.push_back({"string_repeat", {T("ab"), R(-2)}, "''"});
    // The filters keep ASCII letters and digits, so the accented letter is dropped along with the
    // punctuation and the space.
    cases.push_back({"string_letters", {T("a1-\xC3\xA9 B")}, "'aB'"});
    cases.push_back({"string_digits", {T("x12.5")}, "'125'"});
    cases.push_back({"string_lettersdigits", {T("R2-D2!")}, "'R2D2'"});
    // Case mapping reaches letters beyond ASCII.
    cases.push_back({"string_upper", {T("h\xC3\xA9llo w\xC3\xB6rld 1")}, "'H\xC3\x89LLO W\xC3\x96RLD 1'"});
    cases.push_back({"string_lower", {T("\xC3\x80" "B\xCE\xA9")}, "'\xC3\xA0" "b\xCF\x89'"});
    cases.push_back({"string_lower", {NoText()}, "''"});
    RunCases(cases);
}

// Results past the text limit are refused with a runtime error before
// anything is built; the game goes on with the empty string.
TEST_F(StringBuiltins, TextsBeyondTheLimitAreRefused)
{
    ErrorCapture errors;
    // The repeated text has two bytes, so one copy more than half the limit is enough to pass it.
    // The huge counts after it do not fit an integer, and must still be refused rather than wrap
    // to a small length.
    const double half = double(kTextResultMaxBytes / 2);
    std::vector<Case> cases;
    cases.push_back({"string_repeat", {T("ab"), R(half + 1)}, "''"});
    cases.push_back({"string_repeat", {T("ab"), R(std::numeric_limits<double>::max())}, "''"});
    cases.push_back({"string_format", {R(1), R(double(kTextResultMaxBytes)), R(1)}, "''"});
    cases.push_back({"string_format", {R(1), R(1e30), R(1e30)}, "''"});
    // RunCases does not fit here, because the captured error has to be taken after each call to
    // tie it to the builtin that raised it.
    for (Case& c : cases) {
        const char* name = c.name;
        EXPECT_EQ(CallAndDescribe(name, std::move(c.args)), c.expected) << name;
        const std::string reported = errors.Take();
        EXPECT_NE(reported.find(std::string(name) + " :: the text would be longer than"), std::string::npos)
            << reported;
        // An exit code still at zero shows that the error did not end the game.
        EXPECT_EQ(g_ErrorExitCode, 0) << name;
    }
    // Right at the limit's edge a repeat still works.
    EXPECT_EQ(CallAndDescribe("string_repeat", {T("xyz"), R(4)}), "'xyzxyzxyzxyz'");
}

TEST_F(StringBuiltins, SettingAByteBeyondTheEndIsReported)
{
    ErrorCapture errors;
    // Valid positions in "abc" are 1 to 3, so these are the nearest ones outside. Unlike
    // string_byte_at, the setter does not clamp: it reports an error and returns the text
    // unchanged.
    for (double index : {0.0, 4.0}) {
        EXPECT_EQ(CallAndDescribe("string_set_byte_at", {T("abc"), R(index), R(65)}), "'abc'");
        EXPECT_NE(errors.Take().find("string_set_byte_at : index beyond end of string"),
                  std::string::npos)
            << index;
    }
}

TEST(StringHelpers, OrdFindLastOfAndTextOfValues)
{
    EXPECT_EQ(String_Ord(nullptr), 0);
    EXPECT_EQ(String_Ord(""), 0);
    EXPECT_EQ(String_Ord("\xE2\x82\xAC!"), 0x20AC);

    // Offsets below are in bytes: the accented letter takes 9 and 10, which puts the dot at 11 and
    // the terminating zero at 15.
    const char* path = "dir/sub\\f\xC3\xA9.txt";
    struct Case {
        char c1, c2;
        int offset;  // -1: none
    } cases[] = {
        {'/', '\\', 7},
        {'/', '/', 3},
        {'.', '/', 11},
        {'t', 't', 14},
        {'\0', '#', 15},  // the terminating zero is compared first
        {'#', '?', -1},
        // A continuation byte is never a character of its own.
        {char(0xA9), char(0xA9), -1},
    };
    for (const Case& c : cases) {
        // The result points into the searched text itself, so subtracting the start gives the
        // offset. Null means neither character was found.
        const char* found = Utf8_FindLastOf(path, c.c1, c.c2);
        EXPECT_EQ(found != nullptr ? int(found - path) : -1, c.offset) << c.c1 << c.c2;
    }
    EXPECT_EQ(Utf8_FindLastOf(nullptr, '/', '/'), nullptr);

    RValue value = MakeReal(2.5);
    // The caller owns the returned text and must release it with MemoryManager_Free.
    char* text = String_FromValue(&value);
    EXPECT_STREQ(text, "2.50");
    MemoryManager_Free(text);
}

} // namespace
