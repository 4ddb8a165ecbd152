// A real main window on the offscreen video driver: its size, the device made
// on it, and system events arriving through the pump as window messages.

#include "shell/Window_Main.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Shell_Services.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "platform/Platform_GL.h"
#include "platform/Platform_Window.h"
#include "shell/GameData_Header.h"
#include "shell/IO_Main.h"
#include "shell/Option_Main.h"
#include "shell/Run_Frame.h"
#include "shell/Run_FrameServices.h"
#include "support/BuiltinCall.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

namespace {

// Drives a real window with made-up system events and checks what comes out at several depths: the
// raw window messages, the pending input state, the size of the back buffer and the room point
// under the pointer. The fixture makes a fresh 320 by 200 window for each test and skips where
// there is no video driver. Events are queued first and take effect when the messages are pumped;
// size changes then need Run_ApplyPendingDisplayChange before the device follows. This list is
// shared between the capturing handler and the fixture. Tests that change global options, flags or
// services save them and put them back.
std::vector<PlatformWindowMessage> s_messages;

// Stands in for MainWindowProc while Deliver pumps. The handler gets nothing but the message, so
// the result goes to the file-level list.
void Capture(const PlatformWindowMessage& message)
{
    s_messages.push_back(message);
}

class WindowMainGL : public testing::Test {
protected:
    void SetUp() override
    {
        Window_ResetForTests();
        IO_ResetForTests();
        IO_ResetKeyMap();
        s_messages.clear();
        // Creating the window has to happen with headless mode off, so the flag's old value is
        // kept for TearDown.
        m_headless = g_Headless;
        g_Headless = false;
        ASSERT_TRUE(CreateMainWindow(320, 200));
        // Creation can succeed and still leave no window handle; that counts as a machine without
        // a video driver, not as a failure. TearDown runs after a skip too, so g_Headless is
        // restored either way.
        if (Window_Handle() == nullptr) GTEST_SKIP() << "no video driver: " << Platform_Window_LastError();
    }
    void TearDown() override
    {
        Window_ResetForTests();
        IO_ResetForTests();
        g_Headless = m_headless;
    }

    // Queues the event and pumps until its messages arrived.
    std::vector<PlatformWindowMessage> Deliver(const PlatformTestEvent& event)
    {
        s_messages.clear();
        Platform_Window_SetHandler(Capture);
        EXPECT_TRUE(Platform_Window_PushTestEvent(Window_Handle(), event));
        Window_PumpMessages();
        // Puts the real window procedure back, so that pumps outside Deliver reach the game's
        // input state again.
        Platform_Window_SetHandler(MainWindowProc);
        // Returned by value, so a caller can hold one result while the next Deliver clears the
        // list.
        return s_messages;
    }

