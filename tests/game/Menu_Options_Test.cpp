// The first-generation options, control and assist rooms of the embedded game,
// run whole and headless: each button's event is raised on the placed
// instance the way the mouse or key pass raises it. The settings reach the
// options file at once, come back after a restart of the program, and change
// what the ship does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "data/Ini_Main.h"
#include "foundation/Game_State.h"
#include "foundation/Shell_Services.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "game/DrawnQuads.h"
#include "game/EmbeddedRun.h"
#include "game/ShipLevel.h"
#include "game/Start_Common.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "shell/IO_Main.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/ManualClock.h"
#include "world/Event_Perform.h"
#include "world/Instance_Class.h"
#include "world/Object_Class.h"
#include "world/Room_Main.h"

using namespace ship_game;

namespace {

constexpr int32_t kFrameLimit = 400;
constexpr int32_t kLeftPressed = 4, kLeftReleased = 7;

// The player's script: each step is tried once a frame until it says it is done.
std::vector<std::function<bool()>> s_steps;
size_t s_next = 0;
int32_t s_frame = 0;

void EndFrame(bool present)
{
    GR_D3D_EndFrame(present);
    if (s_frame++ > kFrameLimit || s_next >= s_steps.size()) {
        g_PendingRoomChange = kRoomChangeEndGame;
        return;
    }
    if (s_steps[s_next]()) ++s_next;
}

bool InRoom(int32_t room)
{
    return Run_Room != nullptr && g_CurrentRoomIndex == room;
}

// The first instance of the object gets the event as the runner's passes give it.
void Raise(int32_t object, int32_t type, int32_t subtype)
{
    CInstance* instance = First(object);
    ASSERT_NE(instance, nullptr) << "no instance of object " << object;
    Event_PerformOnInstance(instance, instance, type, subtype);
}

void Release(int32_t object)
{
    Raise(object, EVENT_MOUSE, kLeftReleased);
}

void Press(int32_t object)
{
    Raise(object, EVENT_MOUSE, kLeftPressed);
}

double Frame(int32_t object)
{
    CInstance* instance = First(object);
    return instance != nullptr ? Access_Builtin(instance, bv::image_index) : -1;
}

double Saved(const char* section, const char* key)
{
    Ini_Open("options");
    const double value = Ini_ReadReal(section, key, -1);
    Ini_Close();
    return value;
}

// Go to the room and wait until it runs.
std::function<bool()> Enter(int32_t room)
{
    return [room, asked = false]() mutable {
        if (!asked) {
            Room_RequestGoto(room);
            asked = true;
            return false;
        }
        return InRoom(room);
    };
}

std::function<bool()> Once(std::function<void()> act)
{
    return [act] {
        act();
        return true;
    };
}

class MenuOptions : public testing::Test {
protected:
    void TearDown() override { s_steps.clear(); }
    // One run of the program over the test's save area, from its first room.
    void Run()
    {
        s_next = 0;
        s_frame = 0;
        clock.SetStep(1000);
        ASSERT_EQ(RunEmbedded(EndFrame, folder), 0) << errors.Take();
        ASSERT_EQ(s_next, s_steps.size()) << "the script stopped at step " << s_next;
    }
    // The start menu has been reached: the game start has read the settings.
    static bool Started() { return InRoom(Rm::rm_start_windows); }

    ManualClock clock;
    ErrorCapture errors;
    ScopedConsoleCapture debug{g_pDebugConsole};
    TempFolder folder{"menu_options"};
};

struct Switch {
    int32_t object, global;
    const char *section, *key;
    double flipped;  // from the first start's default
};

const Switch kSwitches[] = {
    {Obj::obj_music_play, gv::music_play, "music", "play", 0},
    {Obj::obj_zoom, gv::zoom_toggle, "camera", "zoom", 1},
    {Obj::obj_pan, gv::pan_toggle, "camera", "pan", 1},
    {Obj::obj_controls_vibration, gv::controls_vibration, "controls", "vibration", 0},
    {Obj::obj_controls_vector, gv::controls_vector, "controls", "vector", 180},
    {Obj::obj_controls_alternate, gv::alternate_key, "controls", "alternate_key", 1},
};

} // namespace

