// A stepped clock for Timing_Time, in place for its lifetime: the test moves
// it on, and the real clock is back once it goes.
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/Timing.h"
#include "support/ManualClock.h"

struct SteppedTime {
    SteppedTime()
    {
        clock.emplace();
        Timing_Init();
    }
    ~SteppedTime()
    {
        clock.reset();
        Timing_Init();
    }
    void AdvanceMs(int64_t ms) { clock->AdvanceMicroseconds(ms * 1000); }
    std::optional<ManualClock> clock;
};
