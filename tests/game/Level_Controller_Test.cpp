// A level of the embedded game run whole (headless) with its controller and
// display: the level clock, the pause room and the way back, a restart, the
// controller's keys, and the display's camera and wall culling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "code/Variable_Global.h"
#include "foundation/Game_State.h"
#include "game/LevelRun.h"
#include "game/ShipLevel.h"
#include "game/Start_Common.h"
#include "shell/IO_Main.h"
#include "support/ErrorCapture.h"
#include "support/ManualClock.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

using namespace ship_game;

namespace {

constexpr int32_t kFrameLimit = 600;
constexpr int32_t kKeySpace = 32, kKeyEscape = 27, kKeyU = 85;

std::function<bool(int32_t frame)> s_watch;  // from the level's first frame; false ends the run

CInstance* Ship()
{
    return First(Obj::obj_ship);
}

double Get(CInstance* instance, int32_t variable)
{
    return Access_Builtin(instance, variable);
}

void Push(double speedX, double speedY = 0)
{
    Access_SetBuiltin(Ship(), bv::phy_speed_x, speedX);
    Access_SetBuiltin(Ship(), bv::phy_speed_y, speedY);
}

void Place(double x, double y)
{
    Access_SetBuiltin(Ship(), bv::phy_position_x, x);
    Access_SetBuiltin(Ship(), bv::phy_position_y, y);
    Push(0);
}

// A builtin by name with real arguments, called as the ship.
double CallNamed(const char* name, std::initializer_list<double> args)
{
    RValue values[4];
    RValue* pointers[4] = {&values[0], &values[1], &values[2], &values[3]};
    int32_t n = 0;
    for (double arg : args) RValue_SetReal(&values[n++], arg);
    GameTemp result;
    CInstance* self = Room_GetActiveInstance(Run_Room, 0);
    switch (n) {
    case 0: Start_CallNamed(self, self, &result, name); break;
    case 1: Start_CallNamed(self, self, &result, name, {pointers[0]}); break;
    default: Start_CallNamed(self, self, &result, name, {pointers[0], pointers[1]}); break;
    }
    return RValue_Kind(&result.value) == VALUE_REAL ? result.value.val : -1;
}

// What a pause does: a picture of the game as a sprite, the level kept
// (persistent) and the pause room entered.
void Pause()
{
    Access_SetGlobalReal(gv::back_pause, CallNamed("sprite_duplicate", {double(Spr::spr_wall64)}));
    Access_SetGlobalReal(gv::RoomBeforePause, g_CurrentRoomIndex);
    Access_SetBuiltin(Ship(), bv::room_persistent, 1);
    Room_RequestGoto(Rm::rm_pause);
}

// The walls of the room taken out of play.
int32_t DeactivatedWalls(double* nearestX)
{
    int32_t count = 0;
    *nearestX = 1e9;
    for (CInstance* i = Run_Room->m_Deactivated.GetFirst(); i != nullptr; i = i->room_list_next) {
        if (i->object_index != Obj::obj_wall512) continue;
        ++count;
        *nearestX = std::fmin(*nearestX, Get(i, bv::x));
    }
    return count;
}

class LevelController : public testing::Test {
protected:
    void TearDown() override
    {
        s_watch = nullptr;
        IO_ResetForTests();
    }
    void Run()
    {
        clock.SetStep(1000);
        ASSERT_EQ(level_run::Run(folder, {"3", "rm_1_5", kFrameLimit, nullptr, s_watch}), 0) << errors.Take();
        EXPECT_TRUE(errors.Empty()) << errors.Take();
    }

    ManualClock clock;
    ErrorCapture errors;
    TempFolder folder{"level_controller"};
};

} // namespace

