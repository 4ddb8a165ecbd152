// The game's own data: every ship code flown in the authored testing room
// rm_testing, run whole from the embedded game (headless). The globals the
// start screen would have set are set as the first room runs, and the test
// goes to the testing room; each ship then fires a thruster there.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/EmbeddedRun.h"
#include "game/Game_Link.h"
#include "game/ShipLevel.h"
#include "data/Save_Area.h"
#include "foundation/Game_State.h"
#include "game/Ship_Models.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "shell/IO_Main.h"
#include "shell/Run_FrameServices.h"
#include "support/ErrorCapture.h"
#include "support/ManualClock.h"
#include "support/RunMain.h"
#include "support/TempFolder.h"
#include "world/Instance_Commands.h"
#include "world/Room_Main.h"
#include "world/Object_Main.h"

using namespace ship_game;

namespace {

constexpr int32_t kFramesPerShip = 40;

struct Flown {
    std::string ship;
    std::string model;  // the object the spawner made, "" for none
    double moved = 0;   // distance and turn since the thrust began
    int32_t painted = 0;  // square walls that painted the wall texture
};

std::vector<Flown> s_flown;
size_t s_next = 0;
int32_t s_frame = 0;
std::vector<std::string> s_ships;
double s_spawnX = 0, s_spawnY = 0, s_spawnRotation = 0;

std::string ModelName(CInstance* ship)
{
    return ship != nullptr ? Object_GetName(ship->object_index) : "";
}

// Each frame: the first one sets the globals and goes to the testing room;
// then every ship in turn is spawned (by a restart of the room), fires its
// thruster 0 for a while and is measured.
void EndFrame(bool present)
{
    GR_D3D_EndFrame(present);
    const int32_t frame = s_frame++;
    if (frame == 0) {
        DefaultGlobals();
        RValue_SetString(Access_Global(gv::ship), s_ships[0].c_str());
        Room_RequestGoto(Room_Find("rm_testing"));
        return;
    }
    if (frame < 3) return;
    const int32_t local = (frame - 3) % kFramesPerShip;
    CInstance* ship = First(Obj::obj_ship);
    // Thruster 0 of every model pushes or turns the ship.
    if (local == 2 && ship != nullptr) {
        s_spawnX = Access_Builtin(ship, bv::x);
        s_spawnY = Access_Builtin(ship, bv::y);
        s_spawnRotation = Access_Builtin(ship, bv::phy_rotation);
        Access_SetItemReal(Access_Global(gv::thrust), 0, 1);
    }
    if (local == kFramesPerShip - 1) {
        Flown flown{s_ships[s_next], ModelName(ship), 0, 0};
        if (ship != nullptr)
            flown.moved = std::hypot(Access_Builtin(ship, bv::x) - s_spawnX, Access_Builtin(ship, bv::y) - s_spawnY) +
                          std::fabs(Access_Builtin(ship, bv::phy_rotation) - s_spawnRotation);
        Instance_ForEachLive(nullptr, nullptr, Object_FindByName("obj_solid_tex"), [&](CInstance* wall) {
            if (RValue_Kind(Access_Var(wall, iv::surfx)) == VALUE_REAL) ++flown.painted;
            return true;
        });
        s_flown.push_back(flown);
        if (++s_next == s_ships.size()) {
            g_PendingRoomChange = kRoomChangeEndGame;
            return;
        }
        for (int32_t t = 0; t < 6; ++t) Access_SetItemReal(Access_Global(gv::thrust), t, 0);
        RValue_SetString(Access_Global(gv::ship), s_ships[s_next].c_str());
        Room_RequestRestart(Room_Find("rm_testing"));
    }
}

} // namespace

