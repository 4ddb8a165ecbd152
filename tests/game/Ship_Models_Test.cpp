// The ship models' tables: the spawn table, the pushes a step makes and the
// frames a draw lays down.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/Ship_Models.h"

namespace {

// Searches the model table by object name. An unknown name records a failure without ending the
// test and hands back the first model, so the reference stays valid but the checks that follow
// then run against the wrong ship.
const ShipModel& Model(const char* name)
{
    for (const ShipModel& model : Ship_Models())
        if (std::string(model.object) == name) return model;
    ADD_FAILURE() << "no model " << name;
    return Ship_Models()[0];
}

// Starts at zero, so a model without pushes sums to no force and no turn.
struct Totals {
    double fx = 0, fy = 0, moment = 0;
};

// The net push and its moment about the origin (positive: clockwise on screen).
Totals Sum(const ShipPushes& pushes)
{
    Totals totals;
    for (const ShipAppliedPush& push : pushes) {
        totals.fx += push.fx;
        totals.fy += push.fy;
        // With y down the screen, a push up on the right side turns counter-clockwise: px 10, py 0
        // and fy -1000 give -10000. Each push counts as it stands, without a look at roomFrame, so
        // the sum has a meaning just where the pushes share one frame.
        totals.moment += push.px * push.fy - push.py * push.fx;
    }
    return totals;
}

// Commands left out are 0, and so are the offset and the centre, which a test sets afterwards
// where it needs them.
ShipStepState Commands(double c0, double c1 = 0, double c2 = 0, double c3 = 0)
{
    return {{c0, c1, c2, c3}, 0, 0, 0, 0};
}

} // namespace

TEST(ShipModels, SpawnTableNamesTheFourteenModels)
{
    // The codes have gaps, so "10" names no model. The match is exact: "3 " with its trailing
    // space gives -1, although "3" gives 6.
    const std::vector<std::pair<const char*, int32_t>> cases = {
        {"1", 4},   {"2", 5},   {"3", 6},   {"4", 7},   {"5", 8},   {"6", 9},   {"7", 10},
        {"8", 11},  {"9", 12},  {"12", 13}, {"13", 14}, {"15", 15}, {"16", 16}, {"21", 17},
        {"10", -1}, {"", -1},   {"3 ", -1}, {"A", -1},
    };
    for (const auto& [ship, object] : cases) EXPECT_EQ(Ship_SpawnObject(ship), object) << '"' << ship << '"';
    EXPECT_EQ(Ship_SpawnObject(nullptr), -1);
    EXPECT_EQ(Ship_SpawnNames().size(), 14u);
    // Goes from the code to the object index and back to the model, which ties both tables
    // together: "12" gives 13, and 13 must lead to obj_ship12, not obj_ship13.
    for (const char* name : Ship_SpawnNames()) {
        const ShipModel* model = Ship_ModelOf(Ship_SpawnObject(name));
        ASSERT_NE(model, nullptr) << name;
        EXPECT_EQ(std::string(model->object), std::string("obj_ship") + name);
    }
}

// Every push is made whatever its command, and reads only commands 0 to 3.
TEST(ShipModels, EveryThrusterHasItsPushesAndFlamesWithinTheTable)
{
    for (const ShipModel& model : Ship_Models()) {
        const int32_t count = int32_t(model.thrusters.size());
        for (const ShipPush& push : model.pushes) EXPECT_LT(push.thruster, count) << model.object;
        for (const ShipFlame& flame : model.flames) EXPECT_LT(flame.thruster, count) << model.object;
        // A push at command 0 stays in the result with no force, so a result's index is also the
        // index in the model's pushes. The slanted test below relies on this when it reads five[1]
        // while command 0 is 0.
        EXPECT_EQ(ShipModel_Pushes(model, 2000, Commands(0)).size(), model.pushes.size()) << model.object;
        for (const ShipAppliedPush& push : ShipModel_Pushes(model, 2000, Commands(0)))
            EXPECT_TRUE(push.fx == 0 && push.fy == 0) << model.object;
    }
}

