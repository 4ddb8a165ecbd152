// The common ship's step: gravity fields, electric areas, the win hold, the
// brake, the depth; and its two alarms, the gun cycle and the direction sample.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "code/Variable_Target.h"
#include "game/ShipGame.h"

using namespace ship_game;

// Flies a ship in a small room for a number of steps and checks what its step code did to speeds,
// globals and instance variables. Each test assigns g_AtStep, and in two cases g_AtCreate, before
// Run; the callback pokes values at one step, reads them at a later one and calls End. Results
// travel out through locals captured by reference, so they are compared only after Run returns.
// The step numbers matter: the game needs the steps between a change and its reading to react.
class ShipStep : public ShipGame {};

namespace {

CInstance* Ship()
{
    // Looked up anew at each call, not kept. The tests call it from step 1 on, in rooms that hold
    // the spawner.
    return First(kShipObject);
}

void SetSlot(CInstance* instance, int32_t slot, double value)
{
    Access_SetReal(instance, slot, value);
}

} // namespace

TEST_F(ShipStep, AGravityFieldReplacesTheLevelGravity)
{
    double scale = 0, grav = 0, dir = 0, speedY = 0, left = 0;
    g_AtStep = [&](int32_t step) {
        if (step == 0) {
            CInstance* field = First(Obj::obj_gravityField);
            SetSlot(field, iv::mag, 1);
            SetSlot(field, iv::dir, 90);
        }
        // These values are copied out before the ship is moved, so they describe it inside the
        // field; step 4 then reads grav two steps after the move.
        if (step == 2) {
            scale = Access_Real(Ship(), iv::gravityScale);
            grav = Access_GlobalReal(gv::grav);
            dir = Access_GlobalReal(gv::grav_dir);
            speedY = Access_Builtin(Ship(), bv::phy_speed_y);
            // Leaving the field keeps its gravity.
            Access_SetBuiltin(Ship(), bv::phy_position_x, 2000);
        }
        if (step == 4) {
            left = Access_GlobalReal(gv::grav);
            End();
        }
    };
    // ASSERT ends the test on a failed run, so the checks below don't judge locals the callback
    // left unfilled.
    ASSERT_EQ(Run({{kSpawner, 512, 512}, {Obj::obj_gravityField, 256, 256}}), 0) << errors.Take();
    EXPECT_EQ(scale, 9.0);
    EXPECT_EQ(grav, 9.0);
    EXPECT_EQ(dir, 90.0);
    EXPECT_LT(speedY, 0.0) << "90 degrees pulls up the screen";
    EXPECT_EQ(left, 9.0);
}

TEST_F(ShipStep, AnElectricAreaCutsTheThrustersWhileTheShipIsInIt)
{
    std::vector<double> commands;
    // Each start value is the opposite of the expected one, so a callback that was not reached
    // fails the test.
    bool overlayIn = false, overlayAfter = true;
    double fieldIn = 0, fieldAfter = 1;
    g_AtStep = [&](int32_t step) {
        RValue* thrust = Access_Global(gv::thrust);
        // Every command is set to 1 here, so a 0 read at step 2 was written by the game in
        // between.
        if (step == 1)
            for (int32_t t = 0; t < 6; ++t) Access_SetItemReal(thrust, t, 1);
        if (step == 2) {
            for (int32_t t = 0; t < 6; ++t) commands.push_back(Access_ItemReal(thrust, t));
            overlayIn = First(Obj::obj_inside_field) != nullptr;
            fieldIn = Access_Real(Ship(), iv::field);
            // The area moves away and the ship stays put, so the change seen at step 4 comes from
            // losing the overlap.
            Instance_ForEachLive(nullptr, nullptr, kElectric, [](CInstance* area) {
                Access_SetBuiltin(area, bv::x, 3000);
                return true;
            });
        }
        if (step == 4) {
            overlayAfter = First(Obj::obj_inside_field) != nullptr;
            fieldAfter = Access_Real(Ship(), iv::field);
            End();
        }
    };
    ASSERT_EQ(Run({{kSpawner, 512, 512}, {kElectric, 256, 256}}), 0) << errors.Take();
    // obj_ship3 has thrusters 0 to 3; commands 4 and 5 are not its own.
    EXPECT_EQ(commands, (std::vector<double>{0, 0, 0, 0, 1, 1}));
    EXPECT_TRUE(overlayIn);
    EXPECT_EQ(fieldIn, 1.0);
    EXPECT_FALSE(overlayAfter);
    EXPECT_EQ(fieldAfter, 0.0);
}

