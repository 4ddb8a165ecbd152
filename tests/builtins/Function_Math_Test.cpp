// The math builtins, called by name as compiled code calls them, and the
// plain entry points the compiled game calls directly.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "code/Function_Math.h"
#include "foundation/Random.h"
#include "foundation/Timing.h"
#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"
#include "support/ManualClock.h"

namespace {

RValue R(double d)
{
    return MakeReal(d);
}

double CallReal(const char* name, std::vector<RValue> args)
{
    RValue result = CallBuiltin(name, std::move(args));
    EXPECT_EQ(RValue_Kind(&result), VALUE_REAL) << name;
    const double value = result.val;
    RValue_Release(&result);
    return value;
}

class MathBuiltins : public testing::Test {
protected:
    void TearDown() override
    {
        g_MathEpsilon = 1e-10;
        Random_SetOldVersion(false);
    }
    BuiltinRegistryScope m_registry;
};

// Results that single precision, the snaps and the rounding rules decide.
TEST_F(MathBuiltins, NumbersAnglesAndDistances)
{
    const double degtorad90 = 90.0 * kMathPiSingle / 180.0;
    struct Case {
        const char* name;
        std::vector<double> args;
        double expected;
    } cases[] = {
        // Rounding goes to the even neighbour of a tie.
        {"round", {0.5}, 0},
        {"round", {1.5}, 2},
        {"round", {2.5}, 2},
        {"round", {3.5}, 4},
        {"round", {-0.5}, 0},
        {"round", {-2.5}, -2},
        {"floor", {-1.5}, -2},
        {"ceil", {-1.5}, -1},
        {"frac", {-1.25}, -0.25},
        {"sign", {-3}, -1},
        {"sign", {0}, 0},
        {"abs", {-2}, 2},
        {"sqr", {-3}, 9},
        {"power", {2, 10}, 1024},
        {"log2", {8}, 3},
        {"log10", {1000}, 3},
        {"degtorad", {90}, degtorad90},
        {"radtodeg", {degtorad90}, 90},
        {"min", {}, 0},
        {"mean", {}, 0},
        {"mean", {1, 2}, 1.5},
        {"median", {3, 1, 2, 4}, 3},
        {"median", {}, 0},
        {"clamp", {5, 10, 0}, 0},
        {"clamp", {-5, 0, 10}, 0},
        {"lerp", {10, 20, 0.25}, 12.5},
        // The trigonometric results snap to 0 near it.
        {"sin", {M_PI}, 0},
        {"cos", {degtorad90}, 0},
        {"dsin", {90}, 1},
        {"dcos", {180}, -1},
        {"dtan", {45}, 1},
        {"darcsin", {1}, 90},
        {"darccos", {-1}, 180},
        {"darctan2", {-1, 0}, -90},
        {"darctan2", {1, 1}, 45},
        {"arctan2", {0, -1}, double(float(M_PI))},
        // Directions run counter-clockwise with y growing downwards.
        {"point_direction", {0, 0, 0, 0}, 0},
        {"point_direction", {0, 0, 0, 5}, 270},
        {"point_direction", {0, 0, 0, -1}, 90},
        {"point_direction", {0, 0, -1, 0}, 180},
        {"point_direction", {0, 0, 1, -1}, 45},
        {"point_distance", {0, 0, 3, 4}, 5},
        {"point_distance_3d", {1, 1, 1, 3, 4, 7}, 7},
        {"lengthdir_x", {10, 90}, 0},
        {"lengthdir_y", {10, 90}, -10},
        {"lengthdir_y", {10, 270}, 10},
        {"lengthdir_x", {10, 180}, -10},
        // Within 0.0001 of an integer a component is that integer.
        {"lengthdir_x", {3.00004, 0}, 3},
        {"lengthdir_x", {-3.00004, 0}, -3},
        {"lengthdir_x", {2.99996, 0}, double(2.99996f)},
        {"angle_difference", {0, 180}, -180},
        {"angle_difference", {180, 0}, -180},
        {"angle_difference", {350, 10}, -20},
        {"angle_difference", {10, 350}, 20},
        {"angle_difference", {-1000, 0}, 80},
        {"dot_product", {1, 2, 3, 4}, 11},
        {"dot_product_3d", {1, 2, 3, 4, 5, 6}, 32},
        {"dot_product_normalised", {1, 0, 0, 1}, 0},
        {"dot_product_normalized", {2, 0, -3, 0}, -1},
        {"dot_product_3d_normalised", {0, 0, 2, 0, 0, 5}, 1},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double a : c.args) args.push_back(R(a));
        EXPECT_EQ(CallReal(c.name, args), c.expected) << c.name << " of " << testing::PrintToString(c.args);
    }
    // A vector of length 0 gives no finite answer, and no report.
    EXPECT_FALSE(std::isfinite(CallReal("dot_product_normalised", {R(0), R(0), R(1), R(1)})));
}

