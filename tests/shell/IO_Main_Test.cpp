// Keyboard and mouse state: scripted message sequences turned into steps.

#include "shell/IO_Main.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "code/Code_Link.h"
#include "code/Code_Main.h"
#include "code/Game_LinkRecord.h"
#include "shell/Run_FrameServices.h"
#include "shell/Run_Services.h"
#include "shell/Window_Main.h"
#include "support/WorldBuilder.h"
#include "world/Event_Lists.h"
#include "world/Event_Passes.h"
#include "world/Event_Perform.h"
#include "world/Variable_GameGlobals.h"
#include "world/World_Services.h"

namespace {

bool s_shiftDown[2];

bool ScriptedKeyDown(int32_t virtualKey)
{
    return (virtualKey == 160 || virtualKey == 161) && s_shiftDown[virtualKey - 160];
}

// One token per message or step, separated by spaces:
//   dN key down, rN auto-repeat key down, uN key up, . step (IO_Update),
//   c activation change (IO_Clear), LN game sets keyboard_lastkey,
//   KN game sets keyboard_key, mN button down, nN button up, w / W wheel up / down.
void Play(const char* script)
{
    for (const char* p = script; *p != '\0';) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        const char op = *p++;
        char* end = nullptr;
        const int32_t n = int32_t(std::strtol(p, &end, 10));
        p = end;
        bool handled = false;
        switch (op) {
        case 'd': IO_KeyDown(n, 0, false); break;
        case 'r': IO_KeyDown(n, 0, true); break;
        case 'u': IO_KeyUp(n, 0); break;
        case '.': IO_Update(); break;
        case 'c': IO_Clear(); break;
        case 'L': IO_SetLastKey(n); break;
        case 'K': IO_SetCurrentKey(n); break;
        case 'm': IO_MouseDown(n, 10, 20); break;
        case 'n': IO_MouseUp(n, 10, 20); break;
        case 'w': IO_WheelUp(0, 0, 0, handled); break;
        case 'W': IO_WheelDown(0, 0, 0, handled); break;
        default: FAIL() << "bad token " << op;
        }
    }
}

std::u16string Typed()
{
    return std::u16string(reinterpret_cast<const char16_t*>(g_InputState.keyboardString));
}

void Type(const std::u16string& text)
{
    for (char16_t c : text) IO_CharInput(c);
}

class Input : public testing::Test {
protected:
    void SetUp() override
    {
        IO_ResetForTests();
        g_IOServices = IOServices{};
        g_IOServices.systemKeyDown = ScriptedKeyDown;
        s_shiftDown[0] = s_shiftDown[1] = false;
        IO_Init();
        IO_Update();  // past the process's first sampling
    }
    void TearDown() override
    {
        g_IOServices = IOServices{};
        IO_ResetForTests();
    }
};

} // namespace

TEST_F(Input, KeyEdgesAcrossSteps)
{
    struct Case {
        const char* script;
        int32_t key;
        bool held, pressed, released;
    } cases[] = {
        {"d65 .", 65, true, true, false},
        // Down and up within one frame: pressed and held for a step, released in the next.
        {"d65 u65 .", 65, true, true, false},
        {"d65 u65 . .", 65, false, false, true},
        {"d65 u65 . . .", 65, false, false, false},
        {"d65 u65 d65 .", 65, true, true, false},    // down again: the release is forgotten
        {"d65 u65 d65 . .", 65, true, false, false},
        {"d65 u65 c .", 65, false, false, false},    // and on an activation change
        {"d65 . .", 65, true, false, false},     // held across steps, pressed once
        {"d65 . r65 .", 65, true, false, false}, // auto-repeat does not press again
        {"d65 . u65 .", 65, false, false, true},
        {"d65 . u65 . .", 65, false, false, false},
        {"u65 .", 65, false, false, true},       // up without a down still releases
        {"d65 . c .", 65, false, false, false},  // activation change forgets held keys
        {"d65 . c r65 .", 65, true, false, false},
        {"d65 c .", 65, false, false, false},    // also what was pending
    };
    for (const Case& c : cases) {
        SetUp();
        Play(c.script);
        EXPECT_EQ(IO_KeyHeld(c.key), c.held) << c.script;
        EXPECT_EQ(IO_KeyPressed(c.key), c.pressed) << c.script;
        EXPECT_EQ(IO_KeyReleased(c.key), c.released) << c.script;
    }
}

