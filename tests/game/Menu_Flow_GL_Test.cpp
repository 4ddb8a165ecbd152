// The menus of the embedded game driven whole, in an offscreen window, with the mouse:
// from the start screen through a zone and a level into the level's room and
// back, the records the level writes shown on the return and after a restart
// of the program, and a damaged records file set aside.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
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
#include "draw/Image_File.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Device.h"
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
bool InRoom(int32_t room)
{
    return Run_Room != nullptr && g_CurrentRoomIndex == room;
}

int32_t Count(int32_t object)
{
    return int32_t(All(object).size());
}

// global uiscroll; 0 before a level screen first sets it.
double Scroll()
{
    RValue* scroll = Access_Global(gv::uiscroll);
    return RValue_Kind(scroll) == VALUE_REAL ? scroll->val : 0;
}

// The input the script gives, one entry a frame (a click is three: the
// pointer moves there, the left button goes down, then up).
std::deque<std::function<void()>> s_input;

bool Idle()
{
    return s_input.empty();
}

// Window coordinates of a room point: the view shows the whole room.
int32_t WindowX(int32_t x)
{
    return x * Window_GetClientWidth() / 2560;
}

int32_t WindowY(int32_t y)
{
    return y * Window_GetClientHeight() / 1440;
}

void PointerAt(int32_t x, int32_t y)
{
    s_input.push_back([=] { IO_MouseMove(WindowX(x), WindowY(y)); });
}

void Press(int32_t x, int32_t y)
{
    s_input.push_back([=] { IO_MouseDown(1, WindowX(x), WindowY(y)); });
}

void Release(int32_t x, int32_t y)
{
    s_input.push_back([=] { IO_MouseUp(1, WindowX(x), WindowY(y)); });
}

void Click(int32_t x, int32_t y)
{
    PointerAt(x, y);
    Press(x, y);
    Release(x, y);
}

// A capture the script asks for, made from the frame just drawn.
std::function<void()> s_capture;

void EndFrame(bool present)
{
    if (s_capture) {
        s_capture();
        s_capture = nullptr;
    }
    GR_D3D_EndFrame(present);
    const int32_t frame = s_frame++;
    if (frame == 0) {
        // The game start asks a desktop for the full screen; the pictures and
        // the pointer's places are in the test's own window size.
        Window_SetFullscreen(false);
        StartGlobals();
        if (s_beforeStart) s_beforeStart();
        Room_RequestGoto(Rm::rm_start_windows);
        return;
    }
    if (!s_input.empty()) {
        s_input.front()();
        s_input.pop_front();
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
        s_capture = nullptr;
    }
    // One run of the program over the test's save area; true when every move was made.
    bool Run()
    {
        s_next = 0;
        s_frame = 0;
        s_input.clear();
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

namespace {

// Screenshots are kept at half the window's size.
struct Shot {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// The back buffer's frame, halved, as RGBA bytes; empty when it cannot be read.
Shot TakeShot()
{
    Shot shot;
    const int32_t w = g_GRDevice.usedWidth, h = g_GRDevice.usedHeight;
    std::vector<uint32_t> frame(size_t(w) * size_t(h), 0);
    IGRDevice* device = GR_Device();
    if (device == nullptr || !device->ReadRenderTarget(0, 0, w, h, frame.data(), w * 4)) return shot;
    shot.width = w / 2;
    shot.height = h / 2;
    shot.rgba.resize(size_t(shot.width) * size_t(shot.height) * 4);
    for (int32_t y = 0; y < shot.height; ++y)
        for (int32_t x = 0; x < shot.width; ++x)
            for (int32_t c = 0; c < 3; ++c) {
                int32_t sum = 0;
                for (int32_t k = 0; k < 4; ++k) {
                    const uint32_t p = frame[size_t(2 * y + k / 2) * size_t(w) + size_t(2 * x + k % 2)];
                    sum += int32_t((p >> (16 - 8 * c)) & 0xff);  // blue first in memory: red is bits 16..23
                }
                shot.rgba[(size_t(y) * size_t(shot.width) + size_t(x)) * 4 + size_t(c)] = uint8_t(sum / 4);
            }
    for (size_t i = 3; i < shot.rgba.size(); i += 4) shot.rgba[i] = 255;
    return shot;
}

// The share of pixels of the shot that differ from the golden picture by more
// than 48 in a channel; 1 when the sizes differ or there is no golden picture.
double DifferFromGolden(const Shot& shot, const std::string& golden)
{
    std::ifstream in(golden, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodedImage image;
    if (bytes.empty() || !Image_Decode(bytes.data(), bytes.size(), image) || image.width != shot.width ||
        image.height != shot.height)
        return 1;
    size_t differing = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t p = image.pixels[i];  // blue in the low byte
        for (int32_t c = 0; c < 3; ++c)
            if (std::abs(int32_t((p >> (16 - 8 * c)) & 0xff) - int32_t(shot.rgba[i * 4 + size_t(c)])) > 48) {
                ++differing;
                break;
            }
    }
    return double(differing) / double(image.pixels.size());
}

} // namespace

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
    const std::string folderOfGoldens = std::string(ORBIT_GAME_GOLDEN) + "/";
    const bool update = std::getenv("ORBIT_UPDATE_GOLDEN") != nullptr;
    for (const char* name : {"menu_start", "menu_zones", "menu_levels"}) {
        const Shot& shot = shots[name];
        ASSERT_FALSE(shot.rgba.empty()) << name;
        const std::string golden = folderOfGoldens + name + ".png";
        Image_WritePNG(folder.Join(std::string(name) + ".png"), shot.rgba.data(), shot.width, shot.height);
        if (update) Image_WritePNG(golden, shot.rgba.data(), shot.width, shot.height);
        EXPECT_LT(DifferFromGolden(shot, golden), 0.02) << name << ": see " << folder.Join(std::string(name) + ".png");
    }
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
