// The fixed cannon of level 6 of the Beginner zone's numbered levels (room
// rm_1_8, flown with ship 3): the gun the level's row names is placed in the
// room, rides on the ship pointing down, and its shot hits a target on the
// floor below the ship (headless).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "game/LevelRun.h"
#include "game/Ship_Common.h"
#include "support/ErrorCapture.h"
#include "support/ManualClock.h"
#include "world/Instance_Class.h"

using namespace ship_game;

// The gun's global left press, as the event pass calls it.
void fsl_Object_obj_gun_Mouse_53(CInstance* self, CInstance* other);

namespace {

// Over the second target of the floor (128 wide at (2432, 4832)).
constexpr double kOverX = 2496, kOverY = 4480;
constexpr int32_t kHeld = 40, kFire = 41, kLast = 120;

} // namespace

TEST(LevelGun, TheSixthLevelsFixedCannonRidesOnTheShipAndHitsATargetBelow)
{
    ManualClock clock;
    clock.SetStep(1000);
    ErrorCapture errors;
    TempFolder folder{"level_gun"};
    std::map<std::string, double> seen;
    auto watch = [&](int32_t frame) {
        CInstance* ship = First(Obj::obj_ship);
        CInstance* gun = First(Obj::obj_gun);
        if (ship == nullptr) return frame < kLast;
        if (frame < kHeld) {
            // The ship held still over the target.
            Access_SetBuiltin(ship, bv::phy_position_x, kOverX);
            Access_SetBuiltin(ship, bv::phy_position_y, kOverY);
            Access_SetBuiltin(ship, bv::phy_speed_x, 0);
            Access_SetBuiltin(ship, bv::phy_speed_y, 0);
            return true;
        }
        if (frame == kHeld) {
            seen["guns"] = double(All(Obj::obj_gun).size());
            seen["gun angle"] = gun != nullptr ? Access_Builtin(gun, bv::image_angle) : -1;
            seen["gun on the ship"] = gun != nullptr && std::fabs(Access_Builtin(gun, bv::x) - kOverX) < 1 &&
                                      std::fabs(Access_Builtin(gun, bv::y) - kOverY) < 1;
            seen["targets hit before"] = Access_GlobalReal(gv::targets_hit);
            return true;
        }
        if (frame == kFire && gun != nullptr) fsl_Object_obj_gun_Mouse_53(gun, gun);
        seen["targets hit"] = Access_GlobalReal(gv::targets_hit);
        return frame < kLast && seen["targets hit"] < 1;
    };
    ASSERT_EQ(level_run::Run(folder, {"3", "rm_1_8", kLast + 10, nullptr, watch}), 0) << errors.Take();
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    const std::map<std::string, double> expected = {
        {"guns", 1}, {"gun angle", 270}, {"gun on the ship", 1}, {"targets hit before", 0}, {"targets hit", 1},
    };
    EXPECT_EQ(seen, expected);
}
