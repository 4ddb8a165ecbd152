/*
 * Compares the text Number_ToText writes for a double with exact strings, through one helper that
 * also checks the returned end pointer. A digit count of 0 asks for the shortest text that reads
 * back as the same value, a positive one for that many significant digits. The size argument
 * bounds the output, and a null return reports that it was too small.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/Number_ToText.h"

namespace {

// The default size is that of the local buffer; a caller may pass less but never more.
std::string ToText(double value, int digits = 0, size_t size = 256)
{
    char buffer[256];
    // With a filler in place, a missing terminator makes strlen run past the returned end instead
    // of meeting a chance zero.
    std::memset(buffer, '#', sizeof(buffer));
    char* end = Number_ToText(buffer, &value, digits, size);
    if (end == nullptr) return "(failed)";
    EXPECT_EQ(*end, '\0');
    EXPECT_EQ(size_t(end - buffer), std::strlen(buffer));
    return buffer;
}

TEST(NumberToText, ShortestRoundTripLayout)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The neighbours pin where the notation changes: 1e20 is written out and 1e21 is not, 1e-6 is
    // and 1e-7 is not. Zero keeps its minus sign, NaN does not.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {123, "123"},
        {0.5, "0.5"},
        {1.5e300, "1.5e+300"},
        {1e21, "1e+21"},
        {1e20, "100000000000000000000"},
        {1.2e21, "1200000000000000000000"},  // decpt 22 is still fixed for two digits
        {1.2e22, "1.2e+22"},
        {123456789012345680000.0, "123456789012345680000"},
        {1e-6, "0.000001"},
        {1.5e-6, "0.0000015"},
        {1e-7, "1e-7"},
        {1.25e-7, "1.25e-7"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123.456, "123.456"},
        {-2.5, "-2.5"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {-std::numeric_limits<double>::denorm_min(), "-5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
        {std::nan(""), "NaN"},
        {-std::nan(""), "NaN"},
        {inf, "Infinity"},
        {-inf, "-Infinity"},
        {0.0, "0"},
        {-0.0, "-0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToText(c.value), c.text) << "value " << testing::PrintToString(c.value);
}

TEST(NumberToText, SignificantDigitCount)
{
    // Digits count from the first non-zero one, so 123.456 to 2 digits becomes 120, with a zero
    // filling the units place.
    struct Case {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {1.0 / 3.0, 3, "0.333"},
        {123.456, 2, "120"},
        {0.1, 5, "0.1"},        // trailing zeros are dropped
        {0.125, 2, "0.12"},     // an exact half rounds to even
        {2.5e-8, 1, "2e-8"},
        {0.1, 20, "0.10000000000000000555"},
        {7, -4, "7"},           // a negative count counts as 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToText(c.value, c.digits), c.text) << c.value << " to " << c.digits << " digits";
}

TEST(NumberToText, FailsWhenTheBufferIsTooSmall)
{
    const double largest = std::numeric_limits<double>::max();  // 23 characters
    // Sizes include the terminator: "-0.0000015" has 10 characters and needs 11 bytes.
    struct Case {
        double value;
        int digits;
        size_t size;
        const char* text;
    } cases[] = {
        {1, 0, 9, "(failed)"},  // below digits + 10, whatever the number
        {1, 0, 10, "1"},
        {-std::numeric_limits<double>::infinity(), 0, 10, "-Infinity"},
        {1, 5, 14, "(failed)"},
        {1, 5, 15, "1"},
        {largest, 0, 22, "(failed)"},
        {largest, 0, 23, "(failed)"},  // no room for the zero after the exponent
        {largest, 0, 24, "1.7976931348623157e+308"},
        {-1e20, 0, 22, "(failed)"},    // zeros past the last byte
        {-1e20, 0, 23, "-100000000000000000000"},
        {-1.5e-6, 0, 10, "(failed)"},  // "0." and its zeros past the last byte
        {-1.5e-6, 0, 11, "-0.0000015"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToText(c.value, c.digits, c.size), c.text)
            << c.value << " in " << c.size << " bytes";
}

}  // namespace
