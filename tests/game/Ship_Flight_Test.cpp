// Ships in a level: spawning each model, keys firing thrusters, the flight
// step, collisions with walls, the crash and the restart.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/Ini_Main.h"
#include "game/Ship_Models.h"
#include "game/ShipGame.h"

using namespace ship_game;

namespace {

double Var(CInstance* instance, int32_t slot)
{
    return Access_Real(instance, slot);
}

std::string Text(CInstance* instance, int32_t slot, int32_t row, int32_t column)
{
    RValue* cell = Access_Cell(Access_Var(instance, slot), row, column);
    const char* text = cell != nullptr ? RValue_GetStringPtr(cell) : nullptr;
    return text != nullptr ? text : "<none>";
}

} // namespace

class ShipFlight : public ShipGame {};

// Each ship code spawns its model with the model's table, force, lock and
// start rotation; the spawner is gone once it has made the ship.
TEST_F(ShipFlight, EachShipCodeSpawnsItsModel)
{
    struct Case {
        const char* ship;
        int32_t object;
        double force, fixedRot, rotation;
        int32_t thrusterCount;
        const char* keys;     // column 0 of each row
        const char* alternates;  // column 3 of each row
    } cases[] = {
        {"1", 4, 2000, 1, 0, 1, "AD", "DA"},
        {"2", 5, 1500, 1, 0, 0, "W", "S"},
        {"3", 6, 2000, 1, 0, 3, "WSAD", "SWDA"},
        {"4", 7, 2000, 1, 0, 2, "AWD", "DSA"},
        {"5", 8, 2000, 1, 0, 2, "WDA", "SQE"},
        {"6", 9, 2000, 1, 0, 3, "AWDS", "ESAW"},
        {"7", 10, 2000, 1, 0, 3, "DWAS", "ASDW"},
        {"8", 11, 2000, 1, 0, 3, "SDEQ", "WASD"},
        {"9", 12, 2000, 1, 45, 3, "EAQD", "EAQD"},
        {"12", 13, 2000, 1, 0, 3, "DAQE", "DAQE"},
        {"13", 14, 2000, 1, 0, 1, "WA", "AD"},
        {"15", 15, 2000, 0, 0, 3, "AWSD", "ASWD"},
        {"16", 16, 2000, 0, 180, 2, "DWA", "DWA"},
        {"21", 17, 2000, 0, 0, 2, "DAW", "DAW"},
    };
    for (const Case& c : cases) {
        CInstance* seen = nullptr;
        int32_t object = -1;
        double force = 0, fixedRot = -1, rotation = -1, count = -1, locked = -1, gameSpeed = 0;
        std::string keys, alternates;
        bool spawnerLeft = true;
        g_AtCreate = [&] { RValue_SetString(Access_Global(gv::ship), c.ship); };
        g_AtStep = [&](int32_t) {
            seen = First(kShipObject);
            spawnerLeft = First(kSpawner) != nullptr && First(kSpawner) != seen;
            if (seen != nullptr) {
                object = seen->object_index;
                force = Var(seen, iv::force);
                gameSpeed = Access_GlobalReal(gv::game_speed);
                fixedRot = Var(seen, iv::fixed_rot);
                rotation = Access_Builtin(seen, bv::phy_rotation);
                locked = Access_Builtin(seen, bv::phy_fixed_rotation);
                count = Var(seen, iv::thrusterCount);
                for (int32_t t = 0; t <= int32_t(count); ++t) {
                    keys += Text(seen, iv::thrustProp, t, 0);
                    alternates += Text(seen, iv::thrustProp, t, 3);
                }
            }
            End();
        };
        ASSERT_EQ(Run({{kSpawner, 512, 512}}), 0) << c.ship << "\n" << errors.Take() << trace.Text().substr(trace.Text().size() > 2500 ? trace.Text().size() - 2500 : 0);
        ASSERT_NE(seen, nullptr) << c.ship << errors.Take();
        EXPECT_FALSE(spawnerLeft) << c.ship;
        EXPECT_EQ(object, c.object) << c.ship;
        // The model's force is scaled by the game speed the game start sets.
        EXPECT_DOUBLE_EQ(force, c.force * gameSpeed) << c.ship;
        EXPECT_EQ(fixedRot, c.fixedRot) << c.ship;
        EXPECT_EQ(locked, c.fixedRot) << c.ship;
        EXPECT_NEAR(rotation, c.rotation, 1e-9) << c.ship;
        EXPECT_EQ(count, c.thrusterCount) << c.ship;
        EXPECT_EQ(keys, c.keys) << c.ship;
        EXPECT_EQ(alternates, c.alternates) << c.ship;
        EXPECT_TRUE(errors.Empty()) << c.ship << ": " << errors.Take();
    }
}

