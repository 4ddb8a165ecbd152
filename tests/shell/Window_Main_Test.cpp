// The main window's message handler fed with scripted messages, its size and
// full-screen requests, and the conversions of window positions through the
// views into the room.

#include "shell/Window_Main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "foundation/Shell_Services.h"
#include "gpu/GR_D3D.h"
#include "platform/Platform_Window.h"
#include "services/Os_Queries.h"
#include "shell/GameData_Header.h"
#include "shell/IO_Main.h"
#include "shell/Option_Main.h"
#include "shell/Run_Frame.h"
#include "shell/Run_StartUp.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

namespace {

// Builds one scripted keyboard message for MainWindowProc; the tests call the handler directly and
// then read the globals it changed, so no real window or event queue takes part. Fields not passed
// in, such as repeat, keep the defaults of PlatformWindowMessage. The extended flag is what tells
// a right Alt or Ctrl from a left one, since both sides arrive with the same key code.
PlatformWindowMessage Key(PlatformWindowEvent event, int key, bool extended = false, int modifiers = 0)
{
    PlatformWindowMessage m;
    m.event = event;
    m.key = key;
    m.extended = extended;
    m.modifiers = modifiers;
    return m;
}

PlatformWindowMessage Message(PlatformWindowEvent event)
{
    PlatformWindowMessage m;
    m.event = event;
    return m;
}

// Turns a key table into the ascending list of its set codes, so one comparison checks the whole
// table and a failure prints the codes themselves. Expected lists must be ascending too, as in
// {18, 164}. Taking the array by reference makes a table of another length fail to compile.
std::vector<int> Keys(const bool (&table)[kIOKeyCount])
{
    std::vector<int> keys;
    for (int i = 0; i < kIOKeyCount; ++i)
        if (table[i]) keys.push_back(i);
    return keys;
}

// Isolates tests that work on process-wide state: window, input, options, the run flags and the
// current room. SetUp gives each test a running game with no quit, room change or display reset
// waiting, and TearDown puts back what a test may have altered. A test that changes a global not
// handled here has to restore it itself.
class WindowMain : public testing::Test {
protected:
    void SetUp() override
    {
        Window_ResetForTests();
        IO_ResetForTests();
        IO_ResetKeyMap();
        // The options are copied before the test body runs, so a test may switch one off freely
        // and TearDown brings the old set back.
        m_options = g_GameOptions;
        g_ResizeCountdown = 0;
        g_GameRunning = true;
        g_QuitRequested = false;
        g_PendingRoomChange = kRoomChangeNone;
    }
    void TearDown() override
    {
        Window_ResetForTests();
        IO_ResetForTests();
        g_GameOptions = m_options;
        g_ResizeCountdown = 0;
        g_GameRunning = false;
        g_QuitRequested = false;
        g_PendingRoomChange = kRoomChangeNone;
        g_LaunchedGame = false;
        g_Headless = m_headless;
        // A test may point Run_Room at a CRoom on its own stack, which is gone by the time
        // TearDown runs; clearing the pointer keeps later tests from following it.
        Run_Room = nullptr;
    }

