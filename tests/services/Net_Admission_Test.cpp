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
// greeting without answering, s answered late or never while nobody needed
// its place (hung up after three seconds, or timed out), a answered and was
// refused for want of a place, h never answered and was refused past the
// answer bound for another that needed its place, g gave way at a full door
// within the answer bound, r refused at its coming.
int64_t Play(uint32_t address, const std::string& connections, int64_t now, int64_t step = kMs)
{
    for (char c : connections) {
        Admission_NoteConnection(address, now);
        switch (c) {
        case 'L':
        case 'r': break;
        case 'x': Admission_NoteLeft(address, kSecond, now); break;
        case 'l': Admission_NoteLeft(address, 5 * kMs, now); break;
        case 'e': Admission_NoteEndedAtTheDoor(address, false, 250 * kMs, false, now); break;
        case 's':
            Admission_NoteEndedAtTheDoor(address, false, 3 * kSecond, false, now);
            Admission_NoteEndedAtTheDoor(address, false, kLoginBoundMicros + 1, false, now);
            break;
        case 'a': Admission_NoteEndedAtTheDoor(address, true, 2500 * kMs, true, now); break;
        case 'h': Admission_NoteEndedAtTheDoor(address, false, 510 * kMs, true, now); break;
        case 'g': Admission_NoteEndedAtTheDoor(address, false, kAnswerBoundMicros, true, now); break;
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
        {"a player's tries: refused, hung up, not let in, slow, gave way, logged in", "rrreerraarrLrrexssg", 0},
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
    // A login left within a tenth of a second, on the tenth itself included,
    // is left at once; one a microsecond longer is not.
    const uint32_t leaver = kFirst + 0x7800;
    Admission_NoteLeft(leaver, 100000, 0);
    EXPECT_NEAR(Admission_Weight(leaver, 0), 1, 1e-9) << "left on the tenth of a second";
    Admission_NoteLeft(leaver + 0x0100, 100001, 0);
    EXPECT_EQ(Admission_Weight(leaver + 0x0100, 0), 0) << "left a microsecond past it";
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
// refused for want of a place, t refused past the login bound). Times in
// ms; the look is at 5,000 ms. Places: free, every place logged in, what the
// heaviest logged-in address weighs.
TEST_F(Admission, EachCandidateLogsInHoldsWaitsOrIsRefused)
{
    constexpr int64_t kNowMs = 5000;
    const Places one{1, false, 0}, two{2, false, 0}, none{0, false, 0};
    struct Case {
        const char* name;
        std::vector<Candidate> door;
        Places places;
        const char* verdicts;
    } cases[] = {
        {"a player whose answer comes 0.3 s after its greeting holds its place until it comes",
         {At(1, 1, 4800, -1)}, one, "h"},
        {"... and logs in once it has", {At(1, 1, 4700, 5000)}, one, "L"},
        {"a far player that came first is not passed by a near one that came later",
         {At(1, 1, 4600, -1), At(2, 2, 4900, 4920)}, one, "hw"},
        {"two places: both get one", {At(1, 1, 4600, -1), At(2, 2, 4900, 4920)}, two, "hL"},
        {"nobody needs the place: past the answer bound it is still held", {At(1, 1, 1000, -1)}, one, "h"},
        {"... nor by one behind that has not answered", {At(1, 1, 1000, -1), At(2, 2, 4900, -1)}, one, "hw"},
        {"... nor by one that answered and has a place of its own", {At(1, 1, 1000, -1), At(2, 2, 4900, 4920)}, two,
         "hL"},
        {"one that answered needs it: past the answer bound, refused, and the other has the place",
         {At(1, 1, 4499, -1), At(2, 2, 4900, 4920)}, one, "aL"},
        {"... not on the bound itself", {At(1, 1, 4500, -1), At(2, 2, 4900, 4920)}, one, "hw"},
        {"every one past the bound before it goes, not one behind it",
         {At(1, 1, 4000, -1), At(2, 2, 4100, -1), At(3, 3, 4900, 4950), At(4, 4, 4200, -1), At(5, 5, 4990, -1)},
         one, "aaLww"},
        {"no place free (the table's entries are taken): one that answered still needs one",
         {At(1, 1, 4000, -1), At(2, 2, 4900, 4950)}, none, "aw"},
        {"the login bound ends any, answered or not, whoever needs the place",
         {At(1, 1, -1, -1), At(2, 2, 0, -1), At(3, 3, -1, 3500), At(4, 4, 0, 3500)}, Places{4, false, 0}, "thtL"},
        {"the door's wait counts from the answer",
         {At(1, 1, 2000, 2999), At(2, 2, 2000, 3000), At(3, 3, 2000, 3001)}, none, "pww"},
        {"a place goes to one that answered before its wait ends it", {At(1, 1, 2000, 2500)}, one, "L"},
        {"a heavy address goes after a light one", {At(1, 1, 4900, 4950, 3), At(2, 2, 4900, -1)}, one, "wh"},
        {"every place logged in: refused at once, answered or not", {At(1, 1, 4990, -1), At(2, 2, 4900, 4950)},
         Places{0, true, 0.5}, "pp"},
        {"... unless a logged-in address outweighs it by more than the margin",
         {At(1, 1, 4990, -1, 0.375), At(2, 2, 4900, 4950, 0.5), At(3, 3, 4800, 4810, 0.375)}, Places{0, true, 1},
         "wpw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Letters(Admission_Decide(c.door, c.places, kNowMs * kMs)), c.verdicts);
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
        const GiveWay giveWay = Admission_WhoMayGiveWay(c.door, c.newcomer, 0);
        EXPECT_EQ(giveWay.equals, c.equals);
        EXPECT_EQ(giveWay.newcomerAmong, c.newcomerAmong);
    }
}

// A server whose every place is logged in refuses a newcomer at once while
// its clients stay seated; when one of them left within the login bound,
// places are turning over, and the newcomer waits at the door as at any
// server, the door's wait from its answer bounding it. What the newcomer
// meets as it comes and at a look, with a place freed that long before.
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
        {"... the door's wait ago", kNow - kDoorWaitMicros, true},
        {"... exactly the login bound ago", kNow - kLoginBoundMicros, true},
        {"... a microsecond longer ago", kNow - kLoginBoundMicros - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Places full{0, true, 0};
        full.lastFreedAt = c.freedAt;
        std::vector<Candidate> door;
        Candidate newcomer = At(kFirst, 1, kNow / kMs, -1);
        EXPECT_EQ(Admission_Arrive(door, newcomer, full, kNow), c.waits ? kNoneGivesWay : size_t(0));
        // One that answered a moment ago, and one whose wait from its answer is over.
        door = {At(kFirst, 1, kNow / kMs - 100, kNow / kMs - 50), At(kFirst + 0x0100, 2, kNow / kMs - 2600,
                                                                     kNow / kMs - 2001)};
        EXPECT_EQ(Letters(Admission_Decide(door, full, kNow)), c.waits ? "wp" : "pp");
        // A flood's heavy address among the logged-in keeps the door open, turning over or not.
        full.heaviestLoggedIn = 1;
        EXPECT_EQ(Letters(Admission_Decide(door, full, kNow)), "wp");
    }
}

// At a full door of never-answering connections from fresh addresses, the
// newcomer needs a place: one past the answer bound without an answer gives
// way first, the first of them to arrive, whatever it weighs, and chance
// among the young is not drawn; one on the bound itself is still young. The
// newcomer's own candidates still go before it, and one that has answered
// is never taken for not answering.
TEST_F(Admission, AtAFullDoorOnePastTheAnswerBoundUnansweredGivesWayFirst)
{
    constexpr int64_t kNowMs = 100 * 1000;
    // A full door of young candidates, each from an address of its own,
    // greeted in turn over the last 0.4 s.
    const auto fullDoor = [] {
        std::vector<Candidate> door;
        for (uint32_t i = 0; i < uint32_t(kDoorPlaces); ++i)
            door.push_back(At(kFirst + ((i + 1) << 8), 100 + i, kNowMs - 400 + i * 6, -1));
        return door;
    };
    const Candidate fresh = At(kFirst + 0x7f0000, 1000, kNowMs, -1);
    const auto everyoneYoung = [&](const std::vector<Candidate>& door) {
        std::vector<size_t> all(door.size());
        for (size_t i = 0; i < door.size(); ++i) all[i] = i;
        return all;
    };
    // Greeted, in microseconds before the look, and what it weighs.
    const auto stale = [](std::vector<Candidate>& door, size_t i, uint64_t arrival, int64_t agoUs, double weight) {
        door[i].arrival = arrival;
        door[i].greetedAt = kNowMs * kMs - agoUs;
        door[i].weight = weight;
    };
    {
        SCOPED_TRACE("on the answer bound: still young, chance among all and the newcomer");
        std::vector<Candidate> door = fullDoor();
        stale(door, 10, 100 + 10, kAnswerBoundMicros, 0);
        const GiveWay g = Admission_WhoMayGiveWay(door, fresh, kNowMs * kMs);
        EXPECT_EQ(g.equals, everyoneYoung(door));
        EXPECT_TRUE(g.newcomerAmong);
    }
    struct Case {
        const char* name;
        std::vector<int64_t> agoUs;  // of candidates 10, 20 and 30
        std::vector<uint64_t> arrivals;
        std::vector<double> weights;
        size_t gives;
    } cases[] = {
        {"a microsecond past it", {kAnswerBoundMicros + 1}, {110}, {0}, 10},
        {"the first to arrive of two, not the first in the door",
         {kAnswerBoundMicros + 1, 3 * kSecond}, {50, 20}, {0, 0}, 20},
        {"though it is the lightest and the others weigh more",
         {kAnswerBoundMicros + 1, kAnswerBoundMicros + 1, 0}, {110, 120, 130}, {0, 0.25, 3}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Candidate> door = fullDoor();
        for (size_t k = 0; k < c.agoUs.size(); ++k) stale(door, 10 * (k + 1), c.arrivals[k], c.agoUs[k], c.weights[k]);
        const GiveWay g = Admission_WhoMayGiveWay(door, fresh, kNowMs * kMs);
        EXPECT_EQ(g.equals, std::vector<size_t>{c.gives});
        EXPECT_FALSE(g.newcomerAmong);
    }
    {
        SCOPED_TRACE("one that answered is not taken for not answering");
        std::vector<Candidate> door = fullDoor();
        stale(door, 10, 100 + 10, kSecond, 0);
        door[10].answered = true;
        door[10].answeredAt = kNowMs * kMs - kMs;
        std::vector<size_t> young = everyoneYoung(door);
        young.erase(young.begin() + 10);
        EXPECT_EQ(Admission_WhoMayGiveWay(door, fresh, kNowMs * kMs).equals, young);
    }
    {
        SCOPED_TRACE("the newcomer's own come first");
        std::vector<Candidate> door = fullDoor();
        stale(door, 10, 100 + 10, kSecond, 0);
        const Candidate mine = At(door[40].address, 1000, kNowMs, -1);
        EXPECT_EQ(Admission_WhoMayGiveWay(door, mine, kNowMs * kMs).equals, std::vector<size_t>{40});
    }
    {
        SCOPED_TRACE("as the server asks it, the weights filled in: before a young heavy one");
        Admission_NoteEndedAtTheDoor(kFirst + (31 << 8), false, kAnswerBoundMicros + 1, true, kNowMs * kMs);
        std::vector<Candidate> door = fullDoor();
        stale(door, 20, 100 + 20, kAnswerBoundMicros + 1, 0);
        Candidate newcomer = fresh;
        EXPECT_EQ(Admission_Arrive(door, newcomer, Places{1, false, 0}, kNowMs * kMs), size_t(20));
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

// The rules as the header states them, written again from its words and
// with its figures, so that a rule or a bound changed in the code shows
// here. Times in microseconds, weights in units.
struct Rules {
    static constexpr int64_t kAnswerBound = 500000;  // half a second from the greeting
    static constexpr int64_t kLoginBound = 5000000;  // five seconds from the greeting
    static constexpr int64_t kDoorWait = 2000000;    // two seconds from the answer
    static constexpr double kMargin = 0.5;
    static constexpr double kConnection = 1.0 / 256;
    static constexpr double kUnit = 1;
    static constexpr size_t kFullDoor = 64;

    // The line: each next is, of those left, the first to arrive of those
    // that weigh no more than the lightest left and the margin.
    static std::vector<size_t> Line(const std::vector<Candidate>& door, std::vector<size_t> left)
    {
        std::vector<size_t> line;
        while (!left.empty()) {
            double lightest = door[left.front()].weight;
            for (size_t i : left) lightest = std::min(lightest, door[i].weight);
            auto next = left.end();
            for (auto it = left.begin(); it != left.end(); ++it) {
                const bool among = door[*it].weight - lightest <= kMargin;
                if (among && (next == left.end() || door[*it].arrival < door[*next].arrival)) next = it;
            }
            line.push_back(*next);
            left.erase(next);
        }
        return line;
    }

    // While a place may still come free: not every place is logged in, or
    // one came free no longer than the login bound ago, or a logged-in
    // address outweighs the candidate by more than the margin.
    static bool MayWait(const Places& places, double weight, int64_t now)
    {
        if (!places.full) return true;
        if (now - places.lastFreedAt <= kLoginBound) return true;
        return places.heaviestLoggedIn - weight > kMargin;
    }

    static std::vector<V> Verdicts(const std::vector<Candidate>& door, const Places& places, int64_t now)
    {
        std::vector<V> verdicts(door.size(), V::Wait);
        std::vector<size_t> standing;
        for (size_t i = 0; i < door.size(); ++i) {
            if (now - door[i].greetedAt > kLoginBound) verdicts[i] = V::TimedOut;
            else if (!MayWait(places, door[i].weight, now)) verdicts[i] = V::NoPlace;
            else standing.push_back(i);
        }
        const std::vector<size_t> line = Line(door, standing);
        const size_t free = size_t(std::max(places.free, 0));
        // Past the answer bound without an answer, with one that answered
        // behind it in line and without a place: its place is needed.
        for (size_t k = 0; k < line.size(); ++k) {
            const Candidate& c = door[line[k]];
            if (c.answered || now - c.greetedAt <= kAnswerBound) continue;
            for (size_t behind = std::max(k + 1, free); behind < line.size(); ++behind)
                if (door[line[behind]].answered) verdicts[line[k]] = V::NoAnswer;
        }
        size_t placed = 0;
        for (size_t i : line) {
            const Candidate& c = door[i];
            if (verdicts[i] == V::NoAnswer) continue;
            if (placed < free) {
                ++placed;
                verdicts[i] = c.answered ? V::LogIn : V::Hold;
            } else if (c.answered && now - c.answeredAt > kDoorWait) {
                verdicts[i] = V::NoPlace;
            }
        }
        return verdicts;
    }

    // Who may leave at a full door: of the newcomer's own, those that have
    // not answered, or else the newcomer; else the first to arrive of those
    // past the answer bound without an answer; else, of the heaviest and the newcomer
    // when it is among them, those that have not answered; of the heaviest,
    // when the newcomer is lighter and all of them have answered, any.
    static GiveWay WhoMay(const std::vector<Candidate>& door, const Candidate& newcomer, int64_t now)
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
        std::vector<size_t> late;
        for (size_t i = 0; i < door.size(); ++i)
            if (!door[i].answered && now - door[i].greetedAt > kAnswerBound) late.push_back(i);
        if (!late.empty()) {
            g.equals = {*std::min_element(late.begin(), late.end(),
                                          [&](size_t a, size_t b) { return door[a].arrival < door[b].arrival; })};
            return g;
        }
        double heaviest = newcomer.weight;
        for (const Candidate& c : door) heaviest = std::max(heaviest, c.weight);
        std::vector<size_t> heavy, heavyWaiting;
        for (size_t i = 0; i < door.size(); ++i) {
            if (heaviest - door[i].weight > kMargin) continue;
            heavy.push_back(i);
            if (!door[i].answered) heavyWaiting.push_back(i);
        }
        g.newcomerAmong = heaviest - newcomer.weight <= kMargin;
        g.equals = g.newcomerAmong || !heavyWaiting.empty() ? heavyWaiting : heavy;
        return g;
    }
};

} // namespace

// Thousands of doors drawn under a fixed seed, checked against the rules as
// they read: of few addresses (so that some share one), each weighing what
// its connections and refusals noted, in whole 256ths so that weights stand
// exactly the margin apart; candidates greeted and answered exactly on each
// bound and a microsecond either side, or anywhere in the last six seconds
// (at some full doors all young but a few on the answer bound); from no
// place free to more than the door, or every place logged in, a place freed
// never, on the door's wait or anywhere before; doors up to the full door
// and past it, where a newcomer arrives. The order, the
// weights, the verdicts at a look, who may give way and who does.
TEST_F(Admission, RandomDoorsFollowTheRulesAsTheyRead)
{
    std::mt19937_64 draw(20240611);
    const auto uniform = [&](int64_t low, int64_t high) {
        return low + int64_t(draw() % uint64_t(high - low + 1));
    };
    const auto oneOf = [&](std::initializer_list<int64_t> values) {
        return *(values.begin() + uniform(0, int64_t(values.size()) - 1));
    };
    constexpr int64_t kNow = 100 * kSecond;
    const int64_t bounds[] = {Rules::kAnswerBound, Rules::kLoginBound, Rules::kDoorWait};
    const auto nearABound = [&] {
        const int64_t bound = bounds[uniform(0, 2)];
        return uniform(0, 2) == 0 ? uniform(0, 6 * kSecond) : bound + uniform(-1, 1);
    };
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        Admission_Forget();
        // What each address did: units and connections, all noted now.
        const int addresses = int(uniform(1, 6));
        std::vector<double> weights;
        for (int a = 0; a < addresses; ++a) {
            const int units = int(uniform(0, 2));
            const int connections = int(oneOf({0, 1, 127, 128, 129}));
            for (int i = 0; i < units; ++i) Admission_NoteEndedAtTheDoor(uint32_t(a + 1), false, 510 * kMs, true, kNow);
            for (int i = 0; i < connections; ++i) Admission_NoteConnection(uint32_t(a + 1), kNow);
            weights.push_back(units * Rules::kUnit + connections * Rules::kConnection);
        }
        const size_t size = round % 3 == 0 ? size_t(uniform(62, 66)) : size_t(uniform(0, 12));
        std::vector<Candidate> door(size);
        std::vector<uint64_t> arrivals(size);
        for (size_t i = 0; i < size; ++i) arrivals[i] = i + 1;
        std::shuffle(arrivals.begin(), arrivals.end(), draw);
        const bool young = round % 6 == 0;
        for (size_t i = 0; i < size; ++i) {
            Candidate& c = door[i];
            c.address = uint32_t(uniform(1, addresses));
            c.arrival = arrivals[i];
            if (!young) c.greetedAt = kNow - nearABound();
            else if (uniform(0, 31) == 0) c.greetedAt = kNow - Rules::kAnswerBound + uniform(-1, 1);
            else c.greetedAt = kNow - uniform(0, Rules::kAnswerBound);
            c.answered = uniform(0, 1) == 1;
            if (c.answered) c.answeredAt = kNow - std::min(nearABound(), kNow - c.greetedAt);
        }
        Places places;
        places.full = uniform(0, 2) == 0;
        places.free = places.full ? 0 : int32_t(uniform(0, 14));
        if (places.full) places.heaviestLoggedIn = double(uniform(0, 3 * 256)) * Rules::kConnection;
        if (uniform(0, 1) == 1) places.lastFreedAt = kNow - nearABound();

        // The line and the look, the weights filled in from what was noted.
        std::vector<Candidate> weighed = door;
        for (Candidate& c : weighed) c.weight = weights[c.address - 1];
        std::vector<size_t> everyone(size);
        for (size_t i = 0; i < size; ++i) everyone[i] = i;
        ASSERT_EQ(Admission_Order(weighed), Rules::Line(weighed, everyone));
        std::vector<Candidate> looked = door;
        ASSERT_EQ(Letters(Admission_Look(looked, places, kNow)), Letters(Rules::Verdicts(weighed, places, kNow)));

        // A newcomer, of an address of the door or a fresh one; its
        // connection weighs its address as it comes.
        Candidate newcomer;
        newcomer.address = uint32_t(uniform(1, addresses + 1));
        newcomer.arrival = size + 1;
        newcomer.greetedAt = kNow;
        const double newcomerWas = int(newcomer.address) <= addresses ? weights[newcomer.address - 1] : 0;
        for (Candidate& c : weighed)
            if (c.address == newcomer.address) c.weight += Rules::kConnection;
        Candidate weighedNewcomer = newcomer;
        weighedNewcomer.weight = newcomerWas + Rules::kConnection;
        std::vector<Candidate> arriving = door;
        const size_t leaves = Admission_Arrive(arriving, newcomer, places, kNow);
        EXPECT_EQ(newcomer.weight, weighedNewcomer.weight);
        if (!Rules::MayWait(places, weighedNewcomer.weight, kNow)) {
            ASSERT_EQ(leaves, size) << "no place may come free: the newcomer leaves at once";
            continue;
        }
        if (size < Rules::kFullDoor) {
            ASSERT_EQ(leaves, kNoneGivesWay) << "room at the door";
            continue;
        }
        const GiveWay want = Rules::WhoMay(weighed, weighedNewcomer, kNow);
        const GiveWay got = Admission_WhoMayGiveWay(weighed, weighedNewcomer, kNow);
        ASSERT_EQ(got.equals, want.equals);
        ASSERT_EQ(got.newcomerAmong, want.newcomerAmong);
        const auto mayLeave = [&](size_t pick) {
            return pick == size ? want.newcomerAmong
                                : std::find(want.equals.begin(), want.equals.end(), pick) != want.equals.end();
        };
        ASSERT_TRUE(mayLeave(leaves)) << "left: " << leaves;
        ASSERT_TRUE(mayLeave(Admission_PickGiveWay(want, size)));
    }
}
