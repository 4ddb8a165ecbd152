/*
 * Answers time queries and sleeps through one replaceable clock. The free functions forward to
 * whatever s_clock points at, which is the monotonic system clock until Platform_SetClock installs
 * another, so a substitute clock changes counter, ticks and waits together.
 */
#include "platform/Platform_Clock.h"

#include <cerrno>
#include <ctime>

namespace {

class SystemClock final : public IPlatformClock {
public:
    bool QueryCounter(int64_t& value) override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        value = int64_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
        return true;
    }

    int64_t CounterFrequency() override { return 1000000000LL; }

    // Milliseconds cut to 32 bits, so the count wraps to 0 after about 49.7 days; compare ticks by
    // unsigned subtraction. 2 s and 500000000 ns give 2500.
    uint32_t TickCount() override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
    }

    void TimerWait(int64_t milliseconds) override { SleepUntilElapsed(milliseconds); }
    void Sleep(uint32_t milliseconds) override { SleepUntilElapsed(milliseconds); }

private:
    // An absolute deadline, so that signals interrupting the sleep do not
    // stretch the wait.
    static void SleepUntilElapsed(int64_t milliseconds)
    {
        if (milliseconds <= 0) return;
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += milliseconds / 1000;
        deadline.tv_nsec += (milliseconds % 1000) * 1000000L;
        // Nanoseconds must stay below one second or the sleep fails with EINVAL: 1500 ms from 10.7
        // s gives 11 s and 1200000000 ns, carried to 12.2 s.
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
        }
    }
};

SystemClock s_systemClock;
IPlatformClock* s_clock = &s_systemClock;

}  // namespace

IPlatformClock& Platform_SystemClock()
{
    return s_systemClock;
}

// Null puts the system clock back. Only the pointer is kept, so the caller's clock must outlive
// its use.
void Platform_SetClock(IPlatformClock* clock)
{
    s_clock = clock != nullptr ? clock : &s_systemClock;
}

IPlatformClock& Platform_Clock()
{
    return *s_clock;
}

bool Platform_QueryCounter(int64_t& value)
{
    return s_clock->QueryCounter(value);
}

int64_t Platform_CounterFrequency()
{
    return s_clock->CounterFrequency();
}

uint32_t Platform_TickCount()
{
    return s_clock->TickCount();
}

void Platform_TimerWait(int64_t milliseconds)
{
    s_clock->TimerWait(milliseconds);
}

void Platform_Sleep(uint32_t milliseconds)
{
    s_clock->Sleep(milliseconds);
}
