// The admission rules as plain functions: what addresses weigh, the order of
// the door, what becomes of each candidate at a look, and who gives way at a
// full door.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "services/Network_Admission.h"

namespace {

constexpr uint32_t kFirst = 0x0100007f;  // 127.0.0.1, as the system gives it
constexpr int64_t kMs = 1000;
constexpr int64_t kSecond = 1000 * kMs;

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

// Notes `count` connections of the address, one every `step` from `now`;
// the time after the last.
int64_t Connections(uint32_t address, int count, int64_t now, int64_t step = kMs)
{
    for (int i = 0; i < count; ++i, now += step) Admission_NoteConnection(address, now);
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
    for (V v : verdicts) text += "wLpt"[int(v)];
    return text;
}

} // namespace

// An address weighs its connections, each a 256th of a unit, and nothing
// else: a player that tries every half second for a minute stays within the
// margin of an address never seen, a thousand connections in a second pass
// it twice over, and what an address weighs fades as e^(-t / 60 s): to
// about 37 % in a minute.
TEST_F(Admission, AnAddressWeighsItsConnections)
{
    const uint32_t player = kFirst + 0x0200;
    EXPECT_EQ(Admission_Weight(player, 0), 0) << "never seen";
    Admission_NoteConnection(player, 0);
    EXPECT_DOUBLE_EQ(Admission_Weight(player, 0), 1.0 / 256) << "one connection";
    const int64_t minute = Connections(player, 119, 500 * kMs, 500 * kMs);
    EXPECT_LT(Admission_Weight(player, minute), kWeightMargin) << "a minute of tries";
    EXPECT_GT(Admission_Weight(player, minute), 60 * kConnectionWeight) << "a minute of tries, faded";
    const uint32_t storm = kFirst + 0x7700;
    const int64_t second = Connections(storm, 1000, 0);
    EXPECT_GT(Admission_Weight(storm, second), 2 * kWeightMargin) << "a thousand connections in a second";
    EXPECT_NEAR(Admission_Weight(storm, second + 60 * kSecond), Admission_Weight(storm, second) * 0.36788, 0.001)
        << "a minute later";
    EXPECT_NEAR(Admission_Weight(storm, second + 15 * kSecond), Admission_Weight(storm, second) * 0.77880, 0.001)
        << "a quarter of a minute later";
    EXPECT_LT(Admission_Weight(storm, second + 5 * 60 * kSecond), 0.05) << "five minutes later";
}

// A storm from thousands of addresses in turn, up to the 4,096 remembered:
// each address stays known while the others come, so that when it comes back
// it does not look as clean as a client that never came.
TEST_F(Admission, EveryAddressOfAStormFromThousandsStaysKnown)
{
    constexpr uint32_t kStorm = 4000;
    int64_t now = 0;
    for (int round = 0; round < 2; ++round) {
        for (uint32_t i = 0; i < kStorm; ++i) now = Connections(kFirst + (i << 8), 1, now);
    }
    uint32_t forgotten = 0;
    for (uint32_t i = 0; i < kStorm; ++i)
        forgotten += Admission_Weight(kFirst + (i << 8), now) < 1.5 * kConnectionWeight;
    EXPECT_EQ(forgotten, 0u) << "of " << kStorm << " addresses";
}

// When more addresses come than the 4,096 remembered, the eighth that weigh
// least give way: an address that opened a thousand connections stays known.
TEST_F(Admission, AFullTableKeepsTheAddressesThatWeighMost)
{
    {
        SCOPED_TRACE("4,096 addresses, one connection each, the first faded most");
        int64_t now = 0;
        for (uint32_t i = 0; i < 4096; ++i) now = Connections(kFirst + (i << 8), 1, now, 10);
        EXPECT_GT(Admission_Weight(kFirst, now), 0) << "the first, while 4,096 are known";
        now = Connections(kFirst + (4096u << 8), 1, now, 10);
        EXPECT_EQ(Admission_Weight(kFirst, now), 0) << "the first, once a 4,097th came";
        EXPECT_EQ(Admission_Weight(kFirst + (511u << 8), now), 0) << "the 512th";
        EXPECT_GT(Admission_Weight(kFirst + (512u << 8), now), 0) << "the 513th";
        Admission_Forget();
    }
    const uint32_t worst = kFirst + 0x0200;
    int64_t now = Connections(worst, 1000, 0, 10);
    for (uint32_t i = 0; i < uint32_t(kAdmissionAddresses) * 3; ++i)
        now = Connections(kFirst + 0x010000 + (i << 8), 1, now, 10);
    EXPECT_GT(Admission_Weight(worst, now), 3.5);
}

