// The menus of the embedded game driven whole, in an offscreen window, with the mouse:
// from the start screen through a zone and a level into the level's room and
// back, the records the level writes shown on the return and after a restart
// of the program, a damaged records file keeping its good records, and the
// first-generation zone selection clicked through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "builtins/Function_Game.h"
#include "code/Variable_Global.h"
#include "data/Ini_Main.h"
#include "draw/Bitmap.h"
#include "draw/GR_TPE.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "foundation/RValue.h"
#include "game/MenuDrive.h"
#include "game/Menu_Records.h"
#include "game/Ship_Common.h"
#include "world/Event_Perform.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Instance_Main.h"
#include "world/Object_Class.h"
#include "world/Object_Main.h"

using namespace menu_drive;

namespace {

double Real(CInstance* instance, int32_t slot)
{
    return instance != nullptr ? Access_Real(instance, slot) : -1;
}

// Stars earned in zone 1, as finished levels leave them: at most three a
// level (the start drops more), level 1 first.
void SeedStars(int stars)
{
    Ini_Open("alpha_stars3");
    for (int level = 1; stars > 0; ++level, stars -= 3)
        Ini_WriteReal("1", std::to_string(level).c_str(), std::min(stars, 3));
    Ini_Close();
}

} // namespace

// Start screen, Play, the Beginner card, level 1 of four (level 2 and 3 open
// with the two stars of level 1, level 4 locked, Intermediate locked), the
// level's panel showing its stars, Start into the level's room and back to
// the menus, where the same level screen is kept with level 3 selected. A
// second run of the program reads the stars back, and the Intermediate card,
// opened by a star written between the runs, leads to its zone.
TEST_F(MenuFlow, StartScreenToALevelAndBackWithTheRecordShown)
{
    double panelStars = -1, panelStarsAfter = -1;
    int32_t levelRoom = -1, rows = -1;
    std::vector<double> unlocked;
    s_beforeStart = [] { SeedStars(3); };  // three of the four stars Intermediate needs
    s_moves = {
        {"start screen", [] { return InRoom(Rm::rm_start_windows) && First(Obj::obj_play_windows) != nullptr; },
         [] { Click(32 + 256, 256 + 48); }},
        {"zone screen", [] { return First(Obj::obj_menu_stage2) != nullptr; },
         [] { Click(1856, 352 + 128); }},  // Intermediate: locked, nothing happens
        {"locked zone", [] { return Idle(); }, [] { Click(704, 352 + 128); }},
        {"level screen", [] { return First(Obj::obj_menu_stage3) != nullptr && First(Obj::obj_star) != nullptr; },
         nullptr},
        {"rows", [] { return Count(Obj::obj_level_select) == 4; },
         [&] {
             rows = Count(Obj::obj_level_select);
             panelStars = Real(First(Obj::obj_star), iv::stars);
         }},
        {"unlock", [] { return true; },
         [&] {
             unlocked.assign(5, -1);
             for (CInstance* row : All(Obj::obj_level_select))
                 unlocked[size_t(Access_Real(row, iv::num))] = Access_Real(row, iv::unlocked);
             Click(2048 + 256, 96 * 2 + 48);  // level 3
         }},
        {"level 3 selected", [] { return Idle() && Access_GlobalReal(gv::level) == 3; },
         [] { Click(1632, 992); }},
        {"into the level", [&] { return !InRoom(Rm::rm_start_windows); },
         [&] {
             levelRoom = g_CurrentRoomIndex;
             Room_RequestGoto(Rm::rm_start_windows);
         }},
        {"back", [] { return InRoom(Rm::rm_start_windows) && First(Obj::obj_star) != nullptr; },
         [&] { panelStarsAfter = Real(First(Obj::obj_star), iv::stars); }},
    };
    ASSERT_TRUE(Run());
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(panelStars, 3) << "level 1's stored stars on the panel";
    EXPECT_EQ(unlocked, (std::vector<double>{-1, 1, 1, 1, 1}));
    EXPECT_GE(levelRoom, 0);
    EXPECT_EQ(panelStarsAfter, 0) << "level 3, still selected on the kept screen, has no stars";
    EXPECT_TRUE(errors.Empty()) << errors.Take();

    // The program again: the records are read back from the save area, and
    // a fourth Beginner star (written between the runs) opens Intermediate.
    double zone = -1, stars = -1;
    s_beforeStart = nullptr;
    s_moves = {
        {"start screen", [] { return InRoom(Rm::rm_start_windows) && First(Obj::obj_play_windows) != nullptr; },
         [] {
             Ini_Open("alpha_stars3");
             Ini_WriteReal("1", "2", 1);
             Ini_Close();
             Click(32 + 256, 256 + 48);
         }},
        {"zone screen", [] { return First(Obj::obj_menu_stage2) != nullptr; }, [] { Click(1856, 352 + 128); }},
        {"intermediate", [] { return First(Obj::obj_menu_stage3) != nullptr && First(Obj::obj_star) != nullptr; },
         [&] { zone = Access_GlobalReal(gv::zone); }},
        {"its panel", [] { return true; }, [&] {
             Access_SetGlobalReal(gv::zone, 1);
             Access_SetGlobalReal(gv::level, 1);
         }},
        {"beginner level 1", [] { return Real(First(Obj::obj_star), iv::stars) == 3; },
         [&] { stars = Real(First(Obj::obj_star), iv::stars); }},
    };
    ASSERT_TRUE(Run());
    EXPECT_EQ(zone, 2) << "four Beginner stars open the Intermediate zone";
    EXPECT_EQ(stars, 3) << "the first run's record, read back";
}

