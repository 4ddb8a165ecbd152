// The keyboard and mouse checks of the interaction builtins over the input
// tables of a step, the key map, the wheel, clearing input, and the names
// that only store a setting or answer a fixed value here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Console.h"
#include "platform/Platform_Window.h"
#include "shell/Function_Input.h"
#include "shell/Function_Splash.h"
#include "shell/IO_Main.h"
#include "shell/Window_Main.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"

namespace {

class InputChecks : public testing::Test {
protected:
    void SetUp() override
    {
        IO_ResetForTests();
        g_IOServices = IOServices{};
        IO_Init();
        IO_Update();
    }
    void TearDown() override
    {
        g_IOServices = IOServices{};
        IO_ResetForTests();
    }
    BuiltinRegistryScope registry;
};

} // namespace

// Key 0 asks that no key has the state, key 1 that some key has it; 2 to 255
// are the keys themselves and any other number none.
TEST_F(InputChecks, KeysAndTheAnyKeyCodes)
{
    IO_KeyDown('W', 0, false);
    IO_Update();
    struct Case {
        const char* builtin;
        double key;
        double expected;
    } cases[] = {
        {"keyboard_check", 'W', 1},          {"keyboard_check", 'S', 0},
        {"keyboard_check", 1, 1},            {"keyboard_check", 0, 0},
        {"keyboard_check", 256, 0},          {"keyboard_check", -1, 0},
        {"keyboard_check_pressed", 'W', 1},  {"keyboard_check_pressed", 1, 1},
        {"keyboard_check_released", 'W', 0}, {"keyboard_check_released", 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(CallForReal(c.builtin, {c.key}), c.expected) << c.builtin << " " << c.key;
    EXPECT_TRUE(Keyboard_Check('W'));
    EXPECT_FALSE(Keyboard_Check(0));

    // The next step: held, no longer pressed; then released.
    IO_Update();
    EXPECT_EQ(CallForReal("keyboard_check_pressed", {'W'}), 0.0);
    EXPECT_EQ(CallForReal("keyboard_check", {'W'}), 1.0);
    IO_KeyUp('W', 0);
    IO_Update();
    EXPECT_EQ(CallForReal("keyboard_check_released", {'W'}), 1.0);
    EXPECT_EQ(CallForReal("keyboard_check", {1}), 0.0);
    EXPECT_EQ(CallForReal("keyboard_check", {0}), 1.0);
}

TEST_F(InputChecks, MouseButtonsAndClearing)
{
    IO_MouseDown(1, 10, 20);
    IO_Update();
    struct Case {
        double button, expected;
    } cases[] = {{1, 1}, {2, 0}, {3, 0}, {-1, 1}, {0, 0}, {4, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CallForReal("mouse_check_button", {c.button}), c.expected) << "button " << c.button;

    IO_KeyDown('A', 0, false);
    IO_Update();
    CallForReal("io_clear", {});
    EXPECT_EQ(CallForReal("keyboard_check", {'A'}), 0.0);
    EXPECT_EQ(CallForReal("keyboard_check_pressed", {1}), 0.0);
    EXPECT_EQ(CallForReal("mouse_check_button", {1}), 0.0);
    EXPECT_EQ(CallForReal("mouse_check_button", {0}), 1.0);
}

TEST(ExtensionStub, AnswersTheRealZeroWhateverItIsGiven)
{
    BuiltinRegistryScope registry;
    EXPECT_EQ(CallForReal("extension_stubfunc_real", {300, 5}), 0.0);
    EXPECT_EQ(CallForReal("extension_stubfunc_real", {}), 0.0);
}

// Edges of the system mouse through both spellings; the other pointer
// devices are never fed here, so only "no button" holds for them.
// action_if_mouse: 1 to 3 ask for the button held or let go this step, any
// other number for no button held.
TEST_F(InputChecks, TheMouseConditionAction)
{
    struct Step {
        const char* what;
        double expected[5];  // for 0, 1, 2, 3 and 7
    };
    const auto expect = [](const Step& step) {
        const double buttons[5] = {0, 1, 2, 3, 7};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(CallForReal("action_if_mouse", {buttons[i]}), step.expected[i])
                << step.what << ", button " << buttons[i];
    };
    expect({"nothing held", {1, 0, 0, 0, 1}});
    IO_MouseDown(2, 0, 0);
    IO_Update();
    expect({"right held", {0, 0, 1, 0, 0}});
    IO_MouseUp(2, 0, 0);
    IO_Update();
    expect({"right let go", {1, 0, 1, 0, 1}});
    IO_Update();
    expect({"a step later", {1, 0, 0, 0, 1}});
}

TEST_F(InputChecks, MouseEdgesAndOtherPointerDevices)
{
    IO_MouseDown(2, 5, 5);
    IO_Update();
    struct Case {
        const char* builtin;
        std::vector<double> args;
        double expected;
    } cases[] = {
        {"mouse_check_button_pressed", {2}, 1},          {"mouse_check_button_pressed", {1}, 0},
        {"mouse_check_button_released", {0}, 1},         {"device_mouse_check_button_pressed", {0, 2}, 1},
        {"Tavi_MouseCheckButton", {0, -1}, 1},           {"device_mouse_check_button", {3, 1}, 0},
        {"device_mouse_check_button", {3, -1}, 0},       {"device_mouse_check_button", {3, 0}, 1},
        {"device_mouse_check_button", {10, 0}, 1},       {"device_mouse_check_button_released", {-1, 0}, 1},
        {"keyboard_check_direct", {'A'}, 0},             {"keyboard_check_direct", {100000}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallForReal(c.builtin, c.args), c.expected) << c.builtin << " " << c.args[0];
    IO_MouseUp(2, 5, 5);
    IO_Update();
    EXPECT_EQ(CallForReal("mouse_check_button_released", {2}), 1.0);
    EXPECT_EQ(CallForReal("device_mouse_check_button_released", {0, 2}), 1.0);
    EXPECT_EQ(CallForReal("mouse_check_button_pressed", {2}), 0.0);
}

namespace {

// A message as the window procedure gets it from the pump.
void WindowMessage(PlatformWindowEvent event, int key, int wheelDelta = 0)
{
    PlatformWindowMessage m;
    m.event = event;
    m.key = key;
    m.wheelDelta = wheelDelta;
    MainWindowProc(m);
}

} // namespace

// The map turns the window's key into another code before any table sees
// it: the mapped key is checked under its new code only, until the map is
// unset.
TEST_F(InputChecks, TheKeyMapChangesWhatTheChecksSee)
{
    CallForReal("keyboard_set_map", {'A', 37});
    EXPECT_EQ(CallForReal("keyboard_get_map", {'A'}), 37.0);
    WindowMessage(PlatformWindowEvent::KeyDown, 'A');
    IO_Update();
    EXPECT_EQ(CallForReal("keyboard_check", {37}), 1.0);
    EXPECT_EQ(CallForReal("keyboard_check_pressed", {37}), 1.0);
    EXPECT_EQ(CallForReal("keyboard_check", {'A'}), 0.0);
    WindowMessage(PlatformWindowEvent::KeyUp, 'A');
    IO_Update();
    EXPECT_EQ(CallForReal("keyboard_check_released", {37}), 1.0);

    CallForReal("keyboard_unset_map", {});
    EXPECT_EQ(CallForReal("keyboard_get_map", {'A'}), 'A');
    WindowMessage(PlatformWindowEvent::KeyDown, 'A');
    IO_Update();
    EXPECT_EQ(CallForReal("keyboard_check", {'A'}), 1.0);
    EXPECT_EQ(CallForReal("keyboard_check", {37}), 0.0);
}

// Clearing takes a key or button out of the pending state too, so the next
// step does not bring it back while it is still held down.
TEST_F(InputChecks, ClearingForgetsHeldKeysAndButtons)
{
    IO_KeyDown('A', 0, false);
    IO_KeyDown('B', 0, false);
    for (int32_t button : {1, 2, 3}) IO_MouseDown(button, 4, 4);
    IO_Update();

    CallForReal("keyboard_clear", {'A'});
    CallForReal("mouse_clear", {2});
    IO_Update();
    EXPECT_EQ(CallForReal("keyboard_check", {'A'}), 0.0);
    EXPECT_EQ(CallForReal("keyboard_check", {'B'}), 1.0);
    EXPECT_EQ(CallForReal("mouse_check_button", {2}), 0.0);
    EXPECT_EQ(CallForReal("mouse_check_button", {1}), 1.0);

    CallForReal("mouse_clear", {-1});
    IO_Update();
    EXPECT_EQ(CallForReal("mouse_check_button", {-1}), 0.0) << "-1 clears all three";
    EXPECT_EQ(CallForReal("keyboard_check", {'B'}), 1.0);
}

TEST_F(InputChecks, AWheelTurnReachesTheWheelChecksOnce)
{
    struct Case {
        int delta;
        double up, down;
    } cases[] = {{120, 1, 0}, {-240, 0, 1}};
    for (const Case& c : cases) {
        WindowMessage(PlatformWindowEvent::MouseWheel, 0, c.delta);
        IO_Update();
        EXPECT_EQ(CallForReal("mouse_wheel_up", {}), c.up) << c.delta;
        EXPECT_EQ(CallForReal("mouse_wheel_down", {}), c.down) << c.delta;
        IO_Update();
        EXPECT_EQ(CallForReal("mouse_wheel_up", {}), 0.0) << c.delta << ", the step after";
        EXPECT_EQ(CallForReal("mouse_wheel_down", {}), 0.0) << c.delta << ", the step after";
    }
}

// Names with no device or dialog behind them here: the answer each gives, the
// line it leaves on the debug console, and whether it forgets the input held
// (as a window shown over the game would). Out-of-range keys change nothing.
TEST_F(InputChecks, NamesWithoutADeviceOrDialogHere)
{
    struct Case {
        const char* builtin;
        std::vector<RValue> args;
        const char* answer;
        const char* logged;  // "" for nothing
        bool clearsInput;
    } cases[] = {
        {"gpio_set", {MakeReal(1), MakeReal(1)}, "undefined", "", false},
        {"gpio_get", {MakeReal(1)}, "undefined", "", false},
        {"F_GPIO_Set_Function", {MakeReal(1), MakeReal(1)}, "undefined", "", false},
        {"browser_input_capture", {MakeReal(1)}, "undefined", "", false},
        {"device_mouse_dbclick_enable", {MakeReal(0)}, "undefined", "", false},
        {"io_handle", {}, "undefined", "", false},
        {"keyboard_set_map", {MakeReal(300), MakeReal(5)}, "undefined", "", false},
        {"keyboard_get_map", {MakeReal(300)}, "300", "", false},
        {"keyboard_get_map", {MakeReal(-1)}, "-1", "", false},
        {"keyboard_clear", {MakeReal(300)}, "undefined", "", false},
        {"mouse_clear", {MakeReal(4)}, "undefined", "", false},
        {"load_info", {MakeText("info.txt")}, "0", "load_info(str) not supported\n", false},
        {"show_info", {}, "undefined", "show_info(str) not supported\n", true},
        {"show_message_ext", {MakeText("m"), MakeText("a"), MakeText("b"), MakeText("c")}, "1",
         "show_message_ext(str,but1,but2,but3) not impleneted\n", true},
        {"show_menu", {MakeText("a|b"), MakeReal(0)}, "0", "show_menu(str,default) not implemented.\n", true},
        {"show_menu_pos", {MakeReal(0), MakeReal(0), MakeText("a|b"), MakeReal(0)}, "0",
         "show_menu_pos(X,Y,str,default) not implemented.\n", true},
        {"get_color", {MakeReal(255)}, "0", "get_color(def) is not implemented\n", true},
        {"get_directory", {MakeText("")}, "''", "get_directory(dname) not implemented.\n", true},
        {"get_directory_alt", {MakeText("Pick"), MakeText("/")}, "''",
         "get_directory_alt(capt,root) not implemented.\n", true},
        {"message_alpha", {MakeReal(0.5)}, "undefined", "message_alpha(alpha) not impleneted\n", false},
        {"message_size", {MakeReal(1), MakeReal(2)}, "undefined", "message_size(w,h)not impleneted\n", false},
    };
    for (Case& c : cases) {
        IO_KeyDown('Q', 0, false);
        IO_Update();
        ScopedConsoleCapture debug(g_pDebugConsole);
        EXPECT_EQ(CallAndDescribe(c.builtin, std::move(c.args)), c.answer) << c.builtin;
        EXPECT_EQ(debug.Text(), c.logged) << c.builtin;
        EXPECT_EQ(CallForReal("keyboard_check", {'Q'}), c.clearsInput ? 0.0 : 1.0) << c.builtin;
    }
    for (double key : {300.0, -1.0}) EXPECT_EQ(IO_GetKeyMap(int32_t(key)), int32_t(key));
}

TEST_F(InputChecks, ShowErrorReportsTheTextFatalOrNot)
{
    ErrorCapture errors;
    CallBuiltin("show_error", {MakeText("the hull cracked"), MakeReal(0)});
    EXPECT_EQ(g_PendingRoomChange, kRoomChangeNone);
    EXPECT_NE(errors.Take().find("the hull cracked"), std::string::npos);
    CallBuiltin("show_error", {MakeText("the core melted"), MakeReal(1)});
    EXPECT_EQ(g_PendingRoomChange, kRoomChangeErrorEnd) << "an abort ends the run";
    EXPECT_NE(errors.Take().find("the core melted"), std::string::npos);
}

// Nothing is shown; the settings keep what the game set, and the shows keep
// their full-screen flag (main is its opposite) and forget the input held.
TEST_F(InputChecks, SplashBuiltinsStoreTheirSettings)
{
    const SplashSettings saved = g_SplashSettings;
    CallBuiltin("splash_set_caption", {MakeText("Orbit")});
    CallForReal("splash_set_size", {800, 600});
    CallForReal("splash_set_scale", {2.5});
    CallForReal("splash_set_color", {0x00FF00});
    CallForReal("splash_set_stop_key", {0});
    CallForReal("splash_set_border", {0});
    EXPECT_EQ(g_SplashSettings.caption, "Orbit");
    EXPECT_EQ(g_SplashSettings.width, 800);
    EXPECT_EQ(g_SplashSettings.height, 600);
    EXPECT_EQ(g_SplashSettings.scale, 2.5);
    EXPECT_EQ(g_SplashSettings.colour, 0x00FF00);
    EXPECT_FALSE(g_SplashSettings.stopKey);
    EXPECT_FALSE(g_SplashSettings.border);
    EXPECT_TRUE(g_SplashSettings.stopMouse);

    IO_KeyDown('Q', 0, false);
    IO_Update();
    CallBuiltin("show_text", {MakeText("intro.txt"), MakeReal(1), MakeReal(0xFF), MakeReal(0)});
    EXPECT_TRUE(g_SplashSettings.fullscreen);
    EXPECT_FALSE(g_SplashSettings.main);
    EXPECT_EQ(g_SplashSettings.colour, 0xFF);
    EXPECT_EQ(CallForReal("keyboard_check", {'Q'}), 0.0);
    CallBuiltin("show_video", {MakeText("intro.ogv"), MakeReal(0), MakeReal(0)});
    EXPECT_FALSE(g_SplashSettings.fullscreen);
    EXPECT_TRUE(g_SplashSettings.main);
    g_SplashSettings = saved;
}

// The names of both runtime models have their routines in either: a game of
// the newer model reads the mouse and clears input too.
TEST_F(InputChecks, TheNewerModelHasTheSharedNamesToo)
{
    Builtins_RegisterAll(true);
    IO_MouseDown(1, 2, 2);
    IO_KeyDown('A', 0, false);
    IO_Update();
    EXPECT_EQ(CallForReal("mouse_check_button", {1}), 1.0);
    EXPECT_EQ(CallForReal("mouse_check_button_pressed", {1}), 1.0);
    CallForReal("io_clear", {});
    EXPECT_EQ(CallForReal("mouse_check_button", {1}), 0.0);
    EXPECT_EQ(CallForReal("keyboard_check", {'A'}), 0.0);
}