// The door's order: the lightest addresses first, within the margin, then
// each address in turn, at each turn the address with the fewest in line
// first, first come first served within an address, however soon each
// answered: one address's many never stand before another address's first,
// however long they have waited.
TEST_F(Admission, TheDoorsOrderIsByWeightThenByTurnThenByArrival)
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
        {"half a unit is the margin: 0.5 apart are equal, 0.55 apart are not",
         {At(1, 2, 0, -1, 0), At(2, 1, 0, -1, 0.5), At(3, 0, 0, -1, 0.55)},
         {1, 0, 2}},
        {"one address's many after other addresses' firsts, though they came before them",
         {At(7, 1, 0, 1), At(7, 2, 0, 1), At(7, 3, 0, 1), At(8, 4, 0, 1), At(9, 5, 0, 1)},
         {3, 4, 0, 1, 2}},
        {"each address in turn, the one with fewer in line first at each turn, first come first served within one",
         {At(7, 1, 0, 1), At(7, 2, 0, 1), At(8, 3, 0, 1), At(8, 4, 0, 1), At(7, 5, 0, 1)},
         {2, 0, 3, 1, 4}},
        {"... as many in line: the first to come",
         {At(8, 2, 0, 1), At(7, 1, 0, 1), At(7, 3, 0, 1), At(8, 4, 0, 1)},
         {1, 0, 2, 3}},
        {"turns count within the margin: a heavier address's first goes after a light one's many",
         {At(7, 1, 0, 1, 0.125), At(7, 2, 0, 1, 0.125), At(8, 3, 0, 1, 0.75)},
         {0, 1, 2}},
        {"... one within the margin of the lightest, alone in line, goes before the lightest's many",
         {At(7, 1, 0, 1, 0.125), At(7, 2, 0, 1, 0.125), At(8, 3, 0, 1, 0.625)},
         {2, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Admission_Order(c.door), c.order);
    }
}