// A real at or beyond 2^53 has no fraction left, so the rounding builtins give
// it back as it is, however far it lies past the 64-bit integers; a rounded
// zero is a positive one.
TEST_F(MathBuiltins, RoundingLeavesWholeNumbersBeyondTheIntegerRangeAsTheyAre)
{
    const double beyond[] = {1e20, -1e20, 9223372036854775808.0, -9223372036854775808.0, 1e300, -1e300,
                             4503599627370497.0, -1.7976931348623157e308};
    for (const char* name : {"round", "floor", "ceil"})
        for (double x : beyond) EXPECT_EQ(CallReal(name, {R(x)}), x) << name << " of " << x;
    for (double x : beyond) EXPECT_EQ(CallReal("frac", {R(x)}), 0.0) << "frac of " << x;
    EXPECT_EQ(CallReal("round", {R(9007199254740991.0)}), 9007199254740991.0);
    EXPECT_EQ(CallReal("round", {R(-4503599627370495.5)}), -4503599627370496.0);
    EXPECT_FALSE(std::signbit(CallReal("round", {R(-0.4)})));
}

TEST_F(MathBuiltins, DomainErrorsAreReportedAndGiveZero)
{
    ErrorCapture errors;
    struct Case {
        const char* name;
        double x;
        const char* message;
    } cases[] = {
        {"sqrt", -4, "Cannot apply sqrt to negative number."},
        {"arcsin", 2, "Error in function arcsin()."},
        {"darcsin", -1.5, "Error in function arcsin()."},
        {"arccos", -1.5, "Error in function arccos()."},
        {"darccos", 3, "Error in function arccos()."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CallReal(c.name, {R(c.x)}), 0.0) << c.name;
        const std::string reported = errors.Take();
        EXPECT_NE(reported.find(c.message), std::string::npos) << c.name << ": " << reported;
        EXPECT_FALSE(g_ErrorExitCode != 0) << c.name << " must not end the game";
    }
    EXPECT_EQ(CallReal("sqrt", {R(2.25)}), 1.5);
    EXPECT_TRUE(errors.Empty());
}

// min and max hand back the winning argument itself, kind and all; the first
// of equal values wins.
TEST_F(MathBuiltins, MinAndMaxKeepTheWinningArgument)
{
    EXPECT_EQ(CallAndDescribe("max", {R(1), MakeText("5"), R(3)}), "'5'");
    EXPECT_EQ(CallAndDescribe("min", {MakeText("3"), R(1)}), "1");
    EXPECT_EQ(CallAndDescribe("min3", {R(2), MakeText("2"), R(7)}), "2");
    EXPECT_EQ(CallAndDescribe("max3", {MakeText("4"), R(4), R(-1)}), "'4'");
}

TEST_F(MathBuiltins, EpsilonTakesOnlyValuesFromZeroToBelowOne)
{
    struct Case {
        double set;
        double expected;
    } cases[] = {{0.5, 0.5}, {1, 0.5}, {-1, 0.5}, {0, 1e-11}, {1e-6, 1e-6}};
    for (const Case& c : cases) {
        CallBuiltin("math_set_epsilon", {R(c.set)});
        EXPECT_EQ(CallReal("math_get_epsilon", {}), c.expected) << c.set;
    }
}