namespace {

// Places in the menu room: the zone screen's first card, a row of the
// level list, the level screen's Start button.
constexpr int32_t kBeginnerX = 704, kBeginnerY = 352 + 128;
constexpr int32_t kStartX = 1632, kStartY = 992;

int32_t RowY(int32_t level)
{
    return 96 * (level - 1) + 48;
}

// The moves from the start screen to the first zone's level screen.
std::vector<Move> ToLevelScreen()
{
    return {
        {"start screen", [] { return InRoom(Rm::rm_start_windows) && First(Obj::obj_play_windows) != nullptr; },
         [] { Click(32 + 256, 256 + 48); }},
        {"zone screen", [] { return Idle() && First(Obj::obj_menu_stage2) != nullptr; },
         [] { Click(kBeginnerX, kBeginnerY); }},
        {"level screen",
         [] { return Idle() && First(Obj::obj_menu_stage3) != nullptr && Count(Obj::obj_level_select) > 0; },
         nullptr},
    };
}

// Level 1 of the first zone is started from the level screen; its own room
// is laid out elsewhere, so the run passes on from it to the laid-out course
// rm_1_5 with the zone, level and ship the Start button set.
void IntoTheCourse(std::vector<Move>& moves)
{
    moves.push_back({"level 1", [] { return true; }, [] { Click(2048 + 256, RowY(1)); }});
    moves.push_back({"start", [] { return Idle() && Access_GlobalReal(gv::level) == 1; },
                     [] { Click(kStartX, kStartY); }});
    moves.push_back({"level 1's room", [] { return InRoom(Rm::rm_Beginner1); },
                     [] { Room_RequestGoto(Rm::rm_1_5); }});
    moves.push_back({"the course", [] {
                         if (!InRoom(Rm::rm_1_5) || First(Obj::obj_ship) == nullptr) return false;
                         // The course's moving poles are no part of this.
                         Instance_DestroyInstances(nullptr, nullptr, Obj::obj_pole, false);
                         return true;
                     },
                     nullptr});
}

// The ship held still in the finish area until the level is won.
bool DockedUntilWon()
{
    if (First(Obj::obj_win) != nullptr) return true;
    CInstance* finish = First(Obj::obj_physics_sensor);
    CInstance* ship = First(Obj::obj_ship);
    if (finish != nullptr && ship != nullptr)
        HoldShip(ship, Access_Builtin(finish, bv::x), Access_Builtin(finish, bv::y));
    return false;
}

bool BackOnTheLevelScreen()
{
    return Idle() && InRoom(Rm::rm_start_windows) && First(Obj::obj_star) != nullptr;
}

} // namespace