TEST_F(ShipStep, TheBrakeStopsAShipThatNothingElsePushes)
{
    std::vector<double> speeds;
    g_AtCreate = [] { Access_SetGlobalReal(gv::fric, 1); };
    g_AtStep = [&](int32_t step) {
        if (step == 1) Access_SetBuiltin(Ship(), bv::phy_speed_x, 3);
        // Sampling starts one step after the push: speeds[0] is step 2, speeds[5] is step 7, and
        // the last sample, step 200, is stored before End is called.
        if (step > 1) speeds.push_back(Access_Builtin(Ship(), bv::phy_speed_x));
        if (step == 200) End();
    };
    ASSERT_EQ(Run({{kSpawner, 512, 512}}), 0) << errors.Take();
    EXPECT_LT(speeds[5], speeds[0]);
    // Still moving at step 7: the brake has to slow the ship gradually, not stop it at once.
    EXPECT_GT(speeds[5], 0.0);
    EXPECT_EQ(speeds.back(), 0.0) << "below 0.2 the speed is set to 0";
}

TEST_F(ShipStep, AWonLevelHoldsTheShipAndDepthFollowsHeight)
{
    // A sum of absolute values can't be -1, so this start value can't pass for a held ship.
    double speed = -1, depth = 0, y = 0;
    g_AtStep = [&](int32_t step) {
        if (step == 1) {
            Access_SetBuiltin(Ship(), bv::phy_speed_x, 5);
            Access_SetBuiltin(Ship(), bv::phy_speed_y, -5);
            Instance_Create(0, 0, Obj::obj_win);
        }
        if (step == 3) {
            // Absolute values keep opposite speeds from cancelling: 5 and -5 would add up to 0
            // with the ship still moving.
            speed = std::fabs(Access_Builtin(Ship(), bv::phy_speed_x)) + std::fabs(Access_Builtin(Ship(), bv::phy_speed_y));
            depth = Access_Builtin(Ship(), bv::depth);
            y = Access_Builtin(Ship(), bv::y);
            End();
        }
    };
    ASSERT_EQ(Run({{kSpawner, 512, 100}}, 4096, 7680), 0) << errors.Take();
    EXPECT_EQ(speed, 0.0);
    EXPECT_EQ(y, 100.0);
    // The depth is the room height less the ship's y: 7680 - 100 = 7580, so a ship higher up gets
    // a larger depth.
    EXPECT_EQ(depth, 7580.0);
}

TEST_F(ShipStep, AlarmOneSamplesTheDirectionOfMotion)
{
    std::vector<double> directions;
    g_AtStep = [&](int32_t step) {
        if (step == 1) Access_SetBuiltin(Ship(), bv::phy_speed_y, -2);
        if (step == 30) directions.push_back(Access_Real(Ship(), iv::col_dir));
        // The upward speed is cleared only after the sample is read. Left at -2, it would combine
        // with the leftward -2 into 135 degrees instead of 180.
        if (step == 30) Access_SetBuiltin(Ship(), bv::phy_speed_y, 0);
        if (step == 31) Access_SetBuiltin(Ship(), bv::phy_speed_x, -2);
        if (step == 40) {
            directions.push_back(Access_Real(Ship(), iv::col_dir));
            End();
        }
    };
    ASSERT_EQ(Run({{kSpawner, 512, 1500}}), 0) << errors.Take();
    EXPECT_EQ(directions, (std::vector<double>{90, 180}));
}

