#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "foundation/Random.h"

namespace {

// Outputs worked out apart from this code, from a model of the generator.
constexpr uint32_t kSeed123456789[] = {0xCA84FEE4, 0x4979F87F, 0x33A4BF2A, 0xC7502F3A};

TEST(Random, SeededSequencesAreFixed)
{
    struct Case {
        uint32_t seed;
        bool oldVersion;
        int skip;
        uint32_t expected[4];
    } cases[] = {
        {0, false, 0, {0xCDC05DCF, 0xF6780AEF, 0x41457DF1, 0xA5BC7F31}},
        {0, false, 32, {0x9B893F75, 0x3CAB13DC, 0xF79DA0C8, 0x42EE1C8B}},
        // The two masks differ only in a bit that the tempering shift has
        // already cleared, so the old version draws the same numbers.
        {0, true, 0, {0xCDC05DCF, 0xF6780AEF, 0x41457DF1, 0xA5BC7F31}},
        {123456789, false, 0, {0xCA84FEE4, 0x4979F87F, 0x33A4BF2A, 0xC7502F3A}},
        {0xFFFFFFFF, false, 0, {0x9720E69D, 0x97B8085D, 0xEDA9CDE8, 0xCB5884DB}},
    };
    for (const Case& c : cases) {
        Random_SetOldVersion(c.oldVersion);
        EXPECT_EQ(Random_SetSeed(c.seed), c.seed);
        EXPECT_EQ(Random_GetSeed(), c.seed);
        for (int i = 0; i < c.skip; ++i)
            Random_Next();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Random_Next(), c.expected[i])
                << "seed " << c.seed << " output " << c.skip + i;
    }
    Random_SetOldVersion(false);
}

TEST(Random, SeedZeroStartsTheStateAt38)
{
    uint32_t words[kRandomStateWords];
    Random_SetSeed(0);
    EXPECT_EQ(Random_GetState(words), 0u);
    EXPECT_EQ(words[0], 38u);
}

TEST(Random, RealStaysBelowItsBoundForTheLargestOutput)
{
    // With every other word 0 the first output is s[15] ^ (s[15] << 2):
    // 0x33333333 gives 0xFFFFFFFF.
    uint32_t words[kRandomStateWords] = {};
    words[15] = 0x33333333;
    Random_SetState(words, 0);
    double unit = Random_Real(1.0);
    EXPECT_LT(unit, 1.0);
    EXPECT_EQ(unit, 4294967295.0 / 4294967296.0);

    Random_SetState(words, 0);
    EXPECT_LT(Random_Real(10.0), 10.0);

    Random_SetSeed(123456789);
    EXPECT_EQ(Random_Real(2.0), 2.0 * kSeed123456789[0] / 4294967296.0);
}

TEST(Random, IRandomUsesTheMagnitudeAndTakesOneOutput)
{
    struct Case {
        int32_t n;
        int32_t expected;
    } cases[] = {
        {10, int32_t(kSeed123456789[0] % 10)},
        {-10, int32_t(kSeed123456789[0] % 10)},
        {std::numeric_limits<int32_t>::min(), int32_t(kSeed123456789[0] % 0x80000000u)},
        {1, 0},
        {0, 0},
    };
    for (const Case& c : cases) {
        Random_SetSeed(123456789);
        EXPECT_EQ(Random_IRandom(c.n), c.expected) << "n " << c.n;
        EXPECT_EQ(Random_Next(), kSeed123456789[1]) << "n " << c.n;
    }
}

} // namespace
