// What the making of room remembers of what addresses cost the servers, and
// which waiting client it lets go for a newcomer by it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "services/Network_Admission.h"
#include "services/vvSocket.h"

namespace {

constexpr uint32_t kFirst = 0x0100007f;  // 127.0.0.1, as the system gives it
constexpr int64_t kSecond = 1000000;

class Admission : public testing::Test {
protected:
    void SetUp() override { Admission_Forget(); }
    void TearDown() override { Admission_Forget(); }
};

// `count` connections from the address, one every `gap`, each holding its
// place `held` before it logged in or left; the time after the last.
int64_t Connections(uint32_t address, int count, int64_t held, int64_t gap, int64_t now)
{
    for (int i = 0; i < count; ++i, now += gap) Admission_NoteWaitOver(address, held, now + held);
    return now;
}

} // namespace

// A storm from thousands of addresses in turn: each address stays known
// while the others come, so that when it comes back it does not look as
// clean as a client that never came.
TEST_F(Admission, EveryAddressOfAStormFromThousandsStaysKnown)
{
    constexpr uint32_t kStorm = 2000;
    int64_t now = 0;
    for (int round = 0; round < 2; ++round) {
        for (uint32_t i = 0; i < kStorm; ++i) now = Connections(kFirst + (i << 8), 1, 0, 1000, now);
    }
    uint32_t forgotten = 0;
    for (uint32_t i = 0; i < kStorm; ++i) forgotten += Admission_Cost(kFirst + (i << 8), now) < 1.5;
    EXPECT_EQ(forgotten, 0u) << "of " << kStorm << " addresses";
}

// When more addresses come than are remembered, those that cost least give
// way: an address that came again and again stays known.
TEST_F(Admission, AFullTableKeepsTheAddressesThatCostMost)
{
    const uint32_t worst = kFirst + 0x0200;
    int64_t now = Connections(worst, 5, 0, 1000, 0);
    for (uint32_t i = 0; i < uint32_t(kAdmissionAddresses) * 3; ++i)
        now = Connections(kFirst + 0x010000 + (i << 8), 1, 0, 10, now);
    EXPECT_GT(Admission_Cost(worst, now), 4.5);
}

// Whether a client that has not logged in, or has only just logged in, gives
// way to a newcomer, by what their addresses have cost and how long it has
// waited. A login takes back nothing.
TEST_F(Admission, AWaitingClientGivesWayByWhatTheAddressesCost)
{
    const uint32_t newcomer = kFirst + 0x0900;
    const uint32_t other = kFirst + 0x0200;
    struct Case {
        const char* name;
        int newcomerComes;  // connections of the newcomer's address before it
        int64_t newcomerHeld;
        int otherComes;  // ... and of the waiting client's
        int64_t otherHeld;
        int64_t sinceMs;  // from those connections to the newcomer
        int64_t waitedMs;
        bool sameAddress;
        bool givesWay;
        bool loggedIn = false;  // then the wait was its login's
    } cases[] = {
        {"the newcomer's own address, in the grace", 0, 0, 0, 0, 0, 50, true, true},
        {"never seen, in the grace", 0, 0, 0, 0, 0, 50, false, false},
        {"never seen, past the grace", 0, 0, 0, 0, 0, 150, false, true},
        {"logged in late a hundred times, in the grace", 0, 0, 100, 90000, 1000, 50, false, true},
        {"logged in late a hundred times ten minutes ago", 0, 0, 100, 90000, 600000, 50, false, false},
        {"past the grace, for a newcomer that hung up once after a second", 1, kSecond, 0, 0, 1000, 150, false,
         true},
        {"past the grace, for one that came back twice", 2, 30000, 0, 0, 1000, 150, false, true},
        {"past the grace, for one that came back five times", 5, 30000, 0, 0, 1000, 150, false, false},
        {"held half a second, for one that came back five times", 5, 30000, 0, 0, 1000, 500, false, true},
        {"past the grace, for one that came a hundred times", 100, 0, 0, 0, 1000, 150, false, false},
        {"held ten seconds, for one that came a hundred times", 100, 0, 0, 0, 1000, 10000, false, true},
        {"logged in a moment ago, after a hundred late logins", 0, 0, 100, 90000, 1000, 50, false, true, true},
        {"logged in a moment ago, never seen", 0, 0, 0, 0, 0, 50, false, false, true},
        {"logged in a moment ago, the newcomer's own address", 0, 0, 0, 0, 0, 50, true, false, true},
        {"logged in past the grace, after a hundred late logins", 0, 0, 100, 90000, 1000, 150, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Admission_Forget();
        int64_t now = 0;
        now = Connections(newcomer, c.newcomerComes, c.newcomerHeld, 10000, now);
        now = Connections(other, c.otherComes, c.otherHeld, 10000, now);
        now += c.sinceMs * 1000;
        vvSocket waiting(kSocketTCP);
        waiting.m_acceptAddress = c.sameAddress ? newcomer : other;
        waiting.m_acceptOrder = 1;
        waiting.m_state = c.loggedIn ? kSocketConnected : kSocketAwaitingAnswer;
        waiting.m_handshakeStart = now;
        waiting.m_loggedInAt = now;
        now += c.waitedMs * 1000;
        if (c.loggedIn) Admission_NoteWaitOver(waiting.m_acceptAddress, 0, waiting.m_loggedInAt);
        const std::vector<WaitingClient> clients = {{nullptr, &waiting}};
        EXPECT_EQ(Admission_ChooseGiveWay(newcomer, clients, now) != nullptr, c.givesWay);
    }
}
