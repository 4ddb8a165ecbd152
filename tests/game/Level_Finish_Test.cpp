// The end of a level in the embedded game: beginner level rm_1_5 flown
// headless, the ship held in its checkpoint, crashed on a wall, put back at
// the checkpoint, then held in the finish until the level is won; and the
// game over, which nothing in the game creates, made by the test.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "builtins/Function_Game.h"
#include "data/Ini_Main.h"
#include "data/Save_Area.h"
#include "foundation/Game_State.h"
#include "game/EmbeddedRun.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/ShipLevel.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "shell/IO_Main.h"
#include "support/ErrorCapture.h"
#include "support/ManualClock.h"
#include "world/Event_Passes.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"

using namespace ship_game;

namespace {

constexpr double kCheckpointX = 3328, kCheckpointY = 3584;
constexpr double kFinishX = 5120, kFinishY = 3584;
// A bound on every phase; docking takes 180 steps.
constexpr int32_t kPhaseFrames = 400;
constexpr int32_t kGlobalLeftReleased = 56;

enum class Phase { Start, Checkpoint, Crash, Restart, Finish, AfterWin, GameOver, Click, Done };

struct Flight {
    // What the run does.
    const char* mode = "Normal";
    double zone = 1, level = 5;
    bool crash = false;
    bool gameOver = false;
    bool pinTimer = false;  // the clock held at 15 s while docking in the finish