TEST(ShipModels, PushesFollowTheCommands)
{
    struct Case {
        const char* model;
        ShipStepState state;
        double fx, fy;
        int turn;  // sign of the moment: 1 clockwise, -1 counter-clockwise
    } cases[] = {
        {"obj_ship1", Commands(0, -1), -2000, 0, 0},  // -1 pushes exactly against +1
        {"obj_ship1", Commands(1, 1), 0, 0, 0},
        {"obj_ship2", Commands(1), 0, -1.2 * 2000, 0},
        {"obj_ship3", Commands(0, 0, 1), -2000, 0, 0},
        {"obj_ship16", Commands(1, 0, 1), 0, -2000, 0},  // both lifters: up, no turn
        {"obj_ship16", Commands(1), 0, -1000, 1},
        {"obj_ship16", Commands(0, 0, 1), 0, -1000, -1},
        {"obj_ship15", Commands(1), 0, 0, -1},  // a turning pair: no net push
        {"obj_ship15", Commands(0, 0, 0, 1), 0, 0, 1},
        {"obj_ship15", Commands(1, 0, 0, 1), 0, 0, 0},
        {"obj_ship21", Commands(1), 0, 0, 1},
        {"obj_ship21", Commands(0, 1), 2000, 0, -1},
        {"obj_ship7", Commands(0, 0, 1), -2000, 0, 0},
        {"obj_ship_empty", Commands(1), 0, -2000, 0},
    };
    for (const Case& c : cases) {
        // For obj_ship16 one lifter gives half the force, -1000, and a turn; both together give
        // -2000 and their moments cancel.
        const Totals totals = Sum(ShipModel_Pushes(Model(c.model), 2000, c.state));
        EXPECT_NEAR(totals.fx, c.fx, 1e-3) << c.model;
        EXPECT_NEAR(totals.fy, c.fy, 1e-3) << c.model;
        // Moments within 1e-6 count as no turn, so a rounding remainder between opposed pushes
        // isn't taken for a direction.
        const int turn = totals.moment > 1e-6 ? 1 : totals.moment < -1e-6 ? -1 : 0;
        EXPECT_EQ(turn, c.turn) << c.model;
    }
}

// Slanted pushes go through lengthdir in single precision: a cosine that is
// nearly 0 is cut to 0, and the direction convention has y down.
TEST(ShipModels, SlantedPushesUseTheRuntimesLengthdir)
{
    const ShipPushes five = ShipModel_Pushes(Model("obj_ship5"), 2000, Commands(0, 1, 1));
    ASSERT_EQ(five.size(), 3u);
    EXPECT_TRUE(five[1].slanted);
    // About 1732.05; the tolerance of 0.01 leaves room for single precision.
    EXPECT_NEAR(five[1].fx, 2000 * std::cos(330 * M_PI / 180), 0.01);
    EXPECT_NEAR(five[1].fy, 1000, 0.01) << "330 degrees points down the screen";
    EXPECT_NEAR(five[2].fx, -2000 * std::cos(30 * M_PI / 180), 0.01);

    // The offset moves the point where the push acts, not its force: px and py below come out as
    // exactly 3 and -2.
    ShipStepState state = Commands(1);
    state.offsetX = 3;
    state.offsetY = -2;
    const ShipPushes eight = ShipModel_Pushes(Model("obj_ship8"), 2000, state);
    // Compared exactly, since an uncut cosine would leave a tiny sideways force here.
    EXPECT_EQ(eight[0].fx, 0.0) << "the cosine of 270 is cut to 0";
    EXPECT_EQ(eight[0].fy, 2000.0);
    EXPECT_EQ(eight[0].px, 3.0);
    EXPECT_EQ(eight[0].py, -2.0);
    EXPECT_FALSE(eight[0].roomFrame);
    EXPECT_TRUE(eight[3].roomFrame) << "thruster 3 pushes in the room's frame";

    // The offset of 3 and -2 is still set, so a px of 10 rather than 13 shows that this push
    // starts from the centre alone.
    state.centreX = 10;
    state.centreY = 20;
    const ShipPushes thirteen = ShipModel_Pushes(Model("obj_ship13"), 2000, state);
    EXPECT_EQ(thirteen[0].px, 10.0);
    EXPECT_EQ(thirteen[1].py, 20.0);
}

TEST(ShipModels, FlamesAreDrawnBeyondTheToleranceOnly)
{
    // The comparison is strict: a command of exactly 1e-10 lights nothing, 2e-10 does.
    constexpr double kEpsilon = 1e-10;
    struct Case {
        const char* model;
        double commands[4];
        std::vector<int32_t> frames;
    } cases[] = {
        {"obj_ship1", {0, 0, 0, 0}, {0}},
        {"obj_ship1", {1e-10, 0, 0, 0}, {0}},
        {"obj_ship1", {2e-10, 0, 0, 0}, {0, 1}},
        {"obj_ship1", {-1, 0, 0, 0}, {0}},  // no flame for thruster 0 backwards
        {"obj_ship1", {0, -1e-10, 0, 0}, {0}},
        {"obj_ship1", {0, -1, 0, 0}, {0, 1}},
        {"obj_ship3", {1, -1, 0, 0}, {0, 1, 1}},  // the same flame twice, the second over the first
        {"obj_ship15", {1, 0, 0, 0}, {0, 4}},
        {"obj_ship15", {-1, 1, 1, 1}, {0, 1, 2, 3, 1}},
        {"obj_ship_empty", {1, 0, 0, 0}, {0, 1}},
        {"obj_ship9", {0, 0, 1, -1}, {0, 4, 4}},
    };
    for (const Case& c : cases) {
        // Order counts as well as content, because later frames cover earlier ones. Frame 0, the
        // hull, comes first even when no thruster fires.
        const ShipFrames frames = ShipModel_Frames(Model(c.model), c.commands, kEpsilon);
        EXPECT_EQ(std::vector<int32_t>(frames.begin(), frames.end()), c.frames) << c.model;
    }
}
