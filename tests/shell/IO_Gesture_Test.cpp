// Gestures from the pointer devices' held left button, stepped at chosen
// times: the events each recogniser queues and the numbers of their maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/Ds_Map.h"
#include "foundation/Shell_Services.h"
#include "shell/IO_Gesture.h"
#include "shell/IO_Main.h"
#include "support/BuiltinCall.h"
#include "support/DsMapRead.h"
#include "support/BuiltinRegistry.h"

namespace {

class Gestures : public testing::Test {
protected:
    void SetUp() override
    {
        m_model = g_NewerRuntimeModel;
        g_NewerRuntimeModel = true;
        IO_ResetForTests();
        g_GestureSettings = GestureSettings{};
        Gesture_SetDpi(100, 100);  // 10 pixels are 0.1 inch
    }
    void TearDown() override
    {
        Gesture_Shutdown();
        IO_ResetForTests();
        g_GestureSettings = GestureSettings{};
        Gesture_SetDpi(96, 96);
        g_NewerRuntimeModel = m_model;
    }

    static void Touch(int32_t device, bool down, int32_t x, int32_t y)
    {
        g_InputState.mouse[device].held[0] = down;
        g_InputState.mouse[device].x = x;
        g_InputState.mouse[device].y = y;
    }

    // Steps at the time (ms) and gives the kinds of the events it queued.
    static std::vector<int32_t> Step(int64_t ms)
    {
        Gesture_StepAt(ms * 1000);
        std::vector<int32_t> kinds;
        for (const GestureEventRecord& e : Gesture_QueuedEvents()) kinds.push_back(e.kind);
        return kinds;
    }

    static int32_t Map(size_t i) { return Gesture_QueuedEvents().at(i).map; }

    using Kinds = std::vector<int32_t>;

private:
    bool m_model = false;
};

}  // namespace

TEST_F(Gestures, AShortClickIsOneTapAndTwoCloseClicksADoubleTap)
{
    Touch(0, true, 50, 60);
    EXPECT_EQ(Step(0), Kinds{});
    EXPECT_EQ(Step(16), Kinds{});
    Touch(0, false, 50, 60);
    EXPECT_EQ(Step(32), Kinds{kGestureTap});
    EXPECT_EQ(MapReal(Map(0), "tapcount"), 1);
    EXPECT_EQ(MapReal(Map(0), "rawposX"), 50);
    EXPECT_EQ(MapReal(Map(0), "rawposY"), 60);
    EXPECT_EQ(MapReal(Map(0), "touch"), 0);

    // The second click 5 pixels away and 48 ms later.
    Touch(0, true, 55, 60);
    EXPECT_EQ(Step(80), Kinds{});
    Touch(0, false, 55, 60);
    EXPECT_EQ(Step(96), (Kinds{kGestureTap, kGestureDoubleTap}));
    EXPECT_EQ(MapReal(Map(0), "tapcount"), 2);
    EXPECT_EQ(MapReal(Map(1), "rawposX"), 55);
    // Once the double-tap time has passed the tap is over: nothing more.
    EXPECT_EQ(Step(300), Kinds{});
}

TEST_F(Gestures, WithoutTapCountingATapComesOnlyAfterTheDoubleTapTime)
{
    g_GestureSettings.tapCount = false;
    Touch(0, true, 50, 60);
    Step(0);
    Touch(0, false, 50, 60);
    EXPECT_EQ(Step(20), Kinds{});
    EXPECT_EQ(Step(60), Kinds{});
    EXPECT_EQ(Step(130), Kinds{kGestureTap});
    EXPECT_EQ(MapReal(Map(0), "tapcount"), 1);
}

TEST_F(Gestures, AHeldButtonDragsAndAFastLastMoveFlicks)
{
    Touch(0, true, 10, 10);
    Step(0);
    EXPECT_EQ(Step(100), Kinds{});
    EXPECT_EQ(Step(200), Kinds{kGestureDragStart});
    EXPECT_EQ(MapReal(Map(0), "rawposX"), 10);
    Touch(0, true, 20, 12);
    EXPECT_EQ(Step(216), Kinds{kGestureDragging});
    EXPECT_EQ(MapReal(Map(0), "rawdiffX"), 10);
    EXPECT_EQ(MapReal(Map(0), "rawdiffY"), 2);
    EXPECT_EQ(MapReal(Map(0), "rawstartposX"), 10);
    EXPECT_EQ(Step(232), Kinds{});  // still: no dragging event

    // A slow move then release: a drag end that is no flick.
    Touch(0, true, 21, 12);
    Step(248);
    Touch(0, false, 21, 12);
    EXPECT_EQ(Step(264), Kinds{kGestureDragEnd});
    EXPECT_EQ(MapReal(Map(0), "isflick"), 0);

    // 50 pixels (half an inch) in 16 ms is far above 2 inches a second.
    Touch(0, true, 100, 100);
    Step(400);
    Step(600);
    Touch(0, true, 150, 100);
    Step(616);
    Touch(0, false, 150, 100);
    EXPECT_EQ(Step(632), (Kinds{kGestureDragEnd, kGestureFlick}));
    EXPECT_EQ(MapReal(Map(0), "isflick"), 1);
}

