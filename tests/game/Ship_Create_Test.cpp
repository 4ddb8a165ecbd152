// What a ship's creation takes from the level: the gravity of its level row
// or the model's default, the start rotation, the force by room and game
// speed, and the stars and hits of the ironman zone.
#include <gtest/gtest.h>

#include <string>

#include "game/ShipGame.h"

using namespace ship_game;

class ShipCreate : public ShipGame {};

TEST_F(ShipCreate, StartRotationAndDefaultGravityFollowTheLevel)
{
    struct Case {
        const char* ship;
        double grav, gravDir, alternate;
        double rotation, gravAfter, gravDirAfter;
    } cases[] = {
        {"2", 0, 0, 0, 0, 9, 270},          // a level without gravity takes the model's
        {"2", 1e-11, 0, 0, 0, 9, 270},      // which counts as none
        {"4", 5, 180, 0, 0, 5, 180},        // a level with its own keeps it
        {"13", 0, 0, 0, 0, 9, 270},
        {"15", 9, 270, 0, -360, 9, 270},
        {"21", 9, 270, 0, -225, 9, 270},
        {"21", -3, 270, 0, 0, -3, 270},     // no start rotation without gravity above 0
        {"16", 0, 0, 0, 180, 0, 0},
        {"16", 9, 270, 0, -180, 9, 270},
        {"16", 9, 270, 1, -360, 9, 270},
        {"16", 0, 0, 1, 0, 0, 0},
        {"9", 0, 0, 0, 45, 0, 0},
    };
    for (const Case& c : cases) {
        double rotation = -1, grav = -1, gravDir = -1;
        g_AtCreate = [&] {
            RValue_SetString(Access_Global(gv::ship), c.ship);
            Access_SetGlobalReal(gv::grav, c.grav);
            Access_SetGlobalReal(gv::grav_dir, c.gravDir);
            Access_SetGlobalReal(gv::alternate_key, c.alternate);
        };
        g_AtStep = [&](int32_t) {
            rotation = Access_Builtin(First(kShipObject), bv::phy_rotation);
            grav = Access_GlobalReal(gv::grav);
            gravDir = Access_GlobalReal(gv::grav_dir);
            End();
        };
        ASSERT_EQ(Run({{kSpawner, 1024, 1024}}), 0) << c.ship << ": " << errors.Take();
        const std::string at = std::string(c.ship) + " with gravity " + std::to_string(c.grav);
        EXPECT_NEAR(rotation, c.rotation, 1e-3) << at;  // the body keeps its angle in single precision
        EXPECT_EQ(grav, c.gravAfter) << at;
        EXPECT_EQ(gravDir, c.gravDirAfter) << at;
    }
}

TEST_F(ShipCreate, ForceFollowsTheRoomSpeedAndTheGameSpeed)
{
    struct Case {
        const char* ship;
        int32_t roomSpeed;
        double gameSpeed, force;
    } cases[] = {
        {"1", 60, 1, 2000}, {"1", 30, 1, 4000}, {"3", 30, 1, 4000},
        {"4", 30, 1, 2000}, {"2", 60, 0.5, 750}, {"3", 60, 0.5, 1000},
    };
    for (const Case& c : cases) {
        double force = 0;
        g_AtCreate = [&] {
            RValue_SetString(Access_Global(gv::ship), c.ship);
            Access_SetGlobalReal(gv::game_speed, c.gameSpeed);
        };
        g_AtStep = [&](int32_t) {
            force = Access_Real(First(kShipObject), iv::force);
            End();
        };
        ASSERT_EQ(Run({{kSpawner, 1024, 1024}}, 4096, 2048, c.roomSpeed), 0) << errors.Take();
        EXPECT_EQ(force, c.force) << c.ship << " at room speed " << c.roomSpeed << ", game speed " << c.gameSpeed;
    }
}

// Zone 4 carries the stars and hits over and reads the ironman level's row.
TEST_F(ShipCreate, TheIronmanZoneCarriesStarsAndHits)
{
    for (double zone : {1.0, 4.0}) {
        double stars = 0, hits = 0, grav = 0;
        g_AtCreate = [&] {
            Access_SetGlobalReal(gv::zone, zone);
            Access_SetGlobalReal(gv::hits, 5);
            Access_SetCellReal(Access_Global(gv::levelData), 1, 4, 3);  // level 1
            Access_SetCellReal(Access_Global(gv::levelData), 2, 4, 7);  // ironman level 2
        };
        g_AtStep = [&](int32_t) {
            stars = Access_Real(First(kShipObject), iv::stars);
            hits = Access_GlobalReal(gv::hits);
            grav = Access_GlobalReal(gv::grav);
            End();
        };
        ASSERT_EQ(Run({{kSpawner, 1024, 1024}}), 0) << errors.Take();
        EXPECT_EQ(stars, zone == 4 ? 2.0 : 3.0) << "zone " << zone;
        EXPECT_EQ(hits, zone == 4 ? 5.0 : 0.0) << "zone " << zone;
        EXPECT_EQ(grav, zone == 4 ? 7.0 : 3.0) << "zone " << zone;
    }
}