TEST_F(ShipFlight, AShipCodeThatNamesNoModelSpawnsNothing)
{
    for (bool real : {false, true}) {
        bool anyShip = true, spawner = true;
        g_AtCreate = [&] {
            if (real) Access_SetGlobalReal(gv::ship, 3);
            else RValue_SetString(Access_Global(gv::ship), "10");
        };
        g_AtStep = [&](int32_t) {
            anyShip = First(kShipObject) != nullptr;
            spawner = First(kSpawner) != nullptr;
            End();
        };
        ASSERT_EQ(Run({{kSpawner, 512, 512}}), 0) << errors.Take() << debug.Text().substr(debug.Text().size() > 1500 ? debug.Text().size() - 1500 : 0);
        EXPECT_FALSE(anyShip) << (real ? "real 3" : "\"10\"");
        EXPECT_FALSE(spawner);
    }
}

// A key pressed in one step sets the command in that step's keyboard script;
// the push follows in the next step.
TEST_F(ShipFlight, AKeyFiresItsThrusterAndTheNextStepPushes)
{
    std::vector<double> commands, speeds;
    g_AtCreate = [] { RValue_SetString(Access_Global(gv::ship), "1"); };
    g_AtStep = [&](int32_t step) {
        CInstance* ship = First(kShipObject);
        if (ship == nullptr) return;
        if (step == 2) IO_KeyDown('D', 0, false);
        commands.push_back(Access_ItemReal(Access_Global(gv::thrust), 1));
        speeds.push_back(Access_Builtin(ship, bv::phy_speed_x));
        if (step == 6) End();
    };
    ASSERT_EQ(Run({{kSpawner, 1024, 1024}}), 0) << errors.Take();
    ASSERT_EQ(commands.size(), 7u);
    // The key goes down during step 2's pass; step 3 samples it and the
    // keyboard script of step 3 sets the command, read here at step 4.
    EXPECT_EQ(commands[3], 0.0);
    EXPECT_EQ(commands[4], 1.0);
    EXPECT_EQ(speeds[4], 0.0) << "the command set in step 3 pushes in step 4's motion";
    EXPECT_GT(speeds[5], 0.0) << "thruster 1 of obj_ship1 pushes right";
    EXPECT_GT(speeds[6], speeds[5]);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// A model without alternate keys answers to its own keys in the alternate
// layout instead of reading past the end of its thruster rows.
TEST_F(ShipFlight, ModelsWithoutAlternateKeysFlyInTheAlternateLayout)
{
    for (const char* ship : {"9", "12"}) {
        double command = -1;
        g_AtCreate = [&] {
            RValue_SetString(Access_Global(gv::ship), ship);
            Access_SetGlobalReal(gv::alternate_key, 1);
        };
        g_AtStep = [&](int32_t step) {
            if (step == 1) IO_KeyDown('D', 0, false);
            if (step == 3) {
                // "D" drives thruster 3 of obj_ship9 and thruster 0 of obj_ship12.
                command = Access_ItemReal(Access_Global(gv::thrust), std::string(ship) == "9" ? 3 : 0);
                IO_KeyUp('D', 0);
                End();
            }
        };
        ASSERT_EQ(Run({{kSpawner, 1024, 1024}}), 0) << ship;
        EXPECT_EQ(command, 1.0) << ship;
        EXPECT_TRUE(errors.Empty()) << ship << ": " << errors.Take();
    }
}

TEST_F(ShipFlight, TheFlownShipIsMarkedInTheSandboxShipFile)
{
    g_AtCreate = [] { RValue_SetString(Access_Global(gv::ship), "5"); };
    g_AtStep = [](int32_t) {
        Ini_Open("ships");
        EXPECT_EQ(Ini_ReadReal("5", "5", 0), 1.0);
        EXPECT_EQ(Ini_ReadReal("3", "3", 0), 0.0);
        Ini_Close();
        End();
    };
    ASSERT_EQ(Run({{kSpawner, 1024, 1024}}), 0) << errors.Take();
}

// The space key stops the ship at each press; with the slow option on it
// also holds the brake state while the key is down.
TEST_F(ShipFlight, SpaceStopsTheShipAndHoldsTheSlowState)
{
    for (double slow : {0.0, 1.0}) {
        std::vector<double> states, speeds;
        g_AtCreate = [&] {
            RValue_SetString(Access_Global(gv::ship), "1");
            Access_SetGlobalReal(gv::slow, slow);
        };
        g_AtStep = [&](int32_t step) {
            CInstance* ship = First(kShipObject);
            if (step == 1) Access_SetItemReal(Access_Global(gv::thrust), 1, 1);
            if (step == 10) {
                Access_SetItemReal(Access_Global(gv::thrust), 1, 0);
                IO_KeyDown(32, 0, false);
            }
            if (step == 13) IO_KeyUp(32, 0);
            states.push_back(Access_GlobalReal(gv::slow));
            speeds.push_back(Access_Builtin(ship, bv::phy_speed_x));
            if (step == 15) End();
        };
        ASSERT_EQ(Run({{kSpawner, 1024, 1024}}), 0) << errors.Take();
        EXPECT_GT(speeds[10], 0.0);
        EXPECT_EQ(speeds[12], 0.0) << "stopped at the press";
        EXPECT_EQ(states[12], slow == 1 ? 2.0 : 0.0);
        EXPECT_EQ(states[15], slow);
    }
}

// The beginner zone, whose level 1 brings the gravity down the screen.
void NormalZoneWithGravityDown()
{
    Access_SetGlobalReal(gv::zone, 1);
    Access_SetCellReal(Access_Global(gv::levelData), 1, 4, 9);
    Access_SetCellReal(Access_Global(gv::levelData), 1, 5, 270);
}

// A ship resting on a floor under gravity touches it in every step.
std::vector<Placed> OnTheFloor()
{
    return {{kSpawner, 512, 480}, {kWall512, 256, 512}};
}

TEST_F(ShipFlight, TheTrainingZoneCountsAHitPerCoolDown)
{
    std::vector<double> hits;
    g_AtCreate = [] {
        Access_SetGlobalReal(gv::grav, 9);
        Access_SetGlobalReal(gv::grav_dir, 270);
    };
    g_AtStep = [&](int32_t step) {
        hits.push_back(Access_GlobalReal(gv::hits));
        if (step == 150) End();
    };
    ASSERT_EQ(Run(OnTheFloor()), 0) << errors.Take();
    int32_t first = -1, second = -1;
    for (int32_t step = 1; step < int32_t(hits.size()); ++step) {
        if (hits[size_t(step)] == 1 && hits[size_t(step - 1)] == 0) first = step;
        if (hits[size_t(step)] == 2 && hits[size_t(step - 1)] == 1) second = step;
    }
    ASSERT_GE(first, 0);
    EXPECT_EQ(second - first, 80) << "the cool-down ends after 80 decrements";
    EXPECT_EQ(hits.back(), 2.0);
    EXPECT_EQ(First(Obj::obj_ship_crashed), nullptr);
}

TEST_F(ShipFlight, AWallHitOutsideTrainingCostsAStarAndCrashesUntilAKeyRestarts)
{
    struct Seen {
        double stars = 0, counter = 0, locked = 1;
        bool crashed = false;
    };
    std::vector<Seen> seen;
    double restartX = 0, restartY = 0, restartSpeed = -1, restartLock = -1, restartRotation = -1;
    bool crashedAfter = true;
    int32_t crashStep = -1;
    g_AtCreate = NormalZoneWithGravityDown;
    g_AtStep = [&](int32_t step) {
        CInstance* ship = First(kShipObject);
        seen.push_back({Var(ship, iv::stars), Var(ship, iv::collision_counter),
                        Access_Builtin(ship, bv::phy_fixed_rotation), First(Obj::obj_ship_crashed) != nullptr});
        if (crashStep < 0 && seen.back().crashed) {
            crashStep = step;
            // A checkpoint reached earlier, away from the floor.
            Access_SetGlobalReal(gv::checkpointX, 1500);
            Access_SetGlobalReal(gv::checkpointY, 300);
        }
        if (crashStep >= 0 && step == crashStep + 90) IO_KeyDown('K', 0, false);
        if (crashStep >= 0 && step == crashStep + 92) {
            restartX = Access_Builtin(ship, bv::phy_position_x);
            restartY = Access_Builtin(ship, bv::phy_position_y);
            restartSpeed = std::fabs(Access_Builtin(ship, bv::phy_speed_x)) + std::fabs(Access_Builtin(ship, bv::phy_speed_y));
            restartLock = Access_Builtin(ship, bv::phy_fixed_rotation);
            restartRotation = Access_Builtin(ship, bv::phy_rotation);
            crashedAfter = First(Obj::obj_ship_crashed) != nullptr;
            IO_KeyUp('K', 0);
            End();
        }
    };
    ASSERT_EQ(Run(OnTheFloor()), 0) << errors.Take();
    ASSERT_GE(crashStep, 0) << "the ship never crashed";
    const Seen& hit = seen[size_t(crashStep)];
    EXPECT_EQ(hit.stars, 2.0);
    EXPECT_EQ(hit.counter, 80.0);
    EXPECT_EQ(hit.locked, 0.0) << "the crash releases the rotation";
    EXPECT_EQ(seen[size_t(crashStep + 85)].counter, 0.0);
    EXPECT_TRUE(seen[size_t(crashStep + 89)].crashed);
    EXPECT_EQ(seen[size_t(crashStep + 89)].stars, 2.0) << "contacts while crashed cost nothing";
    EXPECT_FALSE(crashedAfter);
    // Read a step later: at most one gravity impulse has acted since.
    EXPECT_NEAR(restartX, 1500, 1e-3);
    EXPECT_NEAR(restartY, 300, 0.1);
    EXPECT_LT(restartSpeed, 0.1);
    EXPECT_EQ(restartLock, 1.0);
    EXPECT_NEAR(restartRotation, 0.0, 1e-9);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// A player block costs stars but never crashes the ship; once the last star
// is gone there is no cool-down, so every step of contact calls again.
TEST_F(ShipFlight, APlayerBlockCostsAStarWithoutACrash)
{
    std::vector<double> stars, counters;
    bool crashed = false;
    g_AtCreate = NormalZoneWithGravityDown;
    g_AtStep = [&](int32_t step) {
        CInstance* ship = First(kShipObject);
        stars.push_back(Var(ship, iv::stars));
        counters.push_back(Var(ship, iv::collision_counter));
        crashed = crashed || First(Obj::obj_ship_crashed) != nullptr;
        if (step == 300) End();
    };
    ASSERT_EQ(Run({{kSpawner, 512, 480}, {kPlayerBlock, 480, 512}}), 0) << errors.Take();
    EXPECT_FALSE(crashed);
    // 3 stars, then 2 and 1 a cool-down apart, then none.
    int32_t lost = 0;
    for (size_t step = 1; step < stars.size(); ++step)
        if (stars[step] < stars[step - 1]) ++lost;
    EXPECT_EQ(lost, 3);
    EXPECT_EQ(stars.back(), 0.0);
    EXPECT_EQ(counters.back(), 0.0) << "the last star starts no cool-down";
}
