#include "services/Network_Admission.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_map>

#include "services/vvSocket.h"

namespace {

// What an address weighs, and what its connections that were given a place
// weighed and how many they were, all as they stood at `at`: they fade
// alike, so their ratio is what such a connection weighs on average now.
struct AddressRecord {
    double weight = 0;
    double placed = 0;
    double placedWeight = 0;
    int64_t at = 0;
};

std::unordered_map<uint32_t, AddressRecord> s_records;

std::mt19937_64& Chance()
{
    static std::mt19937_64 chance(std::random_device{}());
    return chance;
}

double Fade(int64_t since)
{
    return since <= 0 ? 1.0 : std::exp(-double(since) / double(kCostMemoryMicros));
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
    for (const auto& [address, r] : s_records) standings.push_back({r.weight * Fade(now - r.at), r.at, address});
    const auto gone = standings.begin() + std::max<size_t>(standings.size() / 8, 1);
    std::nth_element(standings.begin(), gone, standings.end(), [](const Standing& a, const Standing& b) {
        return a.weight < b.weight || (a.weight == b.weight && a.at < b.at);
    });
    for (auto it = standings.begin(); it != gone; ++it) s_records.erase(it->address);
}

// The address's record brought to `now`.
AddressRecord& RecordOf(uint32_t address, int64_t now)
{
    auto it = s_records.find(address);
    if (it == s_records.end()) {
        if (int32_t(s_records.size()) >= kAdmissionAddresses) MakeRoomForAddresses(now);
        it = s_records.emplace(address, AddressRecord()).first;
        it->second.at = now;
    }
    AddressRecord& r = it->second;
    if (now > r.at) {
        const double fade = Fade(now - r.at);
        r.weight *= fade;
        r.placed *= fade;
        r.placedWeight *= fade;
        r.at = now;
    }
    return r;
}

// A connection that was given a place is judged: it weighed that much.
void NotePlaced(uint32_t address, double weight, int64_t now)
{
    AddressRecord& r = RecordOf(address, now);
    r.placed += 1;
    r.weight += weight;
    r.placedWeight += weight;
}

} // namespace

void Admission_NoteLogin(uint32_t address, int64_t now)
{
    NotePlaced(address, 0, now);
}

void Admission_NoteEndedWaiting(uint32_t address, int64_t held, int64_t now)
{
    NotePlaced(address, held > kLoginGraceMicros ? 1 : 0, now);
}

void Admission_NoteLeft(uint32_t address, int64_t sinceLogin, int64_t now)
{
    if (sinceLogin > kLoginGraceMicros) return;
    // Counted among those given a place at its login.
    AddressRecord& r = RecordOf(address, now);
    r.weight += 1;
    r.placedWeight += 1;
}

void Admission_NoteRefused(uint32_t address, int64_t now)
{
    const auto it = s_records.find(address);
    if (it == s_records.end()) return;
    AddressRecord& r = RecordOf(address, now);
    if (r.placed > 0) r.weight += std::min(r.placedWeight / r.placed, 1.0);
}

double Admission_Weight(uint32_t address, int64_t now)
{
    const auto it = s_records.find(address);
    return it == s_records.end() ? 0 : it->second.weight * Fade(now - it->second.at);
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
