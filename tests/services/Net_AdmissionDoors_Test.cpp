// The login door's rules written again from their words alone, with figures
// of their own, and thousands of doors drawn under a fixed seed checked
// against them: the line, what becomes of each candidate at a look, who may
// give way at a full door and who does, and what the addresses weigh; servers
// whose places turn over, stepped through time; and a hand-made door for
// each rule, where its words decide plainly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "services/Network_Admission.h"

namespace {

constexpr int64_t kMs = 1000;
constexpr int64_t kSecond = 1000 * kMs;
constexpr int64_t kNow = 100 * kSecond;  // every look and arrival here, unless a case says

using V = AdmissionVerdict;

class AdmissionDoors : public testing::Test {
protected:
    void SetUp() override
    {
        Admission_Forget();
        Admission_Seed(2718);
    }
    void TearDown() override { Admission_Forget(); }
};

// The rules as they read, with their figures typed here from the words, so
// that a figure or a rule changed in the code shows. Times in microseconds,
// weights in units.
namespace Rules {

constexpr int64_t kAnswerBound = 500000;   // half a second from the greeting: stale at a full door past it
constexpr int64_t kLoginBound = 5000000;   // five seconds from the greeting
constexpr size_t kFullDoor = 64;           // candidates at the door at most
constexpr double kMargin = 0.5;            // weights this close count as equal
constexpr double kConnection = 1.0 / 256;  // what each connection weighs
constexpr int64_t kMemory = 60000000;      // a weight fades as e^(-t / a minute)

// Connections of one address noted together.
struct Noted {
    int64_t at;
    int connections;
};

// Each connection weighs a little, fading as e^(-t / a minute) over the time
// t since.
double Weight(const std::vector<Noted>& history, int64_t now)
{
    double weight = 0;
    for (const Noted& n : history)
        weight += n.connections * kConnection * std::exp(-double(now - n.at) / double(kMemory));
    return weight;
}

// The line of those given: each next is, of those left that weigh no more
// than the lightest left and the margin, the one whose address has the fewest
// in the line so far (its turn); of those, the one whose address has the
// fewest in the whole line; and of those the first to arrive. Without turns
// (to tell the doors where they matter), only the first to arrive.
std::vector<size_t> Line(const std::vector<Candidate>& door, std::vector<size_t> left, bool byTurns = true)
{
    std::vector<size_t> line;
    std::map<uint32_t, int> inLine, given;  // of each address: in the line so far, in the whole line
    for (size_t i : left) ++given[door[i].address];
    while (!left.empty()) {
        double lightest = std::numeric_limits<double>::infinity();
        for (size_t i : left) lightest = std::min(lightest, door[i].weight);
        // (its turn, its address's in the whole line, its arrival): the least goes next
        using Rank = std::tuple<int, int, uint64_t>;
        size_t next = left.size();
        Rank best{};
        for (size_t k = 0; k < left.size(); ++k) {
            const Candidate& c = door[left[k]];
            if (c.weight > lightest + kMargin) continue;
            const Rank rank = byTurns ? Rank{inLine[c.address], given[c.address], c.arrival} : Rank{0, 0, c.arrival};
            if (next == left.size() || rank < best) {
                next = k;
                best = rank;
            }
        }
        ++inLine[door[left[next]].address];
        line.push_back(left[next]);
        left.erase(left.begin() + std::ptrdiff_t(next));
    }
    return line;
}

std::vector<size_t> Everyone(const std::vector<Candidate>& door)
{
    std::vector<size_t> all(door.size());
    for (size_t i = 0; i < door.size(); ++i) all[i] = i;
    return all;
}

// A candidate may wait while a place may still come free: the server has a
// place not held by a logged-in client, or one came free no longer than the
// login bound ago. Whoever holds the places does not count.
bool MayWait(const Places& places, int64_t now)
{
    if (!places.full) return true;
    return now - places.lastFreedAt <= kLoginBound;
}

// Past the login bound, timed out; may not wait, no place; no answer yet,
// waits. Those that have answered stand in line: the first `free` log in,
// and nothing else refuses the others, which wait.
std::vector<V> Verdicts(const std::vector<Candidate>& door, const Places& places, int64_t now)
{
    std::vector<V> verdicts(door.size(), V::Wait);
    std::vector<size_t> answered;
    for (size_t i = 0; i < door.size(); ++i) {
        const Candidate& c = door[i];
        if (now - c.greetedAt > kLoginBound) verdicts[i] = V::TimedOut;
        else if (!MayWait(places, now)) verdicts[i] = V::NoPlace;
        else if (c.answered) answered.push_back(i);
    }
    const std::vector<size_t> line = Line(door, answered);
    for (size_t k = 0; k < line.size() && int64_t(k) < int64_t(places.free); ++k) verdicts[line[k]] = V::LogIn;
    return verdicts;
}

// Of some candidates, those whose addresses weigh the most, within the margin
// of the heaviest of them and of `alsoWeighed`.
std::vector<size_t> Heaviest(const std::vector<Candidate>& door, const std::vector<size_t>& among, double alsoWeighed)
{
    double heaviest = alsoWeighed;
    for (size_t i : among) heaviest = std::max(heaviest, door[i].weight);
    std::vector<size_t> heavy;
    for (size_t i : among)
        if (heaviest - door[i].weight <= kMargin) heavy.push_back(i);
    return heavy;
}

// Who may give way at a full door, the first step that applies deciding
// alone: (1) the first to arrive of the newcomer's own that have not
// answered, or the newcomer when its own have all answered; (2) the heaviest
// of the stale; (3) while any has not answered, the heaviest of those and the
// newcomer; (4) when every one at the door has answered, the heaviest that
// the newcomer weighs less than by more than the margin, or else the newcomer.
GiveWay WhoMay(const std::vector<Candidate>& door, const Candidate& newcomer, int64_t now)
{
    GiveWay g;
    bool ownAtTheDoor = false;
    size_t firstOwn = door.size();
    std::vector<size_t> stale, unanswered;
    for (size_t i = 0; i < door.size(); ++i) {
        const Candidate& c = door[i];
        if (c.address == newcomer.address) {
            ownAtTheDoor = true;
            if (!c.answered && (firstOwn == door.size() || c.arrival < door[firstOwn].arrival)) firstOwn = i;
        }
        if (c.answered) continue;
        unanswered.push_back(i);
        if (now - c.greetedAt > kAnswerBound) stale.push_back(i);
    }
    if (ownAtTheDoor) {
        if (firstOwn < door.size()) g.equals = {firstOwn};
        else g.newcomerAmong = true;
        return g;
    }
    if (!stale.empty()) {
        g.equals = Heaviest(door, stale, -std::numeric_limits<double>::infinity());
        return g;
    }
    if (!unanswered.empty()) {
        g.equals = Heaviest(door, unanswered, newcomer.weight);
        double heaviest = newcomer.weight;
        for (size_t i : unanswered) heaviest = std::max(heaviest, door[i].weight);
        g.newcomerAmong = heaviest - newcomer.weight <= kMargin;
        return g;
    }
    for (size_t i : Heaviest(door, Everyone(door), -std::numeric_limits<double>::infinity()))
        if (door[i].weight - newcomer.weight > kMargin) g.equals.push_back(i);
    g.newcomerAmong = g.equals.empty();
    return g;
}

bool Among(const GiveWay& g, size_t pick, size_t doorSize)
{
    if (pick == doorSize) return g.newcomerAmong;
    return std::find(g.equals.begin(), g.equals.end(), pick) != g.equals.end();
}

} // namespace Rules

std::string Letters(const std::vector<V>& verdicts)
{
    std::string text;
    for (V v : verdicts) {
        switch (v) {
        case V::Wait: text += 'w'; break;
        case V::LogIn: text += 'L'; break;
        case V::NoPlace: text += 'p'; break;
        case V::TimedOut: text += 't'; break;
        default: text += '?';
        }
    }
    return text;
}

std::string Members(const GiveWay& g)
{
    std::string text;
    for (size_t i : g.equals) text += std::to_string(i) + ' ';
    return text + (g.newcomerAmong ? "and the newcomer" : "not the newcomer");
}

// A candidate of the address, the `arrival`-th to come, greeted that many ms
// before the look and answered that many ms before it (never when negative).
Candidate Came(uint32_t address, uint64_t arrival, int64_t greetedAgoMs, int64_t answeredAgoMs = -1, double weight = 0)
{
    Candidate c;
    c.address = address;
    c.arrival = arrival;
    c.greetedAt = kNow - greetedAgoMs * kMs;
    c.answered = answeredAgoMs >= 0;
    c.answeredAt = c.answered ? kNow - answeredAgoMs * kMs : 0;
    c.weight = weight;
    return c;
}

// The candidates given, then ones that answered a moment ago from an
// address of their own, up to the full door.
std::vector<Candidate> FullDoor(std::vector<Candidate> door)
{
    while (door.size() < Rules::kFullDoor) door.push_back(Came(99, 100 + door.size(), 100, 50));
    return door;
}

void Note(const std::vector<std::pair<uint32_t, int>>& connections, int64_t at)
{
    for (const auto& [address, count] : connections)
        for (int k = 0; k < count; ++k) Admission_NoteConnection(address, at);
}

Places Full(int64_t lastFreedAgo = -1)
{
    Places p;
    p.full = true;
    if (lastFreedAgo >= 0) p.lastFreedAt = kNow - lastFreedAgo;
    return p;
}

Places Free(int32_t free)
{
    Places p;
    p.free = free;
    return p;
}

} // namespace