// The clock waits for the ship to move and then counts seconds, which the
// time script writes as the game shows times. A pause keeps the level as it
// was and stops the clock; Space in the pause room frees the picture and
// returns to the same level, where the clock and the ship go on.
TEST_F(LevelController, APauseStopsTheClockAndSpaceReturnsToTheSameLevel)
{
    struct Seen {
        double clockBeforeMove = -1, clockAtPause = -1, clockInPause = -1, clockBack = -1, clockLater = -1;
        double shipXAtPause = 0, shipXBack = 0, measured = 0, longestStep = 0;
        bool unpauseShown = false, levelHeldInPause = false, pictureFreed = false, pauseRoomKept = true;
        int32_t pauseFrames = 0, roomBack = -1;
        std::string shown;
    } seen;
    int32_t pausedAt = -1, backAt = -1;
    s_watch = [&](int32_t frame) {
        if (frame == 10) seen.clockBeforeMove = Access_GlobalReal(gv::timer);
        if (frame >= 10 && frame < 70) Push(6);
        // The seconds the steps of the moving ship took, as the runner measured them.
        if (frame > 10 && frame <= 70) {
            const double step = Get(Ship(), bv::delta_time) / 1e6;
            seen.measured += step;
            seen.longestStep = std::fmax(seen.longestStep, step);
        }
        if (frame == 70) {
            seen.clockAtPause = Access_GlobalReal(gv::timer);
            seen.shipXAtPause = Get(Ship(), bv::phy_position_x);
            GameTemp clock, text;
            RValue_SetReal(&clock, seen.clockAtPause);
            Game_CallScript(fsl_Script_time_string, Ship(), Ship(), &text, {&clock});
            seen.shown = Game_ToText(&text.value);
            Pause();
            pausedAt = frame;
        }
        if (pausedAt >= 0 && backAt < 0 && g_CurrentRoomIndex == Rm::rm_pause) {
            ++seen.pauseFrames;
            seen.unpauseShown = First(Obj::obj_unpause) != nullptr;
            seen.levelHeldInPause = Ship() == nullptr && KeptRooms[Rm::rm_1_5] != nullptr;
            seen.clockInPause = Access_GlobalReal(gv::timer);
            if (seen.pauseFrames == 20) IO_KeyDown(kKeySpace, 0, false);
            if (seen.pauseFrames == 21) IO_KeyUp(kKeySpace, 0);
        }
        if (seen.pauseFrames > 0 && backAt < 0 && g_CurrentRoomIndex == Rm::rm_1_5) {
            backAt = frame;
            seen.roomBack = g_CurrentRoomIndex;
            seen.clockBack = Access_GlobalReal(gv::timer);
            seen.shipXBack = Ship() != nullptr ? Get(Ship(), bv::phy_position_x) : -1;
            seen.pauseRoomKept = Room_Get(Rm::rm_pause)->m_Persistent;
            seen.pictureFreed = CallNamed("sprite_exists", {Access_GlobalReal(gv::back_pause)}) < 0.5;
        }
        if (backAt >= 0 && frame == backAt + 30) {
            seen.clockLater = Access_GlobalReal(gv::timer);
            return false;
        }
        return frame < 400;
    };
    Run();
    EXPECT_EQ(seen.clockBeforeMove, 0) << "a ship that has not moved leaves the clock at 0";
    EXPECT_NEAR(seen.clockAtPause, seen.measured, seen.longestStep + 1e-9) << "the clock counts seconds";
    char shown[16];
    std::snprintf(shown, sizeof shown, "%05.2f", std::floor(seen.clockAtPause * 100) / 100);
    EXPECT_EQ(seen.shown, shown) << "under a minute the time script shows seconds and hundredths";
    EXPECT_TRUE(seen.unpauseShown);
    EXPECT_TRUE(seen.levelHeldInPause);
    EXPECT_EQ(seen.pauseFrames, 22) << "the release of Space leaves the pause room";
    EXPECT_EQ(seen.clockInPause, seen.clockAtPause) << "the clock stands while paused";
    EXPECT_EQ(seen.roomBack, Rm::rm_1_5);
    EXPECT_TRUE(seen.pictureFreed);
    EXPECT_NEAR(seen.clockBack, seen.clockAtPause, 0.05) << "the clock goes on from where it stood";
    EXPECT_NEAR(seen.shipXBack, seen.shipXAtPause, 20) << "the ship is where it was";
    EXPECT_GT(seen.clockLater, seen.clockBack + 0.3) << "and counts on";
    EXPECT_FALSE(seen.pauseRoomKept) << "the pause room is not kept";
}

// A restart of the level puts the ship, the clock and the moving pieces back
// to their start.
TEST_F(LevelController, ARestartPutsTheShipTheClockAndThePiecesBack)
{
    struct Seen {
        double shipStartX = 0, poleStartY = 0, poleStep = 0, shipMovedX = 0, poleMovedY = 0, clockMoved = 0;
        double shipAfterX = 0, poleAfterY = 0, clockAfter = -1;
    } seen;
    int32_t restartedAt = -1;
    auto pole = [] {
        for (CInstance* i : All(Obj::obj_pole))
            if (i->xstart == 4896 && i->ystart == 3968) return i;
        return static_cast<CInstance*>(nullptr);
    };
    s_watch = [&](int32_t frame) {
        if (frame == 2) {
            seen.shipStartX = Get(Ship(), bv::phy_position_x);
            seen.poleStartY = Get(pole(), bv::y);
            seen.poleStep = Access_Real(pole(), iv::vel);
        }
        if (frame >= 2 && frame < 60) Push(6);
        if (frame == 60) {
            seen.shipMovedX = Get(Ship(), bv::phy_position_x);
            seen.poleMovedY = Get(pole(), bv::y);
            seen.clockMoved = Access_GlobalReal(gv::timer);
            Room_RequestRestart(g_CurrentRoomIndex);
            restartedAt = frame;
        }
        if (restartedAt >= 0 && frame == restartedAt + 1) {
            seen.shipAfterX = Get(Ship(), bv::phy_position_x);
            seen.poleAfterY = Get(pole(), bv::y);
            seen.clockAfter = Access_GlobalReal(gv::timer);
            return false;
        }
        return true;
    };
    Run();
    ASSERT_GT(seen.shipMovedX, seen.shipStartX + 100);
    ASSERT_GT(std::fabs(seen.poleMovedY - seen.poleStartY), 10);
    ASSERT_GT(seen.clockMoved, 0.5);
    EXPECT_NEAR(seen.shipAfterX, seen.shipStartX, 2);
    // Within two steps of the pole's travel: the two looks fall that far apart.
    EXPECT_NEAR(seen.poleAfterY, seen.poleStartY, 2 * seen.poleStep + 0.01);
    EXPECT_EQ(seen.clockAfter, 0);
}

