// Pads fed from virtual joysticks of the controller system: the table, the
// builtins over buttons and axes, the dead zone and threshold, connection and
// removal events, the joystick queries, and the controller mappings.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "data/Ds_Map.h"
#include "foundation/Console.h"
#include "foundation/Shell_Services.h"
#include "platform/Platform_Gamepad.h"
#include "shell/Async_Queue.h"
#include "shell/Function_Input.h"
#include "shell/Gamepad_Class.h"
#include "shell/Gamepad_Devices.h"
#include "support/BuiltinCall.h"
#include "support/DsMapRead.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"

namespace {

// The defaulted comparison lets a test compare the whole vector at once, so a missing, extra or
// misordered event fails as well as a wrong pad number.
struct PadEvent {
    std::string type;
    double pad;
    bool operator==(const PadEvent&) const = default;
};

// The gamepad events waiting for the asynchronous pass, oldest first; the
// queue is emptied.
std::vector<PadEvent> TakePadEvents()
{
    std::vector<PadEvent> events;
    for (HTTP_REQ_CONTEXT* r = Async_RequestList; r != nullptr; r = r->m_pNext) {
        const auto* posted = static_cast<const ASYNC_POSTED_EVENT*>(r->m_pUserData);
        // An entry without a payload or with another subtype is passed over here, but it still
        // goes when the queue is emptied below.
        if (posted == nullptr || posted->subtype != 75) continue;
        events.push_back({MapText(posted->map, "event_type"), MapReal(posted->map, "pad_index")});
    }
    // Freed only after the loop, since the maps are read from the queued entries; each PadEvent
    // keeps its own copy of the text. The next call then sees just the events posted after this
    // one.
    Async_Free();
    return events;
}

// A raw trigger axis runs over the whole range for 0 to 1.
int16_t Trigger(double value)
{
    // 0 gives -32768 and 1 gives 32767, so 0.4 lands near -6554. Scaling by 32767 alone would give
    // about 13107 for 0.4, which is already 0.7 of this range and past a threshold of 0.5.
    return int16_t(-32768 + value * 65535);
}

// Runs each test with the headless flag off and a fresh pad table, and remembers the virtual
// devices it attached so that they can be detached afterwards.
class Gamepads : public testing::Test {
protected:
    void SetUp() override
    {
        // Saved before anything can skip the test: googletest runs TearDown after a skip in SetUp
        // too, and it writes this value back.
        m_headless = g_Headless;
        g_Headless = false;
        Gamepad_Init();
        if (!Gamepad_IsSupported()) GTEST_SKIP() << "no controller system here";
    }
    void TearDown() override
    {
        for (int device : m_devices) SDL_JoystickDetachVirtual(device);
        Gamepad_End();
        Async_Free();
        GamepadMapping_Clear();
        g_Headless = m_headless;
    }
    // A virtual device; its device index.
    int Attach(SDL_JoystickType type, int axes, int buttons, int hats)
    {
        const int device = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns int.
        EXPECT_GE(device, 0) << SDL_GetError();
        m_devices.push_back(device);
        return device;
    }
    // Opens nothing itself: SDL looks up a joystick that is already open and answers null
    // otherwise. Call it after the Gamepad_PollAll that follows the attach; the result is borrowed
    // and needs no close.
    SDL_Joystick* Open(int device) { return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device)); }
    void Detach(int device)
    {
        SDL_JoystickDetachVirtual(device);
        // Taken off the list so that TearDown does not detach the same index a second time.
        std::erase(m_devices, device);
    }

    BuiltinRegistryScope registry;
    std::vector<int> m_devices;

private:
    bool m_headless = false;
};

} // namespace

