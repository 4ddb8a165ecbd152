// The admission rules as plain functions: what addresses weigh, the order of
// the door, what becomes of each candidate at a look, and who gives way at a
// full door; and thousands of random doors checked against the rules as they
// read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "services/Network_Admission.h"

namespace {

constexpr uint32_t kFirst = 0x0100007f;  // 127.0.0.1, as the system gives it
constexpr int64_t kMs = 1000;
constexpr int64_t kSecond = 1000 * kMs;
constexpr int32_t kNoTimeOutMs = 3600 * 1000;

using V = AdmissionVerdict;

class Admission : public testing::Test {
protected:
    void SetUp() override
    {
        Admission_Forget();
        Admission_Seed(114);
    }
    void TearDown() override { Admission_Forget(); }
};

// Plays what the connections of an address did, one every `step` from `now`,
// and answers the time after the last. Each letter is one connection:
// L logged in and stayed, x logged in and left a second later, l logged in
// and left at once, e hung up at the door a quarter of a second after its
// greeting without answering, a answered and was refused for want of a
// place, h never answered and was refused past the answer bound, r refused
// at its coming.
int64_t Play(uint32_t address, const std::string& connections, int64_t now, int64_t step = kMs)
{
    for (char c : connections) {
        Admission_NoteConnection(address, now);
        switch (c) {
        case 'L':
        case 'r': break;
        case 'x': Admission_NoteLeft(address, kSecond, now); break;
        case 'l': Admission_NoteLeft(address, 5 * kMs, now); break;
        case 'e': Admission_NoteEndedAtTheDoor(address, false, 250 * kMs, now); break;
        case 'a': Admission_NoteEndedAtTheDoor(address, true, 2500 * kMs, now); break;
        case 'h': Admission_NoteEndedAtTheDoor(address, false, 510 * kMs, now); break;
        default: ADD_FAILURE() << "no such connection: " << c;
        }
        now += step;
    }
    return now;
}

// A candidate of the address that came `arrival`-th, greeted at `greetedMs`,
// answered at `answeredMs` (never when negative), its address weighing `weight`.
Candidate At(uint32_t address, uint64_t arrival, int64_t greetedMs, int64_t answeredMs, double weight = 0)
{
    Candidate c;
    c.address = address;
    c.arrival = arrival;
    c.greetedAt = greetedMs * kMs;
    c.answered = answeredMs >= 0;
    c.answeredAt = c.answered ? answeredMs * kMs : 0;
    c.weight = weight;
    return c;
}

std::string Letters(const std::vector<V>& verdicts)
{
    std::string text;
    for (V v : verdicts) text += "whLapt"[int(v)];
    return text;
}

} // namespace

// An address weighs what its connections did that a player would not: a unit
// for each that never answered within the answer bound, or left at once
// after logging in, and a little for every connection, so that a player's
// tries (refused, hung up before they answered, answered and not let in,
// logged in) weigh as a newcomer's connection does, and a thousand
// connections in a second weigh more than the margin.
TEST_F(Admission, AnAddressWeighsWhatAPlayerWouldNotDo)
{
    struct Case {
        const char* name;
        std::string connections;
        double units;  // beside the little each connection weighs
    } cases[] = {
        {"a player's tries: refused, hung up, not let in, logged in", "rrreerraarrLrrex", 0},
        {"logged in and left a second later", "xxxx", 0},
        {"never answered, once", "h", 1},
        {"never answered, three times", "hhh", 3},
        {"left at once after logging in, three times", "lll", 3},
        {"a storm, most of it refused", "hrrrrrrr", 1},
    };
    uint32_t address = kFirst + 0x0100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        address += 0x0100;
        const int64_t now = Play(address, c.connections, 0);
        EXPECT_NEAR(Admission_Weight(address, now), c.units + double(c.connections.size()) * kConnectionWeight,
                    0.01);
    }
    const uint32_t storm = kFirst + 0x7700;
    EXPECT_GT(Admission_Weight(storm, Play(storm, std::string(1000, 'r'), 0)), 2 * kWeightMargin)
        << "a thousand connections in a second";
}

