/*
 * Feeds tables of byte strings to the UTF-8 routines and compares each answer with the expected
 * one. Decoding yields 16-bit characters of one to three bytes, and a sequence that is cut short
 * is read one byte at a time; the length, compare and search tables follow from that. The last two
 * tests cover text prepared for display, where four-byte sequences also have to stay whole.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/Utf8.h"

TEST(Utf8, DecodeReadsOneCharacterAndStopsAtTheEnd)
{
    struct Case {
        const char* name;
        // Some literals are split, as in "\xC3" "A", because a hex escape takes in every hex digit
        // that follows it.
        const char* text;
        uint16_t character;
        int advance;
    } cases[] = {
        {"ascii", "Az", 'A', 1},
        {"two bytes", "\xC3\xA9!", 0xE9, 2},
        {"three bytes", "\xE2\x82\xAC", 0x20AC, 3},
        {"highest three bytes", "\xEF\xBF\xBF", 0xFFFF, 3},
        {"the terminating zero", "", 0, 0},
        {"two-byte lead before the zero", "\xC3", 0xC3, 1},
        {"three-byte lead, one continuation, zero", "\xE2\x82", 0xE2, 1},
        {"three-byte lead before the zero", "\xE2", 0xE2, 1},
        {"lead followed by ascii", "\xC3" "A", 0xC3, 1},
        {"three-byte lead, second byte ascii", "\xE2\x82" "A", 0xE2, 1},
    };
    for (const Case& c : cases) {
        // Decoding moves the cursor itself. At the terminating zero it stays put, so a loop over
        // the text cannot run past the end. For E2 82 and then the zero, it answers 0xE2 and moves
        // one byte, leaving 82 to be read next.
        const char* cursor = c.text;
        EXPECT_EQ(Utf8_DecodeChar(cursor), c.character) << c.name;
        EXPECT_EQ(cursor - c.text, c.advance) << c.name;
    }
}

TEST(Utf8, EncodeWritesTheShortestFormAndDecodesBack)
{
    // The rows sit on both sides of each change of length: 0x7F takes one byte and 0x80 two, 0x7FF
    // takes two and 0x800 three.
    struct Case {
        uint16_t character;
        const char* bytes;
    } cases[] = {
        {0x41, "A"},           {0x7F, "\x7F"},         {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},    {0x7FF, "\xDF\xBF"},    {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"}, {0xFFFF, "\xEF\xBF\xBF"},
    };
    for (const Case& c : cases) {
        // At most three bytes are written, so the zero fill always leaves a terminator for the
        // string compare.
        char buffer[4] = {};
        char* cursor = buffer;
        Utf8_EncodeChar(cursor, c.character);
        EXPECT_EQ(size_t(cursor - buffer), std::strlen(c.bytes)) << c.character;
        EXPECT_STREQ(buffer, c.bytes) << c.character;
        const char* read = buffer;
        EXPECT_EQ(Utf8_DecodeChar(read), c.character) << c.character;
    }
}

TEST(Utf8, LengthCountsCharacters)
{
    struct Case {
        const char* text;
        int length;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"h\xC3\xA9llo", 5},
        {"\xE2\x82\xAC" "1", 2},
        // Cut-off sequences count byte by byte and never pass the end.
        {"a\xE2\x82", 3},
        {"\xC3", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8_Length(c.text), c.length) << c.text;
}

TEST(Utf8, CompareNoCaseFoldsOnlyAsciiLetters)
{
    struct Case {
        const char* a;
        const char* b;
        // Folding decides whether two characters differ, but the result subtracts them unfolded:
        // "A" against "b" gives 65 - 98 = -33, not -1. The end of a text counts as 0, so "abc"
        // against "ab" gives 'c'. A two-byte zero against the end would also subtract to 0, so the
        // longer text is reported by 1 or -1 instead.
        int expected;
    } cases[] = {
        {"Hello", "hELLO", 0},
        {"", "", 0},
        {"abc", "abd", 'c' - 'd'},
        {"abc", "ab", 'c'},
        {"ab", "abc", -'c'},
        // The difference is of the characters as written, not folded.
        {"A", "b", 'A' - 'b'},
        {"\xC3\x89", "\xC3\xA9", 0xC9 - 0xE9},  // no folding outside A to Z
        {"[", "{", '[' - '{'},
        // A zero written in two bytes is a character, not the end.
        {"A\xC0\x80" "b", "a\xC0\x80" "C", 'b' - 'C'},
        {"a\xC0\x80", "A", 1},
        {"a", "a\xC0\x80", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8_CompareNoCase(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(Utf8, CompareNLooksAtTheFirstNCharacters)
{
    struct Case {
        const char* a;
        const char* b;
        // Counts characters, not bytes: 2 covers all four bytes of "a\xE2\x82\xAC". A count of 0
        // compares nothing and gives 0, and one beyond both ends stops there. Case is not folded
        // here.
        int n;
        int expected;
    } cases[] = {
        {"abcdef", "abcxyz", 3, 0},
        {"abcdef", "abcxyz", 4, 'd' - 'x'},
        {"ab", "abc", 3, -'c'},
        {"ab", "ab", 5, 0},
        {"x", "y", 0, 0},
        {"a\xE2\x82\xAC", "a\xE2\x82\xAD", 2, 0x20AC - 0x20AD},
        {"a", "A", 1, 'a' - 'A'},
        // A zero written in two bytes is compared like any character.
        {"\xC0\x80" "x", "\xC0\x80" "y", 2, 'x' - 'y'},
        {"\xC0\x80" "x", "\xC0\x80" "x", 5, 0},
        {"a\xC0\x80", "a", 2, 1},
        {"a", "a\xC0\x80", 2, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8_CompareN(c.a, c.b, c.n), c.expected) << c.a << " vs " << c.b << " n " << c.n;
}

TEST(Utf8, FindSubstringAnswersTheFirstMatch)
{
    struct Case {
        const char* text;
        const char* pattern;
        // Counted in bytes: "llo" is at 3 in "h\xC3\xA9llo" because the second character takes
        // two. An empty pattern matches at the start of a text, but not in an empty text.
        int offset;  // -1: not found
    } cases[] = {
        {"hello world", "world", 6},
        {"aaab", "ab", 2},
        {"hello", "", 0},
        {"", "", -1},
        {"", "a", -1},
        {"abc", "abcd", -1},
        {"h\xC3\xA9llo", "llo", 3},
        {"h\xC3\xA9llo", "\xC3\xA9", 1},
        {"ab\xE2", "x", -1},
        {"abAB", "AB", 2},
    };
    for (const Case& c : cases) {
        const char* found = Utf8_FindSubstring(c.text, c.pattern);
        int offset = found != nullptr ? int(found - c.text) : -1;
        EXPECT_EQ(offset, c.offset) << '"' << c.text << "\" / \"" << c.pattern << '"';
    }
}

// A bare # becomes a return, while a backslash before # is dropped and the # kept. Of two
// backslashes and a #, only the second backslash goes, leaving a backslash and #. The text never
// grows, which lets it be rewritten in place. The answer counts characters, so the two-byte one in
// the fourth row adds 1.
TEST(Utf8, HashLineBreaksOfTheOlderModelAreRewrittenInPlace)
{
    struct Case {
        const char* text;
        const char* rewritten;
        int characters;
    } cases[] = {
        {"A#B", "A\rB", 3},
        {"A\\#B", "A#B", 3},
        {"\\\\#", "\\#", 2},
        {"#\xC3\xA9#", "\r\xC3\xA9\r", 3},
        {"\xC3\xA9\\#", "\xC3\xA9#", 2},
        {"\xE2", "\xE2", 1},  // a cut sequence stays as it is
        {"", "", 0},
    };
    for (const Case& c : cases) {
        // A copy is needed because the routine writes into its text and string literals must not
        // be modified.
        std::string text = c.text;
        EXPECT_EQ(Text_ConvertHashNewlines(text.data()), c.characters) << c.text;
        EXPECT_STREQ(text.c_str(), c.rewritten) << c.text;
    }
    EXPECT_EQ(Text_ConvertHashNewlines(nullptr), 0);
}

// Text from a game file written where a terminal shows it: no control byte
// gets there raw, UTF-8 text stays whole, and a message keeps its line breaks.
TEST(Utf8, ControlBytesAreEscapedForATerminal)
{
    struct Case {
        const char* name;
        // A std::string because a text may hold a zero byte; that row passes its length of 4, or
        // the text would end after "a".
        std::string text;
        // When true, a return next to a line feed, in either order, makes one line break, while
        // two returns make two: "d\r\re" becomes "d\n\ne". When false, line feeds, tabs and
        // returns are escaped too.
        bool keepLineBreaks;
        std::string escaped;
    } cases[] = {
        {"retitle, bell, clear, return", "obj_\x1b]0;t\x07\x1b[2J\r", false,
         "obj_\\x1b]0;t\\x07\\x1b[2J\\x0d"},
        {"a zero byte and DEL", std::string("a\0b\x7f", 4), false, "a\\x00b\\x7f"},
        {"line feeds and tabs in a name", "a\nb\tc", false, "a\\x0ab\\x09c"},
        {"line feeds and tabs in a message", "a\nb\tc\n\n", true, "a\nb\tc\n\n"},
        {"returns in a message are line breaks", "a\rb\r\nc\n\rd\r\re", true, "a\nb\nc\nd\n\ne"},
        {"an escape in a message", "a\x1b[2Jb\x08", true, "a\\x1b[2Jb\\x08"},
        {"UTF-8 stays whole", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x80", false,
         "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x80"},
        {"controls of the second range",
         "a\xC2\x9B"
         "2Jb\xC2\x85\xC2\xA0",
         false, "a\\u009b2Jb\\u0085\xC2\xA0"},
        {"a stray continuation byte stays",
         "a\x9B"
         "b\xC2",
         false,
         "a\x9B"
         "b\xC2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text_EscapeControls(c.text, c.keepLineBreaks), c.escaped) << c.name;
}

// A cut text ends on a whole character and a whole escape.
TEST(Utf8, ACutEndsOnAWholeCharacterAndAWholeEscape)
{
    struct Case {
        const char* name;
        std::string text;
        // Both are in bytes, and the cut never exceeds the limit. In "ab\\x1bc" the escape fills
        // bytes 2 to 5, so a limit of 4 falls back to 2, while 6 keeps it whole. With two
        // backslashes, the escape starts at the second, so the first stays. In a run of stray
        // continuation bytes, the cut goes back three bytes, from 5 to 2, and not to the start of
        // the run.
        size_t limit, cut;
    } cases[] = {
        {"shorter than the limit", "abc", 8, 3},
        {"ascii", "abcdef", 4, 4},
        {"inside a two-byte character", "ab\xC3\xA9z", 3, 2},
        {"after a two-byte character", "ab\xC3\xA9z", 4, 4},
        {"inside a four-byte character", "a\xF0\x9F\x9A\x80z", 4, 1},
        {"inside a three-byte character", "a\xE2\x82\xACz", 3, 1},
        {"inside \\x1b", "ab\\x1bc", 4, 2},
        {"right after \\x1b", "ab\\x1bc", 6, 6},
        {"inside \\u009b", "ab\\u009bc", 7, 2},
        {"a backslash that begins no escape", "ab\\zzzz", 4, 4},
        {"a literal backslash before an escape", "a\\\\x1bc", 5, 2},
        {"a run of continuation bytes", "a\x80\x80\x80\x80\x80", 5, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text_CutLength(c.text, c.limit), c.cut) << c.name;
}