TEST_F(Gamepads, AControllerIsAPoolPadInTheStandardLayoutWithItsDeadZoneAndThreshold)
{
    EXPECT_EQ(CallForReal("gamepad_get_device_count", {}), 12.0);
    const int device = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    Gamepad_PollAll();
    // The device lands on pad 4, the first of the pool, and the event is there only once a poll
    // has noticed the device.
    EXPECT_EQ(TakePadEvents(), (std::vector<PadEvent>{{"gamepad discovered", 4}}));
    EXPECT_EQ(CallForReal("gamepad_is_connected", {4}), 1.0);
    EXPECT_EQ(CallForReal("gamepad_is_connected", {0}), 0.0) << "the first-party pads have no device here";

    SDL_Joystick* joystick = Open(device);
    ASSERT_NE(joystick, nullptr);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, int16_t(0.1 * 32767));
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, int16_t(0.6 * 32767));
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, Trigger(0.4));
    Gamepad_PollAll();
    EXPECT_EQ(CallForReal("gamepad_button_count", {4}), 17.0);
    EXPECT_EQ(CallForReal("gamepad_axis_count", {4}), 6.0) << "the sticks, then the trigger axes no button uses";
    EXPECT_EQ(CallForReal("gamepad_button_check", {4, 32769}), 1.0) << "gp_face1 is the a button";
    EXPECT_EQ(CallForReal("gamepad_button_check_pressed", {4, 32769}), 1.0);
    EXPECT_EQ(CallForReal("gamepad_button_check", {4, 32770}), 0.0);
    // Button 32775 is read from the left trigger axis. At 0.4 it stays under the default threshold
    // of 0.5, so it counts as not held.
    EXPECT_EQ(CallForReal("gamepad_button_check", {4, 32775}), 0.0) << "trigger below the threshold";

    // Values inside the dead zone read 0 and the rest is stretched back over the full range: 0.6
    // becomes (0.6 - 0.2) / (1 - 0.2) = 0.5. The tolerance below covers the rounding of 0.6 to a
    // 16-bit axis value.
    CallForReal("gamepad_set_axis_deadzone", {4, 0.2});
    EXPECT_EQ(CallForReal("gamepad_axis_value", {4, 32785}), 0.0) << "0.1 inside the dead zone";
    EXPECT_NEAR(CallForReal("gamepad_axis_value", {4, 32786}), 0.5, 1e-3) << "0.6 scaled past the dead zone";

    // The trigger crossing the threshold is pressed for one poll.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, Trigger(0.6));
    Gamepad_PollAll();
    EXPECT_EQ(CallForReal("gamepad_button_check_pressed", {4, 32775}), 1.0);
    EXPECT_EQ(CallForReal("gamepad_button_check_pressed", {4, 32769}), 0.0) << "a was held already";
    // Nothing changes before this poll, so the trigger is now held in two polls running: the
    // pressed state ends while the held state stays.
    Gamepad_PollAll();
    EXPECT_EQ(CallForReal("gamepad_button_check_pressed", {4, 32775}), 0.0);
    EXPECT_EQ(CallForReal("gamepad_button_check", {4, 32775}), 1.0);

    // Indices outside the table, or a button past the pad, read nothing.
    for (double pad : {-1.0, 12.0, 1e9}) {
        // The three indices are one below the table, the first past its 12 pads, and one far
        // beyond it.
        EXPECT_EQ(CallForReal("gamepad_is_connected", {pad}), 0.0) << pad;
        EXPECT_EQ(CallForReal("gamepad_button_check", {pad, 32769}), 0.0) << pad;
        EXPECT_EQ(CallForReal("gamepad_axis_value", {pad, 32785}), 0.0) << pad;
        EXPECT_EQ(CallForReal("gamepad_set_vibration", {pad, 1, 1}), 0.0) << pad;
    }
    // Pad 4 is connected here, so it is the button number, past its 17 buttons, that must be
    // turned down.
    EXPECT_EQ(CallForReal("gamepad_button_value", {4, 500}), 0.0);
}

TEST_F(Gamepads, RemovalIsALostPadAndTheNextDeviceTakesTheSamePad)
{
    const int first = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    Gamepad_PollAll();
    EXPECT_EQ(TakePadEvents(), (std::vector<PadEvent>{{"gamepad discovered", 4}, {"gamepad discovered", 5}}));

    SDL_JoystickSetVirtualButton(Open(first), SDL_CONTROLLER_BUTTON_A, 1);
    Gamepad_PollAll();
    // Fatal, because the zero expected after the removal proves nothing unless the button was read
    // as held first.
    ASSERT_EQ(CallForReal("gamepad_button_check", {4, 32769}), 1.0);
    // Pulled out between two polls: gone at once, its values zeroed.
    Detach(first);
    Gamepad_PollAll();
    EXPECT_EQ(TakePadEvents(), (std::vector<PadEvent>{{"gamepad lost", 4}}));
    EXPECT_EQ(CallForReal("gamepad_is_connected", {4}), 0.0);
    EXPECT_EQ(CallForReal("gamepad_button_check", {4, 32769}), 0.0);
    EXPECT_EQ(CallForReal("gamepad_button_count", {4}), 0.0);

    // The second controller still holds pad 5, so the newcomer must fill the gap at 4 instead of
    // being added behind it at 6.
    Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    Gamepad_PollAll();
    EXPECT_EQ(TakePadEvents(), (std::vector<PadEvent>{{"gamepad discovered", 4}}));

    // A restart of the game announces the connected pads again.
    Gamepad_RepostConnected();
    // The queue was emptied just above and no poll ran since, so both events can come only from
    // the repost.
    EXPECT_EQ(TakePadEvents(), (std::vector<PadEvent>{{"gamepad discovered", 4}, {"gamepad discovered", 5}}));
}