    GameOptions m_options;
    // Initialised when the fixture is constructed, before SetUp and the test body, so it holds the
    // value from before a test turns headless mode on.
    bool m_headless = g_Headless;
};

// Alt and Ctrl set two entries, the general code and the one for their side: left Alt gives 18 and
// 164, right Alt 18 and 165. Shift and ordinary keys set just their own code. The release has to
// cover the same entries as the press, or one of the pair would stay held.
TEST_F(WindowMain, AltAndCtrlAreReportedTwiceShiftOnce)
{
    struct Case {
        const char* name;
        int key;
        bool extended;
        std::vector<int> reported;
    } cases[] = {
        {"left Alt", 18, false, {18, 164}},
        {"right Alt", 18, true, {18, 165}},
        {"left Ctrl", 17, false, {17, 162}},
        {"right Ctrl", 17, true, {17, 163}},
        {"Shift", 16, false, {16}},
        {"A", 65, false, {65}},
    };
    for (const Case& c : cases) {
        IO_ResetForTests();
        IO_ResetKeyMap();
        IO_Update();  // past the process's first sampling
        MainWindowProc(Key(PlatformWindowEvent::KeyDown, c.key, c.extended));
        EXPECT_EQ(Keys(g_PendingInputState.held), c.reported) << c.name << " down";
        IO_Update();  // the step that sees the press
        MainWindowProc(Key(PlatformWindowEvent::KeyUp, c.key, c.extended));
        EXPECT_EQ(Keys(g_PendingInputState.released), c.reported) << c.name << " up";
        EXPECT_EQ(Keys(g_PendingInputState.held), std::vector<int>{}) << c.name;
    }
}

// The running flag is raised again before each message, because the previous one cleared it and
// the next check would otherwise pass without the handler doing anything.
TEST_F(WindowMain, CloseAltF4AndTheQuitMessageEndTheRun)
{
    MainWindowProc(Message(PlatformWindowEvent::Close));
    EXPECT_FALSE(g_GameRunning);
    EXPECT_TRUE(g_QuitRequested);

    g_GameRunning = true;
    MainWindowProc(Message(PlatformWindowEvent::Quit));
    EXPECT_FALSE(g_GameRunning);

    g_GameRunning = true;
    // Key 115 is F4. With Alt held it is consumed as a close request, which is why its entry in
    // the held table must stay empty.
    MainWindowProc(Key(PlatformWindowEvent::KeyDown, 115, false, kPlatformModAlt));
    EXPECT_FALSE(g_GameRunning) << "Alt+F4 closes the window";
    EXPECT_FALSE(g_PendingInputState.held[115]) << "and is not a key of the game";

    // A game run by another game ends itself and goes back.
    g_GameRunning = true;
    // With this flag set, the same Alt+F4 leaves the game running and asks for the end-game room
    // change instead, and the key is no longer swallowed.
    g_LaunchedGame = true;
    MainWindowProc(Key(PlatformWindowEvent::KeyDown, 115, false, kPlatformModAlt));
    EXPECT_TRUE(g_GameRunning);
    EXPECT_EQ(g_PendingRoomChange, kRoomChangeEndGame);
    EXPECT_TRUE(g_PendingInputState.held[115]) << "F4 goes on as a key";
}

// The first toggle relies on the window starting out windowed after the reset, and on the option
// being on in the options the fixture found.
TEST_F(WindowMain, AltEnterTogglesFullScreenOnlyWithItsOption)
{
    const PlatformWindowMessage altEnter = Key(PlatformWindowEvent::KeyDown, 13, false, kPlatformModAlt);
    MainWindowProc(altEnter);
    EXPECT_TRUE(Window_GetFullscreen());
    EXPECT_EQ(g_ResizeCountdown, 1) << "the display is reset at the next frame";
    // Toggling does not consume the key: Enter still reaches the game as held.
    EXPECT_TRUE(g_PendingInputState.held[13]);

    // A copy of the same message marked as auto-repeat. Only a fresh press may toggle, so full
    // screen stays on here and the next unmarked press turns it off.
    PlatformWindowMessage repeat = altEnter;
    repeat.repeat = true;
    MainWindowProc(repeat);
    EXPECT_TRUE(Window_GetFullscreen()) << "holding the keys does not flicker";
    MainWindowProc(altEnter);
    EXPECT_FALSE(Window_GetFullscreen());

    g_GameOptions.altEnterTogglesFullScreen = false;
    MainWindowProc(altEnter);
    EXPECT_FALSE(Window_GetFullscreen());
    MainWindowProc(Key(PlatformWindowEvent::KeyDown, 13));
    EXPECT_FALSE(Window_GetFullscreen());
}

TEST_F(WindowMain, FocusMessagesSetTheFlagAndDropHeldInput)
{
    MainWindowProc(Message(PlatformWindowEvent::FocusGained));
    EXPECT_TRUE(Window_HasFocus());
    MainWindowProc(Key(PlatformWindowEvent::KeyDown, 65));
    // An assertion rather than an expectation: if the key were not held at this point, the later
    // check that losing focus drops it would prove nothing.
    ASSERT_TRUE(g_PendingInputState.held[65]);
    // Clears earlier pause state, so the pause seen below can only come from the focus message
    // that follows.
    Pause_Reset();
    MainWindowProc(Message(PlatformWindowEvent::FocusLost));
    EXPECT_FALSE(Window_HasFocus());
    EXPECT_FALSE(g_PendingInputState.held[65]) << "its release would never arrive";
    // The loss of focus shows up at the next tick and lasts for one tick; the second call ends it
    // although focus has not come back.
    Pause_Tick();
    EXPECT_TRUE(Pause_IsPaused()) << "the game sees the switch away as a pause in the next step";
    Pause_Tick();
    EXPECT_FALSE(Pause_IsPaused());
}

TEST_F(WindowMain, SizeMessagesRecordThePendingSize)
{
    // A usable size is recorded and starts a countdown of 10. A size with a zero side is recorded
    // as -1 by -1, still with the countdown. A minimised window records nothing and starts
    // nothing, and in full screen the size is ignored while the countdown stands at 1.
    struct Case {
        const char* name;
        int width, height;
        bool minimised, fullScreen;
        int pendingWidth, pendingHeight, countdown;
    } cases[] = {
        {"resized", 800, 600, false, false, 800, 600, 10},
        {"no area", 0, 600, false, false, -1, -1, 10},
        {"minimised", 0, 0, true, false, -5, -5, 0},
        {"full screen", 800, 600, false, true, -5, -5, 1},
    };
    for (const Case& c : cases) {
        Window_ResetForTests();
        g_ResizeCountdown = 0;
        if (c.fullScreen) Window_SetFullscreen(true);
        // The marker -5 differs from any size used here and from the -1 meaning no area, so an
        // untouched request can be told from a written one. It is set after the full-screen
        // request, so only the size message can replace it.
        Window_Requests().pendingWidth = Window_Requests().pendingHeight = -5;
        PlatformWindowMessage m = Message(PlatformWindowEvent::Size);
        m.width = c.width;
        m.height = c.height;
        m.minimised = c.minimised;
        MainWindowProc(m);
        EXPECT_EQ(Window_Requests().pendingWidth, c.pendingWidth) << c.name;
        EXPECT_EQ(Window_Requests().pendingHeight, c.pendingHeight) << c.name;
        // The changed flag must be up exactly when the pending size was written, including the -1
        // case.
        EXPECT_EQ(Window_Requests().sizeChanged, c.pendingWidth != -5) << c.name;
        EXPECT_EQ(g_ResizeCountdown, c.countdown) << c.name;
    }
}

TEST_F(WindowMain, SetSizeStartsTheCountdownUnlessAResetIsDue)
{
    // A new size lifts the countdown to 10, so 0 and 5 both become 10, while a longer one of 12 is
    // kept. A value of 1 means the reset comes at the next frame and is not put off. The current
    // size, or a width of 0, leaves the countdown alone.
    struct Case {
        int width, height, countdownBefore, countdownAfter;
    } cases[] = {
        {800, 600, 0, 10}, {640, 480, 0, 0}, {800, 600, 1, 1}, {800, 600, 12, 12}, {800, 600, 5, 10}, {0, 600, 0, 0},
    };
    for (const Case& c : cases) {
        // Recorded again for each case, so that 640 x 480 is the current size every time, whatever
        // the previous request did.
        Window_RecordClientSize(640, 480);
        g_ResizeCountdown = c.countdownBefore;
        Window_SetSize(c.width, c.height);
        EXPECT_EQ(g_ResizeCountdown, c.countdownAfter) << c.width << "x" << c.height << " from " << c.countdownBefore;
    }
}

TEST_F(WindowMain, MouseMessagesReachThePendingState)
{
    PlatformWindowMessage m = Message(PlatformWindowEvent::MouseMove);
    // A pointer left of the client area gives a negative position, which must arrive unclamped.
    m.x = -3;
    m.y = 40;
    MainWindowProc(m);
    EXPECT_EQ(g_PendingInputState.mouseX, -3);
    EXPECT_EQ(g_PendingInputState.mouseY, 40);

    m = Message(PlatformWindowEvent::MouseDown);
    // Buttons are numbered from 1 in messages and from 0 in the state, so button 2 is found at
    // mouseHeld[1].
    m.button = 2;
    IO_Update();  // past the process's first sampling
    MainWindowProc(m);
    EXPECT_TRUE(g_PendingInputState.mouseHeld[1]);
    IO_Update();  // the step that sees the press
    m.event = PlatformWindowEvent::MouseUp;
    MainWindowProc(m);
    EXPECT_FALSE(g_PendingInputState.mouseHeld[1]);

    m = Message(PlatformWindowEvent::MouseWheel);
    // The sign alone chooses the direction: a negative delta is a turn down, and the up flag must
    // stay clear.
    m.wheelDelta = -120;
    MainWindowProc(m);
    EXPECT_TRUE(g_PendingInputState.wheelDown);
    EXPECT_FALSE(g_PendingInputState.wheelUp);
}

TEST_F(WindowMain, HeadlessCreationRecordsTheSizesAndOpensNoWindow)
{
    g_Headless = true;
    EXPECT_TRUE(CreateMainWindow(320, 240));
    EXPECT_EQ(Window_Handle(), nullptr);
    EXPECT_EQ(Window_GetWidth(), 320);
    EXPECT_EQ(Window_GetClientHeight(), 240);
}

TEST_F(WindowMain, AGameFitsTheScreenWithItsFrame)
{
    // The frame's height counts against the screen's: 1080 - 30 leaves 1050. Keeping the aspect
    // scales the width as well, 800 * 1050 / 1080 = 777.8, cut to 777. In the last case the width
    // limit comes first, 3840 x 2160 to 1920 x 1080, then the frame of 40 leaves a height of 1040
    // and a width of 1848.
    struct Case {
        const char* name;
        int32_t width, height, frame;
        bool keepAspect;
        int32_t fitWidth, fitHeight;
    } cases[] = {
        {"fits", 800, 600, 30, false, 800, 600},
        {"as tall as the screen", 800, 1080, 30, false, 800, 1050},
        {"as tall, kept", 800, 1080, 30, true, 777, 1050},
        {"borderless", 800, 1080, 0, false, 800, 1080},
        {"too wide, then too tall with the frame", 3840, 2160, 40, true, 1848, 1040},
    };
    for (const Case& c : cases) {
        // The function changes its arguments in place, so it works on copies and the table keeps
        // the input.
        int32_t width = c.width, height = c.height;
        Window_FitToScreen(width, height, 1920, 1080, c.frame, c.keepAspect);
        EXPECT_EQ(width, c.fitWidth) << c.name;
        EXPECT_EQ(height, c.fitHeight) << c.name;
    }
}

// The far edge of a view's port is summed past the integer range (a saved
// game or the game's code can put a port anywhere): the window asked for
// stops at the end of the range, or at the display.
TEST_F(WindowMain, ARoomsViewsFitTheWindowWhereverTheirPortsLie)
{
    // The expected width is 64 bits wide, like the sum it stands for. INT32_MAX - 100 + 320 passes
    // the range by 220 and gives INT32_MAX; two INT32_MIN values put the far edge far below zero,
    // and a width of 8 is requested.
    struct Case {
        int32_t portX, portW;
        int64_t width;
    } cases[] = {
        {0, 320, 320},
        {INT32_MAX - 100, 320, INT32_MAX},
        {INT32_MAX, INT32_MAX, INT32_MAX},
        {INT32_MIN, INT32_MIN, 8},
    };
    CRoom room;
    room.m_ViewsEnabled = true;
    room.m_Views[0].visible = true;
    room.m_Views[0].portY = 0;
    room.m_Views[0].portH = 240;
    for (const Case& c : cases) {
        Window_ResetForTests();
        // A client size of 1 x 1 matches none of the expected widths, so a request cannot be
        // skipped as already met.
        Window_RecordClientSize(1, 1);
        room.m_Views[0].portX = c.portX;
        room.m_Views[0].portW = c.portW;
        Display_FitRoom(&room);
        // A display width of zero or less means no display limit is known, and then only the
        // integer range bounds the result.
        const int64_t display = Display_GetWidth() > 0 ? Display_GetWidth() : INT32_MAX;
        EXPECT_EQ(Window_Requests().pendingWidth, std::min(c.width, display)) << c.portX << " + " << c.portW;
    }
}

// The output holds eight numbers per monitor: the visible part as left, top, right, bottom, then
// the monitor's own rectangle in the same form. A monitor without overlap keeps its eight places
// with a zero part, so index n * 8 belongs to monitor n.
TEST_F(WindowMain, VisibleRectsSplitARectangleOverTheMonitors)
{
    const std::vector<GR_AdapterInfo> saved = g_GRDevice.adapters;
    g_GRDevice.adapters.assign(2, GR_AdapterInfo{});
    g_GRDevice.adapters[0].desktopWidth = 1920;
    g_GRDevice.adapters[0].desktopHeight = 1080;
    g_GRDevice.adapters[1].desktopX = 1920;
    g_GRDevice.adapters[1].desktopWidth = 1280;
    g_GRDevice.adapters[1].desktopHeight = 1024;
    std::vector<double> out;
    // The second monitor starts at x = 1920, so the span from 1800 to 2000 is cut there into 1800
    // to 1920 and 1920 to 2000.
    EXPECT_EQ(Window_GetVisibleRects(1800, 100, 2000, 200, out), 2);
    EXPECT_EQ(out, (std::vector<double>{1800, 100, 1920, 200, 0, 0, 1920, 1080,  //
                                        1920, 100, 2000, 200, 1920, 0, 3200, 1024}));
    Window_GetVisibleRects(10, 10, 1920, 20, out);
    EXPECT_EQ(out, (std::vector<double>{10, 10, 1920, 20, 0, 0, 1920, 1080,  //
                                        0, 0, 0, 0, 1920, 0, 3200, 1024}))
        << "touching the edge is no overlap";
    // With no monitors the result is 0 and the vector is emptied, although it still held the
    // previous answer.
    g_GRDevice.adapters.clear();
    EXPECT_EQ(Window_GetVisibleRects(0, 0, 1, 1, out), 0);
    EXPECT_TRUE(out.empty());
    // The adapter list is global and the fixture does not restore it. The checks above are
    // expectations, which do not leave the test early, so this line is reached even when one
    // fails.
    g_GRDevice.adapters = saved;
}

// A window of 640 x 480 showing an application surface of the same size.
class WindowViews : public WindowMain {
protected:
    // The base part runs first because it resets the window state; the sizes must be recorded
    // after that.
    void SetUp() override
    {
        WindowMain::SetUp();
        Window_RecordClientSize(640, 480);
        Window_SetAppSurfaceSize(640, 480);
    }

