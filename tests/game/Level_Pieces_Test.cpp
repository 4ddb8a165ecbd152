// The level pieces at work in their test room rm_pieces, run whole from
// the embedded game (headless): moving blocks, player blocks, asteroids and
// laser mounts, and what the mounts make of values a level should not give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "code/Variable_Global.h"
#include "foundation/Console.h"
#include "game/PiecesRoom.h"
#include "game/ShipLevel.h"
#include "support/CaptureConsole.h"
#include "world/Instance_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"

using namespace pieces_room;
using namespace ship_game;

void fsl_Object_obj_laser_mount_top_Other_4(CInstance* self, CInstance* other);
void fsl_Object_obj_laser_mount_spin_Other_4(CInstance* self, CInstance* other);

namespace {

class LevelPieces : public PiecesRoom {};

} // namespace

// With the game at double speed every block's travel speed is twice its start
// speed, the create event's or the room's own. No ship is in any block's band,
// so each sets off right or down at once, and turns back where its line meets
// a wall, at its travel speed again.
TEST_F(LevelPieces, MovingBlocksCarryTheirStartSpeedAndTurnBackAtWalls)
{
    struct Case {
        int32_t object;
        double x, y;
        double vel;
        int32_t along, position;
        double turnAt;  // the block's place (x or y) when it touches the wall
    };
    const Case cases[] = {
        {Obj::obj_block_small_hor, 1400, 160, 12, bv::phy_speed_x, bv::x, 2432 - 64},
        {Obj::obj_block_small_hor, 1800, 256, 4, bv::phy_speed_x, bv::x, 2432 - 64},  // its room gives +2
        {Obj::obj_block_small, 2560, 700, 12, bv::phy_speed_y, bv::y, 1408 - 64},
    };
    struct Seen {
        double vel = -1, firstSpeed = 0, farthest = 0, speedAfterTurn = 0;
        bool turned = false;
        double cross = -1;  // largest distance from its line across
    };
    std::map<const Case*, Seen> seen;
    s_beforeRoom = [] { Access_SetGlobalReal(gv::game_speed, 2); };
    s_watch = [&](int32_t frame) {
        bool allTurned = true;
        for (const Case& c : cases) {
            CInstance* block = PlacedAt(c.object, c.x, c.y);
            if (block == nullptr) return frame < 5;
            Seen& s = seen[&c];
            const double speed = Get(block, c.along), place = Get(block, c.position);
            const double across = c.along == bv::phy_speed_x ? std::fabs(Get(block, bv::y) - c.y)
                                                             : std::fabs(Get(block, bv::x) - c.x);
            s.cross = std::max(s.cross, across);
            if (frame == 2) {
                s.vel = Access_Real(block, iv::vel);
                s.firstSpeed = speed;
            }
            s.farthest = std::max(s.farthest, place);
            if (frame > 2 && !s.turned && speed < 0) s.turned = true;
            else if (s.turned && s.speedAfterTurn == 0) s.speedAfterTurn = speed;
            if (c.vel > 4) allTurned = allTurned && s.turned && s.speedAfterTurn != 0;
        }
        return !allTurned;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    for (const Case& c : cases) {
        const Seen& s = seen[&c];
        const std::string at = std::to_string(int(c.x)) + "," + std::to_string(int(c.y));
        EXPECT_EQ(s.vel, c.vel) << at;
        EXPECT_EQ(s.firstSpeed, c.vel) << at << ": sets off right or down";
        EXPECT_EQ(s.cross, 0) << at << ": held on its line";
        if (c.vel < 5) continue;  // the slow block does not reach its wall in the run
        EXPECT_TRUE(s.turned) << at;
        EXPECT_NEAR(s.farthest, c.turnAt, c.vel) << at << ": turns where it meets the wall";
        EXPECT_EQ(s.speedAfterTurn, -c.vel) << at << ": back at its travel speed";
    }
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// A ship that flies into the player blocks' barrier loses a star and flies
// on; the barrier shows itself as the ship comes near.
TEST_F(LevelPieces, APlayerBlockCostsAStarWithoutACrash)
{
    double stars = -1, alpha = -1;
    bool crashed = false;
    s_watch = [&](int32_t frame) {
        CInstance* ship = First(Obj::obj_ship);
        if (ship == nullptr) return frame < 5;
        Access_SetBuiltin(ship, bv::phy_speed_x, 5);
        Access_SetBuiltin(ship, bv::phy_speed_y, 0);
        crashed = crashed || First(Obj::obj_ship_crashed) != nullptr;
        for (CInstance* block : All(Obj::obj_player_block)) alpha = std::max(alpha, Get(block, bv::image_alpha));
        stars = Access_Real(ship, iv::stars);
        return stars == 3 && frame < 150;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    EXPECT_EQ(stars, 2);
    EXPECT_FALSE(crashed);
    EXPECT_GT(alpha, 0.5) << "the barrier fades in as the ship comes near";
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// Each asteroid sets off at its own speed range on both axes and stays in
// its field, whose asteroid blocks turn it back.
TEST_F(LevelPieces, AsteroidsSetOffWithinTheirRangesAndStayInTheirField)
{
    struct Case {
        int32_t object;
        double lo, hi;
    };
    const Case cases[] = {{Obj::obj_asteroid, 2, 5},       {Obj::obj_asteroid_slow, 1, 3},
                          {Obj::obj_asteroid_fast, 4, 6},  {Obj::obj_asteroid_large, 2, 5},
                          {Obj::obj_asteroid_large_slow, 1, 3}};
    std::map<int32_t, std::pair<double, double>> start;
    std::map<int32_t, double> travelled, left, top;
    double gameSpeed = 0;  // the ranges are at speed 1; a rock sets off at the game's speed
    s_watch = [&](int32_t frame) {
        gameSpeed = Access_GlobalReal(gv::game_speed);
        for (const Case& c : cases)
            for (CInstance* rock : All(c.object)) {
                if (rock->object_index != c.object) continue;
                if (frame == 1) start[c.object] = {Get(rock, bv::phy_speed_x), Get(rock, bv::phy_speed_y)};
                travelled[c.object] += std::hypot(Get(rock, bv::x) - rock->xprevious, Get(rock, bv::y) - rock->yprevious);
                left[c.object] = std::min(left.count(c.object) ? left[c.object] : 1e9, Get(rock, bv::bbox_left));
                top[c.object] = std::min(top.count(c.object) ? top[c.object] : 1e9, Get(rock, bv::bbox_top));
            }
        return frame < 240;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    for (const Case& c : cases) {
        const std::string name = Object_GetName(c.object);
        ASSERT_EQ(start.count(c.object), 1u) << name;
        for (double speed : {start[c.object].first, start[c.object].second}) {
            EXPECT_GE(std::fabs(speed), c.lo * gameSpeed - 1e-9) << name;
            EXPECT_LE(std::fabs(speed), c.hi * gameSpeed + 1e-9) << name;
        }
        EXPECT_GT(travelled[c.object], 100) << name;
        EXPECT_GE(left[c.object], 1536) << name << " crossed the field's left fence";
        EXPECT_GE(top[c.object], 512) << name << " crossed the field's top fence";
    }
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// An asteroid of either size that meets the ship crashes it.
TEST_F(LevelPieces, AnAsteroidOfEitherSizeCrashesTheShip)
{
    for (int32_t object : {Obj::obj_asteroid_fast, Obj::obj_asteroid_large}) {
        bool crashed = false;
        double stars = -1;
        s_watch = [&](int32_t frame) {
            CInstance* ship = First(Obj::obj_ship);
            if (ship == nullptr) return frame < 5;
            if (frame < 3) return true;
            if (First(Obj::obj_ship_crashed) != nullptr) {
                crashed = true;
                stars = Access_Real(ship, iv::stars);
                return false;
            }
            HoldShip(ship, 2300, 1000);
            // The asteroid sent straight at the ship, and kept on its way
            // there whatever the field's other rocks do to it.
            for (CInstance* rock : All(object)) {
                if (rock->object_index != object) continue;
                if (frame == 3) {
                    Access_SetBuiltin(rock, bv::phy_position_x, 1900);
                    Access_SetBuiltin(rock, bv::phy_position_y, 1000);
                }
                const double dx = 2300 - Get(rock, bv::phy_position_x), dy = 1000 - Get(rock, bv::phy_position_y);
                const double d = std::max(1.0, std::hypot(dx, dy));
                Access_SetBuiltin(rock, bv::phy_speed_x, 6 * dx / d);
                Access_SetBuiltin(rock, bv::phy_speed_y, 6 * dy / d);
            }
            return frame < 120;
        };
        ASSERT_EQ(Run(), 0) << errors.Take();
        EXPECT_TRUE(crashed) << Object_GetName(object);
        EXPECT_EQ(stars, 2) << Object_GetName(object);
    }
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// Each fixed mount's beam runs from its source along its angle to the wall,
// and it is on and off for the counts its room gave it: a mount placed dark
// lights up at the first step, a mount placed lit goes dark.
TEST_F(LevelPieces, FixedMountsFireOnTheirCountsAtTheirAngles)
{
    struct Case {
        double x, y;
        double endX, endY;                // where the beam meets its wall
        std::vector<int32_t> runs;        // the first phases' lengths, from the first step
        bool firstOn;
    };
    const Case cases[] = {
        {216, 448, 2432, 448, {60, 60, 60}, true},  // right, 60 on and 60 off
        {1100, 480, 1100, 1408, {60, 120}, false},  // down, 120 on and 60 off
    };
    std::map<const Case*, std::vector<double>> fire;
    std::map<const Case*, std::pair<double, double>> end;
    s_watch = [&](int32_t frame) {
        for (const Case& c : cases) {
            CInstance* mount = PlacedAt(Obj::obj_laser_mount_top, c.x, c.y);
            if (mount == nullptr) return frame < 5;
            fire[&c].push_back(Access_Real(mount, iv::fire));
            const double angle = Access_Real(mount, iv::angle), length = Access_Real(mount, iv::draw_dist);
            end[&c] = {Access_Real(mount, iv::sourceX) + length * std::cos(angle * M_PI / 180),
                       Access_Real(mount, iv::sourceY) - length * std::sin(angle * M_PI / 180)};
        }
        return frame < 200;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    for (const Case& c : cases) {
        const std::string at = std::to_string(int(c.x)) + "," + std::to_string(int(c.y));
        std::vector<int32_t> runs;
        std::vector<double> states;
        const std::vector<double>& f = fire[&c];
        // The room's first frame runs its first step.
        for (size_t i = 0; i < f.size(); ++i) {
            if (i == 0 || f[i] != f[i - 1]) {
                runs.push_back(0);
                states.push_back(f[i]);
            }
            ++runs.back();
        }
        ASSERT_GT(runs.size(), c.runs.size()) << at;
        EXPECT_EQ(states.front(), c.firstOn ? 1 : 0) << at;
        EXPECT_EQ(std::vector<int32_t>(runs.begin(), runs.begin() + c.runs.size()), c.runs) << at;
        EXPECT_NEAR(end[&c].first, c.endX, 2) << at;
        EXPECT_NEAR(end[&c].second, c.endY, 2) << at;
    }
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// A ship that comes into the live beam of a fixed mount crashes and loses a star.
TEST_F(LevelPieces, AFixedBeamThatMeetsTheShipCrashesIt)
{
    bool crashed = false, litWhenCrashed = false;
    double stars = -1;
    s_watch = [&](int32_t frame) {
        CInstance* ship = First(Obj::obj_ship);
        CInstance* mount = PlacedAt(Obj::obj_laser_mount_top, 1100, 480);
        if (ship == nullptr || mount == nullptr) return frame < 5;
        if (First(Obj::obj_ship_crashed) != nullptr) {
            crashed = true;
            stars = Access_Real(ship, iv::stars);
            litWhenCrashed = Access_Equals(Access_Var(mount, iv::fire), 1);
            return false;
        }
        // Into the beam's line once the beam is lit.
        if (Access_Equals(Access_Var(mount, iv::fire), 1)) HoldShip(ship, 1100, 800);
        return frame < 150;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    EXPECT_TRUE(crashed);
    EXPECT_TRUE(litWhenCrashed);
    EXPECT_LE(stars, 2);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// The spinning mount's beam sweeps over the ship: stars are lost without a
// crash, and the beam is held with its afterglow. (An always-on mount lights
// again at once, so a ship that stays on its line is hit again.)
TEST_F(LevelPieces, TheSpinningBeamCostsStarsWithoutACrashAndHoldsItsGlow)
{
    double stars = -1, displayAtHit = -1;
    bool crashed = false;
    s_watch = [&](int32_t frame) {
        CInstance* ship = First(Obj::obj_ship);
        CInstance* spin = First(Obj::obj_laser_mount_spin);
        if (ship == nullptr || spin == nullptr) return frame < 5;
        HoldShip(ship, 1250, 1000);
        crashed = crashed || First(Obj::obj_ship_crashed) != nullptr;
        if (Access_Equals(Access_Var(spin, iv::ship), 1)) {
            stars = Access_Real(ship, iv::stars);
            displayAtHit = Access_Real(spin, iv::display);
            return false;
        }
        return frame < 150;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    EXPECT_GE(stars, 0);
    EXPECT_LT(stars, 3);
    EXPECT_FALSE(crashed);
    EXPECT_GT(displayAtHit, 0) << "the afterglow";
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// Values a level should not give a mount: the mount says what is wrong on the
// debug console and the game runs on with them.
TEST_F(LevelPieces, BadMountValuesAreReportedAndTheGameRunsOn)
{
    CaptureConsole debug;
    tagIConsole* const saved = g_pDebugConsole;
    int32_t framesAfter = 0;
    double spinAngle = -1;
    s_watch = [&](int32_t frame) {
        CInstance* fixed = PlacedAt(Obj::obj_laser_mount_top, 216, 448);
        CInstance* spin = First(Obj::obj_laser_mount_spin);
        if (fixed == nullptr || spin == nullptr) return frame < 5;
        if (frame == 3) {
            g_pDebugConsole = &debug;
            // As if the room had given them, then started.
            Access_SetReal(fixed, iv::count_on, 0);
            Access_SetReal(fixed, iv::angle, 400);
            fsl_Object_obj_laser_mount_top_Other_4(fixed, fixed);
            Access_SetReal(spin, iv::rotate_speed, 0);
            Access_SetReal(spin, iv::angle, -30);
            fsl_Object_obj_laser_mount_spin_Other_4(spin, spin);
        }
        if (frame > 3) {
            ++framesAfter;
            spinAngle = Access_Real(spin, iv::angle);
            EXPECT_TRUE(std::isfinite(Access_Real(fixed, iv::draw_dist)));
        }
        return frame < 60;
    };
    const int exitCode = Run();
    g_pDebugConsole = saved;
    ASSERT_EQ(exitCode, 0) << errors.Take();
    EXPECT_GT(framesAfter, 50);
    EXPECT_EQ(spinAngle, -30) << "a spinning mount without a turn stands still";
    for (const char* said : {"count_on 0", "angle 400", "rotate_speed 0", "angle -30"})
        EXPECT_NE(debug.text.find(said), std::string::npos) << said << " was not reported:\n" << debug.text;
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

void fsl_Object_obj_damaged_ship_Other_4(CInstance* self, CInstance* other);

// The damaged-ship marker waits 120 to 240 steps, then holds one of the
// ship's thrusters on for 15 to 35 steps although no key is pressed, and
// lets it fall back to 0.
TEST_F(LevelPieces, TheDamagedShipMarkerMakesOneThrusterMisfire)
{
    int32_t placedAt = -1, misfireStart = -1, misfireEnd = -1, thruster = -1;
    double highest = -1;
    bool heldThroughout = true;
    s_watch = [&](int32_t frame) {
        CInstance* ship = First(Obj::obj_ship);
        if (ship == nullptr) return frame < 5;
        HoldShip(ship, 320, 768);
        if (placedAt < 0) {
            CInstance* marker = Instance_FindById(Instance_Create(0, 0, Obj::obj_damaged_ship));
            if (marker == nullptr) return false;
            fsl_Object_obj_damaged_ship_Other_4(marker, marker);
            placedAt = frame;
            highest = Access_Real(ship, iv::thrusterCount);
            return true;
        }
        CInstance* marker = First(Obj::obj_damaged_ship);
        const bool on = marker != nullptr && Access_Equals(Access_Var(marker, iv::on), 1);
        if (on && misfireStart < 0) {
            misfireStart = frame;
            thruster = Game_RealToInt32(Access_Real(marker, iv::n));
        }
        if (misfireStart >= 0 && misfireEnd < 0) {
            const double command = Access_ItemReal(Access_Global(gv::thrust), thruster);
            if (!on) {
                misfireEnd = frame;
                EXPECT_EQ(command, 0) << "the command falls back when the misfire ends";
            } else if (command != 1) {
                heldThroughout = false;
            }
        }
        return misfireEnd < 0 && frame < placedAt + 300;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    ASSERT_GE(misfireStart, 0) << "no misfire started";
    EXPECT_GE(misfireStart - placedAt, 119);
    EXPECT_LE(misfireStart - placedAt, 241);
    EXPECT_GE(thruster, 0);
    EXPECT_LE(thruster, highest);
    EXPECT_TRUE(heldThroughout);
    ASSERT_GE(misfireEnd, 0);
    EXPECT_GE(misfireEnd - misfireStart, 15);
    EXPECT_LE(misfireEnd - misfireStart, 35);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}