    // What it saw.
    Phase phase = Phase::Start;
    int32_t frame = 0, phaseStart = 0;
    int32_t checkpointSteps = -1, finishSteps = -1;
    double checkpointX = 0, checkpointY = 0;
    double starsAfterCrash = -1;
    double restartX = 0, restartY = 0;
    double timerAtWin = -1, timerLater = -1;
    int32_t wins = 0;
    double finishFrame = -1;
    double starIndex = -1, medal1 = -1, medal125 = -1;
    double thrustAfterGameOver = -1;
    int32_t roomAfterClick = -1;
    bool gameOverAfterClick = true;
    double levelAfterClick = -1;
};
Flight s_flight;

CInstance* Ship()
{
    return First(Obj::obj_ship);
}

void Hold(double x, double y, double speedX = 0)
{
    CInstance* ship = Ship();
    if (ship == nullptr) return;
    Access_SetBuiltin(ship, bv::phy_position_x, x);
    Access_SetBuiltin(ship, bv::phy_position_y, y);
    Access_SetBuiltin(ship, bv::phy_speed_x, speedX);
    Access_SetBuiltin(ship, bv::phy_speed_y, 0);
    Access_SetBuiltin(ship, bv::phy_angular_velocity, 0);
    Access_SetBuiltin(ship, bv::phy_rotation, 0);
}

void Enter(Phase phase)
{
    s_flight.phase = phase;
    s_flight.phaseStart = s_flight.frame;
}

// Frames of the phase so far: 0 in the first frame after it was entered.
int32_t InPhase()
{
    return s_flight.frame - s_flight.phaseStart - 1;
}

double CallScript(CompiledScriptFn script, double argument)
{
    CInstance* self = First(Obj::obj_control);
    GameTemp value, result;
    RValue_SetReal(&value, argument);
    RValue* args[] = {&value};
    script(self, self, &result, 1, args);
    return Game_ToReal(&result);
}

void StartLevel()
{
    DefaultGlobals();
    Access_SetGlobalReal(gv::zone, s_flight.zone);
    Access_SetGlobalReal(gv::level, s_flight.level);
    RValue_SetString(Access_Global(gv::game_mode), s_flight.mode);
    RValue_SetString(Access_Global(gv::normal_stars_file), "alpha_stars3");
    RValue_SetString(Access_Global(gv::normal_times_file), "alpha_times3");
    RValue_SetString(Access_Global(gv::sandbox_file), "alpha_sandbox3");
    // The level start sets the clock and the ironman run's counters.
    Access_SetGlobalReal(gv::timer, 0);
    const double counts[] = {4, 4, 4, 5, 3};
    for (int32_t zone = 0; zone < 5; ++zone) Access_SetItemReal(Access_Global(gv::levelcount), zone, counts[zone]);
    // The level tables, as the level select fills them before a level starts.
    GameTemp result;
    fsl_Script_setLevelData(nullptr, nullptr, &result, 0, nullptr);
    Room_RequestGoto(Room_Find("rm_1_5"));
}

void FlightFrame(bool present)
{
    GR_D3D_EndFrame(present);
    Flight& f = s_flight;
    ++f.frame;
    if (f.frame > 8 * kPhaseFrames) f.phase = Phase::Done;
    switch (f.phase) {
    case Phase::Start:
        if (f.frame == 1) {
            StartLevel();
            return;
        }
        if (Ship() == nullptr || First(Obj::obj_physics_sensor) == nullptr) return;
        // The level's moving poles are no part of these tests.
        Instance_DestroyInstances(nullptr, nullptr, Obj::obj_pole, false);
        Enter(f.gameOver ? Phase::GameOver : Phase::Checkpoint);
        return;
    case Phase::Checkpoint: {
        Hold(kCheckpointX, kCheckpointY);
        CInstance* checkpoint = First(Obj::obj_checkpoint);
        if (checkpoint != nullptr && Access_Builtin(checkpoint, bv::image_index) == 1) {
            f.checkpointSteps = InPhase();
            f.checkpointX = Access_GlobalReal(gv::checkpointX);
            f.checkpointY = Access_GlobalReal(gv::checkpointY);
            Enter(f.crash ? Phase::Crash : Phase::Finish);
        } else if (InPhase() > kPhaseFrames) {
            f.phase = Phase::Done;
        }
        return;
    }
    case Phase::Crash:
        // Into the wall column that splits the level, fast.
        if (InPhase() == 0) Hold(2400, 1500, 25);
        if (First(Obj::obj_ship_crashed) != nullptr) {
            f.starsAfterCrash = Access_Real(Ship(), iv::stars);
            IO_KeyDown('K', 0, false);
            Enter(Phase::Restart);
        } else if (InPhase() > kPhaseFrames) {
            f.phase = Phase::Done;
        }
        return;
    case Phase::Restart:
        if (InPhase() == 3) {
            IO_KeyUp('K', 0);
            f.restartX = Access_Builtin(Ship(), bv::x);
            f.restartY = Access_Builtin(Ship(), bv::y);
            Enter(Phase::Finish);
        }
        return;
    case Phase::Finish:
        if (First(Obj::obj_win) != nullptr) {
            f.finishSteps = InPhase();
            f.timerAtWin = Access_GlobalReal(gv::timer);
            f.wins = Instance_Number(Obj::obj_win);
            f.finishFrame = Access_Builtin(First(Obj::obj_physics_sensor), bv::image_index);
            CallScript(fsl_Script_scr_star, f.level);
            f.starIndex = Access_Real(First(Obj::obj_control), iv::index);
            f.medal1 = CallScript(fsl_Script_scr_medal, 1);
            f.medal125 = CallScript(fsl_Script_scr_medal, 1.25);
            Enter(Phase::AfterWin);
            return;
        }
        Hold(kFinishX, kFinishY);
        if (f.pinTimer) Access_SetGlobalReal(gv::timer, 15);
        if (InPhase() > kPhaseFrames) f.phase = Phase::Done;
        return;
    case Phase::AfterWin:
        Hold(kFinishX + 20, kFinishY);
        if (InPhase() == 30) {
            f.timerLater = Access_GlobalReal(gv::timer);
            f.wins = std::max(f.wins, Instance_Number(Obj::obj_win));
            Enter(Phase::Click);
        }
        return;
    case Phase::GameOver:
        if (InPhase() == 0) {
            Access_SetItemReal(Access_Global(gv::thrust), 0, 1);
            Instance_CreateWithEvents(Obj::obj_game_over, 0, 0);
        }
        if (InPhase() == 2) {
            f.thrustAfterGameOver = Access_ItemReal(Access_Global(gv::thrust), 0);
            f.timerAtWin = Access_GlobalReal(gv::timer);
        }
        if (InPhase() == 20) {
            f.timerLater = Access_GlobalReal(gv::timer);
            Enter(Phase::Click);
        }
        if (InPhase() < 20) Hold(1000 + 10 * InPhase(), 3584);
        return;
    case Phase::Click:
        // A headless run has no window and so no mouse pass: the release of
        // the left button anywhere is dispatched as the pass would.
        if (InPhase() == 0) Event_MouseGlobal(kGlobalLeftReleased);
        if (InPhase() == 4) {
            f.roomAfterClick = g_CurrentRoomIndex;
            f.gameOverAfterClick = First(Obj::obj_game_over) != nullptr;
            f.levelAfterClick = Access_GlobalReal(gv::level);
            f.phase = Phase::Done;
        }
        return;
    case Phase::Done:
        g_PendingRoomChange = kRoomChangeEndGame;
        return;
    }
}

class LevelEnd : public testing::Test {
protected:
    void Fly(const Flight& flight)
    {
        s_flight = flight;
        clock.SetStep(1000);
        ASSERT_EQ(RunEmbedded(FlightFrame, folder), 0) << errors.Take();
        EXPECT_TRUE(errors.Empty()) << errors.Take();
    }
    // A value of an ini file of the run's save area; -1 when missing.
    double Stored(const char* file, const char* section, const char* key)
    {
        return StoredReal(folder, file, section, key);
    }