// The first zone's level 1 started from the level screen, won in its course,
// and the win screen's click: back on the level screen, which has moved on to
// level 2 (now open) and shows level 1's three stars when it is chosen again;
// the stars are in the records file of the save area and a second run of the
// program shows them on the panel.
TEST_F(MenuFlow, ALevelWonComesBackThroughTheWinScreenWithItsRecord)
{
    double starsAtWin = -1, levelAfterWin = -1, panelOfNext = -1, panelStars = -1, level2Open = -1;
    s_moves = ToLevelScreen();
    IntoTheCourse(s_moves);
    s_moves.push_back({"won", DockedUntilWon, [&] {
                           starsAtWin = Real(First(Obj::obj_ship), iv::stars);
                           Click(1280, 720);  // anywhere on the win screen
                       }});
    s_moves.push_back({"back", BackOnTheLevelScreen, [&] {
                           levelAfterWin = Access_GlobalReal(gv::level);
                           panelOfNext = Real(First(Obj::obj_star), iv::stars);
                           for (CInstance* row : All(Obj::obj_level_select))
                               if (Access_Real(row, iv::num) == 2) level2Open = Access_Real(row, iv::unlocked);
                           Click(2048 + 256, RowY(1));
                       }});
    s_moves.push_back({"level 1 again", [] { return Idle() && Access_GlobalReal(gv::level) == 1; },
                       [&] { panelStars = Real(First(Obj::obj_star), iv::stars); }});
    ASSERT_TRUE(Run());
    EXPECT_EQ(starsAtWin, 3);
    EXPECT_EQ(levelAfterWin, 2) << "the win's click moves on to the zone's next level";
    EXPECT_EQ(panelOfNext, 0);
    EXPECT_EQ(level2Open, 1) << "level 1's stars open level 2";
    EXPECT_EQ(panelStars, 3);
    EXPECT_EQ(Stored("alpha_stars3", "1", "1"), 3);
    EXPECT_EQ(Stored("temp", "1", "3"), 1) << "level 1 finished with ship 3";
    EXPECT_TRUE(errors.Empty()) << errors.Take();

    double readBack = -1;
    s_moves = ToLevelScreen();
    s_moves.push_back({"level 1", [] { return true; }, [] { Click(2048 + 256, RowY(1)); }});
    s_moves.push_back({"its panel", [] { return Idle() && Access_GlobalReal(gv::level) == 1; },
                       [&] { readBack = Real(First(Obj::obj_star), iv::stars); }});
    ASSERT_TRUE(Run());
    EXPECT_EQ(readBack, 3) << "the record, read back by the program's next run";
}

