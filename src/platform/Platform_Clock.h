// The clock and the waits of the runtime: a high-resolution counter, a
// millisecond tick count, a one-shot timer wait and a plain sleep. The system
// clock serves by default; tests install a clock of their own and step it.
#pragma once
#include <cstdint>

class IPlatformClock {
public:
    virtual ~IPlatformClock() = default;
    // High-resolution counter; false when the machine has none.
    virtual bool QueryCounter(int64_t& value) = 0;
    // Counts per second of the counter, 0 when there is none.
    virtual int64_t CounterFrequency() = 0;
    // Milliseconds since an arbitrary start, wrapping at 2^32.
    virtual uint32_t TickCount() = 0;
    // Blocks the calling thread on a one-shot timer for the given milliseconds.
    virtual void TimerWait(int64_t milliseconds) = 0;
    // Plain sleep of the calling thread.
    virtual void Sleep(uint32_t milliseconds) = 0;
};

// The system clock (CLOCK_MONOTONIC, nanosecond counter, clock_nanosleep).
IPlatformClock& Platform_SystemClock();

// The clock every caller reads; null restores the system clock. Not locked:
// install before the threads that read it start.
void Platform_SetClock(IPlatformClock* clock);
IPlatformClock& Platform_Clock();

bool Platform_QueryCounter(int64_t& value);
int64_t Platform_CounterFrequency();
uint32_t Platform_TickCount();
void Platform_TimerWait(int64_t milliseconds);
void Platform_Sleep(uint32_t milliseconds);
