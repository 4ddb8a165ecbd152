#include "services/Network_Admission.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "services/vvSocket.h"

namespace {

struct AddressRecord {
    uint32_t failures = 0;
    uint64_t lastFailure = 0;  // in the order of all failures noted
    int64_t lastFailureTime = 0;
};

std::unordered_map<uint32_t, AddressRecord> s_records;
uint64_t s_failuresNoted = 0;

// The failures still remembered at `now`.
uint32_t Remembered(const AddressRecord& r, int64_t now)
{
    return now - r.lastFailureTime > kFailureMemoryMicros ? 0 : r.failures;
}

// Room for new addresses: the eighth of the table that failed least, and
// longest ago, goes in one walk, so that a storm of fresh addresses costs a
// walk per many of them.
void MakeRoomForAddresses(int64_t now)
{
    struct Standing {
        uint32_t failures;
        uint64_t lastFailure;
        uint32_t address;
    };
    std::vector<Standing> standings;
    standings.reserve(s_records.size());
    for (const auto& [address, r] : s_records) standings.push_back({Remembered(r, now), r.lastFailure, address});
    const auto gone = standings.begin() + std::max<size_t>(standings.size() / 8, 1);
    std::nth_element(standings.begin(), gone, standings.end(), [](const Standing& a, const Standing& b) {
        return a.failures < b.failures || (a.failures == b.failures && a.lastFailure < b.lastFailure);
    });
    for (auto it = standings.begin(); it != gone; ++it) s_records.erase(it->address);
}

} // namespace

void Admission_NoteFailedLogin(uint32_t address, int64_t now)
{
    auto it = s_records.find(address);
    if (it == s_records.end()) {
        if (int32_t(s_records.size()) >= kAdmissionAddresses) MakeRoomForAddresses(now);
        it = s_records.emplace(address, AddressRecord()).first;
    }
    AddressRecord& r = it->second;
    r.failures = Remembered(r, now);
    if (r.failures < std::numeric_limits<uint32_t>::max()) ++r.failures;
    r.lastFailure = ++s_failuresNoted;
    r.lastFailureTime = now;
}

void Admission_NoteLogin(uint32_t address)
{
    s_records.erase(address);
}

uint32_t Admission_FailedLogins(uint32_t address, int64_t now)
{
    const auto it = s_records.find(address);
    return it == s_records.end() ? 0 : Remembered(it->second, now);
}

void Admission_Forget()
{
    s_records.clear();
    s_failuresNoted = 0;
}

const WaitingClient* Admission_ChooseGiveWay(uint32_t address, const std::vector<WaitingClient>& waiting,
                                             int64_t now)
{
    const uint32_t newcomer = Admission_FailedLogins(address, now);
    const WaitingClient* chosen = nullptr;
    uint32_t chosenFailures = 0;
    for (const WaitingClient& w : waiting) {
        const vvSocket* client = w.client;
        const uint32_t failures = Admission_FailedLogins(client->m_acceptAddress, now);
        const bool mayGo = client->m_acceptAddress == address || failures > newcomer ||
                           (failures == newcomer && now - client->m_handshakeStart > kLoginGraceMicros);
        if (!mayGo) continue;
        if (chosen == nullptr || failures > chosenFailures ||
            (failures == chosenFailures && client->m_acceptOrder < chosen->client->m_acceptOrder)) {
            chosen = &w;
            chosenFailures = failures;
        }
    }
    return chosen;
}