// The outputs of each seed were worked out from the generator's formula by a
// model of it written apart from this code.
TEST_F(MathBuiltins, SeededDrawsRepeatTheirSequence)
{
    struct Case {
        uint32_t seed;
        double random100;
        double irandom10, irandomRange, irandomNegative, chosen, randomRange;
    } cases[] = {
        {0, 80.37165289279073, 5, 2, -2, 2, 13.818994585890323},
        {1, 9.149607783183455, 4, -4, -2, 1, 16.919078351929784},
        {12345, 39.950493490323424, 10, -2, -3, 0, 17.30112848104909},
    };
    for (const Case& c : cases) {
        for (int run = 0; run < 2; ++run) {
            EXPECT_EQ(CallReal("random_set_seed", {R(c.seed)}), 0.0);
            EXPECT_EQ(CallReal("random_get_seed", {}), c.seed);
            EXPECT_EQ(CallReal("random", {R(100)}), c.random100) << c.seed;
            EXPECT_EQ(CallReal("irandom", {R(10)}), c.irandom10) << c.seed;
            EXPECT_EQ(CallReal("irandom_range", {R(5), R(-5)}), c.irandomRange) << c.seed;
            EXPECT_EQ(CallReal("irandom", {R(-3)}), c.irandomNegative) << c.seed;
            EXPECT_EQ(CallReal("choose", {R(0), R(1), R(2)}), c.chosen) << c.seed;
            EXPECT_EQ(CallReal("random_range", {R(20), R(10)}), c.randomRange) << c.seed;
        }
    }
}

// Many draws from one seed: each builtin stays in its range and reaches both
// ends of a small one.
TEST_F(MathBuiltins, DrawsStayInTheirRanges)
{
    CallBuiltin("random_set_seed", {R(777)});
    struct Case {
        const char* name;
        std::vector<double> args;
        std::set<double> expected;
    } cases[] = {
        {"irandom", {0}, {0}},
        {"irandom", {1}, {0, 1}},
        {"irandom", {-2}, {-2, -1, 0}},
        {"irandom_range", {5, 2}, {2, 3, 4, 5}},
        {"random_range", {5, 5}, {5}},
        {"random", {0}, {0}},
        {"choose", {7, 7}, {7}},
    };
    for (const Case& c : cases) {
        std::set<double> seen;
        for (int i = 0; i < 200; ++i) {
            std::vector<RValue> args;
            for (double a : c.args) args.push_back(R(a));
            seen.insert(CallReal(c.name, args));
        }
        EXPECT_EQ(seen, c.expected) << c.name;
    }
    for (int i = 0; i < 200; ++i) {
        const double x = CallReal("random", {R(-4)});
        EXPECT_TRUE(x > -4.0 && x <= 0.0) << x;
    }
    EXPECT_EQ(CallReal("choose", {}), 0.0);
}

// randomize seeds from the clock reading and the timing start's counter.
TEST_F(MathBuiltins, RandomizeMixesTheClockIntoTheSeed)
{
    ManualClock clock;
    clock.SetCounter(0x123456789AB);
    Timing_Init();
    clock.AdvanceMicroseconds(5000);
    EXPECT_EQ(CallReal("randomize", {}), 3629439793.0);
    EXPECT_EQ(Random_GetSeed(), 3629439793u);
    EXPECT_EQ(CallReal("random_use_old_version", {R(1)}), 0.0);
}

TEST(MathEntryPoints, PlainNumbersInAndOut)
{
    EXPECT_EQ(Math_Abs(-2.5), 2.5);
    EXPECT_EQ(Math_PointDirection(0, 0, 0, -1), 90.0f);
    EXPECT_EQ(Math_LengthdirX(10, 90), 0.0f);
    EXPECT_EQ(Math_LengthdirY(10, 90), -10.0f);
    EXPECT_EQ(Math_DegToRad(180), kMathPiSingle);

    Random_SetSeed(12345);
    const double r = Math_RandomRange(20, 10);
    EXPECT_DOUBLE_EQ(r, 13.9950493490323424);
    // The whole 32-bit range, whose span does not fit 32 bits.
    for (int i = 0; i < 50; ++i) {
        const int32_t n = Math_IRandomRange(INT32_MAX, INT32_MIN);
        EXPECT_TRUE(n >= INT32_MIN && n <= INT32_MAX);
        EXPECT_EQ(Math_IRandomRange(-3, -3), -3);
        const int64_t k = Math_IRandom(-2);
        EXPECT_TRUE(k >= -2 && k <= 0) << k;
    }

    RValue values[3] = {MakeText("a"), MakeText("b"), MakeText("c")};
    RValue* pointers[3] = {&values[0], &values[1], &values[2]};
    RValue result = MakeReal(1);
    Random_SetSeed(0);
    Math_ChooseFromArgs(result, 3, pointers);
    EXPECT_EQ(DescribeValue(result), "'b'");  // 0xCDC05DCF % 3 is 1
    EXPECT_EQ(result.pRefString, values[1].pRefString);
    RValue_Release(&result);
    for (RValue& value : values) RValue_Release(&value);
}

} // namespace
