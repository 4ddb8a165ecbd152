#include "services/Network_Admission.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_map>

#include "services/vvSocket.h"

namespace {

struct AddressRecord {
    double weight = 0;  // as it stood at `at`
    int64_t at = 0;
};

std::unordered_map<uint32_t, AddressRecord> s_records;

std::mt19937_64& Chance()
{
    static std::mt19937_64 chance(std::random_device{}());
    return chance;
}

double WeightAt(const AddressRecord& r, int64_t now)
{
    if (now <= r.at) return r.weight;
    return r.weight * std::exp(-double(now - r.at) / double(kWeightMemoryMicros));
}

// Room for new addresses: the eighth of the table that weighs least goes in
// one walk, so that a storm of fresh addresses costs a walk per many of them.
void MakeRoomForAddresses(int64_t now)
{
    struct Standing {
        double weight;
        int64_t at;
        uint32_t address;
    };
    std::vector<Standing> standings;
    standings.reserve(s_records.size());
    for (const auto& [address, r] : s_records) standings.push_back({WeightAt(r, now), r.at, address});
    const auto gone = standings.begin() + std::max<size_t>(standings.size() / 8, 1);
    std::nth_element(standings.begin(), gone, standings.end(), [](const Standing& a, const Standing& b) {
        return a.weight < b.weight || (a.weight == b.weight && a.at < b.at);
    });
    for (auto it = standings.begin(); it != gone; ++it) s_records.erase(it->address);
}

void Add(uint32_t address, double weight, int64_t now)
{
    auto it = s_records.find(address);
    if (it == s_records.end()) {
        if (int32_t(s_records.size()) >= kAdmissionAddresses) MakeRoomForAddresses(now);
        it = s_records.emplace(address, AddressRecord()).first;
    }
    AddressRecord& r = it->second;
    r.weight = WeightAt(r, now) + weight;
    r.at = std::max(r.at, now);
}

} // namespace

void Admission_NoteConnection(uint32_t address, int64_t now)
{
    Add(address, kConnectionWeight, now);
}

void Admission_NoteEndedWaiting(uint32_t address, int64_t held, int64_t now)
{
    if (held > kLoginGraceMicros) Add(address, 1, now);
}

void Admission_NoteLeft(uint32_t address, int64_t sinceLogin, int64_t now)
{
    if (sinceLogin <= kLoginGraceMicros) Add(address, 1, now);
}

double Admission_Weight(uint32_t address, int64_t now)
{
    const auto it = s_records.find(address);
    return it == s_records.end() ? 0 : WeightAt(it->second, now);
}

void Admission_Forget()
{
    s_records.clear();
}

void Admission_Seed(uint64_t seed)
{
    Chance().seed(seed);
}

int64_t Admission_Held(const vvSocket& client, int64_t now)
{
    return (client.m_answered ? client.m_answeredAt : now) - client.m_handshakeStart;
}

const WaitingClient* Admission_ChooseGiveWay(uint32_t address, bool answered,
                                             const std::vector<WaitingClient>& waiting, int64_t now)
{
    const double newcomer = Admission_Weight(address, now);
    struct Candidate {
        const WaitingClient* waiting;
        double standing;
    };
    std::vector<Candidate> candidates;
    double highest = 0;
    // The clients of a storm from one address come one after another: their
    // address is weighed once.
    uint32_t lastAddress = address;
    double lastWeight = newcomer;
    for (const WaitingClient& w : waiting) {
        const vvSocket* client = w.client;
        if (client->m_acceptAddress != lastAddress) {
            lastAddress = client->m_acceptAddress;
            lastWeight = Admission_Weight(lastAddress, now);
        }
        const bool pastGrace = Admission_Held(*client, now) > kLoginGraceMicros;
        // Its own wait past the grace counts as the unit it will weigh.
        const double standing = lastWeight + (pastGrace ? 1 : 0);
        const bool mayGo = client->m_acceptAddress == address || standing > newcomer + kWeightMargin ||
                           ((pastGrace || answered) && standing + kWeightMargin >= newcomer);
        if (!mayGo) continue;
        if (candidates.empty() || standing > highest) highest = standing;
        candidates.push_back({&w, standing});
    }
    if (candidates.empty()) return nullptr;
    // Those that stand as high as the highest, within the margin, are equal:
    // chance picks one, so that a storm's clients and a player's are alike
    // to a newcomer, whatever order they came in.
    size_t equal = 0;
    for (const Candidate& c : candidates)
        if (c.standing + kWeightMargin >= highest) candidates[equal++] = c;
    return candidates[size_t(Chance()() % equal)].waiting;
}
