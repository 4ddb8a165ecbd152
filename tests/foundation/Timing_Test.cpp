#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "foundation/Shell_Services.h"
#include "foundation/Timing.h"
#include "support/ManualClock.h"

namespace {

int s_pumps = 0;
void CountPump()
{
    ++s_pumps;
}

// Every test installs a manual clock before Timing_Init; afterwards the timing
// is put back on the system clock for the tests that follow.
class TimingTest : public testing::Test {
protected:
    void SetUp() override
    {
        Shell_MarkMainThread();
        Shell_SetMessagePump(CountPump);
        s_pumps = 0;
    }
    void TearDown() override
    {
        Shell_SetMessagePump(nullptr);
        Timing_SetSleepMargin(10);
        Platform_SetClock(nullptr);
        Timing_Init();
    }
};

TEST_F(TimingTest, TimeStaysExactOverLongRuns)
{
    constexpr int64_t kTenHours = 10LL * 3600;
    struct Case {
        int64_t frequency, start, elapsedCounts;
    } cases[] = {
        {1000000000, 0, kTenHours * 1000000000},
        {1000000000, 4000000000000000000, 200LL * 86400 * 1000000000},
        {3579545, 123456789, kTenHours * 3579545 + 1234567},
    };
    for (const Case& c : cases) {
        ManualClock clock(c.frequency);
        clock.SetCounter(c.start);
        Timing_Init();
        EXPECT_EQ(Timing_StartCounter(), c.start);
        clock.Advance(c.elapsedCounts);
        int64_t expected = int64_t(__int128(c.elapsedCounts) * 1000000 / c.frequency);
        EXPECT_EQ(Timing_Time(), expected) << "frequency " << c.frequency;
    }
}

TEST_F(TimingTest, WithoutCounterTheTickCountServes)
{
    ManualClock clock(1000000, /*hasCounter=*/false);
    clock.AdvanceMicroseconds(5000000);
    Timing_Init();
    EXPECT_EQ(Timing_StartCounter(), 5000000);
    clock.AdvanceMicroseconds(2500000);
    EXPECT_EQ(Timing_Time(), 2500000);
}

TEST_F(TimingTest, SleepBlocksOnTheTimerAndSpinsOutTheMargin)
{
    constexpr int64_t kStep = 1000; // each clock read moves 1 ms on
    struct Case {
        int64_t request;
        int32_t margin;
        int64_t step;
        std::vector<int64_t> timerWaits;
        int pumps;
    } cases[] = {
        {5000000, 10, kStep, {2990}, 10}, // cut to 3 s
        {15000, 10, kStep, {5}, 10},
        {8000, 10, kStep, {}, 8},
        {10999, 10, kStep, {}, 11}, // under a whole millisecond for the timer
        {8000, -5, kStep, {8}, 1},  // a negative margin never outlasts the request
        {8000, 10, -kStep, {}, 1},  // a clock that goes back ends the spin
        {0, 10, kStep, {}, 0},
        {-20000, 10, kStep, {}, 0},
    };
    for (const Case& c : cases) {
        ManualClock clock;
        Timing_Init();
        clock.SetStep(c.step);
        Timing_SetSleepMargin(c.margin);
        s_pumps = 0;
        int64_t before = clock.Counter();

        Timing_Sleep(c.request);

        EXPECT_EQ(clock.TimerWaits(), c.timerWaits) << "request " << c.request;
        EXPECT_EQ(s_pumps, c.pumps) << "request " << c.request;
        int64_t elapsed = clock.Counter() - before - c.step; // less the read at the call's start
        if (c.request <= 0) {
            EXPECT_EQ(clock.Counter(), before) << "request " << c.request;
        } else if (c.step > 0) {
            int64_t waited = c.request < 3000000 ? c.request : 3000000;
            EXPECT_GE(elapsed, waited) << "request " << c.request;
            EXPECT_LE(elapsed, waited + c.step) << "request " << c.request; // at most one read late
        }
    }
}

// The engine's own threads (the mixer stamping its passes, the streaming
// loops pacing theirs) read the time the test's clock has come to, but only
// the test's thread steps it: their reads and sleeps change nothing the test
// counts.
TEST_F(TimingTest, OtherThreadsReadTheTestClockWithoutSteppingIt)
{
    ManualClock clock;
    clock.SetStep(1000);
    Timing_Init();
    clock.AdvanceMicroseconds(40000);
    int64_t seen = -1;
    std::thread([&] {
        Timing_Time();
        Platform_Sleep(1);
        Platform_TimerWait(1);
        seen = Timing_Time();
    }).join();
    EXPECT_EQ(seen, 40000);
    EXPECT_EQ(clock.Counter(), 41000);
    EXPECT_TRUE(clock.Sleeps().empty());
    EXPECT_TRUE(clock.TimerWaits().empty());
    EXPECT_EQ(Timing_Time(), 41000) << "the test's own reads still step it";
}

} // namespace
