// What the making of room remembers of the addresses whose connections left
// without logging in, when many addresses fail at once.
#include <gtest/gtest.h>

#include <cstdint>

#include "services/Network_Admission.h"

namespace {

constexpr uint32_t kFirst = 0x0100007f;  // 127.0.0.1, as the system gives it

class Admission : public testing::Test {
protected:
    void SetUp() override { Admission_Forget(); }
    void TearDown() override { Admission_Forget(); }
};

} // namespace

// A storm from thousands of addresses in turn: each address stays known as
// failing while the others fail, so that when it comes back it does not look
// as clean as a client that never failed.
TEST_F(Admission, EveryAddressOfAStormFromThousandsStaysKnown)
{
    constexpr uint32_t kStorm = 2000;
    int64_t now = 0;
    for (int round = 0; round < 2; ++round) {
        for (uint32_t i = 0; i < kStorm; ++i) Admission_NoteFailedLogin(kFirst + (i << 8), now += 1000);
    }
    uint32_t forgotten = 0;
    for (uint32_t i = 0; i < kStorm; ++i) forgotten += Admission_FailedLogins(kFirst + (i << 8), now) != 2;
    EXPECT_EQ(forgotten, 0u) << "of " << kStorm << " addresses";
}

// When more addresses fail than are remembered, those that failed least give
// way: an address that failed again and again stays known.
TEST_F(Admission, AFullTableKeepsTheAddressesThatFailedMost)
{
    const uint32_t worst = kFirst + 0x0200;
    int64_t now = 0;
    for (int i = 0; i < 5; ++i) Admission_NoteFailedLogin(worst, now += 1000);
    for (uint32_t i = 0; i < uint32_t(kAdmissionAddresses) * 3; ++i)
        Admission_NoteFailedLogin(kFirst + 0x010000 + (i << 8), now += 10);
    EXPECT_EQ(Admission_FailedLogins(worst, now), 5u);
}
