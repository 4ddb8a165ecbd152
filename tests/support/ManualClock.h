// A stepped clock for tests. Its counter advances by a set step on every read
// (counter or tick count); timer waits and sleeps advance it by their length
// and are recorded. Installs itself for its lifetime and restores the system
// clock afterwards. Single-threaded.
#pragma once

#include <cstdint>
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
    void SetCounter(int64_t counts) { m_counter = counts; }
    void Advance(int64_t counts) { m_counter += counts; }
    void AdvanceMicroseconds(int64_t us) { m_counter += Scale(us, m_frequency, 1000000); }

    int64_t Counter() const { return m_counter; }
    const std::vector<int64_t>& TimerWaits() const { return m_timerWaits; }
    const std::vector<uint32_t>& Sleeps() const { return m_sleeps; }

    bool QueryCounter(int64_t& value) override
    {
        if (!m_hasCounter) return false;
        m_counter += m_step;
        value = m_counter;
        return true;
    }
    int64_t CounterFrequency() override { return m_hasCounter ? m_frequency : 0; }
    uint32_t TickCount() override
    {
        m_counter += m_step;
        return uint32_t(Scale(m_counter, 1000, m_frequency));
    }
    void TimerWait(int64_t milliseconds) override
    {
        m_timerWaits.push_back(milliseconds);
        m_counter += Scale(milliseconds, m_frequency, 1000);
    }
    void Sleep(uint32_t milliseconds) override
    {
        m_sleeps.push_back(milliseconds);
        m_counter += Scale(milliseconds, m_frequency, 1000);
    }

private:
    static int64_t Scale(int64_t value, int64_t mul, int64_t div)
    {
        return int64_t(__int128(value) * mul / div);
    }

    int64_t m_frequency;
    bool m_hasCounter;
    int64_t m_counter = 0;
    int64_t m_step = 0;
    std::vector<int64_t> m_timerWaits;
    std::vector<uint32_t> m_sleeps;
};