// The unknown type leaves the device without a controller mapping. Its buttons keep their raw
// numbers 0 to 11 and the hat follows as 12 to 15.
TEST_F(Gamepads, AJoystickWithoutMappingReadsRawButtonsThenItsHatAndTheJoystickQueries)
{
    const int device = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 12, 1);
    SDL_Joystick* joystick = nullptr;
    // This poll has to come before the lookup, which finds only joysticks that are already open.
    Gamepad_PollAll();
    joystick = Open(device);
    ASSERT_NE(joystick, nullptr);
    SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_RIGHT);
    SDL_JoystickSetVirtualButton(joystick, 2, 1);
    SDL_JoystickSetVirtualAxis(joystick, 0, -32768);
    Gamepad_PollAll();
    EXPECT_EQ(CallForReal("gamepad_button_count", {4}), 16.0) << "12 raw, then up, right, down, left";
    EXPECT_EQ(CallForReal("gamepad_button_value", {4, 13}), 1.0) << "the hat pushed right";
    EXPECT_EQ(CallForReal("gamepad_button_value", {4, 12}), 0.0);
    EXPECT_EQ(CallForReal("gamepad_button_check", {4, 32771}), 1.0) << "gp_face3 is raw button 2";

    // The joystick builtins count from 1: joystick 1 is pad 4 here and joystick 2 has no device.
    // Their buttons count from 1 too, so button 3 is raw button 2, while 0 and 33 read as not
    // held. Without a device the hat reads -1 and the direction is the centre, 101.
    struct Case {
        const char* builtin;
        std::vector<double> args;
        double expected;
    } cases[] = {
        {"joystick_exists", {1}, 1},          {"joystick_exists", {2}, 0},
        {"joystick_axes", {1}, 2},            {"joystick_buttons", {1}, 12},
        {"joystick_has_pov", {1}, 1},         {"joystick_check_button", {1, 3}, 1},
        {"joystick_check_button", {1, 0}, 0}, {"joystick_check_button", {1, 33}, 0},
        {"joystick_xpos", {1}, -1},           {"joystick_ypos", {1}, 0},
        {"joystick_pov", {1}, 90},            {"joystick_pov", {2}, -1},
        {"joystick_direction", {1}, 100},     {"joystick_direction", {2}, 101},
    };
    for (const Case& c : cases) EXPECT_EQ(CallForReal(c.builtin, c.args), c.expected) << c.builtin << " " << c.args[0];
    SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_CENTERED);
    // There is no Gamepad_PollAll after the hat moves, so the query has to pick up the new
    // position by itself. A centred hat reads -1, the same as no joystick.
    EXPECT_EQ(CallForReal("joystick_pov", {1}), -1.0);
}

// Axes run from 0 to 65535 with y growing downwards, and the keys are 96 plus the keypad digit:
// the top left corner is 7, so 103. The last two cases pin the edges of the centre: 20000 and
// 44000 still belong to it, 19999 and 44001 give the lower left key, 97.
TEST(JoystickDirection, IsTheKeypadKeyOfTheStickPosition)
{
    struct Case {
        uint32_t x, y;
        int32_t key;
    } cases[] = {{32767, 32767, 101}, {0, 0, 103}, {65535, 0, 105}, {0, 32767, 100},
                 {65535, 65535, 99},  {32767, 65535, 98}, {20000, 44000, 101}, {19999, 44001, 97}};
    for (const Case& c : cases) EXPECT_EQ(Joystick_Direction(c.x, c.y), c.key) << c.x << "," << c.y;
}

