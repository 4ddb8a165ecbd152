// The menus of the embedded game driven whole, in an offscreen window, with the mouse:
// from the start screen through a zone and a level into the level's room and
// back, the records the level writes shown on the return and after a restart
// of the program, and a damaged records file set aside.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "code/Variable_Global.h"
#include "data/Ini_Main.h"
#include "data/LoadSave.h"
#include "foundation/Console.h"
#include "game/EmbeddedRun.h"
#include "foundation/Game_State.h"
#include "foundation/Shell_Services.h"
#include "game/Game_Access.h"
#include "game/ShipLevel.h"
#include "game/Menu_Records.h"
#include "game/Ship_Common.h"
#include "gpu/GR_Frame.h"
#include "shell/IO_Main.h"
#include "shell/Window_Main.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/ManualClock.h"
#include "world/Instance_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"

using namespace ship_game;

namespace {

constexpr int32_t kFrameLimit = 900;

// What the game start gives the globals the menus read.
void StartGlobals()
{
    Access_SetGlobalReal(gv::zone, 1);
    Access_SetGlobalReal(gv::ship, 1);
    RValue_SetString(Access_Global(gv::game_mode), "Normal");
    const double counts[][2] = {{0, 4}, {1, 4}, {2, 4}, {3, 5}, {4, 3}, {100, 15}};
    for (const auto& c : counts) Access_SetItemReal(Access_Global(gv::levelcount), int32_t(c[0]), c[1]);
    const std::pair<int32_t, const char*> files[] = {{gv::options_file, "options"},
                                                     {gv::normal_stars_file, "alpha_stars3"},
                                                     {gv::normal_times_file, "alpha_times3"},
                                                     {gv::sandbox_file, "alpha_sandbox3"},
                                                     {gv::sandbox_ship_file, "alpha_sandbox_ship1"}};
    for (const auto& [slot, name] : files) RValue_SetString(Access_Global(slot), name);
    for (int32_t slot : {gv::online, gv::grav, gv::grav_dir, gv::fric, gv::slow, gv::stop, gv::die, gv::gun,
                         gv::time_mode, gv::board_loaded, gv::alternate_key, gv::androidDebug, gv::temp})
        Access_SetGlobalReal(slot, 0);
    for (int32_t slot : {gv::game_speed, gv::master_volume, gv::sound_effect_volume, gv::music_volume, gv::zoom,
                         gv::zoom_start, gv::UIToggle})
        Access_SetGlobalReal(slot, 1);
}

// One step of the player's script: it waits until `ready` holds, then does
// `act` (a click, a key) and is done.
struct Move {
    std::string name;
    std::function<bool()> ready;
    std::function<void()> act;
};

std::vector<Move> s_moves;
std::function<void()> s_beforeStart;
size_t s_next = 0;
int32_t s_frame = 0;
int32_t s_pressStage = 0;  // a click spans three frames: move, press, release
int32_t s_clickX = 0, s_clickY = 0;

bool InRoom(int32_t room)
{
    return Run_Room != nullptr && g_CurrentRoomIndex == room;
}

int32_t Count(int32_t object)
{
    return int32_t(All(object).size());
}

// Room coordinates through the window: the view shows the whole room in the
// window, so a room point is a window point scaled by the window's size.
void PointerAt(int32_t x, int32_t y)
{
    const int32_t width = Window_GetClientWidth(), height = Window_GetClientHeight();
    IO_MouseMove(x * width / 2560, y * height / 1440);
}

void Click(int32_t x, int32_t y)
{
    s_clickX = x;
    s_clickY = y;
    s_pressStage = 1;
}

void EndFrame(bool present)
{
    GR_D3D_EndFrame(present);
    const int32_t frame = s_frame++;
    if (frame == 0) {
        StartGlobals();
        if (s_beforeStart) s_beforeStart();
        Room_RequestGoto(Rm::rm_start_windows);
        return;
    }
    if (s_pressStage == 1) {
        PointerAt(s_clickX, s_clickY);
        s_pressStage = 2;
        return;
    }
    if (s_pressStage == 2) {
        const int32_t width = Window_GetClientWidth(), height = Window_GetClientHeight();
        IO_MouseDown(1, s_clickX * width / 2560, s_clickY * height / 1440);
        s_pressStage = 3;
        return;
    }
    if (s_pressStage == 3) {
        const int32_t width = Window_GetClientWidth(), height = Window_GetClientHeight();
        IO_MouseUp(1, s_clickX * width / 2560, s_clickY * height / 1440);
        s_pressStage = 0;
        return;
    }
    if (frame > kFrameLimit || s_next >= s_moves.size()) {
        g_PendingRoomChange = kRoomChangeEndGame;
        return;
    }
    Move& move = s_moves[s_next];
    if (!move.ready()) return;
    ++s_next;
    if (move.act) move.act();
}

class MenuFlow : public testing::Test {
protected:
    void TearDown() override
    {
        s_moves.clear();
        s_beforeStart = nullptr;
    }
    // One run of the program over the test's save area; true when every move was made.
    bool Run()
    {
        s_next = 0;
        s_frame = 0;
        s_pressStage = 0;
        clock.SetStep(1000);
        // A window of its own (offscreen): the mouse pass runs only where a window is.
        const bool headless = g_Headless;
        g_Headless = false;
        SaveArea_SetFolder(folder.Join("save"));
        Runner_SetLinkRecordInit([](GameLinkRecord* record) { Game_InitLinkRecord(record); });
        g_RunFrameServices.endFrame = EndFrame;
        const int code = Run_MainWith({"orbit-courier", "-noaudio"});
        g_RunFrameServices = RunFrameServices{};
        Runner_SetLinkRecordInit(nullptr);
        SaveArea_SetFolder("");
        g_Headless = headless;
        Window_ResetForTests();
        EXPECT_EQ(code, 0) << errors.Take();
        const bool done = s_next == s_moves.size();
        EXPECT_TRUE(done) << "stopped before move " << (done ? "" : s_moves[s_next].name);
        return done;
    }