// U shows and hides the display (and leaves any other value alone); the
// camera sits on the ship within the room, widens with speed when zoom is on;
// with pan on the display works out its lead, but the level's view follows
// the ship and the follow has the last word; walls far from the ship are out of play until it comes
// back; Escape leaves for the start menu.
TEST_F(LevelController, KeysCameraAndWallCulling)
{
    struct Seen {
        double toggles[3] = {-1, -1, -1};
        double viewX = 0, shipX = 0, viewW = 0, roomW = 0;
        double zoomedW = 0, zoomAtSpeed = 0, panX = 0, pannedViewX = 0, pannedShipX = 0, pannedW = 0;
        int32_t farWalls = -1, wallsBack = -1;
        double nearestCulled = 0;
        int32_t roomAfterEscape = -1;
    } seen;
    s_watch = [&](int32_t frame) {
        switch (frame) {
        case 2: IO_KeyDown(kKeyU, 0, false); break;
        case 3: IO_KeyUp(kKeyU, 0); break;
        case 4:
            seen.toggles[0] = Access_GlobalReal(gv::UIToggle);
            IO_KeyDown(kKeyU, 0, false);
            break;
        case 5: IO_KeyUp(kKeyU, 0); break;
        case 6:
            seen.toggles[1] = Access_GlobalReal(gv::UIToggle);
            Access_SetGlobalReal(gv::UIToggle, 2);
            IO_KeyDown(kKeyU, 0, false);
            break;
        case 7: IO_KeyUp(kKeyU, 0); break;
        case 8:
            seen.toggles[2] = Access_GlobalReal(gv::UIToggle);
            seen.viewX = Get(Ship(), bv::view_xview);
            seen.viewW = Get(Ship(), bv::view_wview);
            seen.shipX = Get(Ship(), bv::x);
            seen.roomW = Run_Room->m_Width;
            Access_SetGlobalReal(gv::zoom_toggle, 1);
            break;
        case 12:
            seen.zoomedW = Get(Ship(), bv::view_wview);
            seen.zoomAtSpeed = Access_GlobalReal(gv::zoom);
            Access_SetGlobalReal(gv::zoom_toggle, 0);
            Access_SetGlobalReal(gv::pan_toggle, 1);
            break;
        case 30:
            seen.panX = Access_Real(First(Obj::obj_gui), iv::panx);
            seen.pannedViewX = Get(Ship(), bv::view_xview);
            seen.pannedShipX = Get(Ship(), bv::x);
            seen.pannedW = Get(Ship(), bv::view_wview);
            Access_SetGlobalReal(gv::pan_toggle, 0);
            Place(-3000, 3584);
            break;
        case 33: seen.farWalls = DeactivatedWalls(&seen.nearestCulled); Place(768, 3584); break;
        case 36: {
            double unused = 0;
            seen.wallsBack = DeactivatedWalls(&unused);
            IO_KeyDown(kKeyEscape, 0, false);
            break;
        }
        case 37: IO_KeyUp(kKeyEscape, 0); break;
        case 39: seen.roomAfterEscape = g_CurrentRoomIndex; return false;
        }
        // Fast to the right from frame 8: speed 24 (about 24.5 with the frame's thrust).
        if (frame >= 8 && frame < 30) Push(24);
        return true;
    };
    Run();
    EXPECT_EQ(seen.toggles[0], 0);
    EXPECT_EQ(seen.toggles[1], 1);
    EXPECT_EQ(seen.toggles[2], 2) << "U leaves other values alone";
    EXPECT_EQ(seen.viewW, 2560);
    // Centred on the ship as the frame drew it, but not past the room's side.
    const auto followed = [&](double shipX, double w) { return std::clamp(std::floor(shipX) - w / 2, 0.0, seen.roomW - w); };
    EXPECT_EQ(seen.viewX, followed(seen.shipX, 2560)) << "the view is centred on the ship within the room";
    EXPECT_NEAR(seen.zoomAtSpeed, 1.35, 0.02) << "speed 24 gives the widest zoom";
    EXPECT_EQ(seen.zoomedW, 2560 * seen.zoomAtSpeed);
    EXPECT_GT(seen.panX, 0.05) << "the pan leads to the right";
    EXPECT_LT(seen.panX, 0.35);
    EXPECT_NEAR(seen.pannedViewX, followed(seen.pannedShipX, seen.pannedW), 0.5) << "the follow, not the pan, places the view";
    EXPECT_GT(seen.farWalls, 0) << "walls beyond 5000 pixels are out of play";
    EXPECT_GT(seen.nearestCulled, -3000 + 5000 - 512);
    EXPECT_EQ(seen.wallsBack, 0) << "and come back with the ship";
    EXPECT_EQ(seen.roomAfterEscape, Rm::rm_start_windows);
}
