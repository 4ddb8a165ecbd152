// The keyboard and mouse checks of the interaction builtins over the input
// tables of a step, and io_clear.
#include <gtest/gtest.h>

#include <vector>

#include "shell/Function_Input.h"
#include "shell/IO_Main.h"
#include "support/BuiltinCall.h"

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
