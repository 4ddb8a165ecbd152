#include "foundation/Timing.h"

#include "foundation/Shell_Services.h"
#include "platform/Platform_Clock.h"

int32_t g_SleepMargin = 10;

namespace {

constexpr int64_t kMicrosecondsPerSecond = 1000000;
constexpr int64_t kMaxSleep = 3000000;

int64_t s_frequency = 0; // counts per second, 0 without a counter
int64_t s_start = 0;

} // namespace

void Timing_Init()
{
    int64_t counter = 0;
    if (Platform_QueryCounter(counter) && Platform_CounterFrequency() > 0) {
        s_frequency = Platform_CounterFrequency();
        s_start = counter;
    } else {
        s_frequency = 0;
        s_start = int64_t(Platform_TickCount()) * 1000;
    }
}

int64_t Timing_Time()
{
    if (s_frequency == 0) return int64_t(Platform_TickCount()) * 1000 - s_start;

    int64_t counter = s_start;
    Platform_QueryCounter(counter);
    // Whole seconds and the remainder apart: counts × 1,000,000 alone would
    // overflow after a few hours of a nanosecond counter.
    int64_t elapsed = counter - s_start;
    int64_t seconds = elapsed / s_frequency;
    int64_t remainder = elapsed % s_frequency;
    return seconds * kMicrosecondsPerSecond + remainder * kMicrosecondsPerSecond / s_frequency;
}

int64_t Timing_StartCounter()
{
    return s_start;
}

uint32_t Timing_Sleep(int64_t microseconds)
{
    if (microseconds <= 0) return 0;
    if (microseconds > kMaxSleep - 1) microseconds = kMaxSleep;

    int64_t start = Timing_Time();
    // A negative margin would make the timer outlast the requested time.
    int64_t margin = g_SleepMargin > 0 ? int64_t(g_SleepMargin) * 1000 : 0;
    int64_t timerMilliseconds = (microseconds - margin) / 1000;
    if (timerMilliseconds > 0) Platform_TimerWait(timerMilliseconds);

    int64_t now;
    do {
        Win32_PumpMessages();
        now = Timing_Time();
    } while (now - start < microseconds && now >= start);
    return uint32_t(uint64_t(now));
}

void Timing_Wait(int64_t microseconds)
{
    Timing_Sleep(microseconds);
}
