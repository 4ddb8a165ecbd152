// The level screen's other modes and the training rooms of the embedded game,
// driven whole in an offscreen window with the mouse and keys: the sandbox
// ship choice and the ship it puts in the level, the time-trial panel's best
// times kept across a restart (a bad one reset), the leaderboard's turn, the
// testing room's settings reaching the ship, and the training ship buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "data/Ini_Main.h"
#include "data/LoadSave.h"
#include "game/MenuDrive.h"
#include "game/Ship_Common.h"
#include "world/Instance_Class.h"
#include "world/Object_Main.h"

using namespace menu_drive;

namespace {

class MenuModes : public MenuFlow {};

void WriteRecord(const char* file, const char* section, const char* key, double value)
{
    Ini_Open(file);
    Ini_WriteReal(section, key, value);
    Ini_Close();
}

double ReadRecord(const char* file, const char* section, const char* key, double missing)
{
    Ini_Open(file);
    const double value = Ini_ReadReal(section, key, missing);
    Ini_Close();
    return value;
}

std::string GlobalShip()
{
    const char* text = Game_ToText(Access_Global(gv::ship));
    return RValue_Kind(Access_Global(gv::ship)) == VALUE_STRING && text != nullptr ? text : "?";
}

bool OnStartScreen()
{
    return InRoom(Rm::rm_start_windows) && First(Obj::obj_play_windows) != nullptr;
}

// Play, then the Beginner card: the level screen of zone 1, level 1.
void ToBeginnerLevels()
{
    Click(100, 300);
    s_input.push_back([] {});
    Click(704, 480);
}

// The mode buttons of the level screens (240 × 64 from their corner).
constexpr int32_t kSandboxButtonX = 1376 + 120, kTimeTrialButtonX = 1648 + 120, kModeButtonY = 1088 + 32;

// The level rooms of the zones are laid out apart from the menus; the runs
// below send the selected level to a laid-out level room with a ship spawner.
// The menus rebuild the level table as they step, so the room is changed
// just before the click is let go.
void ClickIntoRoom(int32_t x, int32_t y, int32_t room)
{
    PointerAt(x, y);
    Press(x, y);
    s_input.push_back([=] {
        Access_SetCellReal(Access_Global(gv::levelData), int32_t(Access_GlobalReal(gv::level)), 0, room);
        IO_MouseUp(1, WindowX(x), WindowY(y));
    });
}

// The centre of the sandbox preview of grid cell (column, row).
int32_t PreviewX(int32_t column)
{
    return 64 + 320 * column + 128;
}
int32_t PreviewY(int32_t row)
{
    return 368 + 416 * row + 128;
}

double Var(CInstance* instance, int32_t slot)
{
    return instance != nullptr ? Access_Real(instance, slot) : -1;
}

CInstance* PreviewOf(double ship)
{
    for (CInstance* preview : All(Obj::obj_ship_preview_sandbox))
        if (Access_Builtin(preview, bv::image_index) == ship) return preview;
    return nullptr;
}

} // namespace

