// A time line: moments in ascending step order, each with one action, either
// an event handler of its own loaded from the game data or a script added at
// run time. The time line owns its handlers.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class ByteReader;
class CEvent;

// The action of one moment: a handler, or a script index when the handler
// is null. The handler is shared so that one running can outlive its moment
// being cleared by its own code.
struct TimeLineMoment {
    int32_t time = 0;
    std::shared_ptr<CEvent> event;
    int32_t script = -1;
};

class CTimeLine {
public:
    CTimeLine();
    ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    // Reads the moments of a TMLN record (the reader stands after the name
    // offset; `data` reads the whole game data for the action lists). Null on
    // success, else what was wrong; the time line is then empty.
    const char* LoadFromChunk(ByteReader& record, const ByteReader& data);
    int32_t GetMomentCount() const { return int32_t(m_moments.size()); }
    // 0 outside the moments.
    int32_t GetMomentTime(int32_t k) const;
    // Null outside the moments.
    const TimeLineMoment* GetMoment(int32_t k) const;
    // The moment with exactly that step, or -1.
    int32_t FindMoment(int32_t step) const;
    // The first moment at or after the position; the count when none is.
    int32_t FirstMomentFrom(double position) const;
    // The last moment at or before the position; -1 when none is.
    int32_t LastMomentUpTo(double position) const;
    // A new moment with the script in step order; a step already held is
    // left as it is.
    void AddMomentScript(int32_t step, int32_t script);
    // The moment at that step runs the script instead (its handler is freed).
    void SetMomentScript(int32_t step, int32_t script);
    void DeleteMoment(int32_t step);
    void Clear();

private:
    std::vector<TimeLineMoment> m_moments;
};