    // Makes a view record from the room rectangle, the port rectangle on the surface and an angle
    // in degrees. A test that needs a view drawn into a surface sets surfaceId on the result.
    static WindowViewRecord View(float vx, float vy, float vw, float vh, float px, float py, float pw, float ph,
                                 float angle = 0)
    {
        WindowViewRecord r;
        r.viewX = vx, r.viewY = vy, r.viewWidth = vw, r.viewHeight = vh;
        r.portX = px, r.portY = py, r.portWidth = pw, r.portHeight = ph;
        r.angle = angle;
        return r;
    }
};

TEST_F(WindowViews, WindowPositionsThroughOneView)
{
    // A position is taken relative to the port, scaled by view size over port size and moved to
    // the view's corner: 64 * 320 / 640 + 100 = 132 and 48 * 240 / 480 + 50 = 74. With an angle
    // the offset from the port's centre is turned before it is applied to the view's centre.
    struct Case {
        const char* name;
        WindowViewRecord view;
        int x, y;
        int roomX, roomY;
    } cases[] = {
        {"scaled and moved", View(100, 50, 320, 240, 0, 0, 640, 480), 64, 48, 132, 74},
        {"port not at the origin", View(0, 0, 320, 240, 320, 0, 320, 240), 330, 10, 10, 10},
        // a = -90 degrees: a point right of the port centre lands below the view centre.
        {"turned 90 degrees", View(0, 0, 200, 200, 0, 0, 200, 200, 90), 150, 100, 100, 150},
        {"turned -90 degrees", View(0, 0, 200, 200, 0, 0, 200, 200, -90), 150, 100, 100, 50},
    };
    for (const Case& c : cases) {
        Window_SetViewRecord(3, c.view);
        int roomX = 0, roomY = 0;
        ASSERT_TRUE(Window_ToRoomThroughView(3, c.x, c.y, roomX, roomY)) << c.name;
        EXPECT_EQ(roomX, c.roomX) << c.name;
        EXPECT_EQ(roomY, c.roomY) << c.name;
        int px = 0, py = 0;
        // The opposite conversion must land on the starting pixel. The table uses values that map
        // to whole numbers both ways, so rounding cannot blur the comparison.
        Window_RoomToPixel(3, float(c.roomX), float(c.roomY), px, py);
        EXPECT_EQ(px, c.x) << c.name << ": and back";
        EXPECT_EQ(py, c.y) << c.name << ": and back";
    }
}

TEST_F(WindowViews, InactiveOrEmptyViewsConvertNothing)
{
    int roomX = -7, roomY = -7;
    // Slot 2 has no record yet, so the call answers false.
    EXPECT_FALSE(Window_ToRoomThroughView(2, 10, 10, roomX, roomY));
    Window_SetViewRecord(2, View(0, 0, 100, 100, 0, 0, 0, 100));
    EXPECT_FALSE(Window_ToRoomThroughView(2, 10, 10, roomX, roomY)) << "a port of no width";
    EXPECT_FALSE(Window_ToRoomThroughView(32, 10, 10, roomX, roomY));
    // The starting value -7 shows that a failed conversion leaves the caller's variable as it was.
    EXPECT_EQ(roomX, -7);

    int px = 0, py = 0;
    Window_RoomToPixel(5, 2.6f, 3.4f, px, py);
    EXPECT_EQ(px, 3) << "an inactive slot gives the room position rounded";
    EXPECT_EQ(py, 3);
}

// The game puts its positions and views anywhere: a conversion past the
// integer range gives the range's end on that side.
TEST_F(WindowViews, FarPositionsAndViewsConvertToTheRangesEnds)
{
    // 3e9 lies beyond INT32_MAX, about 2.147e9, so each axis must stop at the end on its own side.
    // Turned by 90 degrees, the pixel's x follows the room's y and its y follows the negated room
    // x; both are then far negative, so both give INT32_MIN.
    struct Case {
        const char* name;
        int slot;
        WindowViewRecord view;
        int px, py;
    } cases[] = {
        {"no view", 5, {}, INT32_MAX, INT32_MIN},
        {"one to one", 3, View(0, 0, 640, 480, 0, 0, 640, 480), INT32_MAX, INT32_MIN},
        {"turned 90 degrees", 3, View(0, 0, 200, 200, 0, 0, 200, 200, 90), INT32_MIN, INT32_MIN},
    };
    for (const Case& c : cases) {
        Window_SetViewRecord(3, c.view);
        int px = 0, py = 0;
        Window_RoomToPixel(c.slot, 3e9f, -3e9f, px, py);
        EXPECT_EQ(px, c.px) << c.name;
        EXPECT_EQ(py, c.py) << c.name;
    }
    // The other direction: the pixel is ordinary but the view itself lies at 3e9, -3e9, so it is
    // the room position that leaves the range.
    Window_SetViewRecord(3, View(3e9f, -3e9f, 640, 480, 0, 0, 640, 480));
    int roomX = 0, roomY = 0;
    ASSERT_TRUE(Window_ToRoomThroughView(3, 10, 10, roomX, roomY));
    EXPECT_EQ(roomX, INT32_MAX);
    EXPECT_EQ(roomY, INT32_MIN);

    // The newer model maps through the view's camera: here one that scales
    // the room to the port both ways, and its inverse moved far off.
    const WindowCameraServices saved = g_WindowCameraServices;
    const bool savedModel = g_NewerRuntimeModel;
    g_NewerRuntimeModel = true;
    // Scales and shifts the room to the -1 to 1 range: x = 0 gives -1 and x = 640 gives 640 * 2 /
    // 640 - 1 = 1, and y does the same over 480. The 1 in m[15] keeps the divisor at 1.
    g_WindowCameraServices.viewProjection = [](int32_t, float m[16]) {
        std::fill(m, m + 16, 0.0f);
        m[0] = 2.0f / 640, m[5] = 2.0f / 480, m[12] = m[13] = -1.0f, m[15] = 1.0f;
        return true;
    };
    // Deliberately not the inverse of the matrix above: it only adds 3e9 and -3e9, which pushes an
    // ordinary window position out of the integer range.
    g_WindowCameraServices.inverseViewProjection = [](int32_t, float m[16]) {
        std::fill(m, m + 16, 0.0f);
        m[0] = m[5] = m[15] = 1.0f, m[12] = 3e9f, m[13] = -3e9f;
        return true;
    };
    Window_SetViewRecord(3, View(0, 0, 640, 480, 0, 0, 640, 480));
    int px = 0, py = 0;
    Window_RoomToPixel(3, 3e9f, -3e9f, px, py);
    // Kept in a variable and asserted after the globals are restored, since a failing ASSERT_TRUE
    // returns at once and would leave the stub camera and the newer model on for later tests.
    const bool through = Window_ToRoomThroughView(3, 10, 10, roomX, roomY);
    g_WindowCameraServices = saved;
    g_NewerRuntimeModel = savedModel;
    EXPECT_EQ(px, INT32_MAX) << "through the camera";
    EXPECT_EQ(py, INT32_MIN) << "through the camera";
    ASSERT_TRUE(through);
    EXPECT_EQ(roomX, INT32_MAX) << "through the camera";
    EXPECT_EQ(roomY, INT32_MIN) << "through the camera";
}

// A 640 x 480 surface in an 800 x 480 window keeps its scale of 1, as the height already fits, and
// the spare 160 pixels become 80 on each side. Window x = 400 is therefore 400 - 80 = 320 on the
// surface.
TEST_F(WindowViews, ALetterboxedSurfaceShiftsTheConversion)
{
    Window_RecordClientSize(800, 480);
    const WindowRect r = Window_GetAppSurfaceRect();
    EXPECT_EQ(r.left, 80);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 720);
    EXPECT_EQ(r.bottom, 480);

