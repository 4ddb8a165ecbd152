// The hidden menu of the debug overlay: which tap sequences on the window open
// it and its switches, CLOSE, and what the switches toggle. Taps are left-
// button releases handed in through the overlay's input seam.
#include <gtest/gtest.h>

#include <vector>

#include "debugger/DebugOverlay_Menu.h"
#include "foundation/Shell_Services.h"

namespace {

// A 100 × 100 window without a room: a grid cell is 10 pixels.
constexpr int kSide = 100;

struct Tap {
    int x, y;
};
Tap s_tap;

class DebugOverlayMenu : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedFlags = g_DebugOverlayFlags;
        g_DebugOverlayFlags = 0;
        DebugOverlay_ResetTaps();
        DebugOverlayInput input;
        input.leftReleased = [] { return true; };
        input.mouseX = [] { return int32_t(s_tap.x); };
        input.mouseY = [] { return int32_t(s_tap.y); };
        DebugOverlay_SetInput(input);
    }
    void TearDown() override
    {
        DebugOverlay_SetInput({});
        DebugOverlay_ResetTaps();
        g_DebugOverlayFlags = m_savedFlags;
    }
    static void TapAll(const std::vector<Tap>& taps)
    {
        for (const Tap& t : taps) {
            s_tap = t;
            DebugOverlay_HandleInput(kSide, kSide);
        }
    }
    int32_t m_savedFlags = 0;
};

// Cell centres of the grid.
constexpr Tap C(int column, int row)
{
    return {column * 10 + 5, row * 10 + 5};
}

TEST_F(DebugOverlayMenu, OnlyTheOpeningSequenceShowsTheMenu)
{
    const Tap tl = C(0, 0), tr = C(9, 0), br = C(9, 9), bl = C(0, 9), mid = C(5, 5);
    struct Case {
        const char* what;
        std::vector<Tap> taps;
        bool shown;
    } cases[] = {
        {"the sequence", {tl, tr, br, bl, tl, mid, mid}, true},
        {"each tap one cell off",
         {C(1, 1), C(8, 1), C(8, 8), C(1, 8), C(1, 0), C(4, 6), C(6, 4)},
         true},
        {"a wrong start, then the sequence", {mid, tl, tr, br, bl, tl, mid, mid}, true},
        {"taps off the window change nothing",
         {tl, tr, {-5, 50}, br, {150, 150}, bl, tl, mid, mid},
         true},
        {"six of seven", {tl, tr, br, bl, tl, mid}, false},
        {"a wrong tap inside", {tl, tr, br, mid, bl, tl, mid, mid}, false},
        {"two cells off", {tl, tr, br, bl, tl, C(7, 5), mid}, false},
        {"backwards", {mid, mid, tl, bl, br, tr, tl}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_DebugOverlayFlags = 0;
        DebugOverlay_ResetTaps();
        TapAll(c.taps);
        EXPECT_EQ((g_DebugOverlayFlags & kDebugOverlayMenu) != 0, c.shown);
        EXPECT_EQ(g_DebugOverlayFlags & ~kDebugOverlayMenu, 0);
    }
}

TEST_F(DebugOverlayMenu, SwitchesOpenToggleAndCloseWithTheMenu)
{
    const Tap tl = C(0, 0), tr = C(9, 0), bl = C(0, 9), br = C(9, 9);
    TapAll({tl, tr, C(9, 9), C(0, 9), tl, C(5, 5), C(5, 5)});
    ASSERT_EQ(g_DebugOverlayFlags, kDebugOverlayMenu);
    // The switch boxes do nothing before the switches are shown.
    TapAll({{40, 18}});
    EXPECT_EQ(g_DebugOverlayFlags, kDebugOverlayMenu);
    DebugOverlay_ResetTaps();
    TapAll({tl, tr, tl, tr, bl, br, bl, br});
    ASSERT_EQ(g_DebugOverlayFlags, kDebugOverlayMenu | kDebugOverlaySwitches);

    struct Case {
        Tap tap;
        int32_t toggled;
    } cases[] = {
        {{11, 11}, kDebugOverlayShown}, // the FPS switch's corners
        {{73, 25}, kDebugOverlayShown},
        {{40, 31}, kDebugOverlayAudio}, // strictly inside (10, 30)-(74, 46)
        {{10, 40}, 0},                  // on the audio box's edge
        {{40, 28}, 0},                  // between the two
        {{50, 70}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tap.x << ", " << c.tap.y);
        const int32_t before = g_DebugOverlayFlags;
        TapAll({c.tap});
        EXPECT_EQ(g_DebugOverlayFlags ^ before, c.toggled);
    }

    // CLOSE (x 20 to 84 on this window, y 81 to 95) hides menu and switches
    // in one tap and keeps what the switches set.
    ASSERT_EQ(g_DebugOverlayFlags, kDebugOverlayMenu | kDebugOverlaySwitches | kDebugOverlayAudio);
    TapAll({{50, 88}});
    EXPECT_EQ(g_DebugOverlayFlags, kDebugOverlayAudio);
}

} // namespace