    ManualClock clock;
    ErrorCapture errors;
    TempFolder folder{"level_end"};
};

} // namespace

// Three seconds in the checkpoint make it the restart point; a crash costs a
// star and a key puts the ship back there; three seconds in the finish win:
// one win, the clock stopped, the stars left stored for the level and the
// level marked finished with the ship. Level 5 is past the zone's level
// count, so the click goes to the menu without moving on.
TEST_F(LevelEnd, ACheckpointMovesTheRestartAndTheFinishWinsTheLevel)
{
    Flight flight;
    flight.crash = true;
    Fly(flight);
    const Flight& f = s_flight;
    ASSERT_GE(f.checkpointSteps, 0) << "the checkpoint was never reached";
    EXPECT_NEAR(f.checkpointSteps, 180, 3);
    EXPECT_NEAR(f.checkpointX, kCheckpointX, 1e-3);
    EXPECT_NEAR(f.checkpointY, kCheckpointY, 1e-3);
    EXPECT_EQ(f.starsAfterCrash, 2) << "the crash costs a star";
    EXPECT_NEAR(f.restartX, kCheckpointX, 1.0) << "the crash restarts at the checkpoint";
    EXPECT_NEAR(f.restartY, kCheckpointY, 1.0);
    ASSERT_GE(f.finishSteps, 0) << "the level was never won";
    EXPECT_NEAR(f.finishSteps, 180, 3);
    EXPECT_EQ(f.wins, 1);
    EXPECT_EQ(f.finishFrame, 1) << "the finish shows it is done";
    EXPECT_GT(f.timerAtWin, 0) << "the clock ran while the ship flew";
    EXPECT_EQ(f.timerLater, f.timerAtWin) << "the clock stops with the win";
    EXPECT_EQ(Stored("alpha_stars3", "1", "5"), 2);
    EXPECT_EQ(Stored("temp", "5", "3"), 1);
    EXPECT_EQ(f.roomAfterClick, Rm::rm_start_windows);
    EXPECT_EQ(f.levelAfterClick, 5);
}

// In the time-trial mode the win keeps the run's time, which then grades the
// level: 15 s against the reference 13.619 s is two stars, no medal at the
// reference time and one at 1.25 × it. In the standard mode below the zone's
// last level the click moves on to the next level.
TEST_F(LevelEnd, TheWinKeepsWhatTheModeGrades)
{
    Flight trial;
    trial.mode = "Time Trial";
    trial.pinTimer = true;
    Fly(trial);
    ASSERT_GE(s_flight.finishSteps, 0) << "the level was never won";
    EXPECT_NEAR(Stored("alpha_times3", "1", "5"), s_flight.timerAtWin, 1e-5);
    EXPECT_NEAR(s_flight.timerAtWin, 15, 0.5);
    EXPECT_EQ(s_flight.starIndex, 2);
    EXPECT_EQ(s_flight.medal1, 0);
    EXPECT_EQ(s_flight.medal125, 1);
    EXPECT_EQ(Stored("alpha_stars3", "1", "5"), -1) << "no stars kept in the time trial";
    EXPECT_EQ(s_flight.levelAfterClick, 5);

    Flight normal;
    normal.level = 3;
    Fly(normal);
    ASSERT_GE(s_flight.finishSteps, 0) << "the level was never won";
    EXPECT_EQ(Stored("alpha_stars3", "1", "3"), 3) << "a flight without hits keeps three stars";
    EXPECT_EQ(s_flight.levelAfterClick, 4);
}

// The game over takes the controls and stops the clock; its click restarts
// the level, or in the ironman zone returns to the main menu.
TEST_F(LevelEnd, TheGameOverStopsTheLevelAndItsClickRestartsIt)
{
    const struct {
        double zone;
        int32_t room;
    } cases[] = {{1, Rm::rm_1_5}, {4, Rm::rm_start_windows}};
    for (const auto& c : cases) {
        Flight flight;
        flight.gameOver = true;
        flight.zone = c.zone;
        Fly(flight);
        EXPECT_EQ(s_flight.thrustAfterGameOver, 0) << "zone " << c.zone;
        EXPECT_EQ(s_flight.timerLater, s_flight.timerAtWin) << "zone " << c.zone;
        EXPECT_EQ(s_flight.roomAfterClick, c.room) << "zone " << c.zone;
        EXPECT_FALSE(s_flight.gameOverAfterClick) << "zone " << c.zone;
    }
}
