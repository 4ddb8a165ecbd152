// What the making of room remembers of what addresses weigh, and which
// waiting client it lets go for a newcomer by it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/Network_Admission.h"
#include "services/vvSocket.h"

namespace {

constexpr uint32_t kFirst = 0x0100007f;  // 127.0.0.1, as the system gives it
constexpr int64_t kMs = 1000;
constexpr int64_t kSecond = 1000 * kMs;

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
// and left at once, e ended within the grace without logging in (a try ended
// while it answered, or a quick hang-up), h held its place past the grace
// without logging in, r refused.
int64_t Play(uint32_t address, const std::string& connections, int64_t now, int64_t step = kMs)
{
    for (char c : connections) {
        Admission_NoteConnection(address, now);
        switch (c) {
        case 'L':
        case 'r': break;
        case 'x': Admission_NoteLeft(address, kSecond, now); break;
        case 'l': Admission_NoteLeft(address, 5 * kMs, now); break;
        case 'e': Admission_NoteEndedWaiting(address, 60 * kMs, now); break;
        case 'h': Admission_NoteEndedWaiting(address, 150 * kMs, now); break;
        default: ADD_FAILURE() << "no such connection: " << c;
        }
        now += step;
    }
    return now;
}

// A client of the address that has waited `waitedMs` for its login at `now`.
std::unique_ptr<vvSocket> Waiting(uint32_t address, int64_t waitedMs, int64_t now)
{
    auto client = std::make_unique<vvSocket>(kSocketTCP);
    client->m_acceptAddress = address;
    client->m_state = kSocketAwaitingAnswer;
    client->m_handshakeStart = now - waitedMs * kMs;
    return client;
}

} // namespace

// An address weighs what its connections did that a player would not: a unit
// for each that held a place past the grace without logging in, or left at
// once after logging in, and a little for every connection, so that a player's
// tries (refused, ended while they answered, logged in) weigh as a newcomer's
// connection does, and a thousand connections in a second weigh more than
// the margin.
TEST_F(Admission, AnAddressWeighsWhatAPlayerWouldNotDo)
{
    struct Case {
        const char* name;
        std::string connections;
        double units;  // beside the little each connection weighs
    } cases[] = {
        {"a player's tries, refused, ended while they answered, logged in", "rrrrrreerrrrLrrex", 0},
        {"logged in and left a second later", "xxxx", 0},
        {"held its place past the grace, once", "h", 1},
        {"held its place past the grace, three times", "hhh", 3},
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
// but past the grace, stays within the margin of an address never seen.
TEST_F(Admission, APlayersTriesForAMinuteStayWithinTheMargin)
{
    for (char end : {'r', 'e', 'x'}) {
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
// way: an address that held its places again and again stays known.
TEST_F(Admission, AFullTableKeepsTheAddressesThatWeighMost)
{
    const uint32_t worst = kFirst + 0x0200;
    int64_t now = Play(worst, "hhhhh", 0);
    for (uint32_t i = 0; i < uint32_t(kAdmissionAddresses) * 3; ++i)
        now = Play(kFirst + 0x010000 + (i << 8), "h", now, 10);
    EXPECT_GT(Admission_Weight(worst, now), 4.5);
}

// Whether a client that has not logged in gives way to a newcomer, by what
// their addresses weigh, how long it has waited, and whether the newcomer has
// answered its greeting already (at the door).
TEST_F(Admission, AWaitingClientGivesWayByWhatTheAddressesWeigh)
{
    const uint32_t newcomer = kFirst + 0x0900;
    const uint32_t other = kFirst + 0x0200;
    const std::string leftAtOnce(100, 'l');
    struct Case {
        const char* name;
        const char* newcomerDid;  // what the addresses' connections did before (see Play)
        const char* otherDid;
        int64_t sinceMs;  // from those connections to the newcomer
        int64_t waitedMs;
        bool sameAddress;
        bool answered;
        bool givesWay;
    } cases[] = {
        {"the newcomer's own address, in the grace", "", "", 0, 50, true, false, true},
        {"never seen, in the grace", "", "", 0, 50, false, false, false},
        {"never seen, past the grace", "", "", 0, 150, false, false, true},
        {"never seen, in the grace, for a newcomer that answered", "", "", 0, 50, false, true, true},
        {"held its places a few times, in the grace", "", "hh", 0, 50, false, false, true},
        {"held its places a few times ten minutes ago", "", "hh", 600000, 50, false, false, false},
        {"left at once a hundred times, in the grace", "", leftAtOnce.c_str(), 0, 50, false, false, true},
        {"past the grace, for a newcomer that held its place once", "h", "", 0, 150, false, false, true},
        {"past the grace, for one that held its places five times", "hhhhh", "", 0, 150, false, false, false},
        {"held ten seconds, for one that held its places five times", "hhhhh", "", 0, 10000, false, false,
         false},
        {"in the grace, for one that answered and held its places five times", "hhhhh", "", 0, 50, false, true,
         false},
        {"never seen, for a player whose tries were refused", "rrrrLrrrr", "", 0, 50, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Admission_Forget();
        int64_t now = Play(newcomer, c.newcomerDid, 0);
        now = Play(other, c.otherDid, now);
        now += c.sinceMs * kMs + c.waitedMs * kMs;
        const auto waiting = Waiting(c.sameAddress ? newcomer : other, c.waitedMs, now);
        const std::vector<WaitingClient> clients = {{nullptr, waiting.get()}};
        EXPECT_EQ(Admission_ChooseGiveWay(newcomer, c.answered, clients, now) != nullptr, c.givesWay);
    }
}

// Of the clients that may give way, one of those that stand highest goes;
// among equals, chance picks, whatever order they came in, so a player among
// a storm of fresh addresses is as likely to keep its place as any of them.
// The seed makes the picks the same on every run.
TEST_F(Admission, ChancePicksAmongEquallyWeighedClients)
{
    const int64_t now = 10 * kSecond;
    std::vector<std::unique_ptr<vvSocket>> sockets;
    std::vector<WaitingClient> clients;
    for (uint32_t i = 0; i < 4; ++i) {
        sockets.push_back(Waiting(kFirst + ((10 + i) << 8), 150 + i * 100, now));
        clients.push_back({nullptr, sockets.back().get()});
    }
    const uint32_t newcomer = kFirst + 0x0900;
    auto picks = [&] {
        std::vector<int> counts(clients.size());
        for (int draw = 0; draw < 400; ++draw) {
            const WaitingClient* gives = Admission_ChooseGiveWay(newcomer, false, clients, now);
            if (gives == nullptr) return std::vector<int>();
            ++counts[size_t(gives - clients.data())];
        }
        return counts;
    };
    const std::vector<int> counts = picks();
    ASSERT_EQ(counts.size(), clients.size());
    for (size_t i = 0; i < counts.size(); ++i) EXPECT_GE(counts[i], 60) << "client " << i << " of four equals";
    Admission_Seed(114);
    EXPECT_EQ(picks(), counts) << "the same seed, the same picks";

    // One that weighs clearly more goes first, every time.
    Play(kFirst + (12 << 8), "hh", 0);
    for (int draw = 0; draw < 50; ++draw)
        EXPECT_EQ(Admission_ChooseGiveWay(newcomer, false, clients, now), &clients[2]);
}
