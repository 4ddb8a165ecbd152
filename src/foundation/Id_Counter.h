// The counter of one kind of id (instances, tiles, layers, layer elements,
// cameras). Ids are handed out one past the last, from the kind's first id to
// the end of the range. A counter that stands at the end goes on with the
// lowest id past the first that nothing holds, and from then on passes over
// the ids held, so a game that has counted far, or loaded a save that has,
// keeps making things while ids are free.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// The last id any counter hands out. Only tests lower it, to reach the end of
// the range without making two thousand million things.
extern int32_t g_IdRangeEnd;

class IdCounter {
public:
    explicit IdCounter(int32_t first) : m_first(first), m_last(first - 1) {}

    // Every id past `last` is free (a game's start): counting goes on from
    // there without asking what is held.
    void Restart(int32_t last)
    {
        m_last = last;
        m_passing = false;
    }
    int32_t Last() const { return m_last; }

    // Fills the list with every id held now, in any order.
    using HeldIds = std::function<void(std::vector<int32_t>&)>;
    // Counting goes on from `last` (a load): past every id held only when
    // none lies past it, else passing over the ids held, as a counter that
    // had passed the end did when it wrote `last`.
    void Resume(int32_t last, const HeldIds& held);
    // The next id: false, with the counter as it was, only when every id of
    // the range is held.
    bool Take(int32_t& id, const HeldIds& held);

private:
    int32_t m_first;
    int32_t m_last;
    bool m_passing = false;  // past the end once: ids below the counter may be held
};
