#include "foundation/Id_Counter.h"

#include <algorithm>
#include <climits>

int32_t g_IdRangeEnd = INT32_MAX;

void IdCounter::Resume(int32_t last, const HeldIds& held)
{
    std::vector<int32_t> ids;
    if (held) held(ids);
    m_last = last;
    m_passing = std::any_of(ids.begin(), ids.end(), [last](int32_t id) { return id > last; });
}

bool IdCounter::Take(int32_t& id, const HeldIds& held)
{
    const int32_t end = g_IdRangeEnd;
    if (!m_passing && m_last < end) {
        m_last = std::max(m_last + 1, m_first);
        id = m_last;
        return true;
    }
    std::vector<int32_t> ids;
    if (held) held(ids);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // The lowest free id at or past `from`, up to the end; INT64_MAX for none.
    auto freeFrom = [&](int64_t from) {
        auto at = std::lower_bound(ids.begin(), ids.end(), from);
        for (int64_t candidate = from; candidate <= end; ++candidate, ++at)
            if (at == ids.end() || *at != candidate) return candidate;
        return int64_t(INT64_MAX);
    };
    // Passing on from the counter; past the end, from the first id again.
    int64_t found = m_passing && m_last < end ? freeFrom(std::max<int64_t>(int64_t(m_last) + 1, m_first)) : INT64_MAX;
    if (found == INT64_MAX) found = freeFrom(m_first);
    if (found == INT64_MAX) return false;
    m_passing = true;
    m_last = int32_t(found);
    id = m_last;
    return true;
}
