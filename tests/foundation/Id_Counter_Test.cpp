// The counter of a kind of id: one past the last while the range lasts; past
// its end the lowest free id from the kind's first, then on from the last
// given past held ids; none only while every id is held.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "foundation/Id_Counter.h"
#include "support/IdRangeEnd.h"

namespace {

TEST(IdCounter, PastTheEndOfTheRangeTheFreeIdsFollow)
{
    const IdRangeEndScope end(10);
    std::vector<int32_t> held = {3, 4, 6};
    IdCounter counter(3);
    counter.Restart(INT_MIN);  // below the first: counting starts at the first
    int32_t first = -1;
    ASSERT_TRUE(counter.Take(first, nullptr));
    EXPECT_EQ(first, 3);

    counter.Restart(8);
    auto take = [&] {
        int32_t id = -1;
        if (!counter.Take(id, [&held](std::vector<int32_t>& ids) { ids = held; })) return -1;
        held.push_back(id);
        return id;
    };
    for (int32_t expected : {9, 10, 5, 7, 8, -1}) EXPECT_EQ(take(), expected);
    EXPECT_EQ(counter.Last(), 8);  // a refusal leaves the counter as it was
    held.erase(std::find(held.begin(), held.end(), 4));
    EXPECT_EQ(take(), 4);
    EXPECT_EQ(take(), -1);
}

// Past the end the counter passes on from the last id it gave, over the ids
// held: an id let go below it waits until the counter comes round again, so
// that a thing just gone does not lend its id to the next one made while
// ids past the counter are free.
TEST(IdCounter, PastTheEndAnIdLetGoBelowTheCounterWaitsForItToComeRound)
{
    const IdRangeEndScope end(10);
    std::vector<int32_t> held = {3, 4, 6, 9};
    IdCounter counter(3);
    counter.Restart(10);
    auto take = [&] {
        int32_t id = -1;
        if (!counter.Take(id, [&held](std::vector<int32_t>& ids) { ids = held; })) return -1;
        held.push_back(id);
        return id;
    };
    EXPECT_EQ(take(), 5);
    held.erase(std::find(held.begin(), held.end(), 5));
    for (int32_t expected : {7, 8, 10, 5, -1}) EXPECT_EQ(take(), expected);
}

} // namespace
