/*
 * Keeps one time line's moments in a vector and finds, adds, replaces and removes them by step.
 * Both position searches walk the vector and stop at the first moment on the far side, so their
 * answers hold only while the steps ascend. AddMomentScript keeps that order by where it inserts,
 * whereas LoadFromChunk takes the records in stored order and does not sort them.
 */
#include "world/TimeLine_Class.h"

#include <string>

#include "foundation/ByteReader.h"
#include "world/Event_Class.h"

CTimeLine::CTimeLine() = default;
CTimeLine::~CTimeLine() = default;

const char* CTimeLine::LoadFromChunk(ByteReader& record, const ByteReader& data)
{
    Clear();
    int32_t count = 0;
    // A record is 8 bytes, a 4-byte step and the 4-byte action value. A negative count has to be
    // refused before the cast, which would turn it into a huge one.
    if (!record.s32(count) || count < 0 || !record.require(uint32_t(count), 8))
        return "moment count does not fit the chunk";
    m_moments.resize(size_t(count));
    for (TimeLineMoment& moment : m_moments) {
        uint32_t actions = 0;
        if (!record.s32(moment.time) || !record.u32(actions)) {
            Clear();
            return "moment record is cut";
        }
        moment.event = std::make_shared<CEvent>();
        if (const char* problem = moment.event->LoadFromChunk(data, actions)) {
            Clear();
            // Static, so the returned pointer outlives the call; the next failure overwrites its
            // text.
            static std::string s_problem;
            s_problem = "moment at step " + std::to_string(moment.time) + ": " + problem;
            return s_problem.c_str();
        }
    }
    return nullptr;
}

int32_t CTimeLine::GetMomentTime(int32_t k) const
{
    const TimeLineMoment* moment = GetMoment(k);
    return moment != nullptr ? moment->time : 0;
}

const TimeLineMoment* CTimeLine::GetMoment(int32_t k) const
{
    return k >= 0 && k < GetMomentCount() ? &m_moments[size_t(k)] : nullptr;
}

int32_t CTimeLine::FindMoment(int32_t step) const
{
    for (int32_t k = 0; k < GetMomentCount(); ++k)
        if (m_moments[size_t(k)].time == step) return k;
    return -1;
}

int32_t CTimeLine::FirstMomentFrom(double position) const
{
    int32_t k = 0;
    while (k < GetMomentCount() && double(m_moments[size_t(k)].time) < position) ++k;
    return k;
}

int32_t CTimeLine::LastMomentUpTo(double position) const
{
    int32_t k = GetMomentCount() - 1;
    while (k >= 0 && double(m_moments[size_t(k)].time) > position) --k;
    return k;
}

void CTimeLine::AddMomentScript(int32_t step, int32_t script)
{
    const int32_t before = LastMomentUpTo(step);
    // With steps 0, 10 and 20, adding 15 finds index 1 and inserts at 2; before every step the
    // search gives -1 and the insert goes to 0.
    if (before >= 0 && m_moments[size_t(before)].time == step) return;
    TimeLineMoment moment;
    moment.time = step;
    moment.script = script;
    m_moments.insert(m_moments.begin() + (before + 1), std::move(moment));
}

void CTimeLine::SetMomentScript(int32_t step, int32_t script)
{
    const int32_t k = FindMoment(step);
    if (k < 0) return;
    // Timeline_PerformMoment prefers a handler to a script, so the handler must go for the script
    // to run.
    m_moments[size_t(k)].event.reset();
    m_moments[size_t(k)].script = script;
}

void CTimeLine::DeleteMoment(int32_t step)
{
    const int32_t k = FindMoment(step);
    if (k >= 0) m_moments.erase(m_moments.begin() + k);
}

void CTimeLine::Clear()
{
    m_moments.clear();
}