    bool m_headless = false;
};

PlatformTestEvent KeyEvent(PlatformTestEvent::Kind kind, const char* name, int modifiers = 0)
{
    PlatformTestEvent e;
    e.kind = kind;
    e.keyName = name;
    e.modifiers = modifiers;
    return e;
}

TEST_F(WindowMainGL, TheWindowHasTheRoomSizeAndTheDeviceDrawsIntoIt)
{
    EXPECT_EQ(Window_GetClientWidth(), 320);
    EXPECT_EQ(Window_GetClientHeight(), 200);
    // The last argument carries the device flags; 0 asks for a window, where the pointer test
    // below passes kGR_FlagFullScreen.
    ASSERT_TRUE(GR_D3D_Init(Window_Handle(), 320, 200, 0));
    ASSERT_NE(GR_Device(), nullptr);
    EXPECT_TRUE(GR_D3D_StartFrame());
    EXPECT_TRUE(GR_D3D_EndFrame(true));
    GR_D3D_ReleaseResources();
}

TEST_F(WindowMainGL, KeysArriveWithTheirVirtualKeyNumbers)
{
    // Left and right Alt share number 18 and differ just in the extended flag, which is also set
    // for the right Ctrl and the Up arrow. Return, Backspace and Escape type a control character
    // as well, equal to their key number.
    struct Case {
        const char* name;
        int key;
        bool extended;
        int character;  // the control character the press also types; 0 none
    } cases[] = {
        {"A", 65, false, 0},         {"7", 55, false, 0},          {"F4", 115, false, 0},
        {"Left Alt", 18, false, 0},  {"Right Alt", 18, true, 0},   {"Right Ctrl", 17, true, 0},
        {"Left Shift", 16, false, 0}, {"Up", 38, true, 0},         {"Keypad 5", 101, false, 0},
        {"Return", 13, false, 13},   {"Backspace", 8, false, 8},   {"Escape", 27, false, 27},
        {";", 186, false, 0},
    };
    for (const Case& c : cases) {
        const auto down = Deliver(KeyEvent(PlatformTestEvent::KeyDown, c.name, kPlatformModShift));
        // Shift is held, yet A and 7 give one message: a key event brings no printable character,
        // since those come from Text events. A key with a control character gives two, KeyDown
        // first and Char second.
        ASSERT_EQ(down.size(), c.character ? 2u : 1u) << c.name;
        EXPECT_EQ(down[0].event, PlatformWindowEvent::KeyDown) << c.name;
        EXPECT_EQ(down[0].key, c.key) << c.name;
        EXPECT_EQ(down[0].extended, c.extended) << c.name;
        EXPECT_EQ(down[0].modifiers, kPlatformModShift) << c.name;
        if (c.character) {
            EXPECT_EQ(down[1].event, PlatformWindowEvent::Char) << c.name;
            EXPECT_EQ(down[1].character, c.character) << c.name;
        }
        const auto up = Deliver(KeyEvent(PlatformTestEvent::KeyUp, c.name));
        ASSERT_EQ(up.size(), 1u) << c.name;
        EXPECT_EQ(up[0].event, PlatformWindowEvent::KeyUp) << c.name;
        EXPECT_EQ(up[0].key, c.key) << c.name;
    }
}

TEST_F(WindowMainGL, TextArrivesAsUtf16Units)
{
    PlatformTestEvent text;
    text.kind = PlatformTestEvent::Text;
    text.text = "a\xC3\xA9\xF0\x9F\x98\x80";  // a, e acute, a character beyond the basic plane
    std::vector<int> units;
    for (const PlatformWindowMessage& m : Deliver(text)) {
        EXPECT_EQ(m.event, PlatformWindowEvent::Char);
        units.push_back(m.character);
    }
    // The last character is U+1F600, four bytes in UTF-8. Less 0x10000 it is 0xF600; the upper ten
    // bits, 0x3D, give 0xD83D and the lower ten, 0x200, give 0xDE00. So seven bytes arrive as four
    // Char messages.
    EXPECT_EQ(units, (std::vector<int>{0x61, 0xE9, 0xD83D, 0xDE00}));
}

TEST_F(WindowMainGL, MouseAndWindowEventsArriveAsMessages)
{
    PlatformTestEvent e;
    e.kind = PlatformTestEvent::MouseDown;
    e.button = 3;
    e.x = 12;
    e.y = 34;
    auto got = Deliver(e);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].event, PlatformWindowEvent::MouseDown);
    EXPECT_EQ(got[0].button, 3) << "the middle button";
    EXPECT_EQ(got[0].x, 12);
    EXPECT_EQ(got[0].y, 34);

    // A fresh event, so that the button and position of the one before do not carry over.
    e = PlatformTestEvent{};
    e.kind = PlatformTestEvent::Wheel;
    e.wheel = -2;
    got = Deliver(e);
    ASSERT_EQ(got.size(), 1u);
    // One wheel step counts 120, and the sign is kept: -2 steps give -240.
    EXPECT_EQ(got[0].wheelDelta, -240);

    e = PlatformTestEvent{};
    e.kind = PlatformTestEvent::Resize;
    e.width = 640;
    e.height = 400;
    got = Deliver(e);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].event, PlatformWindowEvent::Size);
    EXPECT_EQ(got[0].width, 640);
    EXPECT_EQ(got[0].height, 400);

    e = PlatformTestEvent{};
    e.kind = PlatformTestEvent::Close;
    got = Deliver(e);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].event, PlatformWindowEvent::Close);
}

