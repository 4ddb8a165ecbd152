#include "services/Network_Admission.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "services/vvSocket.h"

namespace {

struct AddressRecord {
    double cost = 0;  // as it stood at `at`
    int64_t at = 0;
};

std::unordered_map<uint32_t, AddressRecord> s_records;

double CostAt(const AddressRecord& r, int64_t now)
{
    if (now <= r.at) return r.cost;
    return r.cost * std::exp(-double(now - r.at) / double(kCostMemoryMicros));
}

// What holding a place that long costs.
double HoldCost(int64_t held)
{
    return double(std::max<int64_t>(held, 0)) / double(kLoginGraceMicros);
}

// Room for new addresses: the eighth of the table that cost least goes in
// one walk, so that a storm of fresh addresses costs a walk per many of them.
void MakeRoomForAddresses(int64_t now)
{
    struct Standing {
        double cost;
        int64_t at;
        uint32_t address;
    };
    std::vector<Standing> standings;
    standings.reserve(s_records.size());
    for (const auto& [address, r] : s_records) standings.push_back({CostAt(r, now), r.at, address});
    const auto gone = standings.begin() + std::max<size_t>(standings.size() / 8, 1);
    std::nth_element(standings.begin(), gone, standings.end(), [](const Standing& a, const Standing& b) {
        return a.cost < b.cost || (a.cost == b.cost && a.at < b.at);
    });
    for (auto it = standings.begin(); it != gone; ++it) s_records.erase(it->address);
}

void Charge(uint32_t address, double units, int64_t now)
{
    auto it = s_records.find(address);
    if (it == s_records.end()) {
        if (int32_t(s_records.size()) >= kAdmissionAddresses) MakeRoomForAddresses(now);
        it = s_records.emplace(address, AddressRecord()).first;
    }
    AddressRecord& r = it->second;
    r.cost = CostAt(r, now) + units;
    r.at = std::max(r.at, now);
}

} // namespace

void Admission_NoteWaitOver(uint32_t address, int64_t held, int64_t now)
{
    // A single wait is weighed up to the grace: one that hung on longer has
    // cost only its own place, and a player's one long hang-up stays within
    // the margin of a client that never came.
    Charge(address, 1.0 + std::min(HoldCost(held), 1.0), now);
}

double Admission_Cost(uint32_t address, int64_t now)
{
    const auto it = s_records.find(address);
    return it == s_records.end() ? 0 : CostAt(it->second, now);
}

void Admission_Forget()
{
    s_records.clear();
}

const WaitingClient* Admission_ChooseGiveWay(uint32_t address, const std::vector<WaitingClient>& waiting,
                                             int64_t now)
{
    const double newcomer = Admission_Cost(address, now);
    const WaitingClient* chosen = nullptr;
    bool chosenWaits = false;
    double chosenStanding = 0;
    // The clients of a storm from one address come one after another: their
    // address is weighed once.
    uint32_t lastAddress = address;
    double lastCost = newcomer;
    for (const WaitingClient& w : waiting) {
        const vvSocket* client = w.client;
        if (client->m_acceptAddress != lastAddress) {
            lastAddress = client->m_acceptAddress;
            lastCost = Admission_Cost(lastAddress, now);
        }
        const double cost = lastCost;
        const bool waits = client->m_state == kSocketAwaitingAnswer;
        double standing = cost;
        bool mayGo = now - client->m_loggedInAt <= kLoginGraceMicros && cost > newcomer + kCostMargin;
        if (waits) {
            const int64_t held = now - client->m_handshakeStart;
            // Its own wait, not yet charged, counts whole: a client that
            // holds its place without answering comes to stand above any
            // newcomer.
            standing += HoldCost(held);
            mayGo = client->m_acceptAddress == address || standing > newcomer + kCostMargin ||
                    (held > kLoginGraceMicros && standing + kCostMargin >= newcomer);
        }
        if (!mayGo || (chosenWaits && !waits)) continue;
        if (chosen == nullptr || (waits && !chosenWaits) || standing > chosenStanding ||
            (standing == chosenStanding && client->m_acceptOrder < chosen->client->m_acceptOrder)) {
            chosen = &w;
            chosenWaits = waits;
            chosenStanding = standing;
        }
    }
    return chosen;
}