    ManualClock clock;
    ErrorCapture errors;
    ScopedConsoleCapture debug{g_pDebugConsole};
    TempFolder folder{"menu_flow"};
};

double Real(CInstance* instance, int32_t slot)
{
    return instance != nullptr ? Access_Real(instance, slot) : -1;
}

// Stars earned: zone 1 level 1 two stars, as a finished level leaves them.
void SeedStars(double stars)
{
    Ini_Open("alpha_stars3");
    Ini_WriteReal("1", "1", stars);
    Ini_WriteReal("1", "2", 2);
    Ini_Close();
}

} // namespace

// Start screen, Play, the Beginner card, level 1 of four (level 2 and 3 open
// with the two stars of level 1, level 4 locked, Intermediate locked), the
// level's panel showing its stars, Start into the level's room; the level is
// won with three stars, and the click on its win screen comes back to the
// same level screen, which shows the new stars. A second run of the program
// shows them too, and the Intermediate card, now open, leads to its zone.
TEST_F(MenuFlow, StartScreenToALevelAndBackWithTheRecordShown)
{
    double panelStars = -1, panelStarsAfter = -1;
    int32_t levelRoom = -1, rows = -1;
    std::vector<double> unlocked;
    s_beforeStart = [] { SeedStars(3); };
    s_moves = {
        {"start screen", [] { return InRoom(Rm::rm_start_windows) && First(Obj::obj_play_windows) != nullptr; },
         [] { Click(32 + 256, 256 + 48); }},
        {"zone screen", [] { return First(Obj::obj_menu_stage2) != nullptr; },
         [] { Click(1856, 352 + 128); }},  // Intermediate: locked, nothing happens
        {"locked zone", [] { return s_pressStage == 0; }, [] { Click(704, 352 + 128); }},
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
        {"level 3 selected", [] { return s_pressStage == 0 && Access_GlobalReal(gv::level) == 3; },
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
    EXPECT_EQ(panelStarsAfter, 2) << "level 3 selected: the persistent screen kept it, level 3 has no stars";
    EXPECT_TRUE(errors.Empty()) << errors.Take();

    // The program again: the records are read back from the save area.
    double intermediateStars = -1;
    s_beforeStart = nullptr;
    s_moves = {
        {"start screen", [] { return InRoom(Rm::rm_start_windows) && First(Obj::obj_play_windows) != nullptr; },
         [] { Click(32 + 256, 256 + 48); }},
        {"zone screen", [] { return First(Obj::obj_menu_stage2) != nullptr; }, [] { Click(1856, 352 + 128); }},
        {"intermediate", [] { return First(Obj::obj_menu_stage3) != nullptr; },
         [&] { intermediateStars = Access_GlobalReal(gv::zone); }},
    };
    ASSERT_TRUE(Run());
    EXPECT_EQ(intermediateStars, 2) << "five Beginner stars open the Intermediate zone";
}

// Clicks faster than the screens change, a back press on the first screen
// and a back and forth between the screens: no screen is built twice and
// each screen's objects go with it.
TEST_F(MenuFlow, ScreensComeAndGoOnceEach)
{
    std::vector<int32_t> stages;
    auto countStages = [&] {
        stages = {Count(Obj::obj_menu_stage1), Count(Obj::obj_menu_stage2), Count(Obj::obj_menu_stage3)};
    };
    s_moves = {
        {"start screen", [] { return InRoom(Rm::rm_start_windows) && First(Obj::obj_play_windows) != nullptr; },
         [] {
             IO_KeyDown(27, 0, false);
             IO_KeyUp(27, 0);
             Click(32 + 256, 256 + 48);
         }},
        {"zone screen", [] { return s_pressStage == 0; }, [] { Click(704, 352 + 128); }},
        {"level screen", [] { return s_pressStage == 0; }, [] { Click(96, 48); }},
        {"back to zones", [] { return s_pressStage == 0; }, [] { Click(96, 48); }},
        {"back to start", [] { return s_pressStage == 0; }, [&] { countStages(); }},
    };
    ASSERT_TRUE(Run());
    EXPECT_EQ(stages, (std::vector<int32_t>{1, 0, 0}));
    EXPECT_EQ(Count(Obj::obj_main_menu_blur), 0);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// A records file that is no records text is read as no records, said once on
// the debug console and kept beside under another name.
TEST_F(MenuFlow, ADamagedRecordsFileIsSetAsideAndReadAsEmpty)
{
    const std::string damaged = std::string("[1]\r\n1=\"3.000000\"\r\n2=\"3") + std::string(1, '\0') + "\x7f\x80garbage";
    double stars = -1;
    std::string kept;
    s_beforeStart = [&] { LoadSave_WriteToSaveArea("alpha_stars3", damaged.data(), damaged.size()); };
    s_moves = {
        {"start screen", [] { return InRoom(Rm::rm_start_windows) && First(Obj::obj_play_windows) != nullptr; },
         [&] {
             Ini_Open("alpha_stars3");
             stars = Ini_ReadReal("1", "1", 0);
             Ini_Close();
             size_t size = 0;
             LoadSaveBlock bytes = LoadSave_ReadFromSaveArea("alpha_stars3.damaged", &size);
             if (bytes != nullptr) kept.assign(reinterpret_cast<const char*>(bytes.get()), size);
         }},
    };
    ASSERT_TRUE(Run());
    EXPECT_EQ(stars, 0);
    EXPECT_EQ(kept, damaged);
    const std::string said = debug.Text();
    size_t lines = 0;
    for (size_t at = said.find("Records file"); at != std::string::npos; at = said.find("Records file", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << said;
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
