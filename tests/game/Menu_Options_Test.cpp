// The first-generation options, control and assist rooms of the embedded game,
// run whole and headless: each button's event is raised on the placed
// instance the way the mouse or key pass raises it. The settings reach the
// options file at once, come back after a restart of the program, and change
// what the ship does.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/Ini_Main.h"
#include "foundation/Game_State.h"
#include "foundation/Shell_Services.h"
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
