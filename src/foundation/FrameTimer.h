// Frame-rate timers: the process's one, which paces the game at the game
// speed, and one per animated room layer. A timer with a rate advances by a
// fixed step per tick whatever the real time; without a rate it measures the
// clock. Main thread only.
#pragma once

#include <cstdint>

struct FrameTimer {
    int64_t accumulatedTime = 0; // microseconds, not counting paused frames
    int64_t lastTick = 0;        // microseconds
    bool paused = false;
    double fps = 0.0;          // 0 or below: the rate is measured
    int64_t lastFrameTime = 0; // microseconds
};

// Restarts the timing: nothing accumulated, not paused; the last tick is now
// when a rate is set, else 0.
void FrameTimer_Start(FrameTimer& timer);
// Stores the rate and restarts the timing.
void FrameTimer_SetFPS(FrameTimer& timer, double fps);
// Ends one frame: measures it and, unless paused, adds it to the accumulated time.
void FrameTimer_Tick(FrameTimer& timer);
// The set rate; else the rate of the last measured frame; else 30.
double FrameTimer_GetFPS(const FrameTimer& timer);
// That rate in whole frames per second, truncated; a rate past the whole
// range gives its top.
int32_t FrameTimer_WholeRate(const FrameTimer& timer);

extern FrameTimer g_ProcessFrameTimer;