TEST_F(Input, KeyCodesOutsideTheTablesAndTheKeyMap)
{
    Play("d300 d-5 .");
    EXPECT_FALSE(IO_AnyKeyHeld());
    EXPECT_FALSE(IO_AnyKeyPressed());
    EXPECT_EQ(IO_GetLastKey(), 0);
    EXPECT_FALSE(IO_KeyHeld(300));
    EXPECT_FALSE(IO_KeyHeld(-1));

    IO_SetKeyMap(65, 66);
    IO_SetKeyMap(67, 400);  // maps into nothing
    IO_SetKeyMap(256, 1);   // ignored
    Play("d65 d67 .");
    EXPECT_TRUE(IO_KeyHeld(66));
    EXPECT_FALSE(IO_KeyHeld(65));
    EXPECT_FALSE(IO_KeyHeld(67));
    EXPECT_EQ(IO_GetLastKey(), 66);
    EXPECT_EQ(IO_GetKeyMap(65), 66);
    EXPECT_EQ(IO_GetKeyMap(300), 300);
    EXPECT_TRUE(IO_AnyKeyHeld());
    Play("u65 .");
    EXPECT_TRUE(IO_KeyReleased(66));
    EXPECT_TRUE(IO_AnyKeyReleased());

    IO_ResetKeyMap();
    EXPECT_EQ(IO_GetKeyMap(65), 65);
    // The key map survives an activation change.
    IO_SetKeyMap(65, 66);
    IO_Clear();
    EXPECT_EQ(IO_GetKeyMap(65), 66);
}