// A player that tries every half second for a minute, however each try ends
// but past the answer bound, stays within the margin of an address never seen.
TEST_F(Admission, APlayersTriesForAMinuteStayWithinTheMargin)
{
    for (char end : {'r', 'e', 'a', 'x'}) {
        SCOPED_TRACE(end);
        const uint32_t address = kFirst + 0x0200 + (uint32_t(end) << 16);
        const int64_t now = Play(address, std::string(120, end), 0, 500 * kMs);
        EXPECT_LT(Admission_Weight(address, now), kWeightMargin);
    }
}

// What an address weighs fades to about a third in a minute.
TEST_F(Admission, WhatAnAddressWeighsFades)
{
    const int64_t now = Play(kFirst + 0x0200, "hhhhhhhhhh", 0);
    EXPECT_NEAR(Admission_Weight(kFirst + 0x0200, now + 60 * kSecond), 10 / 2.718, 0.05);
    EXPECT_LT(Admission_Weight(kFirst + 0x0200, now + 5 * 60 * kSecond), 0.1);
}

// A storm from thousands of addresses in turn: each address stays known
// while the others come, so that when it comes back it does not look as
// clean as a client that never came.
TEST_F(Admission, EveryAddressOfAStormFromThousandsStaysKnown)
{
    constexpr uint32_t kStorm = 2000;
    int64_t now = 0;
    for (int round = 0; round < 2; ++round) {
        for (uint32_t i = 0; i < kStorm; ++i) now = Play(kFirst + (i << 8), "h", now);
    }
    uint32_t forgotten = 0;
    for (uint32_t i = 0; i < kStorm; ++i) forgotten += Admission_Weight(kFirst + (i << 8), now) < 1.5;
    EXPECT_EQ(forgotten, 0u) << "of " << kStorm << " addresses";
}

// When more addresses come than are remembered, those that weigh least give
// way: an address that never answered again and again stays known.
TEST_F(Admission, AFullTableKeepsTheAddressesThatWeighMost)
{
    const uint32_t worst = kFirst + 0x0200;
    int64_t now = Play(worst, "hhhhh", 0);
    for (uint32_t i = 0; i < uint32_t(kAdmissionAddresses) * 3; ++i)
        now = Play(kFirst + 0x010000 + (i << 8), "h", now, 10);
    EXPECT_GT(Admission_Weight(worst, now), 4.5);
}

