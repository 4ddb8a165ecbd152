/*
 * Checks the colour builtins and the conversion functions against fixed numbers. The builtin tests
 * go through the function registry: a routine is found by name, given its arguments as reals and
 * its real result compared, so the builtins must be registered before the first of them runs. The
 * other tests call the conversions directly and need no set-up. Many expected values turn on byte
 * order: script colours hold red in the low byte, while ARGB values hold it in bits 16 to 23.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "draw/Colour.h"
#include "foundation/RValue.h"
#include "gpu/GR_Colour.h"
#include "support/BuiltinRegistry.h"


namespace {

// Calls a registered builtin with real arguments and gives its real result.
double CallBuiltin(const char* name, std::initializer_list<double> arguments)
{
    int id = -1;
    if (!Function_Find(name, &id)) {
        ADD_FAILURE() << name << " is not registered";
        // The added failure is what marks a missing name: -1 is also a correct result for some
        // cases, and the test runs on after this return.
        return -1;
    }
    TRoutine routine = nullptr;
    Function_GetInfo(id, nullptr, &routine, nullptr, nullptr);
    std::vector<RValue> args;
    for (double d : arguments) {
        RValue v;
        RValue_SetReal(&v, d);
        args.push_back(v);
    }
    RValue result = {};
    // Starting from undefined makes a routine that never sets its result fail the kind check
    // below.
    RValue_SetUndefined(&result);
    routine(result, nullptr, nullptr, int(args.size()), args.data());
    EXPECT_EQ(RValue_Kind(&result), VALUE_REAL) << name;
    return result.val;
}

class ColourBuiltins : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Builtins_RegisterAll();
    }
};

TEST_F(ColourBuiltins, GiveTheirNumbers)
{
    const double kRed = 255, kGreen = 255 * 256, kBlue = 255 * 65536, kWhite = 0xFFFFFF;
    // The brace-made argument lists live as long as the cases array; a Case copied out to outlive
    // it would hold a dangling list. Hue 43 is 43 * 360 / 255 = 60.7 degrees, 0.0118 of a sixth
    // past yellow, which takes 3 off red and gives 252. In make_colour_rgb the parts are simply
    // summed, so -1 stays -1.
    struct Case {
        const char* name;
        std::initializer_list<double> args;
        double expected;
    } cases[] = {
        {"make_colour_rgb", {255, 128, 0}, 255 + 128 * 256},
        {"make_colour_rgb", {300, 0, 0}, 300},  // components are not masked
        {"make_colour_rgb", {0, 0, 1.9}, 65536},  // truncated
        {"make_colour_rgb", {-1, 0, 0}, -1},
        {"make_colour_hsv", {0, 255, 255}, kRed},
        {"make_colour_hsv", {256, 255, 255}, kRed},  // low 8 bits of each value
        {"make_colour_hsv", {0, 0, 128}, 0x808080},
        {"make_colour_hsv", {85, 255, 255}, kGreen},
        {"make_colour_hsv", {170, 255, 255}, kBlue},
        {"make_colour_hsv", {255, 255, 255}, kRed},  // hue 255 is 360 degrees
        {"make_colour_hsv", {43, 255, 255}, 252 + 255 * 256},  // 60.7 degrees: just past yellow
        {"colour_get_red", {255 + 128 * 256}, 255},
        {"colour_get_green", {255 + 128 * 256}, 128},
        {"colour_get_blue", {255 + 128 * 256}, 0},
        {"colour_get_blue", {0x123456}, 0x12},
        {"colour_get_red", {-1}, -1},  // truncation towards zero
        {"colour_get_green", {-65536}, -0},
        {"colour_get_blue", {-65536}, -1},
        {"colour_get_hue", {kRed}, 0},
        {"colour_get_hue", {kGreen}, 85},
        {"colour_get_hue", {kBlue}, 170},
        {"colour_get_hue", {255 + 65536 * 255}, 213},  // magenta, 300 degrees
        {"colour_get_saturation", {kWhite}, 0},
        {"colour_get_saturation", {kRed}, 255},
        {"colour_get_saturation", {0x804040}, 128},  // (128 - 64) / 128
        {"colour_get_value", {kWhite}, 255},
        {"colour_get_value", {0}, 0},
        {"colour_get_value", {0x80}, 128},
        {"merge_colour", {0, kWhite, 0.5}, 0x808080},  // 127.5 rounds to the even 128
        {"merge_colour", {0, kRed, 2}, 254},  // 510 keeps its low 8 bits
        {"merge_colour", {0x102030, 0x302010, 0}, 0x102030},
        {"merge_colour", {0x102030, 0x302010, 1}, 0x302010},
        {"merge_colour", {1, 2, 0.5}, 2},  // 1.5 to the even 2
        {"merge_colour", {0x7F000001, 3, 0.5}, 2},  // the top byte is dropped
        {"merge_colour", {0, kRed, 1e20}, 0},  // 2.55e22, a multiple of 256, keeps none
    };
    for (const Case& c : cases) {
        // Names repeat across the cases, so the arguments are added to tell which one failed.
        std::string what = c.name;
        for (double a : c.args) {
            what += ' ';
            what += std::to_string(a);
        }
        EXPECT_EQ(CallBuiltin(c.name, c.args), c.expected) << what;
    }
}

TEST_F(ColourBuiltins, EveryColourNameIsAlsoSpelledColor)
{
    const char* names[] = {"make_colour_rgb", "make_colour_hsv", "colour_get_red", "colour_get_green",
                           "colour_get_blue", "colour_get_hue", "colour_get_saturation",
                           "colour_get_value", "merge_colour"};
    for (const char* name : names) {
        std::string color = name;
        // Works wherever the word stands in the name. A name without it would make find return
        // npos and replace throw.
        color.replace(color.find("colour"), 6, "color");
        int british = -1, american = -1;
        ASSERT_TRUE(Function_Find(name, &british)) << name;
        ASSERT_TRUE(Function_Find(color.c_str(), &american)) << color;
        TRoutine a = nullptr, b = nullptr;
        Function_GetInfo(british, nullptr, &a, nullptr, nullptr);
        Function_GetInfo(american, nullptr, &b, nullptr, nullptr);
        // The same routine address means equal results for all arguments, so the pairs need no
        // calls.
        EXPECT_EQ(a, b) << name;
    }
    EXPECT_EQ(CallBuiltin("make_color", {1, 2, 3}), CallBuiltin("make_colour", {1, 2, 3}));
}

TEST(Colour, Conversions)
{
    EXPECT_EQ(GR_ColourAlphaToARGB(0x0000FF, 255), 0xFFFF0000u);
    EXPECT_EQ(GR_ColourAlphaToARGB(0xAB123456, 0x80), 0x80563412u);  // top byte ignored
    // Here the channels keep their order and only the top byte is replaced.
    EXPECT_EQ(Colour_ToARGBAlpha(0x11223344, 0x99), 0x99223344u);
    EXPECT_EQ(Colour_SwapRedBlue(0xAA112233), 0xAA332211u);
    // Packing keeps the low 8 bits of each part, so 0x1FF and -1 both become 0xFF. The next
    // function doesn't mask: 300 + 1 * 256 = 556.
    EXPECT_EQ(Colour_PackRGB(0x1FF, -1, 2), 0x0002FFFFu);
    EXPECT_EQ(Colour_MakeRGB(300, 1, 0), 556);

    struct Case {
        float alpha;
        uint32_t expected;
    } alphas[] = {{0.999f, 254}, {1.0f, 255}, {1.5f, 255}, {-0.5f, 0}, {0.5f, 127}, {std::nanf(""), 0}};
    for (const Case& c : alphas) EXPECT_EQ(Colour_AlphaByte(c.alpha), c.expected) << c.alpha;

    // Lerp weighs the second colour by t, with 1 - t in double precision.
    EXPECT_EQ(Colour_Lerp(0, 0xFFFFFF, 0.5f), 0x808080u);
    // Red is 255 * 0.75 = 191.25, giving 0xBF, and blue is 255 * 0.25 = 63.75, rounded to 0x40.
    EXPECT_EQ(Colour_Lerp(0x0000FF, 0xFF0000, 0.25f), 0x4000BFu);
}

TEST(Colour, RecordsAndHSVRoundTrip)
{
    ColourRecord rgb;
    // The bytes are stored blue first and red last, and 0x133 keeps only 0x33.
    Colour_RGBToBytes(rgb, 0x11, 0x22, 0x133);
    EXPECT_EQ(rgb.bytes[0], 0x33);
    EXPECT_EQ(rgb.bytes[2], 0x11);
    EXPECT_EQ(Colour_FromBytes(rgb), 0x332211u);

    // Every fully saturated, full-value hue survives the trip within a step.
    for (int hue = 0; hue < 255; ++hue) {
        // Hue 255 is left out of the loop: it is the same red as hue 0 and would not come back
        // near 255.
        ColourRecord hsv;
        Colour_HSVToBytes(hsv, hue, 255, 255);
        const ColourRecord back = Colour_ToHSV(Colour_FromHSV(hsv));
        EXPECT_LE(std::abs(int(back.bytes[0]) - hue), 1) << hue;
        EXPECT_EQ(back.bytes[1], 255) << hue;
        EXPECT_EQ(back.bytes[2], 255) << hue;
    }
}

TEST(Colour, PixelBlocks)
{
    uint8_t pixels[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Both block calls cover two pixels of four bytes. The second works on the swapped result and
    // may change only bytes 3 and 7.
    Pixels_SwapRedBlue(pixels, 2, 1);
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 8), (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8}));
    Pixels_SetOpaque(pixels, 1, 2);
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 8), (std::vector<uint8_t>{3, 2, 1, 255, 7, 6, 5, 255}));
}

} // namespace