// Each switch of the options room flips its setting from the first start's
// default, shows it in its frame and writes it to the options file before
// the event ends; a second run of the program reads every one back, and the
// switches made there show them.
TEST_F(MenuOptions, EachSwitchFlipsItsSettingWhichIsSavedAndReadBackAfterARestart)
{
    struct Seen {
        double before = -1, global = -1, frame = -1, saved = -1, readBack = -1, frameAfterRestart = -1;
    };
    std::map<int32_t, Seen> seen;
    s_steps = {Started, Enter(Rm::rm_options), Once([&] {
                   for (const Switch& s : kSwitches) {
                       Seen& one = seen[s.object];
                       one.before = Access_GlobalReal(s.global);
                       Release(s.object);
                       one.global = Access_GlobalReal(s.global);
                       one.frame = Frame(s.object);
                       one.saved = Saved(s.section, s.key);
                   }
               })};
    Run();
    s_steps = {Started, Once([&] {
                   for (const Switch& s : kSwitches) seen[s.object].readBack = Access_GlobalReal(s.global);
               }),
               Enter(Rm::rm_options), Once([&] {
                   for (const Switch& s : kSwitches) seen[s.object].frameAfterRestart = Frame(s.object);
               })};
    Run();
    for (const Switch& s : kSwitches) {
        const Seen& one = seen[s.object];
        const double frame = s.flipped != 0 ? 1 : 0;
        EXPECT_NE(one.before, s.flipped) << s.key;
        EXPECT_EQ(one.global, s.flipped) << s.key;
        EXPECT_EQ(one.frame, frame) << s.key;
        EXPECT_EQ(one.saved, s.flipped) << s.key;
        EXPECT_EQ(one.readBack, s.flipped) << s.key << " after the restart";
        EXPECT_EQ(one.frameAfterRestart, frame) << s.key << " after the restart";
    }
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// Each switch of the options room keeps its caption inside the glass, clear
// of the rim: every glyph the caption draws (font36 for the two-line
// captions, font48 for the others, each glyph as wide as the pen's advance
// over it) stays at least the rim's rounded corner, a fifth of the button's
// height, from the button's left and right edges.
TEST_F(MenuOptions, EachSwitchsCaptionStaysClearOfItsButtonsRim)
{
    std::vector<std::string> faults;
    std::map<int32_t, int32_t> glyphs;
    s_steps = {Started, Enter(Rm::rm_options), Once([] { drawn_quads::ClearDraws(); }), Once([&] {
                   std::vector<drawn_quads::Rect> drawn = drawn_quads::FontQuads(Fnt::font36);
                   for (const drawn_quads::Rect& quad : drawn_quads::FontQuads(Fnt::font48)) drawn.push_back(quad);
                   for (const Switch& s : kSwitches) {
                       CInstance* button = First(s.object);
                       const CSprite* sprite =
                           button != nullptr ? Sprite_Data(Game_RealToInt32(Access_Builtin(button, bv::sprite_index)))
                                             : nullptr;
                       if (sprite == nullptr) continue;
                       const double left = Access_Builtin(button, bv::x) - sprite->xorigin;
                       const double top = Access_Builtin(button, bv::y) - sprite->yorigin;
                       const double right = left + sprite->width, bottom = top + sprite->height;
                       const double corner = sprite->height / 5.0;
                       for (const drawn_quads::Rect& quad : drawn) {
                           const double middleX = (quad.left + quad.right) / 2, middleY = (quad.top + quad.bottom) / 2;
                           if (middleX < left || middleX > right || middleY < top || middleY > bottom) continue;
                           ++glyphs[s.object];
                           if (quad.left < left + corner || quad.right > right - corner)
                               faults.push_back(std::string(s.key) + ": a glyph at x " +
                                                std::to_string(int(quad.left - left)) + " to " +
                                                std::to_string(int(quad.right - left)) + " of the button's " +
                                                std::to_string(sprite->width) + ", the rim's corner " +
                                                std::to_string(int(corner)) + " wide");
                       }
                   }
               })};
    Run();
    for (const Switch& s : kSwitches) EXPECT_GE(glyphs[s.object], 3) << s.key << ": its caption was drawn";
    std::string list;
    for (const std::string& line : faults) list += "\n  " + line;
    EXPECT_TRUE(faults.empty()) << faults.size() << " glyphs reach the rim:" << list;
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// A value the switches never write (an edited file) cannot be flipped: the
// click opens and closes the file and changes nothing; the music switch
// truncates 0.5 to off, so its click turns the music on.
TEST_F(MenuOptions, ASwitchLeavesAValueItDoesNotKnowAlone)
{
    double vector = -1, vectorFrame = -1, vectorSaved = 0, music = -1, musicSaved = -1;
    s_steps = {Started, Once([] {
                   Access_SetGlobalReal(gv::controls_vector, 90);
                   Access_SetGlobalReal(gv::music_play, 0.5);
               }),
               Enter(Rm::rm_options), Once([&] {
                   Release(Obj::obj_controls_vector);
                   Release(Obj::obj_music_play);
                   vector = Access_GlobalReal(gv::controls_vector);
                   vectorFrame = Frame(Obj::obj_controls_vector);
                   vectorSaved = Saved("controls", "vector");
                   music = Access_GlobalReal(gv::music_play);
                   musicSaved = Saved("music", "play");
               })};
    Run();
    EXPECT_EQ(vector, 90);
    EXPECT_EQ(vectorFrame, 0);
    EXPECT_EQ(vectorSaved, -1) << "nothing written";
    EXPECT_EQ(music, 1);
    EXPECT_EQ(musicSaved, 1);
}

// The scheme buttons store all three control settings and lead to the room
// that shows the scheme; the custom layout's switches change the type and
// throttle one by one, hide the slider options while buttons are chosen, and
// leave the custom flag alone. The layout comes back after a restart, and
// the back button leads to the options room.
TEST_F(MenuOptions, SchemesAndTheCustomLayoutRoundTripThroughTheOptionsFile)
{
    std::vector<std::vector<double>> states;  // custom, type, throttle, and the saved three
    auto note = [&] {
        states.push_back({Access_GlobalReal(gv::controls_custom), Access_GlobalReal(gv::controls_type),
                          Access_GlobalReal(gv::controls_throttle), Saved("controls", "custom"),
                          Saved("controls", "type"), Saved("controls", "throttle")});
    };
    bool hiddenWithButtons = false, clickWhileHidden = false;
    int32_t roomAfterBack = -1;
    s_steps = {
        Started, Enter(Rm::rm_options_controls), Once([&] {
            Press(Obj::obj_advanced);
            note();  // {0, 2, 1}
            Press(Obj::obj_custom);
            note();  // {1, 2, 1}: type and throttle kept
        }),
        [] { return InRoom(Rm::rm_options_controls_custom); },
        Once([&] {
            Release(Obj::obj_controls_combined);
            note();  // {1, 1, 1}
            Release(Obj::obj_controls_throttle);
            note();  // {1, 1, 0}
            Release(Obj::obj_controls_button);
            note();  // {1, 0, 0}
        }),
        Once([&] {
            // The step has hidden the slider options: a click there does nothing.
            hiddenWithButtons = Access_Builtin(First(Obj::obj_controls_combined), bv::visible) == 0 &&
                                Access_Builtin(First(Obj::obj_controls_throttle), bv::visible) == 0;
            Release(Obj::obj_controls_throttle);
            clickWhileHidden = Access_GlobalReal(gv::controls_throttle) != 0;
            Release(Obj::obj_controls_sliders);
            note();  // {1, 2, 0}
            Release(Obj::obj_back);
        }),
        [&] {
            roomAfterBack = g_CurrentRoomIndex;
            return InRoom(Rm::rm_options);
        },
    };
    Run();
    std::vector<double> readBack;
    s_steps = {Started, Once([&] {
                   readBack = {Access_GlobalReal(gv::controls_custom), Access_GlobalReal(gv::controls_type),
                               Access_GlobalReal(gv::controls_throttle)};
               })};
    Run();
    const std::vector<std::vector<double>> expected = {
        {0, 2, 1, 0, 2, 1}, {1, 2, 1, 1, 2, 1}, {1, 1, 1, 1, 1, 1},
        {1, 1, 0, 1, 1, 0}, {1, 0, 0, 1, 0, 0}, {1, 2, 0, 1, 2, 0},
    };
    EXPECT_EQ(states, expected);
    EXPECT_TRUE(hiddenWithButtons);
    EXPECT_FALSE(clickWhileHidden);
    EXPECT_EQ(roomAfterBack, Rm::rm_options);
    EXPECT_EQ(readBack, (std::vector<double>{1, 2, 0}));
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

namespace {

// What the testing room's ship does: the globals a level would have, then
// the saved settings read again the way the game start reads them, with the
// assist flags the menus set (they are kept for the run, not saved).
std::function<bool()> IntoTheTestingRoom(const char* ship)
{
    return [ship, asked = false]() mutable {
        if (!asked) {
            const int32_t assists[] = {gv::fric, gv::slow, gv::stop, gv::die, gv::gun};
            double kept[std::size(assists)];
            for (size_t i = 0; i < std::size(assists); ++i) kept[i] = Access_GlobalReal(assists[i]);
            DefaultGlobals();
            Start_ReadSettings();
            for (size_t i = 0; i < std::size(assists); ++i) Access_SetGlobalReal(assists[i], kept[i]);
            RValue_SetString(Access_Global(gv::ship), ship);
            Room_RequestGoto(Room_Find("rm_testing"));
            asked = true;
            return false;
        }
        return First(Obj::obj_ship) != nullptr;
    };
}

// Waits this many frames.
std::function<bool()> Frames(int32_t count)
{
    return [count, left = count]() mutable { return --left <= 0; };
}

std::vector<double> Thrusts()
{
    std::vector<double> thrusts;
    for (int32_t t = 0; t < 6; ++t) thrusts.push_back(Access_ItemReal(Access_Global(gv::thrust), t));
    return thrusts;
}

} // namespace

// The alternate key arrangement, switched on in the options room, makes the
// same key fire another thruster of the same ship.
TEST_F(MenuOptions, TheAlternateKeySwitchChangesWhichThrusterAKeyFires)
{
    std::vector<double> standard, alternate;
    auto fly = [](std::vector<double>& thrusts) -> std::vector<std::function<bool()>> {
        return {IntoTheTestingRoom("1"), Once([] { IO_KeyDown('D', 0, false); }), Frames(3), Once([&thrusts] {
                    thrusts = Thrusts();
                    IO_KeyUp('D', 0);
                }),
                Frames(3)};
    };
    s_steps = {Started};
    for (auto& step : fly(standard)) s_steps.push_back(step);
    s_steps.push_back(Enter(Rm::rm_options));
    s_steps.push_back(Once([] { Release(Obj::obj_controls_alternate); }));
    for (auto& step : fly(alternate)) s_steps.push_back(step);
    Run();
    // "D" drives thruster 1 of obj_ship1, and thruster 0 in the alternate arrangement.
    EXPECT_EQ(standard, (std::vector<double>{0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(alternate, (std::vector<double>{1, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// Through the tutorial menu to the assist room: the corner button sets level
// 1 and ship "1", a tutorial button its level and ship, the assist buttons
// flip their flags (a second press restores one) and Backspace goes back,
// where the chosen level sets its ship again. In the testing room the flags
// act: the auto gun's alarm is running and friction brings a slow drift to
// rest.
TEST_F(MenuOptions, AssistSwitchesFromTheTutorialMenuChangeHowTheShipFlies)
{
    std::vector<std::string> choices;
    auto choice = [&] {
        choices.push_back(std::to_string(int32_t(Access_GlobalReal(gv::level))) + ":" +
                          Game_ToText(Access_Global(gv::ship)));
    };
    std::vector<double> flags;
    int32_t gunAlarm = -1;
    double drift = -1;
    s_steps = {
        Started, Enter(Rm::rm_menu), Once([&] {
            RValue_SetString(Access_Global(gv::ship), "C");
            Press(Obj::obj_level4);
            choice();  // 4:C, the ship kept
            Press(Obj::obj_tut);
        }),
        [] { return InRoom(Rm::rm_menu_tut); },
        Once([&] {
            choice();  // 1:1
            Press(Obj::obj_tutlevel8);
            choice();  // 8:A
            Press(Obj::obj_assist_mode);
        }),
        [] { return InRoom(Rm::rm_assist_mode); },
        Once([&] {
            for (int32_t object : {Obj::obj_friction, Obj::obj_auto_gun, Obj::obj_allow_collision, Obj::obj_slow,
                                   Obj::obj_slow})
                Press(object);
            for (int32_t flag : {gv::fric, gv::slow, gv::stop, gv::die, gv::gun}) flags.push_back(Access_GlobalReal(flag));
            RValue_SetString(Access_Global(gv::ship), "C");
            Raise(Obj::obj_friction, EVENT_KEYPRESS, 8);
        }),
        [] { return InRoom(Rm::rm_menu_tut); },
        Once(choice),  // 8:A, set again by the room start
        IntoTheTestingRoom("1"),
        Once([&] {
            CInstance* ship = First(Obj::obj_ship);
            gunAlarm = Instance_GetAlarm(ship, 0);
            Access_SetBuiltin(ship, bv::phy_speed_x, 0.1);
        }),
        Frames(5),
        Once([&] { drift = Access_Builtin(First(Obj::obj_ship), bv::phy_speed_x); }),
    };
    Run();
    EXPECT_EQ(choices, (std::vector<std::string>{"4:C", "1:1", "8:A", "8:A"}));
    EXPECT_EQ(flags, (std::vector<double>{1, 0, 0, 1, 1}));
    EXPECT_GT(gunAlarm, 0) << "the auto gun's cycle starts with the ship";
    EXPECT_EQ(drift, 0) << "friction stops a slow drift";
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// The first level-select room lists the zone's levels in one row with the
// scroll range past the tenth, and its Sandbox mode opens only with as many
// stars as the zone has levels; Standard takes the mode back.
TEST_F(MenuOptions, TheLevelSelectRoomListsTheZoneAndLocksSandboxUntilItsStars)
{
    std::vector<double> drawx;
    double scrollmax = 0;
    std::vector<std::string> modes;
    auto mode = [&] { modes.push_back(std::string(Game_ToText(Access_Global(gv::game_mode))) + "/" +
                                      Game_ToText(Access_Global(gv::ship))); };
    auto stars = [](double count) {
        Ini_Open("alpha_stars3");
        for (int32_t level = 1; level <= 4; ++level) Ini_WriteReal("1", std::to_string(level).c_str(), level <= count ? 1 : 0);
        Ini_Close();
    };
    s_steps = {
        Started, Once([&] {
            // As a zone button of the older menus and a level stage seen
            // before leave them.
            Access_SetGlobalReal(gv::zone, 1);
            Access_SetGlobalReal(gv::level, 1);
            Access_SetGlobalReal(gv::uiscroll, 0);
            Access_SetGlobalReal(gv::uiscroll_max, 0);
            RValue_SetString(Access_Global(gv::ship), "1");
            stars(3);
        }),
        Enter(Rm::rm_level_select), Once([&] {
            for (CInstance* entry : All(Obj::obj_level_select))
                drawx.push_back(Access_Real(entry, iv::num) * 1000 + Access_Real(entry, iv::drawx));
            scrollmax = Access_Real(First(Obj::obj_level_select_scroll), iv::scrollmax);
            Release(Obj::obj_gamemode_sandbox);
            mode();  // locked: Normal
            stars(4);
            Release(Obj::obj_gamemode_sandbox);
            mode();  // Sandbox, with the sandbox's first ship other than the level's own
            Release(Obj::spr_gamemode_standard);
            mode();  // Normal, ship kept
        }),
    };
    Run();
    EXPECT_EQ(drawx, (std::vector<double>{1128, 2384, 3640, 4896}));  // number, then x
    EXPECT_EQ(scrollmax, -1536);
    EXPECT_EQ(modes, (std::vector<std::string>{"Normal/1", "Sandbox/6", "Normal/6"}));
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// The first-generation start screen: Play leads to the zone selection,
// Options to the options room, and Quit ends the program at the end of its
// frame, before the script's last step, which would wait for ever.
TEST_F(MenuOptions, TheFirstGenerationStartScreenLeadsOnAndQuits)
{
    std::vector<int32_t> rooms;
    int32_t framesAfterQuit = 0;
    s_steps = {Started,
               Enter(Rm::rm_start), Once([] { Release(Obj::obj_play); }),
               [&] { return InRoom(Rm::rm_zone_select) && (rooms.push_back(g_CurrentRoomIndex), true); },
               Enter(Rm::rm_start), Once([] { Release(Obj::obj_options); }),
               [&] { return InRoom(Rm::rm_options) && (rooms.push_back(g_CurrentRoomIndex), true); },
               Enter(Rm::rm_start), Once([] { Release(Obj::obj_qiut); }),
               [&] { return ++framesAfterQuit, false; }};
    s_next = 0;
    s_frame = 0;
    clock.SetStep(1000);
    ASSERT_EQ(RunEmbedded(EndFrame, folder), 0) << errors.Take();
    EXPECT_EQ(rooms, (std::vector<int32_t>{Rm::rm_zone_select, Rm::rm_options}));
    EXPECT_EQ(s_next, s_steps.size() - 1);
    EXPECT_EQ(framesAfterQuit, 0);
}

// A settings file with a value this game never writes (a negative volume)
// has that line dropped at the start, with a line on the debug console; its
// other settings stand. A switch flipped then is not lost: the next start
// reads it with the rest, and the original file is kept beside under another
// name.
TEST_F(MenuOptions, ASettingSwitchedAfterARejectedSettingsFileSurvivesTheRestart)
{
    const std::string rejected = "[music]\r\nvolume=\"-0.500000\"\r\n[camera]\r\npan=\"1\"\r\n";
    std::filesystem::create_directories(folder.Join("save"));
    std::ofstream(folder.Join("save") + "/options", std::ios::binary) << rejected;
    double panAtStart = -1, volumeAtStart = -1, zoom = -1, pan = -1, volume = -1;
    s_steps = {Started, Once([&] {
                   panAtStart = Access_GlobalReal(gv::pan_toggle);
                   volumeAtStart = Access_GlobalReal(gv::music_volume);
               }),
               Enter(Rm::rm_options), Once([] { Release(Obj::obj_zoom); })};
    Run();
    const std::string said = debug.Text();
    EXPECT_NE(said.find("Settings file 'options': line 2"), std::string::npos) << said;
    s_steps = {Started, Once([&] {
                   zoom = Access_GlobalReal(gv::zoom_toggle);
                   pan = Access_GlobalReal(gv::pan_toggle);
                   volume = Access_GlobalReal(gv::music_volume);
               })};
    Run();
    EXPECT_EQ(panAtStart, 1) << "the good line of the file is taken";
    EXPECT_EQ(volumeAtStart, 0.7) << "the bad one reads as its default";
    EXPECT_EQ(zoom, 1) << "the switched setting after the restart";
    EXPECT_EQ(pan, 1);
    EXPECT_EQ(volume, 0.7);
    std::ifstream kept(folder.Join("save") + "/options.damaged", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), rejected);
}