// One door a rule, at a look: the weights come from connections noted at the
// look. Verdicts as letters: w waits, L logs in, p no place, t timed out.
TEST_F(AdmissionDoors, EachRuleAtALook)
{
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, int>> connections;
        std::vector<Candidate> door;
        Places places;
        const char* verdicts;
    } cases[] = {
        {"one that has not answered holds no place: one that came after it and answered logs in",
         {},
         {Came(1, 1, 300), Came(2, 2, 100, 50)},
         Free(1),
         "wL"},
        {"however long its answer takes, one is never refused for being slow, though others wait behind it",
         {},
         {Came(1, 1, 4900), Came(2, 2, 3000, 10), Came(3, 3, 3000, 10)},
         Free(1),
         "wLw"},
        {"first come first served by arrival, not by answer: a far one that came first goes ahead",
         {},
         {Came(2, 2, 500, 480), Came(1, 1, 1000, 10)},
         Free(1),
         "wL"},
        {"the lightest first, when the other is heavier by more than the margin",
         {{1, 200}},
         {Came(1, 1, 1000, 900), Came(2, 2, 500, 400)},
         Free(1),
         "wL"},
        {"... and by arrival when it is within the margin",
         {{1, 100}},
         {Came(1, 1, 1000, 900), Came(2, 2, 500, 400)},
         Free(1),
         "Lw"},
        {"each address in turn: another's first goes before an address's second that came earlier",
         {},
         {Came(1, 1, 500, 400), Came(1, 2, 500, 400), Came(2, 3, 500, 400), Came(1, 4, 500, 400)},
         Free(2),
         "LwLw"},
        {"... at each turn the address with the fewer in line first, though its first came later",
         {},
         {Came(1, 1, 500, 400), Came(1, 2, 500, 400), Came(2, 3, 500, 400)},
         Free(1),
         "wwL"},
        {"... but only within the margin: a lighter address's second goes before a heavier one's first",
         {{2, 129}},
         {Came(2, 1, 500, 400), Came(1, 2, 500, 400), Came(1, 3, 500, 400)},
         Free(2),
         "wLL"},
        {"... and exactly the margin apart is within it, turns deciding",
         {{2, 128}},
         {Came(2, 1, 500, 400), Came(1, 2, 500, 400), Came(1, 3, 500, 400)},
         Free(2),
         "LLw"},
        {"one without a place waits in line up to the login bound from its greeting, however long since its answer",
         {},
         {Came(1, 1, 5000, 4999), Came(2, 2, 4000, 3990), Came(3, 3, 100, 50)},
         Free(0),
         "www"},
        {"past the login bound, answered or not, timed out",
         {},
         {Came(1, 1, 5500), Came(2, 2, 5500, 5000), Came(3, 3, 4500)},
         Free(3),
         "ttw"},
        {"a full server, none freed within the login bound, none heavier logged in: refused at once",
         {},
         {Came(1, 1, 100), Came(2, 2, 100, 50)},
         Full(),
         "pp"},
        {"... a place freed a second ago: places turn over, and they wait",
         {},
         {Came(1, 1, 100), Came(2, 2, 100, 50)},
         Full(kSecond),
         "ww"},
        {"... a place freed a minute ago is no turning over",
         {},
         {Came(1, 1, 100), Came(2, 2, 100, 50)},
         Full(60 * kSecond),
         "pp"},
        {"... one freed exactly the login bound ago still is",
         {},
         {Came(1, 1, 100), Came(2, 2, 100, 50)},
         Full(Rules::kLoginBound),
         "ww"},
        {"... a microsecond more than the login bound ago is not",
         {},
         {Came(1, 1, 100), Came(2, 2, 100, 50)},
         Full(Rules::kLoginBound + 1),
         "pp"},
        {"... however much heavier than theirs the address of the one that holds the place",
         {{9, 2560}},
         {Came(1, 1, 100), Came(2, 2, 100, 50)},
         Full(),
         "pp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Admission_Forget();
        Note(c.connections, kNow);
        std::vector<Candidate> door = c.door;
        EXPECT_EQ(Letters(Admission_Look(door, c.places, kNow)), c.verdicts);
    }
}