TEST_F(WindowMainGL, ThePumpFeedsTheWindowProcedure)
{
    Shell_MarkMainThread();
    // Win32_PumpMessages reaches the window through this hook. Unlike in Deliver, MainWindowProc
    // stays the handler here, so the events end up in g_PendingInputState.
    Shell_SetMessagePump(Window_PumpMessages);
    ASSERT_TRUE(Platform_Window_PushTestEvent(Window_Handle(), KeyEvent(PlatformTestEvent::KeyDown, "Right Alt")));
    PlatformTestEvent move;
    move.kind = PlatformTestEvent::MouseMove;
    move.x = 100;
    move.y = 50;
    ASSERT_TRUE(Platform_Window_PushTestEvent(Window_Handle(), move));
    // Both events are already queued, so one pump has to handle the key and the mouse move.
    Win32_PumpMessages();
    Shell_SetMessagePump(nullptr);
    EXPECT_TRUE(g_PendingInputState.held[18]);
    // The right Alt marks two entries: 18, the number shared by both Alt keys, and 165, the one
    // for the right key alone.
    EXPECT_TRUE(g_PendingInputState.held[165]);
    EXPECT_EQ(g_PendingInputState.mouseX, 100);
    EXPECT_EQ(g_PendingInputState.mouseY, 50);
}

TEST_F(WindowMainGL, TheCursorHidesWhileTheGameSaysNotToShowIt)
{
    const GameOptions saved = g_GameOptions;
    // The window is made before the game's options are read.
    g_GameOptions.showCursor = true;
    // Cursor 0 is shown here and hidden in the loop below, so the option decides and not the
    // cursor number.
    Window_SetCursor(0);
    EXPECT_TRUE(Platform_Window_CursorShown());
    g_GameOptions.showCursor = false;
    for (int32_t cursor : {-1, 0, -3}) {  // the game's start, its end, a cursor it asks for
        Window_SetCursor(cursor);
        EXPECT_FALSE(Platform_Window_CursorShown()) << cursor;
        // Hiding does not lose the number: the cursor last asked for can still be read back.
        EXPECT_EQ(Window_GetCursor(), cursor);
    }
    g_GameOptions = saved;
}

TEST_F(WindowMainGL, AGameLargerThanTheScreenShrinksKeepingItsProportionsOnlyWhenAsked)
{
    int x = 0, y = 0, screenWidth = 0, screenHeight = 0;
    ASSERT_TRUE(Platform_Display_GetBounds(0, x, y, screenWidth, screenHeight));
    // Sizes are taken from the real display, so the cases hold on different screens. Without the
    // flag each side is cut to the screen by itself. With kInfoKeepAspect both sides shrink by the
    // same factor: on a screen 1024 wide, 2048 by 100 becomes 1024 by 50.
    struct Case {
        const char* name;
        uint32_t flags;
        int width, height;
        int clientWidth, clientHeight;
    } cases[] = {
        {"fits", 0, 320, 200, 320, 200},
        {"too wide", 0, 2 * screenWidth, 100, screenWidth, 100},
        {"too wide, kept", kInfoKeepAspect, 2 * screenWidth, 100, screenWidth, 50},
        {"too tall, kept", kInfoKeepAspect, 100, 2 * screenHeight, 50, screenHeight},
    };
    const uint32_t saved = g_GameDataHeader.infoFlags;
    for (const Case& c : cases) {
        // SetUp has already made a window; it must go before another is made, and the flags must
        // be set before CreateMainWindow runs.
        Window_ResetForTests();
        g_GameDataHeader.infoFlags = c.flags;
        ASSERT_TRUE(CreateMainWindow(c.width, c.height));
        ASSERT_NE(Window_Handle(), nullptr) << c.name;
        EXPECT_EQ(Window_GetClientWidth(), c.clientWidth) << c.name;
        EXPECT_EQ(Window_GetClientHeight(), c.clientHeight) << c.name;
        EXPECT_EQ(Window_GetWidth(), c.width) << c.name << ": the game keeps its size";
    }
    g_GameDataHeader.infoFlags = saved;
}