TEST(ShipTestingRoom, EveryShipCodeSpawnsAndFliesInTheAuthoredTestingRoom)
{
    ManualClock clock;
    clock.SetStep(1000);
    ErrorCapture errors;
    TempFolder folder{"ship_testing_room"};
    s_ships.clear();
    for (const char* name : Ship_SpawnNames()) s_ships.push_back(name);
    s_flown.clear();
    s_next = 0;
    s_frame = 0;

    const int exitCode = RunEmbedded(EndFrame, folder);
    ASSERT_EQ(exitCode, 0) << errors.Take();
    ASSERT_EQ(s_flown.size(), s_ships.size());
    for (const Flown& flown : s_flown) {
        EXPECT_EQ(flown.model, "obj_ship" + flown.ship);
        EXPECT_GT(flown.moved, 1.0) << "ship " << flown.ship << " did not fly";
        EXPECT_GT(flown.painted, 0) << "ship " << flown.ship;
    }
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

namespace {

// What the crash flight saw.
struct CrashFlight {
    int32_t frame = 0;
    int32_t crashFrame = -1;
    double startX = 0, startY = 0;
    double restartX = 0, restartY = 0;
    bool crashedAfter = true;
    double targetsHit = -1, targetFrame = -1;
    int32_t target = -1;
};
CrashFlight s_crash;

// Objects by their names in the loaded game, whatever the code's constants say.
int32_t Named(const char* name)
{
    return Object_FindByName(name);
}

// The flight of the level benchmark with ship 1, its right thruster firing
// until the ship crashes on the testing room's wall; then the level's state
// at its last checkpoint is one target in its second frame, and a key puts
// the ship back.
void CrashEndFrame(bool present)
{
    GR_D3D_EndFrame(present);
    const int32_t frame = s_crash.frame++;
    if (frame == 0) {
        StartFlight("1");
        return;
    }
    CInstance* ship = First(Named("obj_ship"));
    if (ship == nullptr) return;
    if (s_crash.crashFrame < 0) {
        if (frame == 3) {
            s_crash.startX = Access_Builtin(ship, bv::x);
            s_crash.startY = Access_Builtin(ship, bv::y);
        }
        if (frame >= 3) Access_SetItemReal(Access_Global(gv::thrust), 1, 1);
        if (First(Named("obj_ship_crashed")) == nullptr) {
            if (frame > 900) g_PendingRoomChange = kRoomChangeEndGame;
            return;
        }
        s_crash.crashFrame = frame;
        Access_SetItemReal(Access_Global(gv::thrust), 1, 0);
        s_crash.target = Instance_Create(900, 200, Named("obj_target"));
        CInstance* target = Instance_FindById(s_crash.target);
        CInstance* control = First(Named("obj_control"));
        if (target == nullptr || control == nullptr) {
            g_PendingRoomChange = kRoomChangeEndGame;
            return;
        }
        Access_SetBuiltin(target, bv::image_speed, 0);
        Access_SetReal(control, iv::objectivesComplete, 1);
        Access_SetCellReal(Access_Var(control, iv::objectiveState), 0, 0, s_crash.target);
        Access_SetCellReal(Access_Var(control, iv::objectiveState), 0, 1, 1);
        Access_SetGlobalReal(gv::targets_hit, 7);
        return;
    }
    if (frame == s_crash.crashFrame + 5) IO_KeyDown('K', 0, false);
    if (frame == s_crash.crashFrame + 8) {
        IO_KeyUp('K', 0);
        s_crash.restartX = Access_Builtin(ship, bv::x);
        s_crash.restartY = Access_Builtin(ship, bv::y);
        s_crash.crashedAfter = First(Named("obj_ship_crashed")) != nullptr;
        s_crash.targetsHit = Access_GlobalReal(gv::targets_hit);
        if (CInstance* target = Instance_FindById(s_crash.target))
            s_crash.targetFrame = Access_Builtin(target, bv::image_index);
        g_PendingRoomChange = kRoomChangeEndGame;
    }
}

} // namespace

// The level benchmark's flight crashes on a wall, and the key that restarts
// the ship brings the level's objectives back from its controller's table.
TEST(ShipTestingRoom, TheFlightCrashesOnAWallAndAKeyRestoresTheLastCheckpoint)
{
    ManualClock clock;
    clock.SetStep(1000);
    ErrorCapture errors;
    TempFolder folder{"ship_testing_crash"};
    s_crash = CrashFlight{};

    const int exitCode = RunEmbedded(CrashEndFrame, folder);
    ASSERT_EQ(exitCode, 0) << errors.Take();
    ASSERT_GE(s_crash.crashFrame, 0) << "the ship never crashed on a wall";
    EXPECT_FALSE(s_crash.crashedAfter);
    EXPECT_NEAR(s_crash.restartX, s_crash.startX, 1.0);
    EXPECT_NEAR(s_crash.restartY, s_crash.startY, 1.0);
    EXPECT_EQ(s_crash.targetsHit, 1.0) << "targets hit at the last checkpoint";
    EXPECT_EQ(s_crash.targetFrame, 1.0);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}
