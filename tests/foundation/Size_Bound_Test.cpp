// The shared check of sizes that game code gives: at the bound a size is
// allowed; one past it, or below its least, it is refused with one fatal line
// that names the builtin and the size asked for.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/Size_Bound.h"
#include "support/ErrorCapture.h"

namespace {

// The limits are 64-bit and inclusive. The INT64_MAX and INT64_MIN rows put the count at the ends
// of its type, where a check that subtracted a bound from the count could overflow and give the
// wrong answer.
TEST(SizeBound, ACountIsAllowedUpToItsBoundAndRefusedPastItWithTheLine)
{
    ErrorCapture errors;
    struct Case {
        int64_t count, min, max;
        const char* line;  // null: allowed
    } const cases[] = {
        {100, 1, 100, nullptr},
        {1, 1, 100, nullptr},
        {101, 1, 100, "make_things :: Illegal size 101 widgets (at most 100)"},
        {0, 1, 100, "make_things :: Illegal size 0 widgets (at least 1)"},
        {INT64_MAX, 0, 100, "make_things :: Illegal size 9223372036854775807 widgets (at most 100)"},
        {INT64_MIN, INT64_MIN, 100, nullptr},
    };
    for (const Case& c : cases) {
        const bool allowed = Size_Allowed("make_things", c.count, c.min, c.max, "widgets");
        // The exit code has to be zero again by the next call: the last row is allowed, yet it
        // follows three refused ones.
        const bool fatal = g_ErrorExitCode != 0;
        const std::string text = errors.Take();
        EXPECT_EQ(allowed, c.line == nullptr) << c.count;
        EXPECT_EQ(fatal, c.line != nullptr) << c.count;
        if (c.line != nullptr) EXPECT_NE(text.find(c.line), std::string::npos) << text;
        else EXPECT_EQ(text, "") << c.count;
    }
}

// The sign of each side matters before the product does: -70000 x -70000 multiplies to 4900000000,
// far above 100, yet it is allowed as an area without cells. A maxSide of 0 sets no limit on the
// sides. With maxSide 10, 11 x 1 is refused although its 11 cells are well under 100.
TEST(SizeBound, AnAreaCountsNoCellsForANegativeSideAndBoundsBothItsCellsAndItsSides)
{
    ErrorCapture errors;
    struct Case {
        int64_t width, height, max, maxSide;
        const char* line;  // null: allowed
    } const cases[] = {
        {10, 10, 100, 0, nullptr},
        {10, 11, 100, 0, "make_map :: Illegal size 10 x 11 cells (at most 100)"},
        {-5, 3000000000, 100, 0, nullptr},
        {-70000, -70000, 100, 0, nullptr},
        {2147483647, 2147483647, 100, 0, "make_map :: Illegal size 2147483647 x 2147483647 cells (at most 100)"},
        {10, 10, 100, 10, nullptr},
        {11, 1, 100, 10, "make_map :: Illegal size 11 x 1 cells (at most 10 a side)"},
        {1, 11, 100, 10, "make_map :: Illegal size 1 x 11 cells (at most 10 a side)"},
    };
    for (const Case& c : cases) {
        const bool allowed = Size_AllowedArea("make_map", c.width, c.height, c.max, "cells", c.maxSide);
        // Taken after each call so that one row's line cannot turn up in the next, where an
        // allowed row expects empty text.
        const std::string text = errors.Take();
        EXPECT_EQ(allowed, c.line == nullptr) << c.width << " x " << c.height;
        if (c.line != nullptr) EXPECT_NE(text.find(c.line), std::string::npos) << text;
        else EXPECT_EQ(text, "") << c.width << " x " << c.height;
    }
}

}  // namespace