// A level lost: the ship crashed into the course's wall, and the player
// leaves with Escape for the menus. The level screen is back, level 1 still
// selected with no stars, and nothing is stored as won.
TEST_F(MenuFlow, ALevelLostAndLeftStoresNothing)
{
    double starsAfterCrash = -1, level = -1, panelStars = -1;
    s_moves = ToLevelScreen();
    IntoTheCourse(s_moves);
    s_moves.push_back({"crash", [] { return true; }, [] {
                           CInstance* ship = First(Obj::obj_ship);
                           Access_SetBuiltin(ship, bv::phy_speed_y, -60);  // up into the course's top wall
                       }});
    s_moves.push_back({"crashed", [] { return First(Obj::obj_ship_crashed) != nullptr; }, [&] {
                           starsAfterCrash = Real(First(Obj::obj_ship), iv::stars);
                           s_input.push_back([] { IO_KeyDown(27, 0, false); });
                           s_input.push_back([] { IO_KeyUp(27, 0); });
                       }});
    s_moves.push_back({"back", BackOnTheLevelScreen, [&] {
                           level = Access_GlobalReal(gv::level);
                           panelStars = Real(First(Obj::obj_star), iv::stars);
                       }});
    ASSERT_TRUE(Run());
    EXPECT_EQ(starsAfterCrash, 2) << "the crash costs a star";
    EXPECT_EQ(level, 1);
    EXPECT_EQ(panelStars, 0);
    EXPECT_EQ(Stored("alpha_stars3", "1", "1"), -1) << "no stars stored";
    EXPECT_EQ(Stored("temp", "1", "3"), -1) << "the level is not marked finished";
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// Clicks faster than the screens change, Escape and Backspace on the first
// screen, drags past both ends of the level list and back and forth between
// the screens: each screen exists once while it is shown, the list stays in
// place, and the screens' objects go with their screens.
TEST_F(MenuFlow, ScreensComeAndGoOnceEach)
{
    // stage1, stage2, stage3, backdrops, level rows, and the list's scroll.
    std::map<std::string, std::vector<double>> seen;
    auto snapshot = [&](const char* name) {
        seen[name] = {double(Count(Obj::obj_menu_stage1)),  double(Count(Obj::obj_menu_stage2)),
                      double(Count(Obj::obj_menu_stage3)),  double(Count(Obj::obj_main_menu_blur)),
                      double(Count(Obj::obj_level_select)), Scroll()};
    };
    s_moves = {
        {"start screen", [] { return InRoom(Rm::rm_start_windows) && First(Obj::obj_play_windows) != nullptr; },
         [] {
             s_input.push_back([] { IO_KeyDown(27, 0, false); });
             s_input.push_back([] { IO_KeyUp(27, 0); });
             s_input.push_back([] { IO_KeyDown(8, 0, false); });
             s_input.push_back([] { IO_KeyUp(8, 0); });
             // Play, and a second click at once on the empty place of the
             // zone screen that replaced it.
             Click(100, 300);
             Press(100, 300);
             Release(100, 300);
         }},
        {"zone screen", Idle, [&] {
             snapshot("zone screen");
             Click(704, 352 + 128);
             Press(704, 352 + 128);
             Release(704, 352 + 128);
         }},
        {"level screen", Idle, [&] {
             snapshot("level screen");
             // The list's scroll area, dragged far down and then far up.
             PointerAt(2300, 700);
             Press(2300, 700);
             for (int32_t y : {800, 1200, 1400, 600, 100, 10}) PointerAt(2300, y);
             Release(2300, 10);
         }},
        {"dragged", Idle, [&] {
             snapshot("dragged");
             Click(96, 48);
         }},
        {"back to zones", Idle, [&] {
             snapshot("back to zones");
             Click(96, 48);
         }},
        {"back to start", Idle, [&] { snapshot("back to start"); }},
    };
    ASSERT_TRUE(Run());
    const std::map<std::string, std::vector<double>> expected = {
        {"zone screen", {0, 1, 0, 1, 0, 0}},  {"level screen", {0, 0, 1, 1, 4, 0}},
        {"dragged", {0, 0, 1, 1, 4, 0}},      {"back to zones", {0, 1, 0, 1, 0, 0}},
        {"back to start", {1, 0, 0, 0, 0, 0}},
    };
    for (const auto& [name, counts] : expected) EXPECT_EQ(seen[name], counts) << name;
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// The zone selection of the first-generation menus, reached as they reach it
// and clicked through: Play on the start screen, and the back buttons of the
// testing selection (opened by the testing card, which sets up its zone) and
// of the training selection. Each time it shows its three zone cards and its
// back button; the back button leads to the start screen, an unlocked card
// on to the level stage of its zone.
TEST_F(MenuFlow, TheZoneSelectionShowsItsCardsAndLeadsOnAndBack)
{
    std::vector<std::string> arrivals;
    double zone = -1;
    // The cards and the back button as placed, one line for each arrival.
    const auto arrived = [&arrivals](const char* from) {
        std::string seen = from;
        for (int32_t object : {Obj::obj_beginner_zone, Obj::obj_intermediate_zone, Obj::obj_zone_advanced, Obj::obj_back})
            for (CInstance* instance : All(object))
                if (instance->object_index == object)
                    seen += " " + std::to_string(int32_t(instance->x)) + "," + std::to_string(int32_t(instance->y));
        arrivals.push_back(seen);
    };
    const auto in = [](int32_t room) { return [room] { return Idle() && InRoom(room); }; };
    s_moves = {
        {"start menu", in(Rm::rm_start_windows), [] { Room_RequestGoto(Rm::rm_start); }},
        {"first-generation start", in(Rm::rm_start), [] { Click(1280, 272 + 128); }},
        {"from Play", in(Rm::rm_zone_select),
         [&] {
             arrived("play");
             // The testing card sets up its zone and opens the testing selection.
             CInstance* card = Instance_FindById(Instance_Create(0, 0, Obj::obj_zone_training));
             Event_PerformOnInstance(card, card, EVENT_MOUSE, 7);
         }},
        {"testing selection", in(Rm::rm_testing_select), [] { Click(272, 80); }},
        {"from testing", in(Rm::rm_zone_select),
         [&] {
             arrived("testing");
             Room_RequestGoto(Rm::rm_level_select_training);
         }},
        {"training selection", in(Rm::rm_level_select_training), [] { Click(272, 80); }},
        {"from training", in(Rm::rm_zone_select),
         [&] {
             arrived("training");
             Click(272, 80);
         }},
        {"back to start", in(Rm::rm_start), [] { Click(1280, 272 + 128); }},
        {"play again", in(Rm::rm_zone_select),
         [&] {
             arrived("play again");
             Click(704, 352 + 128);
         }},
        {"level stage", [] { return Idle() && First(Obj::obj_menu_stage3) != nullptr; },
         [&] { zone = Access_GlobalReal(gv::zone); }},
    };
    ASSERT_TRUE(Run());
    const std::string placed = " 704,352 1856,352 1280,960 272,80";
    EXPECT_EQ(arrivals, (std::vector<std::string>{"play" + placed, "testing" + placed, "training" + placed,
                                                   "play again" + placed}));
    EXPECT_EQ(zone, 1);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// A damaged records file keeps its good records: a line of junk or a line
// cut short is dropped, said once on the debug console, and the original is
// kept beside under another name. The zones the good stars opened stay open.
TEST_F(MenuFlow, ADamagedRecordsFileKeepsItsGoodRecords)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<double> stars;  // levels 1 to 3 of zone 1
    };
    const Case cases[] = {
        {"a line of junk", "[1]\r\n1=\"3.000000\"\r\nalpha_stars3\r\n2=\"2.000000\"\r\n3=\"1.000000\"\r\n", {3, 2, 1}},
        {"cut short in damage",
         std::string("[1]\r\n1=\"3.000000\"\r\n2=\"3") + std::string(1, '\0') + "\x7f\x80garbage", {3, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> stars;
        std::string kept;
        s_beforeStart = [&] {
            LoadSave_DeleteInSaveArea("alpha_stars3.damaged");
            LoadSave_WriteToSaveArea("alpha_stars3", c.bytes.data(), c.bytes.size());
        };
        s_moves = {
            {"start screen", [] { return InRoom(Rm::rm_start_windows) && First(Obj::obj_play_windows) != nullptr; },
             [&] {
                 Ini_Open("alpha_stars3");
                 for (const char* level : {"1", "2", "3"}) stars.push_back(Ini_ReadReal("1", level, 0));
                 Ini_Close();
                 size_t size = 0;
                 LoadSaveBlock bytes = LoadSave_ReadFromSaveArea("alpha_stars3.damaged", &size);
                 if (bytes != nullptr) kept.assign(reinterpret_cast<const char*>(bytes.get()), size);
             }},
        };
        debug.console.text.clear();
        ASSERT_TRUE(Run());
        EXPECT_EQ(stars, c.stars);
        EXPECT_EQ(kept, c.bytes);
        const std::string said = debug.Text();
        size_t lines = 0;
        for (size_t at = said.find("Records file"); at != std::string::npos; at = said.find("Records file", at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << said;
    }
}

// What a records text is: the lines the game writes, and what damage makes.
TEST(Records, SoundTextIsSectionsAndNumbers)
{
    struct Case {
        const char* text;
        bool sound;
    } cases[] = {
        {"", true},
        {"[1]\r\n1=\"2.000000\"\r\n3=\"1\"\r\n", true},
        {"; note\n\n[2]\n4=7\n", true},
        {"[1]\n1=\"2.0", false},       // cut short inside a value
        {"[1\n1=2\n", false},           // cut short inside a section
        {"[1]\n1=two\n", false},
        {"garbage\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Records_TextIsSound(c.text), c.sound) << c.text;
    EXPECT_FALSE(Records_TextIsSound(std::string_view("[1]\n1=2\0", 8)));
}

// The start screen, the zone screen and the level screen as they show, held
// against golden pictures with a tolerance (fonts and blur may move a few
// pixels between drivers). ORBIT_UPDATE_GOLDEN=1 writes the pictures anew.
TEST_F(MenuFlow, ScreensLookAsTheirGoldenPictures)
{
    std::map<std::string, Shot> shots;
    auto shoot = [&](const char* name) { s_capture = [&shots, name] { shots[name] = TakeShot(); }; };
    s_beforeStart = [] { SeedStars(2); };
    s_moves = {
        {"start", [] { return InRoom(Rm::rm_start_windows) && First(Obj::obj_play_windows) != nullptr; },
         [&] { shoot("menu_start"); }},
        {"play", Idle, [] { Click(100, 300); }},
        {"zone screen", [] { return Idle() && First(Obj::obj_menu_stage2) != nullptr; },
         [&] {
             PointerAt(1200, 1300);  // the pointer away from every card
             shoot("menu_zones");
         }},
        {"beginner", Idle, [] { Click(704, 480); }},
        {"level screen", [] { return Idle() && First(Obj::obj_menu_stage3) != nullptr; },
         [&] {
             PointerAt(1200, 1400);
             shoot("menu_levels");
         }},
        {"shot", Idle, nullptr},
    };
    ASSERT_TRUE(Run());
    for (const char* name : {"menu_start", "menu_zones", "menu_levels"}) ExpectLikeGolden(shots[name], name, folder);
}

// The zone cards' names, set large near the card's top, stay inside the
// card's rim: with Intermediate opened, its card shot with its name and
// again with the name emptied; every pixel the name changes lies on the
// card's inside, not on its rim or beyond it (the card as the packed game
// data draws it: its frame 0, the rim the colour of its top edge).
TEST_F(MenuFlow, ZoneCardNamesStayInsideTheirCards)
{
    Shot named, bare;
    CBitmap32 frame;
    double left = 0, top = 0;
    s_beforeStart = [] { SeedStars(4); };
    s_moves = {
        {"start", [] { return InRoom(Rm::rm_start_windows) && First(Obj::obj_play_windows) != nullptr; },
         [] { Click(100, 300); }},
        {"zone screen", [] { return Idle() && First(Obj::obj_intermediate_zone) != nullptr; },
         [] { PointerAt(1200, 1300); }},  // the pointer away from every card
        {"named", Idle, [&] { s_capture = [&] { named = TakeShot(); }; }},
        {"without the name", [&] { return !named.rgba.empty(); },
         [&] {
             CInstance* card = First(Obj::obj_intermediate_zone);
             const CSprite* sprite = Sprite_Data(Spr::spr_button_zone);
             if (sprite == nullptr || !GR_TPE_ReadBack(*sprite->entries[0], frame)) return;
             left = Access_Builtin(card, bv::x) - sprite->xorigin;
             top = Access_Builtin(card, bv::y) - sprite->yorigin;
             RValue_SetString(Access_Var(card, iv::name), "");
             s_capture = [&] { bare = TakeShot(); };
         }},
        {"shot", [&] { return !bare.rgba.empty(); }, nullptr},
    };
    ASSERT_TRUE(Run());
    ASSERT_FALSE(frame.pixels.empty()) << "the card's picture read back";
    ASSERT_FALSE(named.rgba.empty());
    ASSERT_EQ(named.rgba.size(), bare.rgba.size());
    const uint32_t rim = frame.pixels[size_t(frame.width / 2) + size_t(frame.width)];
    int32_t changed = 0, outside = 0;
    for (int32_t y = 0; y < named.height; ++y)
        for (int32_t x = 0; x < named.width; ++x) {
            const size_t at = (size_t(y) * size_t(named.width) + size_t(x)) * 4;
            // The blurred scene behind the cards moves a little from frame to
            // frame; the name, light on the dark card, changes a pixel by far more.
            int32_t change = 0;
            for (size_t c = 0; c < 3; ++c) change = std::max(change, std::abs(named.rgba[at + c] - bare.rgba[at + c]));
            if (change <= 48) continue;
            ++changed;
            // The shot pixel's centre in the card's own pixels.
            const int32_t cx = int32_t((x + 0.5) * 2560 / named.width - left);
            const int32_t cy = int32_t((y + 0.5) * 1440 / named.height - top);
            const bool inside = cx >= 0 && cy >= 0 && cx < frame.width && cy < frame.height &&
                                (frame.pixels[size_t(cy) * size_t(frame.width) + size_t(cx)] >> 24) != 0 &&
                                frame.pixels[size_t(cy) * size_t(frame.width) + size_t(cx)] != rim;
            if (!inside) ++outside;
        }
    EXPECT_GT(changed, 100) << "the name was drawn";
    EXPECT_EQ(outside, 0) << "pixels of \"Intermediate\" on the card's rim or beyond it";
}

// The older options room and its control room as they show, after a real
// click on the zoom switch (which turns it on and saves it), and the older
// level menu with a finished level's record, held against golden pictures
// like the screens above.
TEST_F(MenuFlow, TheOptionsRoomsLookAsTheirGoldenPictures)
{
    std::map<std::string, Shot> shots;
    auto shoot = [&](const char* name) { s_capture = [&shots, name] { shots[name] = TakeShot(); }; };
    double zoom = -1;
    s_moves = {
        {"start", [] { return InRoom(Rm::rm_start_windows); }, [] { Room_RequestGoto(Rm::rm_options); }},
        {"options", [] { return InRoom(Rm::rm_options) && First(Obj::obj_zoom) != nullptr; },
         [] { Click(768, 1024); }},
        {"zoom on", [] { return Idle(); },
         [&] {
             zoom = Access_GlobalReal(gv::zoom_toggle);
             PointerAt(1280, 1400);
             shoot("menu_options");
         }},
        {"controls", Idle, [] { Room_RequestGoto(Rm::rm_options_controls); }},
        {"control room", [] { return InRoom(Rm::rm_options_controls) && Idle(); },
         [&] { shoot("menu_options_controls"); }},
        // The level menu with level 3 finished by craft "B": its second marker ticks.
        {"level menu", Idle, [] {
             Ini_Open("temp");
             Ini_WriteReal("3", "B", 1);
             Ini_Close();
             Access_SetGlobalReal(gv::level, 2);
             Room_RequestGoto(Rm::rm_menu);
         }},
        {"level buttons", [] { return InRoom(Rm::rm_menu) && Idle(); }, [&] { shoot("menu_level_buttons"); }},
        {"shot", Idle, nullptr},
    };
    ASSERT_TRUE(Run());
    EXPECT_EQ(zoom, 1) << "the click turned the zoom on";
    const std::string folderOfGoldens = std::string(ORBIT_GAME_GOLDEN) + "/";
    const bool update = std::getenv("ORBIT_UPDATE_GOLDEN") != nullptr;
    for (const char* name : {"menu_options", "menu_options_controls", "menu_level_buttons"}) {
        const Shot& shot = shots[name];
        ASSERT_FALSE(shot.rgba.empty()) << name;
        const std::string golden = folderOfGoldens + name + ".png";
        Image_WritePNG(folder.Join(std::string(name) + ".png"), shot.rgba.data(), shot.width, shot.height);
        if (update) Image_WritePNG(golden, shot.rgba.data(), shot.width, shot.height);
        EXPECT_LT(DifferFromGolden(shot, golden), 0.02) << name << ": see " << folder.Join(std::string(name) + ".png");
    }
}