// One full door a rule: who may give way to a newcomer (weights as given).
TEST_F(AdmissionDoors, EachRuleAtAFullDoor)
{
    struct Case {
        const char* name;
        std::vector<Candidate> door;  // filled up with answered candidates
        Candidate newcomer;
        std::vector<size_t> equals;
        bool newcomerAmong;
    } cases[] = {
        {"the first to arrive of its own that have not answered, before stale and heavier ones",
         {Came(2, 5, 100, -1, 0), Came(2, 3, 200, -1, 0), Came(2, 1, 300, 250, 0), Came(3, 2, 3000, -1, 4)},
         Came(2, 200, 0, -1, 0),
         {1},
         false},
        {"its own have all answered: the newcomer, though stale ones are there",
         {Came(2, 1, 300, 250, 0), Came(3, 2, 3000, -1, 4)},
         Came(2, 200, 0, -1, 0),
         {},
         true},
        {"the heaviest of the stale (within the margin), not a heavier young one nor the newcomer",
         {Came(3, 1, 3000, -1, 0.125), Came(4, 2, 600, -1, 1), Came(5, 3, 4000, -1, 0.625), Came(6, 4, 100, -1, 3)},
         Came(7, 200, 0, -1, 5),
         {1, 2},
         false},
        {"none stale: the heaviest of those that have not answered, and the newcomer within the margin",
         {Came(3, 1, 300, -1, 0.25), Came(4, 2, 200, -1, 1), Came(5, 3, 100, -1, 0.125), Came(6, 4, 100, 50, 2)},
         Came(7, 200, 0, -1, 0.75),
         {1},
         true},
        {"... a newcomer lighter than the heaviest by more than the margin takes its place",
         {Came(3, 1, 300, -1, 0.25), Came(4, 2, 200, -1, 1), Came(6, 4, 100, 50, 2)},
         Came(7, 200, 0, -1, 0),
         {1},
         false},
        {"... a newcomer heavier than all of them by more than the margin leaves",
         {Came(3, 1, 300, -1, 0.25), Came(4, 2, 200, -1, 1)},
         Came(7, 200, 0, -1, 2),
         {},
         true},
        {"... one exactly the margin heavier is not: the heaviest of them and the newcomer",
         {Came(3, 1, 300, -1, 0.25), Came(4, 2, 200, -1, 0.5)},
         Came(7, 200, 0, -1, 1),
         {1},
         true},
        {"past the answer bound is strictly later: one exactly on it is not stale, though heavier",
         {Came(3, 1, 500, -1, 4), Came(4, 2, 501, -1, 0)},
         Came(7, 200, 0, -1, 0),
         {1},
         false},
        {"every one at the door has answered: of the heaviest, those the newcomer is lighter than by more than the "
         "margin",
         {Came(3, 1, 3000, 2900, 1), Came(4, 2, 200, 100, 0.75), Came(5, 3, 200, 100, 0.5)},
         Came(7, 200, 0, -1, 0.375),
         {0},
         false},
        {"... but its own address's rule goes first: with its own all answered, the newcomer",
         {Came(2, 1, 300, 250, 0), Came(3, 2, 3000, 2900, 4)},
         Came(2, 200, 0, -1, 0),
         {},
         true},
        {"... and the newcomer hears the bye when it is within the margin of each of them",
         {Came(3, 1, 3000, 2900, 1), Came(4, 2, 200, 100, 0.25)},
         Came(7, 200, 0, -1, 0.75),
         {},
         true},
        {"... as when it is exactly the margin lighter than the heaviest",
         {Came(3, 1, 3000, 2900, 1), Came(4, 2, 200, 100, 0.25)},
         Came(7, 200, 0, -1, 0.5),
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Candidate> door = FullDoor(c.door);
        const GiveWay g = Admission_WhoMayGiveWay(door, c.newcomer, kNow);
        EXPECT_EQ(g.equals, c.equals);
        EXPECT_EQ(g.newcomerAmong, c.newcomerAmong);
    }
}

// One arrival a rule, as the server asks it, the weights filled in from the
// connections noted; the newcomer's own connection among them.
TEST_F(AdmissionDoors, EachRuleAtAnArrival)
{
    constexpr size_t kNewcomer = Rules::kFullDoor;
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, int>> connections;
        std::vector<Candidate> door;  // filled up to the full door when `full`
        bool full;
        Places places;
        uint32_t newcomer;
        size_t leaves;
    } cases[] = {
        {"a door with room: nobody leaves", {}, {Came(3, 1, 3000)}, false, Free(0), 7, kNoneGivesWay},
        {"a full server with none freed: the newcomer at once, though stale ones are at the door",
         {},
         {Came(3, 1, 3000)},
         true,
         Full(),
         7,
         kNewcomer},
        {"a full door of candidates that have all answered, none heavier by more than the margin: the newcomer",
         {},
         {},
         true,
         Free(1),
         7,
         kNewcomer},
        {"... one heavier than it by more than the margin: that one",
         {{3, 200}},
         {Came(4, 1, 200, 100), Came(3, 2, 200, 100)},
         true,
         Free(1),
         7,
         1},
        {"a full door: its own that has not answered", {}, {Came(3, 1, 3000), Came(7, 2, 100)}, true, Free(1), 7, 1},
        {"a full door: the stale one", {}, {Came(3, 1, 100), Came(4, 2, 600)}, true, Free(1), 7, 1},
        {"a full door, none stale: the heaviest, its weight from its connections",
         {{3, 200}},
         {Came(3, 1, 100), Came(4, 2, 100)},
         true,
         Free(1),
         7,
         0},
        {"... the newcomer, when its own connection makes it heavier than all by more than the margin",
         {{7, 128}},
         {Came(3, 1, 100), Came(4, 2, 100)},
         true,
         Free(1),
         7,
         kNewcomer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Admission_Forget();
        Note(c.connections, kNow);
        std::vector<Candidate> door = c.full ? FullDoor(c.door) : c.door;
        Candidate newcomer = Came(c.newcomer, 200, 0);
        EXPECT_EQ(Admission_Arrive(door, newcomer, c.places, kNow), c.leaves);
    }
}

// Chance picks each of those that may give way as likely as the others, and
// nobody else; the same seed, the same picks.
TEST_F(AdmissionDoors, ChancePicksEachOfTheSetAsLikely)
{
    GiveWay g;
    g.equals = {1, 4, 6};
    g.newcomerAmong = true;
    constexpr size_t kDoor = 8;
    const auto picks = [&] {
        std::vector<int> counts(kDoor + 1);
        for (int k = 0; k < 8000; ++k) ++counts[std::min(Admission_PickGiveWay(g, kDoor), kDoor + 0)];
        return counts;
    };
    const std::vector<int> counts = picks();
    for (size_t i = 0; i <= kDoor; ++i) {
        if (Rules::Among(g, i, kDoor)) {
            EXPECT_GT(counts[i], 1700) << "pick " << i;
            EXPECT_LT(counts[i], 2300) << "pick " << i;
        } else {
            EXPECT_EQ(counts[i], 0) << "pick " << i;
        }
    }
    Admission_Seed(2718);
    EXPECT_EQ(picks(), counts);
    GiveWay alone;
    alone.newcomerAmong = true;
    EXPECT_EQ(Admission_PickGiveWay(alone, kDoor), kDoor);
    alone = GiveWay{{3}, false};
    EXPECT_EQ(Admission_PickGiveWay(alone, kDoor), size_t(3));
}

// What an address weighs, as it reads: its connections, each a little,
// fading as e^(-t / a minute) over the time t since; a look fills it in as it
// stands.
// Connections noted at times drawn under a fixed seed, weighed a minute on
// (and a microsecond either side), two, or anywhere up to five.
TEST_F(AdmissionDoors, AnAddressWeighsItsConnectionsFading)
{
    // What the words promise of the figures.
    for (int k = 0; k < 120; ++k) Admission_NoteConnection(1, k * 500 * kMs);
    EXPECT_LT(Admission_Weight(1, 119 * 500 * kMs), Rules::kMargin) << "a minute's worth, one every half second";
    for (int k = 0; k < 1000; ++k) Admission_NoteConnection(2, 100 * kSecond + k * kMs);
    EXPECT_GT(Admission_Weight(2, 100 * kSecond + 999 * kMs), Rules::kMargin) << "a thousand in a second";
    Note({{3, 128}}, 200 * kSecond);
    EXPECT_EQ(Admission_Weight(3, 200 * kSecond), Rules::kMargin) << "128 connections";
    EXPECT_NEAR(Admission_Weight(3, 200 * kSecond + Rules::kMemory), Rules::kMargin * std::exp(-1.0), 1e-12)
        << "a minute on, about 37 %";

    std::mt19937_64 draw(31415);
    const auto uniform = [&](int64_t low, int64_t high) { return low + int64_t(draw() % uint64_t(high - low + 1)); };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        Admission_Forget();
        constexpr uint32_t kAddresses = 3;
        std::vector<std::vector<Rules::Noted>> history(kAddresses + 1);
        int64_t at = uniform(0, 300 * kSecond);  // the clock starts at zero
        for (int group = int(uniform(1, 8)); group > 0; --group) {
            const uint32_t address = uint32_t(uniform(1, kAddresses));
            const int connections = int(uniform(1, 300));
            Note({{address, connections}}, at);
            history[address].push_back({at, connections});
            at += uniform(0, 90 * kSecond);
        }
        const int64_t sinces[] = {0, Rules::kMemory - 1, Rules::kMemory, Rules::kMemory + 1, 2 * Rules::kMemory,
                                  uniform(0, 300 * kSecond)};
        const int64_t look = at + sinces[uniform(0, 5)];
        std::vector<Candidate> door;
        for (uint32_t a = 1; a <= kAddresses; ++a) {
            const double want = Rules::Weight(history[a], look);
            ASSERT_NEAR(Admission_Weight(a, look), want, 1e-9 * std::max(1.0, want)) << "address " << a;
            door.push_back(Came(a, a, 0));
            door.back().greetedAt = look;
        }
        Admission_Look(door, Free(0), look);
        for (const Candidate& c : door)
            ASSERT_EQ(c.weight, Admission_Weight(c.address, look)) << "filled in at the look, address " << c.address;
    }
}