// What each candidate of a door comes to at a look (verdicts as letters:
// w waits, L logs in, p refused for want of a place, t refused past the
// login bound). Times in ms; the look is at 5,000 ms. Places: free, and
// whether every place is logged in (none of them ever freed).
TEST_F(Admission, EachCandidateLogsInWaitsOrIsRefused)
{
    constexpr int64_t kNowMs = 5000;
    const Places one{1, false}, two{2, false}, none{0, false}, full{0, true};
    struct Case {
        const char* name;
        std::vector<Candidate> door;
        Places places;
        const char* verdicts;
    } cases[] = {
        {"one that has not answered waits, however long ago its greeting", {At(1, 1, 1, -1)}, one, "w"},
        {"... and logs in once it has", {At(1, 1, 1, 4990)}, one, "L"},
        {"one that has not answered holds no place: one that came later and answered has it",
         {At(1, 1, 4600, -1), At(2, 2, 4900, 4920)}, one, "wL"},
        {"... whatever waits behind it: nobody is refused for not answering",
         {At(1, 1, 1000, -1), At(2, 2, 4900, 4920), At(3, 3, 4910, 4930)}, none, "www"},
        {"a far player that came first goes ahead of a near one once its answer is in",
         {At(1, 1, 4000, 4990), At(2, 2, 4100, 4120)}, one, "Lw"},
        {"the line skips those that have not answered",
         {At(1, 1, 4000, -1), At(2, 2, 4100, 4990), At(3, 3, 4200, 4210), At(4, 4, 4300, 4310)}, two, "wLLw"},
        {"a heavy address goes after a light one that came later",
         {At(1, 1, 4900, 4950, 3), At(2, 2, 4900, 4960)}, one, "wL"},
        {"no place free (the table's entries are taken): those that answered wait",
         {At(1, 1, 4000, -1), At(2, 2, 4900, 4950)}, none, "ww"},
        {"the login bound ends any, answered or not",
         {At(1, 1, -1, -1), At(2, 2, 0, -1), At(3, 3, -1, 3500), At(4, 4, 0, 3500)}, Places{4, false}, "twtL"},
        {"one that answered waits in line however long ago its answer, up to the login bound",
         {At(1, 1, 0, 1), At(2, 2, -1, 0), At(3, 3, 2000, 2001)}, none, "wtw"},
        {"... and logs in once a place is free", {At(1, 1, 0, 1), At(2, 2, 2000, 2001)}, two, "LL"},
        {"the free places go to each address in turn",
         {At(1, 1, 4000, 4001), At(1, 2, 4000, 4001), At(2, 3, 4900, 4901)}, two, "LwL"},
        {"every place logged in, none ever freed: refused at once, answered or not",
         {At(1, 1, 4990, -1), At(2, 2, 4900, 4950)}, full, "pp"},
        {"... however light each is",
         {At(1, 1, 4990, -1, 0), At(2, 2, 4900, 4950, 0), At(3, 3, 4800, 4810, 4)}, full, "ppp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Letters(Admission_Decide(c.door, c.places, kNowMs * kMs)), c.verdicts);
    }
}

// Who may give way at a full door, of those that have not answered and the
// newcomer: the first to arrive of the newcomer's own, or the newcomer when
// all its own have answered; else (none past the answer bound here) the
// heaviest, within the margin, the newcomer counted. One that has answered
// gives way only at a door where all have, and only to a newcomer lighter
// than it by more than the margin, chance picking among the heaviest: else
// the newcomer leaves.
TEST_F(Admission, WhoMayGiveWayAtAFullDoor)
{
    struct Case {
        const char* name;
        std::vector<Candidate> door;
        Candidate newcomer;
        std::vector<size_t> equals;
        bool newcomerAmong;
    } cases[] = {
        {"the first of its own to arrive, though others weigh more",
         {At(1, 1, 0, -1, 3), At(2, 3, 0, -1, 0), At(2, 2, 0, -1, 0)}, At(2, 4, 0, -1, 0), {2}, false},
        {"of its own, one that has not answered", {At(1, 1, 0, 5, 3), At(2, 2, 0, 5, 0), At(2, 3, 0, -1, 0)},
         At(2, 4, 0, -1, 0), {2}, false},
        {"its own have all answered: the newcomer leaves, though others have not",
         {At(2, 1, 0, 5, 0), At(1, 2, 0, -1, 3), At(2, 3, 0, 5, 0)}, At(2, 4, 0, -1, 0), {}, true},
        {"equals: those that have not answered and the newcomer",
         {At(1, 1, 0, 5, 0.1), At(2, 2, 0, -1, 0), At(3, 3, 0, -1, 0.2)}, At(4, 4, 0, -1, 0.3), {1, 2}, true},
        {"a newcomer within the margin of the heaviest is among them",
         {At(1, 1, 0, -1, 0.75), At(2, 2, 0, -1, 0.5), At(3, 3, 0, -1, 0.125)}, At(4, 4, 0, -1, 0.375), {0, 1}, true},
        {"half a unit is the margin: one 0.55 below the heaviest is not among them",
         {At(1, 1, 0, -1, 1), At(2, 2, 0, -1, 0.45)}, At(3, 3, 0, -1, 0), {0}, false},
        {"a newcomer lighter by more than the margin takes the place of a heavy one",
         {At(1, 1, 0, 5, 2), At(2, 2, 0, -1, 1.8), At(3, 3, 0, -1, 0.2)}, At(4, 4, 0, -1, 0), {1}, false},
        {"one that has answered is not weighed among them, however heavy",
         {At(1, 1, 0, 5, 3), At(2, 2, 0, -1, 0)}, At(3, 3, 0, -1, 0), {1}, true},
        {"a newcomer heavier than all of them by more than the margin leaves",
         {At(1, 1, 0, -1, 0), At(2, 2, 0, 5, 3)}, At(3, 3, 0, -1, 2), {}, true},
        {"all have answered: the heaviest, within the margin, give way to a newcomer lighter by more than it",
         {At(1, 1, 0, 5, 2), At(2, 2, 0, 5, 3), At(3, 3, 0, 5, 2.75)}, At(4, 4, 0, -1, 0), {1, 2}, false},
        {"... of them only those the newcomer is lighter than by more than the margin",
         {At(1, 1, 0, 5, 1), At(2, 2, 0, 5, 0.625)}, At(3, 3, 0, -1, 0.25), {0}, false},
        {"... a newcomer lighter by the margin exactly leaves",
         {At(1, 1, 0, 5, 1), At(2, 2, 0, 5, 0.75)}, At(3, 3, 0, -1, 0.5), {}, true},
        {"... an equal newcomer leaves", {At(1, 1, 0, 5, 3), At(2, 2, 0, 5, 3)}, At(3, 3, 0, -1, 2.75), {}, true},
        {"... a heavier newcomer leaves", {At(1, 1, 0, 5, 0)}, At(2, 2, 0, -1, 2), {}, true},
        {"... a newcomer of an address at the door leaves, however light",
         {At(1, 1, 0, 5, 3), At(2, 2, 0, 5, 0)}, At(2, 3, 0, -1, 0), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GiveWay giveWay = Admission_WhoMayGiveWay(c.door, c.newcomer, 0);
        EXPECT_EQ(giveWay.equals, c.equals);
        EXPECT_EQ(giveWay.newcomerAmong, c.newcomerAmong);
    }
}

// A server whose every place is logged in refuses a newcomer at once while
// its clients stay seated; when one of them left within the login bound,
// places are turning over, and the newcomer waits at the door as at any
// server, in line up to the login bound. What the newcomer meets as it comes
// and at a look, with a place freed that long before.
TEST_F(Admission, AFullServerLetsANewcomerWaitOnlyWhilePlacesTurnOver)
{
    constexpr int64_t kNow = 100 * kSecond;
    struct Case {
        const char* name;
        int64_t freedAt;
        bool waits;
    } cases[] = {
        {"no place ever came free", kNeverFreed, false},
        {"a place came free a second ago", kNow - kSecond, true},
        {"... just now", kNow, true},
        {"... two seconds ago", kNow - 2 * kSecond, true},
        {"... exactly the login bound ago", kNow - kLoginBoundMicros, true},
        {"... a microsecond longer ago", kNow - kLoginBoundMicros - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Places full{0, true};
        full.lastFreedAt = c.freedAt;
        std::vector<Candidate> door;
        Candidate newcomer = At(kFirst, 1, kNow / kMs, -1);
        EXPECT_EQ(Admission_Arrive(door, newcomer, full, kNow), c.waits ? kNoneGivesWay : size_t(0));
        // One that answered a moment ago, and one that answered 4.9 s ago.
        door = {At(kFirst, 1, kNow / kMs - 100, kNow / kMs - 50), At(kFirst + 0x0100, 2, kNow / kMs - 4990,
                                                                     kNow / kMs - 4900)};
        EXPECT_EQ(Letters(Admission_Decide(door, full, kNow)), c.waits ? "ww" : "pp");
    }
}

// At a full door, those that have not answered half a second after their
// greeting (the answer bound) give way before any younger one, chance
// picking among the heaviest of them (within the margin), whatever the
// young ones weigh; one on the bound itself is still young. The newcomer's
// own still go first, and one that has answered is never taken for stale.
TEST_F(Admission, AtAFullDoorTheStaleGiveWayFirst)
{
    constexpr int64_t kNowMs = 100 * 1000;
    // A full door of young candidates, each from an address of its own,
    // greeted in turn over the last 0.49 s.
    const auto fullDoor = [] {
        std::vector<Candidate> door;
        for (uint32_t i = 0; i < uint32_t(kDoorPlaces); ++i)
            door.push_back(At(kFirst + ((i + 1) << 8), 100 + i, kNowMs - 490 + i * 7, -1));
        return door;
    };
    const Candidate fresh = At(kFirst + 0x7f0000, 1000, kNowMs, -1);
    // Greeted, in microseconds before the look, and what it weighs.
    const auto stale = [](std::vector<Candidate>& door, size_t i, int64_t agoUs, double weight) {
        door[i].greetedAt = kNowMs * kMs - agoUs;
        door[i].weight = weight;
    };
    {
        SCOPED_TRACE("on the answer bound, half a second: still young, chance among all and the newcomer");
        std::vector<Candidate> door = fullDoor();
        stale(door, 10, 500 * kMs, 0);
        const GiveWay g = Admission_WhoMayGiveWay(door, fresh, kNowMs * kMs);
        EXPECT_EQ(g.equals.size(), size_t(kDoorPlaces));
        EXPECT_TRUE(g.newcomerAmong);
    }
    struct Case {
        const char* name;
        std::vector<int64_t> agoUs;  // of candidates 10, 20 and 30
        std::vector<double> weights;
        std::vector<size_t> equals;
    } cases[] = {
        {"a microsecond past it", {500 * kMs + 1}, {0}, {10}},
        {"two of them, whichever came first", {3 * kSecond, 500 * kMs + 1}, {0, 0}, {10, 20}},
        {"within the margin of the heaviest of them", {kSecond, kSecond, kSecond}, {0, 0.25, 0.5}, {10, 20, 30}},
        {"the heaviest of them by more than the margin", {kSecond, kSecond, kSecond}, {0, 0.25, 0.625}, {20, 30}},
        {"whatever the young weigh", {kSecond, kSecond, 0}, {0, 0.25, 3}, {10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Candidate> door = fullDoor();
        for (size_t k = 0; k < c.agoUs.size(); ++k) stale(door, 10 * (k + 1), c.agoUs[k], c.weights[k]);
        const GiveWay g = Admission_WhoMayGiveWay(door, fresh, kNowMs * kMs);
        EXPECT_EQ(g.equals, c.equals);
        EXPECT_FALSE(g.newcomerAmong);
    }
    {
        SCOPED_TRACE("one that answered is not stale");
        std::vector<Candidate> door = fullDoor();
        stale(door, 10, kSecond, 0);
        door[10].answered = true;
        door[10].answeredAt = kNowMs * kMs - kMs;
        const GiveWay g = Admission_WhoMayGiveWay(door, fresh, kNowMs * kMs);
        EXPECT_EQ(g.equals.size(), size_t(kDoorPlaces) - 1);
        EXPECT_EQ(std::count(g.equals.begin(), g.equals.end(), size_t(10)), 0);
        EXPECT_TRUE(g.newcomerAmong);
    }
    {
        SCOPED_TRACE("the newcomer's own come first");
        std::vector<Candidate> door = fullDoor();
        stale(door, 10, kSecond, 0);
        const Candidate mine = At(door[40].address, 1000, kNowMs, -1);
        EXPECT_EQ(Admission_WhoMayGiveWay(door, mine, kNowMs * kMs).equals, std::vector<size_t>{40});
    }
    {
        SCOPED_TRACE("as the server asks it, the weights filled in: before a young heavy one");
        Connections(kFirst + (31 << 8), 1000, kNowMs * kMs - kSecond);
        std::vector<Candidate> door = fullDoor();
        stale(door, 20, kAnswerBoundMicros + 1, 0);
        Candidate newcomer = fresh;
        EXPECT_EQ(Admission_Arrive(door, newcomer, Places{1, false}, kNowMs * kMs), size_t(20));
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
