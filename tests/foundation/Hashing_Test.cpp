/*
 * Runs the hashes and text helpers over tables of fixed inputs and answers. MurmurHash3 and the
 * CRC are each tried by pointer and length and, where the bytes allow it, as zero-terminated text,
 * so that the two forms must agree. The checks are EXPECTs, so one wrong row is reported and the
 * rest still run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/Hashing.h"

TEST(Hashing, MurmurHash3KnownAnswers)
{
    struct Case {
        std::string bytes;
        uint32_t seed, expected;
    } cases[] = {
        {"", 0, 0x00000000},
        {"", 1, 0x514E28B7},
        {"a", 0, 0x3C2569B2},  // one-, two- and three-byte tails
        {"ab", 0, 0x9BBFD75F},
        {"abc", 0, 0xB3DD93FA},
        {"abcd", 0, 0x43ED676A},  // one block, no tail
        {"hello", 0, 0x248BFA47},
        {"hello", 0x9747B28C, 0x5D7F56E8},
        {"x", 0xFFFFFFFF, 0x72E1D238},
        {"\xFF\xFE\xFD", 0, 0xD2BEF2DC},  // bytes above 0x7F are unsigned
        {"The quick brown fox jumps over the lazy dog", 0, 0x2E4FF723},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MurmurHash3(c.bytes.data(), int(c.bytes.size()), c.seed), c.expected)
            << '"' << c.bytes << "\" seed " << c.seed;
        // The text form takes no seed, so only the rows with seed 0 can be compared with it.
        if (c.seed == 0) {
            EXPECT_EQ(MurmurHash3_String(c.bytes.c_str()), c.expected) << c.bytes;
        }
    }
    EXPECT_EQ(MurmurHash3("abc", -1, 0), 0u);  // a negative length reads nothing
}

TEST(Hashing, Crc32KnownAnswersWithoutFinalInversion)
{
    struct Case {
        // A std::string keeps its own length, which lets a row carry a zero byte; such a row gives
        // the length, as a bare literal would end at the zero.
        std::string bytes;
        uint32_t expected;
    } cases[] = {
        {"", 0xFFFFFFFF},
        {"123456789", ~0xCBF43926u},  // the standard check value, inverted
        {"a", ~0xE8B7BE43u},
        {"The quick brown fox jumps over the lazy dog", ~0x414FA339u},
        {std::string("\x00\xFF", 2), ~0x6CDBFD72u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Crc32_Bytes(c.bytes.data(), int(c.bytes.size())), c.expected) << c.bytes;
        // The text form stops at the first zero. For the row "\x00\xFF" strlen gives 0 against a
        // size of 2, so that row goes through Crc32_Bytes alone.
        if (std::strlen(c.bytes.c_str()) == c.bytes.size()) {
            EXPECT_EQ(Crc32_String(c.bytes.c_str()), c.expected) << c.bytes;
        }
    }
    EXPECT_EQ(Crc32_String(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(Crc32_String("ab\0cd"), Crc32_String("ab"));
    // The result is the running state itself, so it can be passed on: "1234" and then "56789" give
    // the value of "123456789" in one go.
    EXPECT_EQ(Crc32_Update("56789", 5, Crc32_Bytes("1234", 4)), ~0xCBF43926u);
}

TEST(Hashing, TextHelpers)
{
    struct EqualCase {
        const char *a, *b;
        bool expected;
    } equal[] = {
        {"abc", "abc", true}, {"abc", "abd", false}, {"abc", "ab", false},
        {"", "", true},       {"", "a", false},      {nullptr, nullptr, true},
        {nullptr, "", false},
    };
    for (const EqualCase& c : equal)
        EXPECT_EQ(Text_Equal(c.a, c.b), c.expected) << (c.a ? c.a : "(null)") << " vs " << (c.b ? c.b : "(null)");

    // The zero stands at index 2, so limits 4, 3 and 2 all give 2, while limit 1 cuts the text
    // short and gives 1.
    const char bytes[] = {'a', 'b', '\0', 'c'};
    struct LengthCase {
        int limit, expected;
    } lengths[] = {{4, 2}, {3, 2}, {2, 2}, {1, 1}, {0, 0}};
    for (const LengthCase& c : lengths) EXPECT_EQ(Text_LengthWithin(bytes, c.limit), c.expected) << c.limit;
    const char full[] = {'x', 'y', 'z'};  // no zero at all: never read past the limit
    EXPECT_EQ(Text_LengthWithin(full, 3), 3);
}