// Full screen on a display where nothing resizes the window (an X server
// without a window manager) and where a window manager resizes it only later:
// the device draws over the window as it is, never over a desktop size
// guessed up front, so the whole picture shows.
TEST_F(WindowMainGL, FullScreenDrawsOverTheWindowsRealSize)
{
    ASSERT_TRUE(GR_D3D_Init(Window_Handle(), 320, 200, 0));
    // Guards the access to the first adapter below.
    ASSERT_FALSE(g_GRDevice.adapters.empty());
    // A desktop larger than any window here.
    g_GRDevice.adapters[0].desktopWidth = 1920;
    g_GRDevice.adapters[0].desktopHeight = 1080;
    // Four numbers, the back buffer's size and the part of it in use, so that one comparison
    // covers both. The client lambda repeats the window's size to match.
    auto backBuffer = [] {
        return std::vector<int>{g_GRDevice.backBufferWidth, g_GRDevice.backBufferHeight, g_GRDevice.usedWidth,
                                g_GRDevice.usedHeight};
    };
    auto client = [] {
        return std::vector<int>{Window_GetClientWidth(), Window_GetClientHeight(), Window_GetClientWidth(),
                                Window_GetClientHeight()};
    };
    const RunFrameServices saved = g_RunFrameServices;
    // Run_ApplyPendingDisplayChange works through these two services, so they are set before its
    // first call and put back at the end.
    g_RunFrameServices.reapplyWindowSize = Window_ApplyPendingSize;
    g_RunFrameServices.restoreDevice = Window_ApplyFullscreen;

    // The system takes the request and leaves the window as it is.
    g_GRDevice.fullScreen = true;
    Window_SetFullscreen(true);
    Run_ApplyPendingDisplayChange();
    // A size change the request may have raised shows up in the pump, and the device can follow it
    // in the next apply; hence apply, pump, apply.
    Window_PumpMessages();
    Run_ApplyPendingDisplayChange();
    EXPECT_EQ(backBuffer(), client()) << "as the window stays";
    // Checks the window itself as well: the comparison above would also hold if both had grown to
    // the 1920 by 1080 desktop.
    EXPECT_EQ(client(), (std::vector<int>{320, 200, 320, 200}));

    // A window manager gives the window its full-screen size some frames later.
    Platform_Window_SetClientSize(Window_Handle(), 640, 400);
    Window_PumpMessages();
    Run_ApplyPendingDisplayChange();
    EXPECT_EQ(backBuffer(), (std::vector<int>{640, 400, 640, 400})) << "as the window manager made it";

    g_RunFrameServices = saved;
    GR_D3D_ReleaseResources();
}

