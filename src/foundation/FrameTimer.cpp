#include "foundation/FrameTimer.h"

#include <algorithm>
#include <cstdint>

#include "foundation/Timing.h"

namespace {

// The longest frame a set rate gives, a day: a rate near 0 (a frame length
// past the integer range) still ticks, and the ticks' sums stay in range for
// far more frames than a game runs.
constexpr double kLongestFrameMicros = 86400.0 * 1000000.0;

} // namespace

// Constant-initialised, so the static initialiser that starts it finds it ready.
FrameTimer g_ProcessFrameTimer;

void FrameTimer_Start(FrameTimer& timer)
{
    timer.accumulatedTime = 0;
    timer.lastFrameTime = 0;
    timer.paused = false;
    timer.lastTick = timer.fps > 0.0 ? Timing_Time() : 0;
}

void FrameTimer_SetFPS(FrameTimer& timer, double fps)
{
    timer.fps = fps;
    FrameTimer_Start(timer);
}

void FrameTimer_Tick(FrameTimer& timer)
{
    int64_t tick = timer.fps > 0.0
                       ? timer.lastTick + int64_t(std::min(1000000.0 / timer.fps, kLongestFrameMicros))
                       : Timing_Time();
    timer.lastFrameTime = tick - timer.lastTick;
    if (!timer.paused) timer.accumulatedTime += timer.lastFrameTime;
    timer.lastTick = tick;
}

double FrameTimer_GetFPS(const FrameTimer& timer)
{
    if (timer.fps > 0.0) return timer.fps;
    if (timer.lastFrameTime > 0) return 1000000.0 / double(timer.lastFrameTime);
    return 30.0;
}

int32_t FrameTimer_WholeRate(const FrameTimer& timer)
{
    // The set rate may be any positive number, a far one past the whole range.
    return int32_t(std::min(FrameTimer_GetFPS(timer), double(INT32_MAX)));
}