TEST(GamepadMappings, ParseWriteBackAndReportWhatCannotBeRead)
{
    BuiltinRegistryScope registry;
    ScopedConsoleCapture output{g_pOutputConsole};
    CallBuiltin("gamepad_add_hardware_mapping_from_string", {MakeText("no commas here")});
    EXPECT_NE(output.Text().find("Unable to parse mapping string - no commas here\n"), std::string::npos);
    CallBuiltin("gamepad_add_hardware_mapping_from_string", {MakeText("0123,Pad,platform:Windows,a:b0")});
    // The bad value q3 costs only its own field: lefttrigger and dpup after it are kept. The empty
    // field then ends the line, so x:b9 never gets in. Writing back uses an order of its own, with
    // lefttrigger ahead of dpup.
    CallBuiltin("gamepad_add_hardware_mapping_from_string",
                {MakeText("4567,Stick,platform:Linux,leftx:q3,dpup:h0.1,lefttrigger:a2,,x:b9")});
    EXPECT_NE(output.Text().find("Unable to parse gamepad mapping value - q3"), std::string::npos);
    RValue text = CallBuiltin("gamepad_get_hardware_mappings", {});
    EXPECT_STREQ(RValue_GetStringPtr(&text),
                 "4567,Stick,platform:linux,lefttrigger:a2,dpup:h0.1,\n0123,Pad,platform:Windows,a:b0,\n")
        << "newest first; a field without a colon ends the reading";
    RValue_Release(&text);

    // A block skips comments and empty lines.
    const std::string block = "# comment\r\n\r\nabcd,One,a:b1\n\nbad line\nef01,Two,b:b2";
    // The result counts the mappings taken from this block, abcd and ef01, not the two already in
    // the list. It also shows that both kinds of line ending work and that the last line needs
    // none.
    EXPECT_EQ(GamepadMapping_ParseBlock(block.data(), block.size()), 2);
    EXPECT_EQ(GamepadMapping_List().front().name, "Two");
    // The list outlives the test, and the next one expects to find exactly its own lines in it.
    GamepadMapping_Clear();
}

// A long mapping file keeps every line, the newest first, as a short one does.
TEST(GamepadMappings, ALongBlockKeepsEveryLineNewestFirst)
{
    constexpr int32_t kLines = 3000;
    std::string block;
    for (int32_t i = 0; i < kLines; ++i)
        block += std::to_string(i) + ",Pad " + std::to_string(i) + ",a:b" + std::to_string(i % 16) + "\n";
    EXPECT_EQ(GamepadMapping_ParseBlock(block.data(), block.size()), kLines);
    ASSERT_EQ(GamepadMapping_List().size(), size_t(kLines));
    // Counts down in step with the list: the first mapping must be number 2999, with button 2999 %
    // 16 = 7, and the last number 0.
    int32_t expected = kLines;
    for (const GamepadMapping& m : GamepadMapping_List()) {
        --expected;
        ASSERT_EQ(m.guid, std::to_string(expected));
        ASSERT_EQ(m.entries[0].index, expected % 16);
    }
    // The leading line break in the expected ending makes sure that a whole line is matched. The
    // platform field is written although the input lines named none.
    const std::string text = GamepadMapping_Text(), oldest = "\n0,Pad 0,platform:Windows,a:b0,\n";
    EXPECT_EQ(text.substr(text.size() - oldest.size()), oldest);
    GamepadMapping_Clear();
}

TEST(GamepadSettings, ThresholdAndDeadZoneOutsideZeroToOneAreRefused)
{
    BuiltinRegistryScope registry;
    ErrorCapture errors;
    Gamepad_Init();
    // Pad 0 needs no connected device for this: its settings can be set and read all the same.
    CallForReal("gamepad_set_button_threshold", {0, 1.5});
    EXPECT_NE(errors.Take().find("Button threshold is outside the accepted range"), std::string::npos);
    CallForReal("gamepad_set_axis_deadzone", {0, -0.1});
    EXPECT_NE(errors.Take().find("Axis dead zone is outside the accepted range"), std::string::npos);
    // Reading the values back shows that a refused call leaves the defaults, 0.5 and 0, in place
    // instead of storing a clamped value such as 1.
    EXPECT_NEAR(CallForReal("gamepad_get_button_threshold", {0}), 0.5, 1e-6);
    EXPECT_EQ(CallForReal("gamepad_get_axis_deadzone", {0}), 0.0);
    Gamepad_End();
}
