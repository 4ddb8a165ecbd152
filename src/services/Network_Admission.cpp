#include "services/Network_Admission.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_map>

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

void Weigh(std::vector<Candidate>& candidates, int64_t now)
{
    // The candidates of a storm from one address come one after another:
    // their address is looked up once.
    uint32_t last = 0;
    double weight = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (i == 0 || candidates[i].address != last) {
            last = candidates[i].address;
            weight = Admission_Weight(last, now);
        }
        candidates[i].weight = weight;
    }
}

// Those of `among` whose addresses weigh no less than `heaviest` less the
// margin, in the door's order.
std::vector<size_t> Heaviest(const std::vector<Candidate>& door, const std::vector<size_t>& among, double heaviest)
{
    std::vector<size_t> heavy;
    for (size_t i : among)
        if (door[i].weight + kWeightMargin >= heaviest) heavy.push_back(i);
    return heavy;
}

} // namespace

std::vector<size_t> Admission_Order(const std::vector<Candidate>& candidates)
{
    std::vector<size_t> left(candidates.size());
    for (size_t i = 0; i < left.size(); ++i) left[i] = i;
    std::vector<size_t> order;
    order.reserve(left.size());
    // Each address's candidates ahead in the line so far (its turn), and in
    // the line at all. The line is made again at every look, and one
    // address's oldest has always waited longer than a newcomer of another:
    // at a turn, the address with fewer in line goes first, so that the
    // many's oldest do not take every place that comes free.
    std::unordered_map<uint32_t, size_t> ahead, inLine;
    for (const Candidate& c : candidates) ++inLine[c.address];
    const auto before = [&](const Candidate& a, const Candidate& b) {
        const size_t turnA = ahead[a.address], turnB = ahead[b.address];
        if (turnA != turnB) return turnA < turnB;
        const size_t manyA = inLine[a.address], manyB = inLine[b.address];
        return manyA < manyB || (manyA == manyB && a.arrival < b.arrival);
    };
    while (!left.empty()) {
        double lightest = candidates[left[0]].weight;
        for (size_t i : left) lightest = std::min(lightest, candidates[i].weight);
        size_t next = left.size();
        for (size_t k = 0; k < left.size(); ++k) {
            const Candidate& c = candidates[left[k]];
            if (c.weight > lightest + kWeightMargin) continue;
            if (next == left.size() || before(c, candidates[left[next]])) next = k;
        }
        ++ahead[candidates[left[next]].address];
        order.push_back(left[next]);
        left.erase(left.begin() + std::ptrdiff_t(next));
    }
    return order;
}

bool Admission_MayWait(const Places& places, int64_t now)
{
    return !places.full || now - places.lastFreedAt <= kLoginBoundMicros;
}

std::vector<AdmissionVerdict> Admission_Decide(const std::vector<Candidate>& door, const Places& places, int64_t now)
{
    std::vector<AdmissionVerdict> verdicts(door.size(), AdmissionVerdict::Wait);
    // Only those that have answered stand in line for a place; one that has
    // not holds none, and waits whatever stands behind it.
    std::vector<Candidate> line;
    std::vector<size_t> lineIndex;
    for (size_t i = 0; i < door.size(); ++i) {
        const Candidate& c = door[i];
        if (now - c.greetedAt > kLoginBoundMicros) verdicts[i] = AdmissionVerdict::TimedOut;
        else if (!Admission_MayWait(places, now)) verdicts[i] = AdmissionVerdict::NoPlace;
        else if (c.answered) {
            line.push_back(c);
            lineIndex.push_back(i);
        }
    }
    // The others wait in line: the login bound, and a place that may no
    // longer come, are all that refuse them.
    const std::vector<size_t> order = Admission_Order(line);
    const size_t free = std::min(size_t(std::max(places.free, 0)), order.size());
    for (size_t k = 0; k < free; ++k) verdicts[lineIndex[order[k]]] = AdmissionVerdict::LogIn;
    return verdicts;
}

GiveWay Admission_WhoMayGiveWay(const std::vector<Candidate>& door, const Candidate& newcomer, int64_t now)
{
    GiveWay giveWay;
    // The newcomer's own address decides first, whatever the others weigh;
    // then one that has not answered leaves before any that has, which
    // stands in line for a place.
    bool own = false;
    size_t firstOwn = door.size();
    std::vector<size_t> unanswered, stale;
    for (size_t i = 0; i < door.size(); ++i) {
        const Candidate& c = door[i];
        own = own || c.address == newcomer.address;
        if (c.answered) continue;
        if (c.address == newcomer.address && (firstOwn == door.size() || c.arrival < door[firstOwn].arrival))
            firstOwn = i;
        unanswered.push_back(i);
        if (now - c.greetedAt > kAnswerBoundMicros) stale.push_back(i);
    }
    if (own) {
        if (firstOwn < door.size()) giveWay.equals.push_back(firstOwn);
        else giveWay.newcomerAmong = true;
        return giveWay;
    }
    // One past the answer bound has had a round trip across any ordinary
    // network: those go before any younger one, chance picking among the
    // heaviest of them.
    if (!stale.empty()) {
        double heaviest = door[stale[0]].weight;
        for (size_t i : stale) heaviest = std::max(heaviest, door[i].weight);
        giveWay.equals = Heaviest(door, stale, heaviest);
        return giveWay;
    }
    if (unanswered.empty()) {
        // A door full of one flood's answered connections would keep out
        // every player while they wait for places: one of them gives way to
        // a newcomer that would stand before it in line anyway.
        std::vector<size_t> everyone(door.size());
        for (size_t i = 0; i < door.size(); ++i) everyone[i] = i;
        double heaviest = newcomer.weight;
        for (const Candidate& c : door) heaviest = std::max(heaviest, c.weight);
        for (size_t i : Heaviest(door, everyone, heaviest))
            if (door[i].weight > newcomer.weight + kWeightMargin) giveWay.equals.push_back(i);
        giveWay.newcomerAmong = giveWay.equals.empty();
        return giveWay;
    }
    double heaviest = newcomer.weight;
    for (size_t i : unanswered) heaviest = std::max(heaviest, door[i].weight);
    giveWay.equals = Heaviest(door, unanswered, heaviest);
    giveWay.newcomerAmong = newcomer.weight + kWeightMargin >= heaviest;
    return giveWay;
}

size_t Admission_PickGiveWay(const GiveWay& giveWay, size_t doorSize)
{
    const size_t count = giveWay.equals.size() + (giveWay.newcomerAmong ? 1 : 0);
    if (count == 0) return doorSize;
    const size_t pick = size_t(Chance()() % count);
    return pick < giveWay.equals.size() ? giveWay.equals[pick] : doorSize;
}

std::vector<AdmissionVerdict> Admission_Look(std::vector<Candidate>& door, const Places& places, int64_t now)
{
    Weigh(door, now);
    return Admission_Decide(door, places, now);
}

size_t Admission_Arrive(std::vector<Candidate>& door, Candidate& newcomer, const Places& places, int64_t now)
{
    Admission_NoteConnection(newcomer.address, now);
    newcomer.weight = Admission_Weight(newcomer.address, now);
    if (!Admission_MayWait(places, now)) return door.size();
    if (door.size() < size_t(kDoorPlaces)) return kNoneGivesWay;
    Weigh(door, now);
    return Admission_PickGiveWay(Admission_WhoMayGiveWay(door, newcomer, now), door.size());
}

void Admission_NoteConnection(uint32_t address, int64_t now)
{
    Add(address, kConnectionWeight, now);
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