TEST_F(Input, CurrentAndLastKey)
{
    struct Case {
        const char* script;
        int32_t currentKey, lastKey;
    } cases[] = {
        {"d81 d87 . u87 .", 81, 87},           // falls back to Q
        {"d81 d87 . u87 u81 .", 0, 87},
        {"d81 d87 d69 . u69 u87 .", 0, 69},    // one level of fallback only
        {"d81 d87 . u81 .", 87, 87},           // releasing another key keeps the current one
        {"d81 d87 u87 .", 87, 87},             // a tap within one frame is current for its step
        {"d81 d87 u87 . .", 81, 87},
        {"d81 . L5", 81, 5},               // the game's lastkey ...
        {"d81 . L5 .", 0, 5},              // ... makes the current key 0 from the next step
        {"d81 . K70", 70, 81},             // the game's current key lasts one sampling
        {"d81 . K70 .", 81, 81},
        {"d81 . K300", 81, 81},
        {"d81 . c", 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        Play(c.script);
        EXPECT_EQ(IO_GetCurrentKey(), c.currentKey) << c.script;
        EXPECT_EQ(IO_GetLastKey(), c.lastKey) << c.script;
    }
}

TEST_F(Input, ValuesTheGameSetBeforeItsFirstStepCarryOver)
{
    IO_ResetForTests();
    EXPECT_EQ(IO_GetKeyMap(18), 18);  // keys map to themselves before IO_Init too
    IO_Init();
    IO_SetCurrentKey(70);
    IO_SetLastKey(12);
    Play("d65");  // the first sampling starts from the current state
    Play(".");
    EXPECT_EQ(IO_GetCurrentKey(), 70);
    EXPECT_EQ(IO_GetLastKey(), 12);
    EXPECT_FALSE(IO_KeyHeld(65));
    Play("K71 .");  // only the first sampling takes them over
    EXPECT_EQ(IO_GetCurrentKey(), 70);
}

TEST_F(Input, ShiftSidesHaveTheirOwnEdges)
{
    struct Step {
        bool left, right;
        bool leftHeld, leftPressed, leftReleased, rightHeld;
    } steps[] = {
        {true, false, true, true, false, false},
        {true, true, true, false, false, true},
        {false, true, false, false, true, true},
        {false, false, false, false, false, false},
    };
    int n = 0;
    for (const Step& s : steps) {
        s_shiftDown[0] = s.left;
        s_shiftDown[1] = s.right;
        Play(".");
        EXPECT_EQ(IO_KeyHeld(160), s.leftHeld) << "step " << n;
        EXPECT_EQ(IO_KeyPressed(160), s.leftPressed) << "step " << n;
        EXPECT_EQ(IO_KeyReleased(160), s.leftReleased) << "step " << n;
        EXPECT_EQ(IO_KeyHeld(161), s.rightHeld) << "step " << n;
        ++n;
    }
}

TEST_F(Input, TypedCharacters)
{
    struct Case {
        std::u16string typed;
        std::u16string string;
        uint16_t lastChar;
    } cases[] = {
        {u"ab", u"ab", u'b'},
        {u"ab\b", u"a", 8},
        {u"\b", u"", 8},  // backspace on an empty string
        {u"a\r\t\x1b", u"a", 27},
        {u"a\x7f", u"a\x7f", 127},
        {u"\U0001F600", u"\U0001F600", 0xDE00},  // two units, stored as two
    };
    for (const Case& c : cases) {
        SetUp();
        Type(c.typed);
        Play(".");
        EXPECT_EQ(Typed(), c.string);
        EXPECT_EQ(IO_GetLastChar(), c.lastChar);
    }
}

TEST_F(Input, TypedStringRestartsFromItsLastCharacterAtTheCap)
{
    std::u16string full(1022, u'x');
    full += u'y';
    Type(full);
    Play(".");
    EXPECT_EQ(Typed().size(), 1023u);
    Type(u"z");
    Play(".");
    EXPECT_EQ(Typed(), u"yz");

    // A set string keeps its first 1024 characters; typing then restarts it.
    std::string long_(2000, 'a');
    long_[1023] = 'b';
    IO_SetKeyboardString(long_.c_str());
    EXPECT_EQ(std::strlen(IO_GetKeyboardString()), 1024u);
    EXPECT_EQ(g_KeyboardStringLength, 1024);
    Type(u"c");
    Play(".");
    EXPECT_EQ(Typed(), u"bc");

    IO_SetKeyboardString(nullptr);
    Play(".");
    EXPECT_EQ(Typed(), u"");
}

TEST_F(Input, TypingBeforeTheFirstSamplingDoesNotHideLaterTyping)
{
    IO_ResetForTests();
    IO_Init();
    Type(u"a");
    Play(".");  // the process's first sampling: the pending text becomes the current, empty one
    Type(u"bc");
    Play(".");
    EXPECT_EQ(Typed(), u"bc");
}

TEST_F(Input, KeyboardStringAndLastCharInUtf8)
{
    IO_SetKeyboardString("h\xC3\xA9\xE2\x82\xAC");  // h, e acute, euro
    EXPECT_STREQ(IO_GetKeyboardString(), "h\xC3\xA9\xE2\x82\xAC");
    Type(u"!");
    Play(".");
    EXPECT_STREQ(IO_GetKeyboardString(), "h\xC3\xA9\xE2\x82\xAC!");

    IO_SetLastChar("\xE2\x82\xAC" "abc");
    EXPECT_EQ(IO_GetLastChar(), 0x20AC);
    Play(".");
    EXPECT_EQ(IO_GetLastChar(), 0x20AC);  // pending too
    IO_SetLastChar(nullptr);
    EXPECT_EQ(IO_GetLastChar(), 0x20AC);
    IO_SetLastChar("");
    EXPECT_EQ(IO_GetLastChar(), 0);

    Type(u"q");
    IO_Clear();
    Play(".");
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    EXPECT_EQ(IO_GetLastChar(), 0);
}

TEST_F(Input, MouseButtonEdgesAcrossSteps)
{
    struct Case {
        const char* script;
        int32_t button;
        bool held, pressed, released;
        int32_t mouseButton, lastButton;
    } cases[] = {
        {"m1 .", 1, true, true, false, 1, 1},
        // A click within one frame: pressed and down for a step, released in the next.
        {"m1 n1 .", 1, true, true, false, 1, 1},
        {"m1 n1 . .", 1, false, false, true, 0, 1},
        {"m1 n1 . . .", 1, false, false, false, 0, 1},
        {"m1 n1 m1 n1 . .", 1, false, false, true, 0, 1},  // a double click within one frame
        {"m1 n1 c .", 1, false, false, false, 0, 0},
        {"m1 . .", 1, true, false, false, 1, 1},
        {"m2 . n2 .", 2, false, false, true, 0, 2},
        {"m3 m1 . n1 .", 3, true, false, false, 0, 1},  // any release clears the button
        {"m4 m0 .", 1, false, false, false, 0, 0},
        {"m1 . c .", 1, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        Play(c.script);
        EXPECT_EQ(IO_MouseButtonDown(c.button, 0), c.held) << c.script;
        EXPECT_EQ(IO_MouseButtonPressed(c.button, 0), c.pressed) << c.script;
        EXPECT_EQ(IO_MouseButtonReleased(c.button, 0), c.released) << c.script;
        EXPECT_EQ(IO_GetMouseButton(0), c.mouseButton) << c.script;
        EXPECT_EQ(IO_GetMouseLastButton(0), c.lastButton) << c.script;
    }
}

TEST_F(Input, WheelLastsOneStep)
{
    bool handled = false;
    IO_WheelUp(0, 0, 0, handled);
    EXPECT_TRUE(handled);
    Play(".");
    EXPECT_TRUE(IO_GetMouseWheelUp(0));
    EXPECT_FALSE(IO_GetMouseWheelDown(0));
    Play("W .");
    EXPECT_FALSE(IO_GetMouseWheelUp(0));
    EXPECT_TRUE(IO_GetMouseWheelDown(0));
    Play(".");
    EXPECT_FALSE(IO_GetMouseWheelDown(0));
    EXPECT_FALSE(IO_GetMouseWheelUp(10));
}

TEST_F(Input, MouseSettersAndDevicesOutOfRange)
{
    Play("m2 .");
    for (int32_t ignored : {0, -1, 4})
        IO_SetMouseButton(ignored, 0);
    EXPECT_EQ(IO_GetMouseButton(0), 2);
    IO_SetMouseLastButton(-1, 0);
    EXPECT_EQ(IO_GetMouseLastButton(0), 2);
    IO_SetMouseButton(3, 4);
    EXPECT_EQ(IO_GetMouseButton(4), 3);
    IO_SetMouseButton(3, 10);
    EXPECT_EQ(IO_GetMouseButton(10), 0);
    EXPECT_EQ(IO_GetMouseButton(-1), 0);
    EXPECT_FALSE(IO_MouseButtonDown(2, 10));
    EXPECT_FALSE(IO_MouseButtonDown(0, 0));

    IO_ClearMouseButton(2, 0);
    EXPECT_FALSE(IO_MouseButtonDown(2, 0));
    Play(".");  // cleared in the pending state as well
    EXPECT_FALSE(IO_MouseButtonDown(2, 0));
}

TEST_F(Input, ClearKeyForgetsTheKeyInBothStates)
{
    Play("d65 d66 .");
    IO_ClearKey(65);
    IO_ClearKey(999);
    EXPECT_FALSE(IO_KeyHeld(65));
    Play(".");
    EXPECT_FALSE(IO_KeyHeld(65));
    EXPECT_TRUE(IO_KeyHeld(66));
}

TEST_F(Input, PointerAndTouchEntryZero)
{
    IO_MouseMove(-3, 40);
    IO_MouseDown(1, 5, 6);
    IO_CopyTouchPoints();
    EXPECT_EQ(g_TouchPoints[0].state, kIOTouchDown);
    EXPECT_EQ(g_TouchPoints[0].x, 5);
    EXPECT_EQ(IO_GetMouseX(0), 0);  // not before the step
    Play(".");
    EXPECT_EQ(IO_GetMouseX(0), -3);
    EXPECT_EQ(IO_GetMouseY(0), 40);
    EXPECT_EQ(IO_GetMouseX(10), 0);
    IO_CopyTouchPoints();
    EXPECT_EQ(g_TouchPoints[0].x, -3);  // follows the pointer at each sampling
    EXPECT_EQ(g_TouchPoints[0].y, 40);
    IO_MouseUp(1, 7, 8);
    IO_CopyTouchPoints();
    EXPECT_EQ(g_TouchPoints[0].state, 0);
    EXPECT_EQ(g_TouchPoints[0].x, 7);

    // A tap within one frame touches for the frame that samples it, as the
    // main loop copies the table before each frame's sampling.
    IO_MouseDown(1, 9, 9);
    IO_MouseUp(1, 9, 9);
    IO_CopyTouchPoints();
    EXPECT_EQ(g_TouchPoints[0].state, kIOTouchDown);
    Play(".");
    IO_CopyTouchPoints();
    EXPECT_EQ(g_TouchPoints[0].state, 0);
}

TEST_F(Input, LaterInputPartsAreCalledInTheirOrder)
{
    static std::vector<std::string> s_calls;
    static bool s_playback;
    s_calls.clear();
    s_playback = false;
    g_IOServices.playbackReadFrame = [] {
        s_calls.push_back("playback");
        return s_playback;
    };
    g_IOServices.pollGamepads = [] { s_calls.push_back("gamepads"); };
    g_IOServices.updateVirtualButtons = [] { s_calls.push_back("buttons"); };
    g_IOServices.recordWriteFrame = [] { s_calls.push_back("record"); };
    g_IOServices.systemCursor = [](int32_t& x, int32_t& y) {
        x = 300;
        y = 400;
        return true;
    };

    Play("d65 .");
    EXPECT_EQ(s_calls, (std::vector<std::string>{"playback", "gamepads", "buttons", "record"}));
    EXPECT_EQ(g_InputState.cursorScreenX, 300);

    // Playback replaces the live sampling: what is pending stays pending.
    s_calls.clear();
    s_playback = true;
    Play("u65 .");
    EXPECT_EQ(s_calls, (std::vector<std::string>{"playback", "record"}));
    EXPECT_FALSE(IO_KeyPressed(65));  // edges of the last step are gone
    EXPECT_TRUE(IO_KeyHeld(65));
    s_playback = false;
    Play(".");
    EXPECT_TRUE(IO_KeyReleased(65));
}

// ---------------------------------------------------------------------------
// The seams: the world's event passes and builtin variables read the state.

namespace {

int32_t s_keyPresses = 0;
int32_t s_keyHolds = 0;

void fsl_press(CInstance*, CInstance*)
{
    ++s_keyPresses;
}

void fsl_hold(CInstance*, CInstance*)
{
    ++s_keyHolds;
}

LinkCodeEntry s_codeTable[] = {
    {"fsl_press", {fsl_press}},
    {"fsl_hold", {fsl_hold}},
};

class InputSeams : public Input {
protected:
    void SetUp() override
    {
        Input::SetUp();
        m_record.codeCount = 2;
        m_record.codeTable = s_codeTable;
        m_record.callStackHead = &m_head;
        Code_SetLinkRecord(&m_record);
        World_Build({{"obj_player", -100}});
        Event_InstallPerformer();
        IO_InstallServices();
        s_keyPresses = s_keyHolds = 0;
    }
    void TearDown() override
    {
        Event_SetInput(nullptr);
        RunFrameServices_Reset();
        g_RunServices = RunServices{};
        Window_ResetForTests();
        g_GlobalVariableServices = GlobalVariableServices{};
        World_SetEventPerformer(nullptr);
        Object_FreeEventLists();
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_Free();
        Code_SetLinkRecord(nullptr);
        Input::TearDown();
    }
    static void Give(int32_t type, int32_t subtype, int32_t code)
    {
        CEvent*& slot = *CObject_EventSlot(Object_Get(0), type, subtype);
        if (slot == nullptr) slot = new CEvent();
        slot->SetCode(code);
    }

    CallFrame* m_head = nullptr;
    GameLinkRecord m_record{};
};

} // namespace

TEST_F(InputSeams, KeyPressHandlerFiresOnceWhileTheKeyIsHeld)
{
    Give(EVENT_KEYPRESS, 65, 0);
    Give(EVENT_KEYBOARD, 65, 1);
    Object_RebuildEventLists();
    World_AddToRoom(100001, 0);

    IO_KeyDown(65, 0, false);
    Event_KeyboardPass();  // nothing reaches the passes before the step
    EXPECT_EQ(s_keyPresses, 0);
    for (int step = 0; step < 3; ++step) {
        g_RunFrameServices.ioUpdate();
        Event_KeyboardPass();
    }
    EXPECT_EQ(s_keyPresses, 1);
    EXPECT_EQ(s_keyHolds, 3);
}

TEST_F(InputSeams, BuiltinVariablesAndRoomSwitchReachTheState)
{
    Play("d81 m3 .");
    IO_CharInput(u'k');
    Play(".");
    GlobalVariableServices& v = g_GlobalVariableServices;
    EXPECT_EQ(v.keyHeld(), 81);
    EXPECT_EQ(v.lastKey(), 81);
    EXPECT_EQ(v.mouseButton(), 3);
    EXPECT_EQ(v.mouseLastButton(), 3);
    EXPECT_EQ(v.lastChar(), u'k');
    EXPECT_STREQ(v.typedText(), "k");

    v.setTypedText("xyz");
    v.setLastChar(u'q');
    v.setMouseButton(1);
    EXPECT_STREQ(IO_GetKeyboardString(), "xyz");
    EXPECT_EQ(IO_GetLastChar(), u'q');
    EXPECT_EQ(IO_GetMouseButton(0), 1);

    // mouse_x / mouse_y: the pointer through the window into the room.
    Run_Room->m_Width = 320;
    Run_Room->m_Height = 240;
    Window_RecordClientSize(640, 480);
    IO_MouseMove(100, 50);
    Play(".");
    EXPECT_EQ(v.mouseRoomX(), 50);
    EXPECT_EQ(v.mouseRoomY(), 25);

    g_RunFrameServices.clearInput();
    EXPECT_EQ(v.keyHeld(), 0);
    EXPECT_STREQ(v.typedText(), "");
    EXPECT_EQ(g_RunServices.startInput, &IO_Init);
    EXPECT_EQ(g_RunServices.endInput, &IO_End);
}
