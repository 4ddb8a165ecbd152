// The runtime's clock and its frame pacing wait. Time is counted in
// microseconds from Timing_Init, read through the injectable platform clock so
// that tests can step it. Timing_Init runs once at start-up, before any thread
// other than the main one reads the clock.
#pragma once

#include <cstdint>

// Reads the counter's frequency and start value; without a counter the start
// is the tick count in microseconds.
void Timing_Init();

// Microseconds since Timing_Init.
int64_t Timing_Time();

// The raw counter value taken by Timing_Init (the tick count × 1000 without a
// counter); randomize mixes it into its seed.
int64_t Timing_StartCounter();

// Waits the given microseconds (at most 3 s; nothing for 0 or less): a timer
// wait for all but the sleep margin, then a busy wait that keeps the main
// window's messages flowing. Answers the low word of the clock at the end, 0
// when nothing was waited.
uint32_t Timing_Sleep(int64_t microseconds);

// The frame loop's wait.
void Timing_Wait(int64_t microseconds);

// Milliseconds of every sleep left to the busy wait, for the timer's coarse
// wake-up. 10 at start; "-sleepmargin", the options and
// display_set_sleep_margin change it.
extern int32_t g_SleepMargin;
inline void Timing_SetSleepMargin(int32_t milliseconds)
{
    g_SleepMargin = milliseconds;
}
inline int32_t Timing_GetSleepMargin()
{
    return g_SleepMargin;
}
