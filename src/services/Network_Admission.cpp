#include "services/Network_Admission.h"

#include <limits>
#include <unordered_map>

#include "services/vvSocket.h"

namespace {

struct AddressRecord {
    uint32_t failures = 0;
    uint64_t lastFailure = 0;  // in the order of all failures noted
};

std::unordered_map<uint32_t, AddressRecord> s_records;
uint64_t s_failuresNoted = 0;

// Room for a new address: the one that failed least, and longest ago, goes.
void MakeRoomForAnAddress()
{
    auto least = s_records.begin();
    for (auto it = s_records.begin(); it != s_records.end(); ++it) {
        const AddressRecord& r = it->second;
        if (r.failures < least->second.failures ||
            (r.failures == least->second.failures && r.lastFailure < least->second.lastFailure))
            least = it;
    }
    s_records.erase(least);
}

} // namespace

void Admission_NoteFailedLogin(uint32_t address)
{
    auto it = s_records.find(address);
    if (it == s_records.end()) {
        if (int32_t(s_records.size()) >= kAdmissionAddresses) MakeRoomForAnAddress();
        it = s_records.emplace(address, AddressRecord()).first;
    }
    if (it->second.failures < std::numeric_limits<uint32_t>::max()) ++it->second.failures;
    it->second.lastFailure = ++s_failuresNoted;
}

uint32_t Admission_FailedLogins(uint32_t address)
{
    const auto it = s_records.find(address);
    return it == s_records.end() ? 0 : it->second.failures;
}

void Admission_Forget()
{
    s_records.clear();
    s_failuresNoted = 0;
}

const WaitingClient* Admission_ChooseGiveWay(uint32_t address, const std::vector<WaitingClient>& waiting,
                                             int64_t now)
{
    const uint32_t newcomer = Admission_FailedLogins(address);
    const WaitingClient* chosen = nullptr;
    uint32_t chosenFailures = 0;
    for (const WaitingClient& w : waiting) {
        const vvSocket* client = w.client;
        const uint32_t failures = Admission_FailedLogins(client->m_acceptAddress);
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