// Level 1 of the Beginner zone (flown with ship 3) in sandbox mode: the grid
// shows eight ships, ship 3 crossed out without a star row, ship 6 (the
// default choice there) locked since it was never flown, ship 5 open with the
// two stars it earned. Clicks on the level's own ship and on a locked ship
// change nothing; a click on ship 5 chooses it, and Start puts a ship 5 in the
// level. The screen is held against its golden picture.
TEST_F(MenuModes, SandboxShipChoiceFliesTheChosenShip)
{
    std::map<std::string, double> seen;
    std::vector<std::string> choices;
    std::string flown;
    Shot shot;
    s_beforeStart = [] {
        WriteRecord("alpha_stars3", "1", "1", 1);  // one star opens sandbox mode on the level
        WriteRecord("alpha_sandbox_ship1", "5", "5", 1);
        WriteRecord("alpha_sandbox31", "1", "5", 2);
    };
    s_moves = {
        {"start screen", OnStartScreen, ToBeginnerLevels},
        {"level screen", [] { return Idle() && First(Obj::obj_menu_stage3) != nullptr; },
         [] { Click(kSandboxButtonX, kModeButtonY); }},
        {"sandbox screen", [] { return Idle() && First(Obj::obj_menu_stage4_sandbox) != nullptr; },
         [&] {
             seen["previews"] = Count(Obj::obj_ship_preview_sandbox);
             seen["star rows"] = Count(Obj::obj_star_sandbox);
             seen["ship 3 unlocked"] = Var(PreviewOf(3), iv::unlocked);
             seen["ship 6 unlocked"] = Var(PreviewOf(6), iv::unlocked);
             seen["ship 5 unlocked"] = Var(PreviewOf(5), iv::unlocked);
             for (CInstance* row : All(Obj::obj_star_sandbox))
                 if (Access_Real(row, iv::ship) == 5) seen["ship 5 stars"] = Access_Real(row, iv::stars);
             choices.push_back(GlobalShip());
             Click(PreviewX(0), PreviewY(0));  // ship 3, the level's own
         }},
        {"own ship", Idle, [&] {
             choices.push_back(GlobalShip());
             Click(PreviewX(3), PreviewY(0));  // ship 7, never flown
         }},
        {"locked ship", Idle, [&] {
             choices.push_back(GlobalShip());
             Click(PreviewX(2), PreviewY(0));  // ship 5
         }},
        {"ship 5", Idle, [&] {
             choices.push_back(GlobalShip());
             PointerAt(1200, 1400);
         }},
        {"shot", Idle, [&] { s_capture = [&shot] { shot = TakeShot(); }; }},
        {"start", [&] { return !shot.rgba.empty(); }, [] { ClickIntoRoom(1632, 992, Rm::rm_1_5); }},
        {"level", [] { return First(Obj::obj_ship) != nullptr; },
         [&] { flown = Object_GetName(First(Obj::obj_ship)->object_index); }},
    };
    ASSERT_TRUE(Run());
    const std::map<std::string, double> expected = {
        {"previews", 8},        {"star rows", 7},       {"ship 3 unlocked", 1},
        {"ship 6 unlocked", 0}, {"ship 5 unlocked", 1}, {"ship 5 stars", 2},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(choices, (std::vector<std::string>{"6", "6", "6", "5"}));
    EXPECT_EQ(flown, "obj_ship5");
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    ExpectLikeGolden(shot, "menu_sandbox_ships", folder);
}

// The time-trial screen of level 1 of the Beginner zone (open with its three
// stars): no best time at first; the level is won in 42.5 seconds. After a
// restart of the program the screen shows that time. Level 2's stored time
// is out of range (negative): it is taken out of the file, said once on the
// debug console, and shown as no time. Shift turns the picture into the
// leaderboard once; with no board the wheel does not page it.
TEST_F(MenuModes, TimeTrialBestTimesOutliveARestartAndABadOneIsReset)
{
    auto toTimeTrial = [] {
        ToBeginnerLevels();
        s_input.push_back([] {});
        Click(kTimeTrialButtonX, kModeButtonY);
    };
    auto onTimeTrial = [] { return Idle() && First(Obj::obj_time_trial_times) != nullptr; };
    auto bestTime = [] { return Var(First(Obj::obj_time_trial_times), iv::time); };
    std::map<std::string, double> seen;
    s_beforeStart = [] {
        WriteRecord("alpha_stars3", "1", "1", 3);
        WriteRecord("alpha_stars3", "1", "2", 3);
        WriteRecord("alpha_times3", "1", "2", -3);
    };
    s_moves = {
        {"start screen", OnStartScreen, toTimeTrial},
        {"time trial", onTimeTrial, [&] {
             seen["first run, level 1"] = bestTime();
             ClickIntoRoom(1632, 992, Rm::rm_1_5);
         }},
        {"level", [] { return First(Obj::obj_ship) != nullptr; },
         [] {
             Access_SetGlobalReal(gv::timer, 42.5);
             Ship_Create(0, 0, Obj::obj_win);
         }},
    };
    ASSERT_TRUE(Run());

    s_beforeStart = nullptr;
    s_moves = {
        {"start screen", OnStartScreen, toTimeTrial},
        {"time trial", onTimeTrial, [&] {
             seen["second run, level 1"] = bestTime();
             Click(2048 + 256, 96 + 48);  // level 2
         }},
        {"level 2", [] { return Idle() && Access_GlobalReal(gv::level) == 2; }, [] { s_input.push_back([] {}); }},
        {"its time", Idle, [&] {
             seen["level 2"] = bestTime();
             seen["level 2 stored"] = ReadRecord("alpha_times3", "1", "2", -1);
             for (int32_t k = 0; k < 2; ++k) {
                 s_input.push_back([] { IO_KeyDown(16, 0, false); });
                 s_input.push_back([] { IO_KeyUp(16, 0); });
             }
             s_input.push_back([] {
                 bool handled = false;
                 IO_WheelDown(0, WindowX(600), WindowY(600), handled);
             });
             s_input.push_back([] {});
         }},
        {"leaderboard", Idle, [&] {
             seen["leaderboards"] = Count(Obj::obj_leaderboard);
             seen["pictures"] = Count(Obj::obj_level_preview_timetrial);
             seen["board scroll"] = Access_GlobalReal(gv::board_scroll);
         }},
    };
    ASSERT_TRUE(Run());
    const std::map<std::string, double> expected = {
        {"first run, level 1", 99999}, {"second run, level 1", 42.5}, {"level 2", 99999}, {"level 2 stored", -1},
        {"leaderboards", 1},           {"pictures", 0},               {"board scroll", 0},
    };
    EXPECT_EQ(seen, expected);
    const std::string said = debug.Text();
    size_t lines = 0;
    for (size_t at = said.find("out of range"); at != std::string::npos; at = said.find("out of range", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << said;
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}
