// The level screen's other modes and the training rooms of the embedded game,
// driven whole in an offscreen window with the mouse and keys: the sandbox
// ship choice and the ship it puts in the level, the time-trial panel's best
// times kept across a restart (a bad one reset), the leaderboard's turn, the
// testing room's settings reaching the ship, and the training ship buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "data/Ini_Main.h"
#include "data/LoadSave.h"
#include "game/Game_Code.h"
#include "game/MenuDrive.h"
#include "game/Ship_Common.h"
#include "platform/Platform_Window.h"
#include "world/Instance_Class.h"
#include "world/Object_Main.h"

using namespace menu_drive;

namespace {

class MenuModes : public MenuFlow {};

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

// From the start screen to the Beginner zone's sandbox screen, where the
// last move does `onScreen`.
std::vector<Move> ToSandboxScreen(std::function<void()> onScreen)
{
    return {
        {"start screen", OnStartScreen, ToBeginnerLevels},
        {"level screen", [] { return Idle() && First(Obj::obj_menu_stage3) != nullptr; },
         [] { Click(kSandboxButtonX, kModeButtonY); }},
        {"sandbox screen", [] { return Idle() && First(Obj::obj_menu_stage4_sandbox) != nullptr; },
         std::move(onScreen)},
    };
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
        WriteRecord("alpha_stars3", "1", "1", 1); // one star opens sandbox mode on the level
        WriteRecord("alpha_sandbox_ship1", "5", "5", 1);
        WriteRecord("alpha_sandbox31", "1", "5", 2);
    };
    s_moves = ToSandboxScreen([&] {
        seen["previews"] = Count(Obj::obj_ship_preview_sandbox);
        seen["star rows"] = Count(Obj::obj_star_sandbox);
        seen["ship 3 unlocked"] = Var(PreviewOf(3), iv::unlocked);
        seen["ship 6 unlocked"] = Var(PreviewOf(6), iv::unlocked);
        seen["ship 5 unlocked"] = Var(PreviewOf(5), iv::unlocked);
        for (CInstance* row : All(Obj::obj_star_sandbox))
            if (Access_Real(row, iv::ship) == 5) seen["ship 5 stars"] = Access_Real(row, iv::stars);
        choices.push_back(GlobalShip());
        Click(PreviewX(0), PreviewY(0)); // ship 3, the level's own
    });
    s_moves.insert(s_moves.end(),
                   {
                       {"own ship", Idle,
                        [&] {
                            choices.push_back(GlobalShip());
                            Click(PreviewX(3), PreviewY(0)); // ship 7, never flown
                        }},
                       {"locked ship", Idle,
                        [&] {
                            choices.push_back(GlobalShip());
                            Click(PreviewX(2), PreviewY(0)); // ship 5
                        }},
                       {"ship 5", Idle,
                        [&] {
                            choices.push_back(GlobalShip());
                            PointerAt(1200, 1400);
                        }},
                       {"shot", Idle, [&] { s_capture = [&shot] { shot = TakeShot(); }; }},
                       {"start", [&] { return !shot.rgba.empty(); },
                        [] { ClickIntoRoom(1632, 992, Rm::rm_1_5); }},
                       {"level", [] { return First(Obj::obj_ship) != nullptr; },
                        [&] { flown = Object_GetName(First(Obj::obj_ship)->object_index); }},
                   });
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

// A preview answers a click anywhere in the 256 x 256 square it draws, its
// transparent margin too, and nowhere outside it: a click a few pixels in
// from a corner of ship 5's square picks ship 5, one in from the far corner
// of ship 8's picks ship 8, and one in the gap between two previews picks
// nothing.
TEST_F(MenuModes, APreviewAnswersAClickAnywhereInItsSquare)
{
    constexpr int32_t kSide = 256, kIn = 4;
    auto left = [](int32_t column) { return PreviewX(column) - kSide / 2; };
    auto top = [](int32_t row) { return PreviewY(row) - kSide / 2; };
    std::vector<std::string> choices;
    s_beforeStart = [] {
        WriteRecord("alpha_stars3", "1", "1", 1);
        WriteRecord("alpha_sandbox_ship1", "5", "5", 1);
        WriteRecord("alpha_sandbox_ship1", "8", "8", 1);
    };
    s_moves = ToSandboxScreen([&] {
        choices.push_back(GlobalShip());
        Click(left(2) + kIn, top(0) + kIn);  // ship 5, its top left corner
    });
    s_moves.insert(s_moves.end(),
                   {
                       {"ship 5's corner", Idle,
                        [&] {
                            choices.push_back(GlobalShip());
                            Click(left(0) + kSide - kIn, top(1) + kSide - kIn);  // ship 8, its bottom right corner
                        }},
                       {"ship 8's corner", Idle,
                        [&] {
                            choices.push_back(GlobalShip());
                            Click(left(2) + kSide + 32, PreviewY(0));  // between ships 5 and 7
                        }},
                       {"the gap", Idle, [&] { choices.push_back(GlobalShip()); }},
                   });
    ASSERT_TRUE(Run());
    EXPECT_EQ(choices, (std::vector<std::string>{"6", "5", "8", "8"}));
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// On a fresh save, level 1 of the Beginner zone (flown with ship 3) in
// sandbox mode offers no ship: ship 3 is crossed out and every other ship,
// ship 6 (the default choice there) among them, is locked. Start shows a
// padlock and a click on it starts nothing: the menu stays, no ship is made,
// and ship 6 is not counted as flown.
TEST_F(MenuModes, SandboxStartDoesNotFlyALockedShip)
{
    std::map<std::string, double> seen;
    int32_t waited = 0;
    s_beforeStart = [] { WriteRecord("alpha_stars3", "1", "1", 1); };
    s_moves = ToSandboxScreen([&] {
        seen["ship 6 unlocked"] = Var(PreviewOf(6), iv::unlocked);
        seen["chosen ship"] = std::stod(GlobalShip());
        Click(1632, 992);
    });
    s_moves.insert(s_moves.end(),
                   {
                       // Sixty frames after the click: a started level would be running.
                       {"after start", [&] { return Idle() && ++waited > 60; },
                        [&] {
                            seen["in the menu room"] = InRoom(Rm::rm_start_windows) ? 1 : 0;
                            seen["ships"] = Count(Obj::obj_ship);
                            seen["sandbox screens"] = Count(Obj::obj_menu_stage4_sandbox);
                        }},
                   });
    ASSERT_TRUE(Run());
    const std::map<std::string, double> expected = {
        {"ship 6 unlocked", 0}, {"chosen ship", 6},     {"in the menu room", 1},
        {"ships", 0},           {"sandbox screens", 1},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(Stored("alpha_sandbox_ship1", "6", "6"), -1) << "ship 6 counted as flown";
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// The time-trial screen of level 1 of the Beginner zone (open with its three
// stars): no best time at first; the level is won in 42.5 seconds. After a
// restart of the program the screen shows that time. Level 2's stored time
// is one no run gives (negative): the start takes it out of the file, says so
// once on the debug console, and the screen shows no time. Shift turns the picture into the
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
    for (size_t at = said.find("Records file 'alpha_times3'"); at != std::string::npos;
         at = said.find("Records file 'alpha_times3'", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << said;
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

namespace {

// The start screen's Sandbox button (512 x 96 from (32, 352)).
constexpr int32_t kSandboxStartX = 32 + 256, kSandboxStartY = 352 + 48;

struct ShownView {
    double x = -1, y = -1, width = 0, height = 0;
};

ShownView ViewOf(CInstance* instance)
{
    return {Access_Builtin(instance, bv::view_xview), Access_Builtin(instance, bv::view_yview),
            Access_Builtin(instance, bv::view_wview), Access_Builtin(instance, bv::view_hview)};
}

// The longest run of dark pixels along the window's left column or its top
// row (one pixel in). The black beyond a room shows there as a band as wide
// as the view overshoots the room (a third of the window when the view
// centres on a ship near the corner); the wall bands along the testing
// room's left and top edges leave only the room's own 16-pixel seam in its
// left wall, a few window pixels.
int32_t LongestDarkRunOnTheEdges(const Shot& shot)
{
    const auto dark = [&](int32_t x, int32_t y) {
        const uint8_t* p = &shot.rgba[(size_t(y) * size_t(shot.width) + size_t(x)) * 4];
        return p[0] + p[1] + p[2] < 3 * 32;
    };
    int32_t longest = 0, run = 0;
    for (int32_t y = 0; y < shot.height; ++y) longest = std::max(longest, run = dark(1, y) ? run + 1 : 0);
    run = 0;
    for (int32_t x = 0; x < shot.width; ++x) longest = std::max(longest, run = dark(x, 1) ? run + 1 : 0);
    return longest;
}

} // namespace

// The start screen's Sandbox button, clicked as a player clicks it, at the
// two window sizes a player meets: the testing room shows the view the display
// is laid out for (2560 x 1440), from the room's top left corner (the ship
// starts near it, and the view stops at the room's sides), so the wall bands
// along the room's left and top edges lie at the window's edges; once the keycaps' letters go (80 steps)
// each key that fires a thruster shows its arrow on its cap, inside the view.
// The picture at each size is held against its golden picture.
TEST_F(MenuModes, SandboxButtonShowsTheTestingRoomAsTheDisplayIsLaidOut)
{
    struct Case {
        int32_t width, height;
    };
    for (const Case& c : {Case{1280, 720}, Case{1920, 1080}}) {
        SCOPED_TRACE(c.width);
        ShownView view;
        int32_t arrows = 0, arrowsOnTheirCaps = 0, caps = 0, waited = 0;
        Shot shot;
        s_beforeStart = [&c] { Platform_Window_SetClientSize(Window_Handle(), c.width, c.height); };
        s_moves = {
            {"start screen", OnStartScreen, [] { Click(kSandboxStartX, kSandboxStartY); }},
            {"testing room", [] { return InRoom(Rm::rm_testing) && First(Obj::obj_ship) != nullptr; }, [] {}},
            // 100 frames on: the letters are gone and the arrows made.
            {"arrows", [&] { return ++waited > 100; }, [&] {
                 s_capture = [&] {
                     shot = TakeShot();
                     view = ViewOf(First(Obj::obj_ship));
                     const std::vector<CInstance*> keycaps = All(Obj::obj_key_grid);
                     caps = int32_t(keycaps.size());
                     for (CInstance* arrow : All(Obj::obj_vector_indicator)) {
                         ++arrows;
                         const double x = Access_Builtin(arrow, bv::x), y = Access_Builtin(arrow, bv::y);
                         for (CInstance* cap : keycaps)
                             if (std::fabs(Access_Builtin(cap, bv::x) - x) <= 1 &&
                                 std::fabs(Access_Builtin(cap, bv::y) - y) <= 1 && x > view.x &&
                                 x < view.x + view.width && y > view.y && y < view.y + view.height) {
                                 ++arrowsOnTheirCaps;
                                 break;
                             }
                     }
                 };
             }},
            // The window goes back to the size the other tests take.
            {"shot", [&] { return !shot.rgba.empty(); },
             [] { Platform_Window_SetClientSize(Window_Handle(), 1280, 720); }},
        };
        ASSERT_TRUE(Run());
        EXPECT_EQ(shot.width * 2, c.width);
        EXPECT_EQ(view.width, 2560);
        EXPECT_EQ(view.height, 1440);
        EXPECT_EQ(view.x, 0);
        EXPECT_EQ(view.y, 0);
        EXPECT_LE(LongestDarkRunOnTheEdges(shot), shot.width / 80) << "the window's left and top edges show the room's walls";
        EXPECT_EQ(caps, 6);
        EXPECT_EQ(arrows, 4) << "ship 3 fires its thrusters with W, A, S and D";
        EXPECT_EQ(arrowsOnTheirCaps, arrows);
        EXPECT_TRUE(errors.Empty()) << errors.Take();
        ExpectLikeGolden(shot, "menu_sandbox_room_" + std::to_string(c.width) + "x" + std::to_string(c.height),
                         folder);
    }
}

namespace {

// The testing room's buttons: gravity strength at y 720, direction at y 544
// (down on the left, up on the right), the gun switch at (904, 336). The
// points miss the ship previews that share the room where they can.
constexpr int32_t kGravityY = 700, kDirectionY = 544, kDownX = 776, kUpX = 1010;

void Clicks(int32_t x, int32_t y, int32_t times)
{
    for (int32_t k = 0; k < times; ++k) Click(x, y);
}

} // namespace

// The "Testing" card opens the testing room with downward gravity of 0 and
// the guns off. Gravity climbs by 0.9 to its top (thirty presses; the
// thirty-first changes nothing) and back down to a tiny negative remainder
// that a further press leaves alone; the direction wraps past 345 and back
// past 0; the gun switch turns on. Start shows the loading picture and enters
// the level, where the ship pulls with the gravity set (one g, 345 degrees).
TEST_F(MenuModes, TestingRoomSettingsReachTheShip)
{
    std::map<std::string, double> seen;
    double xcomp = 0, ycomp = 0;
    auto note = [&](const char* name, int32_t slot) { seen[name] = Access_GlobalReal(slot); };
    s_moves = {
        {"start screen", OnStartScreen, [] {
             Ship_Create(1280, 1100, Obj::obj_zone_training);
             Click(1280, 1300);
         }},
        {"testing room", [] { return Idle() && InRoom(Rm::rm_testing_select) && First(Obj::obj_gun_testing); },
         [&] {
             note("grav at entry", gv::grav);
             note("direction at entry", gv::grav_dir);
             note("gun at entry", gv::gun_testing);
             Clicks(kUpX, kGravityY, 31);
         }},
        {"gravity up", Idle, [&] {
             note("grav after 31 up", gv::grav);
             Clicks(kDownX, kGravityY, 31);
         }},
        {"gravity down", Idle, [&] {
             note("grav after 31 down", gv::grav);
             Access_SetGlobalReal(gv::grav, 0);
             Clicks(kUpX, kGravityY, 10);
             Clicks(kUpX, kDirectionY, 6);
         }},
        {"direction up", Idle, [&] {
             note("direction after 6 up", gv::grav_dir);
             Clicks(kUpX, kDirectionY, 1);
             Clicks(kDownX, kDirectionY, 2);
         }},
        {"direction down", Idle, [&] {
             note("direction after 1 up, 2 down", gv::grav_dir);
             Click(904, 330);
         }},
        {"gun", Idle, [&] {
             note("gun after a press", gv::gun_testing);
             Click(1280, 1280);
         }},
        {"loading", Idle, [&] { seen["loading pictures"] = Count(Obj::obj_loading); }},
        // The testing zone's first level is rm_sandbox4; the run goes on to
        // the testing room, whose ship reads the same settings.
        {"the zone's first room", [] { return InRoom(Rm::rm_sandbox4); }, [] { Room_RequestGoto(Rm::rm_testing); }},
        {"level", [] { return InRoom(Rm::rm_testing) && First(Obj::obj_ship) != nullptr; }, [] {}},
        {"a step", [] { return true; }, [&] {
             CInstance* ship = First(Obj::obj_ship);
             xcomp = Access_Real(ship, iv::xcomp);
             ycomp = Access_Real(ship, iv::ycomp);
             note("gun in the level", gv::gun_testing);
         }},
    };
    ASSERT_TRUE(Run());
    double top = 0, bottom;
    for (int32_t k = 0; k < 30; ++k) top += 0.9;
    bottom = top;
    for (int32_t k = 0; k < 30; ++k) bottom -= 0.9;
    ASSERT_LT(bottom, 0) << "thirty steps down leave a remainder below 0";
    const std::map<std::string, double> expected = {
        {"grav at entry", 0},
        {"direction at entry", 270},
        {"gun at entry", 0},
        {"grav after 31 up", top},
        {"grav after 31 down", bottom},
        {"direction after 6 up", 0},
        {"direction after 1 up, 2 down", 345},
        {"gun after a press", 1},
        {"loading pictures", 1},
        {"gun in the level", 1},
    };
    EXPECT_EQ(seen, expected);
    const double g = 10 * 0.9, angle = 345 * M_PI / 180;
    EXPECT_NEAR(xcomp, g * std::cos(angle), 1e-3);
    EXPECT_NEAR(ycomp, -g * std::sin(angle), 1e-3);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// The training ship buttons take their ships from the rooms' creation code.
// Entering a room leaves no ship selected ("A"); in the training level room,
// which has no scroll controller, a click on a button picks nothing. Its
// "Select Ship" button leads to the sandbox ship room in sandbox mode only.
// There a click picks, a drag of the row that ends over a button
// does not, and each button holds its sandbox stars.
TEST_F(MenuModes, TrainingShipButtonsPickOnlyOnAClick)
{
    std::map<std::string, std::vector<std::string>> codes;
    std::map<std::string, std::vector<double>> frames;
    std::map<std::string, std::string> picked;
    std::map<std::string, double> seen;
    auto rowOf = [&](const char* room) {
        for (CInstance* button : All(Obj::obj_ship_select_training)) {
            const char* code = Game_ToText(Access_Var(button, iv::ship));
            codes[room].push_back(code != nullptr ? code : "?");
            frames[room].push_back(Access_Builtin(button, bv::image_index));
        }
    };
    s_beforeStart = [] { WriteRecord("alpha_sandbox31", "1", "9", 2); };
    s_moves = {
        {"start screen", OnStartScreen, [] {
             // Level 1 of the Beginner zone, with its level table, and the
             // list's scroll at its top, as a level screen leaves them.
             Access_SetGlobalReal(gv::level, 1);
             Access_SetGlobalReal(gv::uiscroll, 0);
             Ship_RunScript(First(Obj::obj_play_windows), nullptr, fsl_Script_setLevelData);
             Room_RequestGoto(Rm::rm_level_select_training);
         }},
        {"training room", [] { return InRoom(Rm::rm_level_select_training) && First(Obj::obj_ship_select_training); },
         [] {}},
        {"a step", [] { return true; }, [&] {
             rowOf("training");
             picked["training, entered"] = GlobalShip();
             seen["training previews"] = Count(Obj::obj_ship_preview_sandbox);
             Click(576 + 160, 832 + 160);
         }},
        {"clicked", Idle, [&] {
             picked["training, clicked"] = GlobalShip();
             // The "Select Ship" button, out of sandbox mode and then in it.
             Ship_Create(1800, 200, Obj::obj_sandbox_ship);
             Click(1800, 200);
         }},
        {"select ship, standard mode", Idle, [&] {
             seen["rooms left in standard mode"] = InRoom(Rm::rm_level_select_training) ? 0 : 1;
             RValue_SetString(Access_Global(gv::game_mode), "Sandbox");
             Click(1800, 200);
         }},
        {"sandbox room", [] { return InRoom(Rm::rm_sandbox_ship) && First(Obj::obj_ship_select_training); }, [] {}},
        {"its step", [] { return true; }, [&] {
             rowOf("sandbox");
             picked["sandbox, entered"] = GlobalShip();
             Click(2368 + 100, 950);  // ship 9
         }},
        {"picked", Idle, [&] {
             picked["sandbox, clicked"] = GlobalShip();
             PointerAt(300, 1100);
             Press(300, 1100);
             for (int32_t x : {280, 250, 200, 150}) PointerAt(x, 1100);
             Release(150, 1100);  // over ship 3, moved along
         }},
        {"dragged", Idle, [&] {
             picked["sandbox, dragged"] = GlobalShip();
             seen["scroll"] = Access_GlobalReal(gv::uiscroll);
             for (CInstance* button : All(Obj::obj_ship_select_training))
                 if (std::string(Game_ToText(Access_Var(button, iv::ship))) == "9") {
                     seen["ship 9 x"] = Access_Builtin(button, bv::x);
                     seen["ship 9 stars"] = Access_Real(button, iv::stars);
                 }
             Click(576 - 150 + 160, 950);  // ship 4, moved along
         }},
        {"after the drag", Idle, [&] { picked["sandbox, clicked after the drag"] = GlobalShip(); }},
    };
    ASSERT_TRUE(Run());
    const std::vector<std::string> training = {"3", "4", "5", "6"};
    const std::vector<std::string> sandbox = {"3", "4", "5", "6", "7", "9", "E", "C", "D", "F"};
    EXPECT_EQ(codes["training"], training);
    EXPECT_EQ(codes["sandbox"], sandbox);
    EXPECT_EQ(frames["training"], (std::vector<double>{3, 4, 5, 6}));
    EXPECT_EQ(frames["sandbox"], (std::vector<double>{3, 4, 5, 6, 7, 9, 12, 15, 16, 17}));
    const std::map<std::string, std::string> expectedPicks = {
        {"training, entered", "A"}, {"training, clicked", "A"},
        {"sandbox, entered", "A"},  {"sandbox, clicked", "9"},
        {"sandbox, dragged", "9"},  {"sandbox, clicked after the drag", "4"},
    };
    EXPECT_EQ(picked, expectedPicks);
    const std::map<std::string, double> expected = {
        {"training previews", 8},  {"rooms left in standard mode", 0}, {"scroll", -150},
        {"ship 9 x", 2368 - 150}, {"ship 9 stars", 2}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}