TEST_F(Gestures, OneTouchMovingTowardAStillOneIsAPinch)
{
    Touch(0, true, 100, 100);
    Touch(1, true, 200, 100);
    Step(0);
    EXPECT_EQ(Step(16), Kinds{});  // two touches held still: nothing
    Touch(1, true, 180, 100);       // 0.2 inch toward the other
    Step(32);
    std::vector<int32_t> kinds = Step(48);
    ASSERT_NE(std::find(kinds.begin(), kinds.end(), kGesturePinchStart), kinds.end());
    Touch(1, true, 150, 100);
    kinds = Step(64);
    ASSERT_NE(std::find(kinds.begin(), kinds.end(), kGesturePinchIn), kinds.end());
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != kGesturePinchIn) continue;
        EXPECT_FLOAT_EQ(MapReal(Map(i), "relativescale"), 50.0 / 80.0);
        EXPECT_FLOAT_EQ(MapReal(Map(i), "absolutescale"), 50.0 / 80.0);
        EXPECT_EQ(MapReal(Map(i), "rawmidpointX"), 140);
        EXPECT_EQ(MapReal(Map(i), "touch2"), 1);
    }
    Touch(0, false, 100, 100);
    kinds = Step(80);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), kGesturePinchEnd), kinds.end());
}

TEST_F(Gestures, TwoTouchesPanningTogetherStartNoPinch)
{
    Touch(0, true, 100, 100);
    Touch(1, true, 200, 100);
    Step(0);
    Touch(0, true, 100, 150);
    Touch(1, true, 200, 150);
    Step(16);
    for (int32_t kind : Step(32)) EXPECT_NE(kind, kGesturePinchStart);
}

TEST_F(Gestures, ATurningLineRotatesAcrossTheDownwardDirection)
{
    // Touch 1 circles touch 0 at 100 pixels, 10 degrees in 0.16 s, from 5
    // degrees on one side of straight down to 5 on the other, then back.
    auto place = [](double degrees) {
        const double r = degrees * 3.14159265358979 / 180;
        Touch(1, true, 100 + int32_t(std::lround(100 * std::sin(r))), 100 + int32_t(std::lround(100 * std::cos(r))));
    };
    Touch(0, true, 100, 100);
    int64_t t = 0;
    std::vector<int32_t> kinds;
    for (double a = -5; a <= 6; a += 1, t += 16) {
        place(a);
        for (int32_t kind : Step(t)) kinds.push_back(kind);
    }
    for (int32_t kind : Step(t)) kinds.push_back(kind);
    t += 16;
    ASSERT_NE(std::find(kinds.begin(), kinds.end(), kGestureRotateStart), kinds.end());
    place(2);
    kinds = Step(t);
    bool rotating = false;
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != kGestureRotating) continue;
        rotating = true;
        // Turned back by 4 degrees from where it started: a small negative
        // step, not one near 360 for crossing straight down.
        EXPECT_NEAR(MapReal(Map(i), "relativeangle"), -4, 0.8);
        EXPECT_NEAR(MapReal(Map(i), "absoluteangle"), -4, 0.8);
    }
    EXPECT_TRUE(rotating);
    Touch(1, false, 0, 0);
    kinds = Step(t + 16);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), kGestureRotateEnd), kinds.end());
}

TEST_F(Gestures, TheOlderModelMakesNoGestureAndTheBuiltinsKeepTheirSettings)
{
    g_NewerRuntimeModel = false;
    Touch(0, true, 50, 60);
    Step(0);
    Touch(0, false, 50, 60);
    EXPECT_EQ(Step(20), Kinds{});
    EXPECT_EQ(Step(500), Kinds{});

    g_NewerRuntimeModel = true;
    Builtins_RegisterAll(true);
    const struct {
        const char* setter;
        const char* getter;
        double value;
    } kCases[] = {
        {"gesture_double_tap_time", "gesture_get_double_tap_time", 0.5},
        {"gesture_drag_time", "gesture_get_drag_time", 0.25},
        {"gesture_rotate_time", "gesture_get_rotate_time", 1.0000004},  // kept in whole µs
        {"gesture_flick_speed", "gesture_get_flick_speed", 3.5},
        {"gesture_pinch_angle_away", "gesture_get_pinch_angle_away", 30},
        {"gesture_tap_count", "gesture_get_tap_count", 0},
    };
    for (const auto& c : kCases) {
        CallBuiltin(c.setter, {MakeReal(c.value)});
        EXPECT_NEAR(CallBuiltinReal(c.getter, {}), c.value, 1e-6) << c.getter;
    }
    EXPECT_EQ(g_GestureSettings.rotateTime, 1000000);
    Function_Free();
}