// With guns on, every 60 steps each gun fires along its aim when a target
// lies on the line up to 300 pixels above the ship, and the ship recoils.
TEST_F(ShipStep, TheGunCycleFiresWhenATargetIsAbove)
{
    for (bool targetAbove : {true, false}) {
        int32_t bullets = 0;
        double recoil = 0, bulletSpeed = 0;
        g_AtCreate = [] { Access_SetGlobalReal(gv::gun, 1); };
        g_AtStep = [&](int32_t step) {
            if (step == 0)
                Instance_ForEachLive(nullptr, nullptr, Obj::obj_gun, [](CInstance* gun) {
                    // 90 degrees aims the gun up the screen, which is why the bullet's y speed is
                    // expected to be negative and the recoil positive.
                    Access_SetBuiltin(gun, bv::image_angle, 90);
                    return true;
                });
            // Two steps past the 60-step cycle, so the first shot is out and a second is not yet
            // due.
            if (step == 62) {
                Instance_ForEachLive(nullptr, nullptr, Obj::obj_bullet, [&](CInstance* bullet) {
                    ++bullets;
                    bulletSpeed = Access_Builtin(bullet, bv::phy_speed_y);
                    return true;
                });
                recoil = Access_Builtin(Ship(), bv::phy_speed_y);
                End();
            }
        };
        // The ship starts at y 1024: 800 is 224 pixels above it, within the 300 of the line, while
        // 1300 is 276 below.
        const int32_t targetY = targetAbove ? 800 : 1300;
        ASSERT_EQ(Run({{kSpawner, 512, 1024}, {Obj::obj_target, 490, targetY}, {Obj::obj_gun, 200, 200}}), 0)
            << errors.Take();
        EXPECT_EQ(bullets, targetAbove ? 1 : 0);
        if (targetAbove) {
            EXPECT_NEAR(bulletSpeed, -10, 1e-3);
            EXPECT_NEAR(recoil, 0.2, 1e-3) << "a recoil against the aim";
        } else {
            EXPECT_EQ(recoil, 0.0);
        }
    }
}

// A runtime error inside the ship code names the statement it stopped at in
// every frame of the chain, as any compiled game code does.
TEST_F(ShipStep, RuntimeErrorsInTheShipCodeNameTheirLines)
{
    struct Case {
        const char* what;
        std::function<void(CInstance* pilot, CInstance* ship)> spoil;
        // Texts to be found in the error report, innermost frame first; each is searched for on
        // its own, so their order is not checked.
        std::vector<const char*> frames;
    } cases[] = {
        {"a text in the hit cool-down",
         [](CInstance*, CInstance* ship) { RValue_SetString(Access_Var(ship, iv::collision_counter), "5"); },
         {"fsl_Object_obj_ship_Step_0 (line 41)", "fsl_Object_obj_ship3_Step_0 (line 5)"}},
        {"a thruster table that is no array",
         [](CInstance*, CInstance* ship) { Access_SetReal(ship, iv::thrustProp, 0); },
         {"fsl_Script_keyboard (line 5)", "fsl_Object_obj_ship3_Step_0 (line 4)"}},
        {"a level controller without its objective table",
         [](CInstance* pilot, CInstance*) {
             // Calls the script directly with the pilot as the instance, not obj_control, so a
             // single script frame is expected and no ship step.
             GameTemp result;
             Game_CallScript(fsl_Script_checkPointRestore, pilot, pilot, &result);
         },
         {"fsl_Script_checkPointRestore (line 5)"}},
    };
    for (const Case& c : cases) {
        g_AtStep = [&](int32_t step) {
            if (step == 3) c.spoil(First(kPilot), Ship());
            // Reached only if the spoiled value raised no error; it keeps such a run from going
            // on, and the missing frames then fail the case.
            if (step == 4) End();
        };
        // The error is fatal: the run ends with it.
        Run({{kSpawner, 512, 512}, {Obj::obj_control, 0, 0}});
        // Taken once per case into a string, as several frames are searched in the same report.
        const std::string report = errors.Take();
        for (const char* frame : c.frames)
            EXPECT_NE(report.find(std::string("called from - ") + frame), std::string::npos)
                << c.what << ": " << frame << "\n" << report;
    }
}