// The pointer arrives in the window's own coordinates, whatever gave the
// window its size: the game, the player dragging its edge, or a full-screen
// request that the system carries out before the device is made or some
// frames after. A point of the picture reads as the same room point at every
// size.
TEST_F(WindowMainGL, ThePointerHitsWhatIsDrawnAtEveryWindowSize)
{
    CRoom room;
    room.m_Width = 320;
    room.m_Height = 200;
    room.m_ViewsEnabled = true;
    room.m_Views[0].visible = true;
    WindowViewRecord view;
    // View and port both cover the whole 320 by 200 room, so the view adds no offset or scale of
    // its own and a wrong result points to the window mapping.
    view.viewWidth = view.portWidth = 320;
    view.viewHeight = view.portHeight = 200;
    const RunFrameServices saved = g_RunFrameServices;
    const uint32_t savedFlags = g_GameDataHeader.infoFlags;
    g_RunFrameServices.reapplyWindowSize = Window_ApplyPendingSize;
    g_RunFrameServices.restoreDevice = Window_ApplyFullscreen;

    enum Change { kNone, kPlayerResizes, kFullScreenLater };
    // The width and height are read just for kPlayerResizes; the other cases leave them at 0.
    struct Case {
        const char* name;
        bool fullScreen;  // from the start
        Change change;
        int width, height;
    } cases[] = {
        {"as the game made it", false, kNone, 0, 0},
        {"made larger by the player", false, kPlayerResizes, 640, 400},
        {"made smaller by the player", false, kPlayerResizes, 160, 100},
        {"full screen from the start, the device made at the size the system gave", true, kNone, 0, 0},
        {"switched to full screen while playing", false, kFullScreenLater, 0, 0},
    };
    for (const Case& c : cases) {
        Window_ResetForTests();
        IO_ResetForTests();
        IO_Update();
        // Set before the window is made, and matched by the device flag below, so that window and
        // device start in the same mode.
        g_GameDataHeader.infoFlags = c.fullScreen ? uint32_t(kInfoFullScreen) : 0u;
        ASSERT_TRUE(CreateMainWindow(320, 200)) << c.name;
        ASSERT_TRUE(GR_D3D_Init(Window_Handle(), 320, 200, c.fullScreen ? kGR_FlagFullScreen : 0)) << c.name;
        // Settles the start-up size first, so that the change below acts on a finished window.
        Window_PumpMessages();
        Run_ApplyPendingDisplayChange();
        if (c.change == kPlayerResizes) Platform_Window_SetClientSize(Window_Handle(), c.width, c.height);
        if (c.change == kFullScreenLater) Window_SetFullscreen(true);
        // The frames that follow the change.
        for (int frame = 0; frame < 2; ++frame) {
            Window_PumpMessages();
            Run_ApplyPendingDisplayChange();
        }
        // Points at the local room, so it is cleared again at the end of each round, before the
        // room goes out of scope.
        Run_Room = &room;
        Window_SetViewRecord(0, view);
        Window_SetAppSurfaceSize(320, 200);

        // The point three quarters across and a quarter down the picture.
        const WindowRect picture = Window_GetAppSurfaceRect();
        PlatformTestEvent move;
        move.kind = PlatformTestEvent::MouseMove;
        // Measured from the picture's own corner, as it need not start at the window's. Where it
        // fills a 640 by 400 window, the pointer goes to 480, 100, which must read as room point
        // 240, 50.
        move.x = picture.left + (picture.right - picture.left) * 3 / 4;
        move.y = picture.top + (picture.bottom - picture.top) / 4;
        ASSERT_TRUE(Platform_Window_PushTestEvent(Window_Handle(), move));
        Window_PumpMessages();
        // The pump brings the move in; the input step has to run after it, before the room
        // position is read.
        IO_Update();
        const std::string where = std::string(c.name) + ": a window of " + std::to_string(Window_GetClientWidth()) +
                                  " x " + std::to_string(Window_GetClientHeight()) + ", pointer at " +
                                  std::to_string(move.x) + ", " + std::to_string(move.y);
        // Three quarters of 320 is 240 and a quarter of 200 is 50. The whole-number divisions
        // above can drop a fraction, so one unit of difference is allowed.
        EXPECT_NEAR(Window_MouseRoomX(0), 240, 1) << where;
        EXPECT_NEAR(Window_MouseRoomY(0), 50, 1) << where;
        Run_Room = nullptr;
        GR_D3D_ReleaseResources();
    }
    g_RunFrameServices = saved;
    g_GameDataHeader.infoFlags = savedFlags;
}

} // namespace

TEST_F(WindowMainGL, TheClipboardRoundTripsTextAndAnEmptyTextEmptiesIt)
{
    // Has to live as long as the built-in functions are called by name below.
    BuiltinRegistryScope registry;
    // The value is turned into a string of its own before it is released. DescribeValue puts text
    // in single quotes, which is why the expected strings have them.
    auto text = [] {
        RValue result = CallBuiltin("clipboard_get_text", {});
        std::string out = DescribeValue(result);
        RValue_Release(&result);
        return out;
    };
    CallBuiltinReal("clipboard_set_text", {MakeText("Orbit \xc3\xa9")});
    EXPECT_EQ(CallBuiltinReal("clipboard_has_text", {}), 1);
    EXPECT_EQ(text(), "'Orbit \xc3\xa9'");
    // The earlier text is still on the clipboard at this point, so the 0 that follows shows that
    // it was removed.
    CallBuiltinReal("clipboard_set_text", {MakeText("")});
    EXPECT_EQ(CallBuiltinReal("clipboard_has_text", {}), 0);
    EXPECT_EQ(text(), "''");
}
