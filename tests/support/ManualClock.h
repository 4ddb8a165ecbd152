// A stepped clock for tests. Its counter advances by a set step on every read
// (counter or tick count); timer waits and sleeps advance it by their length
// and are recorded. Installs itself for its lifetime and restores the system
// clock afterwards.
// The clock is the thread's that made it (the test's, which runs the game):
// only that thread steps it. The engine's own threads (the mixer stamping its
// passes, the streaming loops pacing theirs) read the time it has come to
// without moving it, and their waits and sleeps are real ones, so they
// neither change what the test counts nor touch it unlocked.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/Platform_Clock.h"

class ManualClock final : public IPlatformClock {
public:
    // frequency: counts per second; hasCounter false makes the clock answer
    // only its tick count, as a machine without a performance counter.
    explicit ManualClock(int64_t frequency = 1000000, bool hasCounter = true)
        : m_frequency(frequency), m_hasCounter(hasCounter)
    {
        Platform_SetClock(this);
    }
    ~ManualClock() override { Platform_SetClock(nullptr); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    // Counts added before each read; may be negative to make the clock go back.
    void SetStep(int64_t counts) { m_step = counts; }
    void SetCounter(int64_t counts) { m_counter.store(counts); }
    void Advance(int64_t counts) { m_counter += counts; }
    void AdvanceMicroseconds(int64_t us) { m_counter += Scale(us, m_frequency, 1000000); }

    int64_t Counter() const { return m_counter.load(); }
    const std::vector<int64_t>& TimerWaits() const { return m_timerWaits; }
    const std::vector<uint32_t>& Sleeps() const { return m_sleeps; }

    bool QueryCounter(int64_t& value) override
    {
        if (!m_hasCounter) return false;
        value = Read();
        return true;
    }
    int64_t CounterFrequency() override { return m_hasCounter ? m_frequency : 0; }
    uint32_t TickCount() override { return uint32_t(Scale(Read(), 1000, m_frequency)); }
    void TimerWait(int64_t milliseconds) override
    {
        if (!Owned()) return Platform_SystemClock().TimerWait(milliseconds);
        m_timerWaits.push_back(milliseconds);
        m_counter += Scale(milliseconds, m_frequency, 1000);
    }
    void Sleep(uint32_t milliseconds) override
    {
        if (!Owned()) return Platform_SystemClock().Sleep(milliseconds);
        m_sleeps.push_back(milliseconds);
        m_counter += Scale(milliseconds, m_frequency, 1000);
    }

private:
    bool Owned() const { return std::this_thread::get_id() == m_owner; }
    // The owner's read steps the counter; another thread's only looks.
    int64_t Read()
    {
        if (!Owned()) return m_counter.load();
        return m_counter += m_step;
    }
    static int64_t Scale(int64_t value, int64_t mul, int64_t div)
    {
        return int64_t(__int128(value) * mul / div);
    }

    const std::thread::id m_owner = std::this_thread::get_id();
    int64_t m_frequency;
    bool m_hasCounter;
    std::atomic<int64_t> m_counter{0};
    int64_t m_step = 0;
    std::vector<int64_t> m_timerWaits;
    std::vector<uint32_t> m_sleeps;
};