// Thousands of doors drawn under a fixed seed, each checked against the rules
// as they read. Few addresses, so that some share; each weighing whole
// connections noted at the look (counts that put weights exactly the margin
// apart and a connection either side), and one more address that never
// stands at the door. Candidates greeted and answered exactly on a bound
// (answer, login) or a microsecond either side, or anywhere in the last six
// seconds, or answered at once and waiting since; addresses whose candidates
// never answer, always do, or either. Doors from empty to past the full
// door, some full doors all answered (where a heavy one gives way to a
// newcomer lighter than it by more than the margin), some with none stale,
// some all young; lines of two or three addresses with many candidates each,
// where turns decide; answered candidates waiting up to and past the login
// bound. Places from none free to more than the door, or a full server whose
// last place came free never, on the login bound or a microsecond either
// side, or anywhere. Then the line, the verdicts at a look, the weights, and a
// newcomer's arrival: who may give way, who does, and chance's picks.
TEST_F(AdmissionDoors, RandomDoorsFollowTheRulesAsTheyRead)
{
    std::mt19937_64 draw(20261218);
    const auto uniform = [&](int64_t low, int64_t high) { return low + int64_t(draw() % uint64_t(high - low + 1)); };
    const auto oneOf = [&](std::initializer_list<int64_t> values) {
        return *(values.begin() + uniform(0, int64_t(values.size()) - 1));
    };
    const int64_t bounds[] = {Rules::kAnswerBound, Rules::kLoginBound};
    const auto ago = [&] {
        return uniform(0, 2) == 0 ? uniform(0, 6 * kSecond) : bounds[uniform(0, 1)] + uniform(-1, 1);
    };
    int fullDoors = 0, newcomersLeft = 0, ownLeft = 0, staleLeft = 0, heavyLeft = 0, answeredLeft = 0;
    int turnsDecide = 0, waitingLong = 0, loggedInLate = 0;
    for (int round = 0; round < 5000; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        Admission_Forget();
        const int kind = round % 10;
        const bool turns = kind == 8, waiting = kind == 9;
        const uint32_t addresses = uint32_t(turns ? uniform(2, 3) : uniform(1, 5));
        const uint32_t outsider = addresses + 1;  // never at the door
        std::vector<int> connections(outsider + 1);
        std::vector<int64_t> answers(outsider + 1);  // 0 never, 1 either, 2 always
        for (uint32_t a = 1; a <= outsider; ++a) {
            connections[a] = int(oneOf({0, 1, 2, 126, 127, 128, 129, 130, 255, 256, 257}));
            Note({{a, connections[a]}}, kNow);
            answers[a] = uniform(0, 2);
        }
        const auto weightOf = [&](uint32_t a) { return connections[a] * Rules::kConnection; };

        size_t size = 0;
        switch (kind) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 7: size = size_t(uniform(int64_t(Rules::kFullDoor), int64_t(Rules::kFullDoor) + 2)); break;
        case 6: size = size_t(uniform(0, int64_t(Rules::kFullDoor) + 2)); break;
        case 8:
        case 9: size = size_t(uniform(4, 30)); break;
        default: size = size_t(uniform(0, 12));
        }
        const bool allAnswered = kind == 1, noneStale = kind == 2, allYoung = kind == 3;
        std::vector<Candidate> door(size);
        std::vector<uint64_t> arrivals(size);
        for (size_t i = 0; i < size; ++i) arrivals[i] = 10 + 2 * i;
        std::shuffle(arrivals.begin(), arrivals.end(), draw);
        for (size_t i = 0; i < size; ++i) {
            Candidate& c = door[i];
            c.address = uint32_t(uniform(1, addresses));
            c.arrival = arrivals[i];
            c.answered = allAnswered || answers[c.address] == 2 || (answers[c.address] == 1 && uniform(0, 1) == 1) ||
                         (turns && uniform(0, 3) != 0);
            int64_t greeted = ago();
            if (allYoung || (noneStale && !c.answered))
                greeted = uniform(0, 3) == 0 ? Rules::kAnswerBound - uniform(0, 1) : uniform(0, Rules::kAnswerBound);
            if (waiting) greeted = uniform(0, 1) == 0 ? Rules::kLoginBound + uniform(-1, 1) : uniform(0, 6 * kSecond);
            c.greetedAt = kNow - greeted;
            if (c.answered)
                c.answeredAt = waiting || uniform(0, 3) == 0 ? c.greetedAt + std::min(uniform(0, 100 * kMs), greeted)
                                                             : kNow - std::min(ago(), greeted);
        }
        Places places;
        places.full = uniform(0, 2) == 0;
        if (places.full) {
            const int64_t freed = waiting ? oneOf({1, 2}) : oneOf({0, 1, 2});
            if (freed == 1) places.lastFreedAt = kNow - Rules::kLoginBound + uniform(-1, 1);
            if (freed == 2) places.lastFreedAt = kNow - uniform(0, 10 * kSecond);
        } else {
            places.free = int32_t(waiting || turns ? uniform(0, 3) : uniform(0, int64_t(size) + 3));
            if (uniform(0, 1) == 1) places.lastFreedAt = kNow - ago();
        }

        // The line, the look, and what everybody weighs after it.
        std::vector<Candidate> weighed = door;
        for (Candidate& c : weighed) c.weight = weightOf(c.address);
        const std::vector<size_t> line = Rules::Line(weighed, Rules::Everyone(weighed));
        ASSERT_EQ(Admission_Order(weighed), line);
        if (line != Rules::Line(weighed, Rules::Everyone(weighed), false)) ++turnsDecide;
        std::vector<Candidate> looked = door;
        const std::vector<V> verdicts = Rules::Verdicts(weighed, places, kNow);
        ASSERT_EQ(Letters(Admission_Look(looked, places, kNow)), Letters(verdicts));
        for (size_t i = 0; i < size; ++i) {
            if (!door[i].answered || kNow - door[i].answeredAt <= 2 * kSecond) continue;
            if (verdicts[i] == V::Wait) ++waitingLong;
            if (verdicts[i] == V::LogIn) ++loggedInLate;
        }
        for (size_t i = 0; i < size; ++i) ASSERT_EQ(looked[i].weight, weighed[i].weight) << "candidate " << i;
        for (uint32_t a = 1; a <= outsider; ++a)
            ASSERT_EQ(Admission_Weight(a, kNow), weightOf(a)) << "a look weighs nobody: address " << a;

        // A newcomer of an address of the door or of the one that is not
        // there; its connection weighs its address as it comes, and nothing
        // else weighs anybody, whoever leaves.
        Candidate newcomer;
        newcomer.address = uniform(0, 1) == 0 ? outsider : uint32_t(uniform(1, addresses));
        newcomer.arrival = 10 + 2 * size;
        newcomer.greetedAt = kNow;
        std::vector<Candidate> arriving = size >= Rules::kFullDoor || uniform(0, 1) == 0 ? door : std::vector<Candidate>{};
        const size_t passed = arriving.size();
        const size_t leaves = Admission_Arrive(arriving, newcomer, places, kNow);
        ++connections[newcomer.address];
        for (Candidate& c : weighed) c.weight = weightOf(c.address);
        ASSERT_EQ(newcomer.weight, weightOf(newcomer.address));
        for (uint32_t a = 1; a <= outsider; ++a)
            ASSERT_EQ(Admission_Weight(a, kNow), weightOf(a)) << "only the newcomer's connection: address " << a;
        ASSERT_EQ(Admission_MayWait(places, kNow), Rules::MayWait(places, kNow));
        if (!Rules::MayWait(places, kNow)) {
            ASSERT_EQ(leaves, passed) << "no place may come free: the newcomer leaves at once";
            continue;
        }
        if (passed < Rules::kFullDoor) {
            ASSERT_EQ(leaves, kNoneGivesWay) << "room at the door";
            continue;
        }
        ++fullDoors;
        const GiveWay want = Rules::WhoMay(weighed, newcomer, kNow);
        const GiveWay got = Admission_WhoMayGiveWay(weighed, newcomer, kNow);
        ASSERT_EQ(Members(got), Members(want));
        ASSERT_TRUE(Rules::Among(want, leaves, size)) << "left: " << leaves << "; may: " << Members(want);
        if (leaves == size) ++newcomersLeft;
        else if (weighed[leaves].answered) ++answeredLeft;
        else if (weighed[leaves].address == newcomer.address) ++ownLeft;
        else if (kNow - weighed[leaves].greetedAt > Rules::kAnswerBound) ++staleLeft;
        else ++heavyLeft;
        // Chance: only those of the set, and each of them.
        const size_t members = want.equals.size() + (want.newcomerAmong ? 1 : 0);
        std::vector<int> picked(size + 1);
        for (size_t k = 0; k < 24 * members; ++k) {
            const size_t pick = Admission_PickGiveWay(want, size);
            ASSERT_TRUE(Rules::Among(want, pick, size)) << "picked: " << pick << "; may: " << Members(want);
            ++picked[pick];
        }
        for (size_t i : want.equals) ASSERT_GT(picked[i], 0) << "never picked: " << i;
        if (want.newcomerAmong) {
            ASSERT_GT(picked[size], 0) << "the newcomer never picked";
        }
    }
    // The draws reach each way of leaving a full door.
    EXPECT_GT(fullDoors, 1000);
    EXPECT_GT(newcomersLeft, 100);
    EXPECT_GT(ownLeft, 100);
    EXPECT_GT(staleLeft, 100);
    EXPECT_GT(heavyLeft, 100);
    EXPECT_GT(answeredLeft, 20);
    // ... and lines where turns decide, and answered candidates that have
    // waited seconds since their answer still waiting or logging in.
    EXPECT_GT(turnsDecide, 300);
    EXPECT_GT(waitingLong, 300);
    EXPECT_GT(loggedInLate, 100);
}