// The door's order: the lightest addresses first, within the margin, then
// first come first served, however soon each answered.
TEST_F(Admission, TheDoorsOrderIsByWeightThenByArrival)
{
    struct Case {
        const char* name;
        std::vector<Candidate> door;
        std::vector<size_t> order;
    } cases[] = {
        {"equals in the order they came, whoever answered first",
         {At(1, 3, 20, 21), At(2, 1, 0, 300), At(3, 2, 10, -1)},
         {1, 2, 0}},
        {"a lighter address first, though it came last",
         {At(1, 1, 0, 1, 1.0), At(2, 2, 0, 1, 1.2), At(3, 3, 0, 1, 0)},
         {2, 0, 1}},
        {"within the margin counts as equal",
         {At(1, 2, 0, -1, 0), At(2, 1, 0, -1, 0.4)},
         {1, 0}},
        {"the margin is counted from the lightest left",
         {At(1, 2, 0, -1, 0), At(2, 3, 0, -1, 0.4), At(3, 1, 0, -1, 0.8)},
         {0, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Admission_Order(c.door), c.order);
    }
}

// What each candidate of a door comes to at a look (verdicts as letters:
// w waits, h holds its place, L logs in, a refused without an answer, p
// refused for want of a place, t refused past the connect time-out). Times
// in ms; the look is at 5,000 ms.
TEST_F(Admission, EachCandidateLogsInHoldsWaitsOrIsRefused)
{
    constexpr int64_t kNowMs = 5000;
    struct Case {
        const char* name;
        std::vector<Candidate> door;
        int32_t free;
        int32_t timeOutMs;
        const char* verdicts;
    } cases[] = {
        {"a player whose answer comes 0.3 s after its greeting holds its place until it comes",
         {At(1, 1, 4800, -1)}, 1, kNoTimeOutMs, "h"},
        {"... and logs in once it has", {At(1, 1, 4700, 5000)}, 1, kNoTimeOutMs, "L"},
        {"a far player that came first is not passed by a near one that came later",
         {At(1, 1, 4600, -1), At(2, 2, 4900, 4920)}, 1, kNoTimeOutMs, "hw"},
        {"two places: both get one", {At(1, 1, 4600, -1), At(2, 2, 4900, 4920)}, 2, kNoTimeOutMs, "hL"},
        {"no answer half a second after the greeting: refused, and the next has the place",
         {At(1, 1, 4499, -1), At(2, 2, 4900, 4920)}, 1, kNoTimeOutMs, "aL"},
        {"an answer within the bound is an answer, however late", {At(1, 1, 4500, 4999)}, 1, kNoTimeOutMs, "L"},
        {"no place: one that answered waits, and hears the bye once its wait is over",
         {At(1, 1, 4000, 4100), At(2, 2, 4000, 4010), At(3, 3, 4000, -1)}, 0, kNoTimeOutMs, "wwa"},
        {"the door's wait counts from the answer", {At(1, 1, 2000, 2999), At(2, 2, 2000, 3001)}, 0, kNoTimeOutMs,
         "pw"},
        {"a place goes to one that answered before its wait ends it", {At(1, 1, 2000, 2500)}, 1, kNoTimeOutMs,
         "L"},
        {"the connect time-out ends any, answered or not", {At(1, 1, 4700, 4750), At(2, 2, 4800, -1)}, 1, 250,
         "th"},
        {"a heavy address goes after a light one", {At(1, 1, 4900, 4950, 3), At(2, 2, 4900, -1)}, 1,
         kNoTimeOutMs, "wh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Letters(Admission_Decide(c.door, c.free, kNowMs * kMs, c.timeOutMs)), c.verdicts);
    }
}

// Who may give way at a full door: one of the newcomer's own address when it
// has candidates there; else the heaviest (within the margin), the newcomer
// counted; of those, the ones that have not answered first.
TEST_F(Admission, WhoMayGiveWayAtAFullDoor)
{
    struct Case {
        const char* name;
        std::vector<Candidate> door;
        Candidate newcomer;
        std::vector<size_t> equals;
        bool newcomerAmong;
    } cases[] = {
        {"its own make room for it, though others weigh more",
         {At(1, 1, 0, -1, 3), At(2, 2, 0, -1, 0), At(2, 3, 0, -1, 0)}, At(2, 4, 0, -1, 0), {1, 2}, false},
        {"of its own, one that has not answered", {At(1, 1, 0, 5, 3), At(2, 2, 0, -1, 0), At(2, 3, 0, 5, 0)},
         At(2, 4, 0, -1, 0), {1}, false},
        {"its own have all answered: the newcomer leaves", {At(2, 1, 0, 5, 0), At(2, 2, 0, 5, 0)}, At(2, 4, 0, -1, 0),
         {}, true},
        {"equals: chance picks among those that have not answered and the newcomer",
         {At(1, 1, 0, 5, 0.1), At(2, 2, 0, -1, 0), At(3, 3, 0, -1, 0.2)}, At(4, 4, 0, -1, 0.3), {1, 2}, true},
        {"equals that have all answered stay: the newcomer leaves", {At(1, 1, 0, 5, 0.1), At(2, 2, 0, 5, 0)},
         At(3, 4, 0, -1, 0.3), {}, true},
        {"a newcomer lighter by more than the margin takes the place of a heavy one that has not answered",
         {At(1, 1, 0, 5, 2), At(2, 2, 0, -1, 1.8), At(3, 3, 0, -1, 0.2)}, At(4, 4, 0, -1, 0), {1}, false},
        {"... or of one that has, when all the heavy ones have",
         {At(1, 1, 0, 5, 2), At(2, 2, 0, 5, 1.8), At(3, 3, 0, -1, 0.2)}, At(4, 4, 0, -1, 0), {0, 1}, false},
        {"a newcomer heavier than all by more than the margin leaves",
         {At(1, 1, 0, -1, 0), At(2, 2, 0, 5, 0)}, At(3, 3, 0, -1, 2), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GiveWay giveWay = Admission_WhoMayGiveWay(c.door, c.newcomer);
        EXPECT_EQ(giveWay.equals, c.equals);
        EXPECT_EQ(giveWay.newcomerAmong, c.newcomerAmong);
    }
}

// Among equals chance picks, whatever order they came in, so a player among
// a storm of fresh addresses is as likely to stay as any of them; the seed
// makes the picks the same on every run.
TEST_F(Admission, ChancePicksAmongEquals)
{
    GiveWay giveWay;
    giveWay.equals = {0, 2, 5};
    giveWay.newcomerAmong = true;
    constexpr size_t kDoor = 6;
    auto picks = [&] {
        std::vector<int> counts(kDoor + 1);
        for (int draw = 0; draw < 400; ++draw) ++counts[Admission_PickGiveWay(giveWay, kDoor)];
        return counts;
    };
    const std::vector<int> counts = picks();
    for (size_t i : {size_t(0), size_t(2), size_t(5), kDoor}) EXPECT_GE(counts[i], 60) << "pick " << i;
    for (size_t i : {size_t(1), size_t(3), size_t(4)}) EXPECT_EQ(counts[i], 0) << "pick " << i;
    Admission_Seed(114);
    EXPECT_EQ(picks(), counts) << "the same seed, the same picks";
}

namespace {

// The rules as they read, for a door drawn at random.
class Evaluator {
public:
    // The order: each next is, of those left, the first to come of those
    // within the margin of the lightest left. Checks `order` against it.
    static testing::AssertionResult OrderHolds(const std::vector<Candidate>& door, const std::vector<size_t>& order)
    {
        std::vector<bool> taken(door.size());
        if (order.size() != door.size()) return testing::AssertionFailure() << "not every candidate is in line";
        for (size_t k = 0; k < order.size(); ++k) {
            double lightest = 1e9;
            for (size_t i = 0; i < door.size(); ++i)
                if (!taken[i]) lightest = std::min(lightest, door[i].weight);
            const size_t next = order[k];
            if (next >= door.size() || taken[next]) return testing::AssertionFailure() << "place " << k << " twice";
            if (door[next].weight > lightest + kWeightMargin)
                return testing::AssertionFailure() << "place " << k << " is not among the lightest";
            for (size_t i = 0; i < door.size(); ++i) {
                if (!taken[i] && door[i].weight <= lightest + kWeightMargin && door[i].arrival < door[next].arrival)
                    return testing::AssertionFailure() << "place " << k << " passes one that came before it";
            }
            taken[next] = true;
        }
        return testing::AssertionSuccess();
    }

    static std::vector<V> Verdicts(const std::vector<Candidate>& door, int32_t free, int64_t now, int32_t timeOutMs)
    {
        std::vector<V> verdicts(door.size(), V::Wait);
        std::vector<Candidate> line;
        std::vector<size_t> of;
        for (size_t i = 0; i < door.size(); ++i) {
            const int64_t since = now - door[i].greetedAt;
            if (since > int64_t(timeOutMs) * kMs) verdicts[i] = V::TimedOut;
            else if (!door[i].answered && since > kAnswerBoundMicros) verdicts[i] = V::NoAnswer;
            else {
                line.push_back(door[i]);
                of.push_back(i);
            }
        }
        const std::vector<size_t> order = Admission_Order(line);
        EXPECT_TRUE(OrderHolds(line, order));
        for (size_t k = 0; k < order.size(); ++k) {
            const Candidate& c = line[order[k]];
            V& v = verdicts[of[order[k]]];
            if (int32_t(k) < free) v = c.answered ? V::LogIn : V::Hold;
            else if (c.answered && now - c.answeredAt > kDoorWaitMicros) v = V::NoPlace;
        }
        return verdicts;
    }

    // Who may leave, as the rule reads: of the newcomer's own, those that
    // have not answered, or else the newcomer; of the heaviest and the
    // newcomer when it is among them, those that have not answered; of the
    // heaviest, when the newcomer is lighter and all of them have answered,
    // any.
    static GiveWay WhoMay(const std::vector<Candidate>& door, const Candidate& newcomer)
    {
        std::vector<size_t> own, ownWaiting;
        for (size_t i = 0; i < door.size(); ++i) {
            if (door[i].address != newcomer.address) continue;
            own.push_back(i);
            if (!door[i].answered) ownWaiting.push_back(i);
        }
        GiveWay g;
        if (!own.empty()) {
            g.equals = ownWaiting;
            g.newcomerAmong = ownWaiting.empty();
            return g;
        }
        double heaviest = newcomer.weight;
        for (const Candidate& c : door) heaviest = std::max(heaviest, c.weight);
        std::vector<size_t> heavy, heavyWaiting;
        for (size_t i = 0; i < door.size(); ++i) {
            if (heaviest - door[i].weight > kWeightMargin) continue;
            heavy.push_back(i);
            if (!door[i].answered) heavyWaiting.push_back(i);
        }
        g.newcomerAmong = heaviest - newcomer.weight <= kWeightMargin;
        g.equals = g.newcomerAmong || !heavyWaiting.empty() ? heavyWaiting : heavy;
        return g;
    }
};

} // namespace

// Thousands of doors drawn under a fixed seed, of few addresses (so that
// some share one) with weights near the margin, times near the bounds, and
// from no place free to more than the door: the order, the verdicts and who
// may give way are as the rules read.
TEST_F(Admission, RandomDoorsFollowTheRulesAsTheyRead)
{
    std::mt19937_64 draw(20240611);
    const auto uniform = [&](int64_t low, int64_t high) {
        return low + int64_t(draw() % uint64_t(high - low + 1));
    };
    constexpr int64_t kNow = 10 * kSecond;
    for (int round = 0; round < 5000; ++round) {
        std::vector<Candidate> door(size_t(uniform(0, 12)));
        const int addresses = int(uniform(1, 6));
        std::vector<double> weights;
        for (int a = 0; a < addresses; ++a) weights.push_back(double(uniform(0, 12)) / 8);
        std::vector<uint64_t> arrivals(door.size());
        for (size_t i = 0; i < arrivals.size(); ++i) arrivals[i] = i + 1;
        std::shuffle(arrivals.begin(), arrivals.end(), draw);
        for (size_t i = 0; i < door.size(); ++i) {
            Candidate& c = door[i];
            const int a = int(uniform(0, addresses - 1));
            c.address = uint32_t(a + 1);
            c.weight = weights[size_t(a)];
            c.arrival = arrivals[i];
            c.greetedAt = kNow - uniform(0, 3 * kSecond);
            c.answered = uniform(0, 1) == 1;
            if (c.answered) c.answeredAt = uniform(c.greetedAt, kNow);
        }
        const int32_t free = int32_t(uniform(0, 14));
        const int32_t timeOutMs = uniform(0, 3) == 0 ? int32_t(uniform(100, 3000)) : kNoTimeOutMs;
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_TRUE(Evaluator::OrderHolds(door, Admission_Order(door)));
        ASSERT_EQ(Letters(Admission_Decide(door, free, kNow, timeOutMs)),
                  Letters(Evaluator::Verdicts(door, free, kNow, timeOutMs)));
        const int a = int(uniform(0, addresses));
        Candidate newcomer;
        newcomer.address = uint32_t(a + 1);
        newcomer.weight = a < addresses ? weights[size_t(a)] : double(uniform(0, 12)) / 8;
        const GiveWay got = Admission_WhoMayGiveWay(door, newcomer);
        const GiveWay want = Evaluator::WhoMay(door, newcomer);
        ASSERT_EQ(got.equals, want.equals);
        ASSERT_EQ(got.newcomerAmong, want.newcomerAmong);
    }
}
