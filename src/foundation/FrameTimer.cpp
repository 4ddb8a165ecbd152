#include "foundation/FrameTimer.h"

#include "foundation/Timing.h"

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
    int64_t tick =
        timer.fps > 0.0 ? timer.lastTick + int64_t(1000000.0 / timer.fps) : Timing_Time();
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