// Servers whose places turn over, stepped through time under a fixed seed:
// a few places, each login kept a while; addresses whose connections come
// often or seldom, answer at once, late, past the answer bound or never; one
// that floods the door with connections that never answer, up to the full
// door and past it. Every 50 ms the logins kept long enough leave, newcomers
// arrive (each checked as it comes, the door passed when it is full),
// answers come in, and a look is checked against the rules as they read,
// its verdicts carried out: a login takes a place, a refusal leaves. What
// each address weighs is checked against its own connections, fading.
TEST_F(AdmissionDoors, ServersWhosePlacesTurnOverFollowTheRules)
{
    std::mt19937_64 draw(1812);
    const auto uniform = [&](int64_t low, int64_t high) { return low + int64_t(draw() % uint64_t(high - low + 1)); };
    constexpr int64_t kStep = 50 * kMs;
    struct Address {
        int64_t every;     // a connection about this often
        int64_t answerAt;  // after its greeting; negative: never
        int64_t keeps;     // its login
        std::vector<Rules::Noted> noted;
    };
    struct LoggedIn {
        uint32_t address;
        int64_t leavesAt;
    };
    int logins = 0, timedOutAnswered = 0, noPlace = 0, fullDoors = 0, waitedLong = 0, turnedOver = 0;
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        Admission_Forget();
        const int32_t placeCount = int32_t(uniform(1, 4));
        std::vector<Address> addresses(size_t(uniform(3, 5)));
        for (Address& a : addresses) {
            a.every = uniform(1, 40) * 50 * kMs;
            const int64_t answer = uniform(0, 4);
            // never, at once, up to three seconds late, or within a tenth
            a.answerAt = answer == 0   ? -1
                         : answer == 1 ? 0
                         : answer == 2 ? uniform(1, 60) * kStep
                                       : uniform(1, 10) * 10 * kMs;
            a.keeps = uniform(1, 80) * kStep;
        }
        const bool flood = round % 2 == 1;  // the last address, never answering, several a step
        if (flood) addresses.back().answerAt = -1;
        std::vector<Candidate> door;
        std::vector<LoggedIn> loggedIn;
        int64_t lastFreedAt = kNeverFreed;
        uint64_t arrivals = 0;
        const int64_t start = kNow;
        const auto weighAll = [&](int64_t now) {
            std::vector<double> weights;
            for (const Address& a : addresses) weights.push_back(Rules::Weight(a.noted, now));
            return weights;
        };
        for (int64_t now = start; now < start + 12 * kSecond; now += kStep) {
            const auto placesNow = [&] {
                Places p;
                p.free = placeCount - int32_t(loggedIn.size());
                p.full = p.free == 0;
                p.lastFreedAt = lastFreedAt;
                return p;
            };
            for (size_t k = loggedIn.size(); k-- > 0;) {
                if (loggedIn[k].leavesAt > now) continue;
                lastFreedAt = now;
                loggedIn.erase(loggedIn.begin() + std::ptrdiff_t(k));
                ++turnedOver;
            }
            for (uint32_t a = 0; a < addresses.size(); ++a) {
                Address& from = addresses[a];
                const int comers = flood && a + 1 == addresses.size() ? int(uniform(0, 6))
                                                                      : int(uniform(0, from.every / kStep - 1) == 0);
                for (int k = 0; k < comers; ++k) {
                    const Places places = placesNow();
                    Candidate newcomer;
                    newcomer.address = a + 1;
                    newcomer.arrival = ++arrivals;
                    newcomer.greetedAt = now;
                    std::vector<Candidate> passed = door.size() >= Rules::kFullDoor ? door : std::vector<Candidate>{};
                    const size_t leaves = Admission_Arrive(passed, newcomer, places, now);
                    if (!from.noted.empty() && from.noted.back().at == now) ++from.noted.back().connections;
                    else from.noted.push_back({now, 1});
                    const std::vector<double> weights = weighAll(now);
                    ASSERT_NEAR(newcomer.weight, weights[a], 1e-9) << "address " << a + 1;
                    if (!Rules::MayWait(places, now)) {
                        ASSERT_EQ(leaves, passed.size()) << "no place may come free: the newcomer leaves at once";
                        continue;
                    }
                    if (passed.empty()) {
                        ASSERT_EQ(leaves, kNoneGivesWay) << "room at the door";
                        door.push_back(newcomer);
                        continue;
                    }
                    ++fullDoors;
                    for (const Candidate& c : passed) ASSERT_NEAR(c.weight, weights[c.address - 1], 1e-9);
                    const GiveWay may = Rules::WhoMay(passed, newcomer, now);
                    ASSERT_TRUE(Rules::Among(may, leaves, passed.size()))
                        << "left: " << leaves << "; may: " << Members(may);
                    if (leaves == passed.size()) continue;
                    door.erase(door.begin() + std::ptrdiff_t(leaves));
                    door.push_back(newcomer);
                }
            }
            for (Candidate& c : door) {
                const int64_t answerAt = addresses[c.address - 1].answerAt;
                if (c.answered || answerAt < 0 || now - c.greetedAt < answerAt) continue;
                c.answered = true;
                c.answeredAt = now;
            }
            const Places places = placesNow();
            std::vector<Candidate> looked = door;
            const std::vector<V> got = Admission_Look(looked, places, now);
            const std::vector<V> want = Rules::Verdicts(looked, places, now);
            ASSERT_EQ(Letters(got), Letters(want)) << "at " << (now - start) / kMs << " ms, places " << places.free;
            std::vector<Candidate> stay;
            const std::vector<double> weights = weighAll(now);
            for (size_t i = 0; i < door.size(); ++i) {
                const Candidate& c = door[i];
                ASSERT_NEAR(looked[i].weight, weights[c.address - 1], 1e-9);
                if (want[i] == V::Wait) {
                    stay.push_back(c);
                    continue;
                }
                if (want[i] == V::LogIn) {
                    ++logins;
                    if (now - c.answeredAt > 2 * kSecond) ++waitedLong;
                    loggedIn.push_back({c.address, now + addresses[c.address - 1].keeps});
                }
                if (want[i] == V::NoPlace) ++noPlace;
                if (want[i] == V::TimedOut && c.answered) ++timedOutAnswered;
            }
            door = stay;
        }
    }
    // The steps reach each end: logins, some after seconds in line, answered
    // candidates timed out in line, refusals of a full server, full doors.
    EXPECT_GT(turnedOver, 100);
    EXPECT_GT(logins, 100);
    EXPECT_GT(waitedLong, 10);
    EXPECT_GT(timedOutAnswered, 10);
    EXPECT_GT(noPlace, 10);
    EXPECT_GT(fullDoors, 100);
}
