/*
 * Drives a FrameTimer with a hand-moved clock and checks its two ways of stepping. With a set
 * rate, a tick adds a fixed frame length whatever the clock says; without one, it measures the
 * clock. Pausing stops the accumulated time but not the frame measurement.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "foundation/FrameTimer.h"
#include "foundation/Timing.h"
#include "support/ManualClock.h"

namespace {

class FrameTimerTest : public testing::Test {
protected:
    void SetUp() override { Timing_Init(); }
    void TearDown() override
    {
        // Runs before m_clock is destroyed, so the clock setting is cleared while that object
        // still exists.
        Platform_SetClock(nullptr);
        Timing_Init();
    }
    ManualClock m_clock;
};

TEST_F(FrameTimerTest, SetRateStepsExactlyWhateverTheClock)
{
    m_clock.AdvanceMicroseconds(1000000);
    FrameTimer timer;
    FrameTimer_SetFPS(timer, 60);
    EXPECT_EQ(timer.lastTick, 1000000);
    for (int i = 0; i < 3; ++i) {
        m_clock.AdvanceMicroseconds(50000);
        FrameTimer_Tick(timer);
    }
    // 1,000,000 / 60 is cut to 16666 microseconds, and the 50000 the clock moved per tick has no
    // effect.
    EXPECT_EQ(timer.accumulatedTime, 3 * 16666);
    EXPECT_EQ(timer.lastFrameTime, 16666);
    EXPECT_EQ(FrameTimer_GetFPS(timer), 60.0);

    timer.paused = true;
    // Setting a rate also restarts the accumulated time and ends a pause.
    FrameTimer_SetFPS(timer, 30);
    EXPECT_EQ(timer.accumulatedTime, 0);
    EXPECT_EQ(timer.lastFrameTime, 0);
    EXPECT_FALSE(timer.paused);
}

TEST_F(FrameTimerTest, WithoutRateTheClockIsMeasured)
{
    FrameTimer timer;
    FrameTimer_Start(timer);
    EXPECT_EQ(timer.lastTick, 0);
    // Before a frame has been measured the rate reads as 30.
    EXPECT_EQ(FrameTimer_GetFPS(timer), 30.0);

    m_clock.AdvanceMicroseconds(100000);
    FrameTimer_Tick(timer);
    m_clock.AdvanceMicroseconds(20000);
    FrameTimer_Tick(timer);
    EXPECT_EQ(timer.lastFrameTime, 20000);
    EXPECT_EQ(timer.accumulatedTime, 120000);
    EXPECT_DOUBLE_EQ(FrameTimer_GetFPS(timer), 50.0);
}

TEST_F(FrameTimerTest, PausedFramesAreMeasuredButNotAccumulated)
{
    FrameTimer timer;
    FrameTimer_SetFPS(timer, 50);
    timer.paused = true;
    FrameTimer_Tick(timer);
    FrameTimer_Tick(timer);
    EXPECT_EQ(timer.accumulatedTime, 0);
    EXPECT_EQ(timer.lastFrameTime, 20000);

    timer.paused = false;
    FrameTimer_Tick(timer);
    EXPECT_EQ(timer.accumulatedTime, 20000);
    // The last tick moves on during the two paused frames as well.
    EXPECT_EQ(timer.lastTick, 3 * 20000);
}

// A rate of any size ticks: a frame past the integer range is held to a day,
// and the whole rate others read stays in the int32 range.
TEST_F(FrameTimerTest, FarRatesTickWithinRange)
{
    constexpr int64_t kDay = int64_t(86400) * 1000000;
    // 1,000,000 / 59.9 is about 16694.49 and is cut to 16694. At 1e20 the frame shrinks to 0,
    // while the rate itself is kept unchanged.
    const struct {
        double fps;
        int64_t frame;
        int32_t whole;
    } cases[] = {
        {59.9, 16694, 59},
        {1e-14, kDay, 0},                  // a frame of 1e20 microseconds
        {1e20, 0, INT32_MAX},
        {INFINITY, 0, INT32_MAX},
    };
    for (const auto& c : cases) {
        FrameTimer timer;
        FrameTimer_SetFPS(timer, c.fps);
        FrameTimer_Tick(timer);
        FrameTimer_Tick(timer);
        EXPECT_EQ(timer.lastFrameTime, c.frame) << c.fps;
        EXPECT_EQ(timer.accumulatedTime, 2 * c.frame) << c.fps;
        EXPECT_EQ(FrameTimer_WholeRate(timer), c.whole) << c.fps;
        EXPECT_EQ(FrameTimer_GetFPS(timer), c.fps) << c.fps;
    }
}

} // namespace