    Window_SetViewRecord(0, View(0, 0, 640, 480, 0, 0, 640, 480));
    int roomX = 0, roomY = 0;
    ASSERT_TRUE(Window_ToRoomThroughView(0, 400, 240, roomX, roomY));
    EXPECT_EQ(roomX, 320);
    EXPECT_EQ(roomY, 240);

    Window_SetAppSurface(true, false);
    EXPECT_EQ(Window_GetAppSurfaceRect().left, 0) << "a stretched surface fills the window";
}

TEST_F(WindowViews, TheTopmostViewUnderThePointTakesTheMouse)
{
    CRoom room;
    room.m_Width = 1280;
    room.m_Height = 960;
    Run_Room = &room;
    // No view: the room is scaled to the window.
    EXPECT_EQ(Window_FindViewAt(50, 50), -1);
    int roomX = 0, roomY = 0;
    // Without views the whole room spans the window: 50 * 1280 / 640 = 100 and 50 * 960 / 480 =
    // 100.
    Window_ToRoom(50, 50, roomX, roomY);
    EXPECT_EQ(roomX, 100);
    EXPECT_EQ(roomY, 100);

    room.m_ViewsEnabled = true;
    // A view counts only when it is visible in the room and also has a window record; the end of
    // the test takes away one condition at a time.
    room.m_Views[0].visible = room.m_Views[1].visible = true;
    Window_SetViewRecord(0, View(0, 0, 640, 480, 0, 0, 640, 480));
    // Both ports contain the point 50, 60, and the higher slot wins because it lies on top.
    // Through the inset, 50 * 100 / 160 = 31.25 gives room x 1031, and 60 * 100 / 120 = 50 gives
    // room y 1050.
    Window_SetViewRecord(1, View(1000, 1000, 100, 100, 0, 0, 160, 120));  // a small inset on top
    struct Case {
        const char* name;
        int x, y;
        int view, roomX, roomY;
    } cases[] = {
        {"inside the inset", 50, 60, 1, 1031, 1050},
        {"outside the inset", 300, 300, 0, 300, 300},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Window_FindViewAt(c.x, c.y), c.view) << c.name;
        Window_ToRoom(c.x, c.y, roomX, roomY);
        EXPECT_EQ(roomX, c.roomX) << c.name;
        EXPECT_EQ(roomY, c.roomY) << c.name;
    }

    // The mouse of device 0 goes the same way.
    PlatformWindowMessage move = Message(PlatformWindowEvent::MouseMove);
    move.x = 50;
    move.y = 60;
    MainWindowProc(move);
    // The move message only fills the pending input; this step hands it to the device that the
    // room position is read from.
    IO_Update();
    EXPECT_EQ(Window_MouseRoomX(0), 1031);
    EXPECT_EQ(Window_MouseRoomY(0), 1050);
    EXPECT_EQ(Window_MouseRoomX(10), 0) << "no such device";

    // A view drawn into a surface, or hidden in the room, is not under the mouse.
    WindowViewRecord onSurface = View(1000, 1000, 100, 100, 0, 0, 160, 120);
    // Belonging to a surface takes the inset out of the search, so the same point falls through to
    // view 0 beneath it.
    onSurface.surfaceId = 4;
    Window_SetViewRecord(1, onSurface);
    EXPECT_EQ(Window_FindViewAt(50, 60), 0);
    room.m_Views[0].visible = false;
    EXPECT_EQ(Window_FindViewAt(50, 60), -1);
}

} // namespace
