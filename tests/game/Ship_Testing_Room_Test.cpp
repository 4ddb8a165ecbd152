// The game's own data: every ship code flown in the authored testing room
// rm_testing, run whole from the embedded game (headless). The globals the
// start screen would have set are set as the first room runs, and the test
// goes to the testing room; each ship then fires a thruster there.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/Game_Link.h"
#include "game/ShipLevel.h"
#include "data/Save_Area.h"
#include "foundation/Game_State.h"
#include "game/Ship_Models.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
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
        RValue_SetString(Ship_Global(gv::ship), s_ships[0].c_str());
        Room_RequestGoto(Room_Find("rm_testing"));
        return;
    }
    if (frame < 3) return;
    const int32_t local = (frame - 3) % kFramesPerShip;
    CInstance* ship = First(Obj::obj_ship);
    // Thruster 0 of every model pushes or turns the ship.
    if (local == 2 && ship != nullptr) {
        s_spawnX = Ship_Builtin(ship, bv::x);
        s_spawnY = Ship_Builtin(ship, bv::y);
        s_spawnRotation = Ship_Builtin(ship, bv::phy_rotation);
        Ship_SetItemReal(Ship_Global(gv::thrust), 0, 1);
    }
    if (local == kFramesPerShip - 1) {
        Flown flown{s_ships[s_next], ModelName(ship), 0, 0};
        if (ship != nullptr)
            flown.moved = std::hypot(Ship_Builtin(ship, bv::x) - s_spawnX, Ship_Builtin(ship, bv::y) - s_spawnY) +
                          std::fabs(Ship_Builtin(ship, bv::phy_rotation) - s_spawnRotation);
        Instance_ForEachLive(nullptr, nullptr, Object_FindByName("obj_solid_tex"), [&](CInstance* wall) {
            if (RValue_Kind(Ship_Var(wall, iv::surfx)) == VALUE_REAL) ++flown.painted;
            return true;
        });
        s_flown.push_back(flown);
        if (++s_next == s_ships.size()) {
            g_PendingRoomChange = kRoomChangeEndGame;
            return;
        }
        for (int32_t t = 0; t < 6; ++t) Ship_SetItemReal(Ship_Global(gv::thrust), t, 0);
        RValue_SetString(Ship_Global(gv::ship), s_ships[s_next].c_str());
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
    SaveArea_SetFolder(folder.Join("save"));
    Runner_SetLinkRecordInit([](GameLinkRecord* record) { Game_InitLinkRecord(record); });
    g_RunFrameServices.endFrame = EndFrame;
    s_ships.clear();
    for (const char* name : Ship_SpawnNames()) s_ships.push_back(name);
    s_flown.clear();
    s_next = 0;
    s_frame = 0;

    const int exitCode = Run_MainWith({"orbit-courier", "-headless", "-noaudio"});

    g_RunFrameServices = RunFrameServices{};
    Runner_SetLinkRecordInit(nullptr);
    SaveArea_SetFolder("");
    ASSERT_EQ(exitCode, 0) << errors.Take();
    ASSERT_EQ(s_flown.size(), s_ships.size());
    for (const Flown& flown : s_flown) {
        EXPECT_EQ(flown.model, "obj_ship" + flown.ship);
        EXPECT_GT(flown.moved, 1.0) << "ship " << flown.ship << " did not fly";
        EXPECT_GT(flown.painted, 0) << "ship " << flown.ship;
    }
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}
