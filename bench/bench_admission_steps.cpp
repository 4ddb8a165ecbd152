// The login door's rules alone (Network_Admission) on a stepped clock, so
// that minutes of a storm and thousands of a player's tries take no time:
// the figures that `bench_server_storm` measures on real sockets in wall-clock
// time, over many more tries. Two plays: a far player at a door full of
// connections that never answer, where only the door counts; and a server of
// a few places looked at once a 60 Hz frame, with logins that keep their
// places a while, connections that answer or hang up, regular players that
// come again as soon as they are over, and a player whose address may weigh
// before it begins.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "services/Network_Admission.h"

namespace {

constexpr int64_t kMs = 1000;
constexpr int64_t kSecond = 1000 * kMs;
constexpr uint32_t kPlayer = 0x0900007f;  // 127.0.0.9, as the system gives it
constexpr uint32_t kFlood = 0x0a000000;   // the flood's addresses count up from here
constexpr int64_t kBegins = 10 * kSecond;  // the others first fill the door and the places

// The reach of the stale rule at a full door. Connections that never answer
// come R a second from `addresses` addresses in turn (1,000,000: each of its
// own), and stay until one gives way to a newcomer or the login bound is
// over; a player from an address of its own comes every half second, or as
// soon as its last try is over, and answers `answer_ms` after its greeting.
// The figure is how often it is still at the door then, beside
// exp(-R(d - 0.5)/(64 - R/2)) for an answer d seconds after its greeting
// below 128 a second: about R/2 at the full door are younger than the answer
// bound, and each newcomer sends one of the 64 - R/2 others away. From 128 a
// second on, none at the full door need be stale: chance picks among them all
// and the newcomer, and the few that outlive the answer bound go first, so
// the player's try keeps its place about as often as a connection lives half
// a second (`lives_half_a_second`) until its answer, and hardly ever past.
void BM_AFarPlayerAtADoorOfStaleOnes(benchmark::State& state)
{
    const int64_t rate = state.range(0);
    const int addresses = int(state.range(1));
    const int64_t answer = state.range(2) * kMs;
    const int tries = int(state.range(3));
    for (auto _ : state) {
        Admission_Forget();
        Admission_Seed(1);
        const Places places{4, false};
        std::vector<Candidate> door;
        uint64_t arrivals = 0;
        int64_t now = 0;
        int64_t floodCame = 0, floodLived = 0;
        // A newcomer at `now`; false when it leaves at once.
        const auto arrive = [&](uint32_t address) {
            const bool counting = now >= kBegins;
            for (const Candidate& c : door)
                if (counting && c.address != kPlayer && now - c.greetedAt > kLoginBoundMicros) ++floodLived;
            door.erase(std::remove_if(door.begin(), door.end(),
                                      [&](const Candidate& c) { return now - c.greetedAt > kLoginBoundMicros; }),
                       door.end());
            Candidate newcomer;
            newcomer.address = address;
            newcomer.arrival = ++arrivals;
            newcomer.greetedAt = now;
            const size_t leaves = Admission_Arrive(door, newcomer, places, now);
            if (leaves == door.size()) return false;
            if (leaves != kNoneGivesWay) {
                const Candidate& gone = door[leaves];
                if (counting && gone.address != kPlayer && now - gone.greetedAt > kAnswerBoundMicros) ++floodLived;
                door.erase(door.begin() + std::ptrdiff_t(leaves));
            }
            door.push_back(newcomer);
            return true;
        };
        const int64_t gap = kSecond / rate;
        int64_t nextFlood = 0;
        int64_t nextTry = kBegins;  // the flood fills the door first
        int64_t answers = -1;
        uint64_t tryArrival = 0;
        int survived = 0, tried = 0;
        while (tried < tries || answers >= 0) {
            now = std::min(nextFlood, answers >= 0 ? answers : nextTry);
            if (now == answers) {
                const auto at = std::find_if(door.begin(), door.end(),
                                             [&](const Candidate& c) { return c.arrival == tryArrival; });
                if (at != door.end()) {
                    ++survived;
                    door.erase(at);
                }
                answers = -1;
                continue;
            }
            if (now == nextFlood) {
                if (now >= kBegins) ++floodCame;
                arrive(kFlood + uint32_t(arrivals % uint64_t(addresses)));
                nextFlood += gap;
                continue;
            }
            ++tried;
            nextTry = now + std::max<int64_t>(500 * kMs, answer + 20 * kMs);
            if (!arrive(kPlayer)) continue;
            tryArrival = arrivals;
            answers = now + answer;
        }
        state.counters["tries"] = tried;
        state.counters["at_the_door_at_its_answer"] = survived;
        state.counters["share"] = double(survived) / tried;
        const double d = double(answer) / 1e6, r = double(rate);
        state.counters["exp_share"] =
            r >= 128 ? -1 : d <= 0.5 ? 1 : std::exp(-r * (d - 0.5) / (kDoorPlaces - r / 2));
        // Of the flood's connections since the player began, those that
        // lived past the answer bound (each counted as it leaves).
        state.counters["lives_half_a_second"] = double(floodLived) / double(std::max<int64_t>(floodCame, 1));
        state.counters["player_weight"] = Admission_Weight(kPlayer, now);
    }
    Admission_Forget();
}
BENCHMARK(BM_AFarPlayerAtADoorOfStaleOnes)
    ->ArgNames({"per_s", "addresses", "answer_ms", "tries"})
    ->Args({100, 1000, 700, 4000})
    ->Args({100, 1000, 1000, 4000})
    ->Args({100, 1000, 2000, 4000})
    ->Args({100, 1000000, 700, 4000})
    ->Args({100, 1000000, 1000, 4000})
    ->Args({100, 1000000, 2000, 4000})
    ->Args({30, 1000000, 1000, 4000})
    ->Args({30, 1000000, 3000, 4000})
    ->Args({60, 1000000, 1000, 4000})
    ->Args({120, 1000000, 700, 4000})
    // From 128 a second on: a wall at the answer bound.
    ->ArgsProduct({{128, 150, 200, 300}, {1000000}, {300, 450, 550, 700, 1000}, {4000}})
    ->ArgsProduct({{150, 300}, {1000}, {700, 1000, 3000}, {4000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Who a connection of the stepped server is.
enum Who : int { kTheFlood = -2, kThePlayer = -1 };  // else the regular of that number

struct Connection {
    int who = kTheFlood;
    int64_t answerAt = -1;  // when its answer is there (never when negative)
    int64_t hangUpAt = -1;  // when it hangs up unless logged in (never when negative)
    int64_t keeps = 0;      // its login
};

struct Seated {
    int who;
    int64_t leavesAt;
};

// Arguments, in order: the places; connections a second from fresh
// addresses (0: none), each answering `answer_ms` after its greeting
// (-1: never) and hanging up `hang_up_ms` after it unless logged in (0:
// never), keeping a login `stay_ms`; regular players (each of an address of
// its own, answering and staying as those, coming again as soon as each
// login or refusal is over); what the player's address weighs as its tries
// begin, in tenths of a unit; how long after its greeting the player answers
// in ms (-1: 5 to 50); and the seconds the player tries for. The server
// looks once a 60 Hz frame: it sees who left and who answered or hung up,
// judges the door, then takes the connections that came since. The player
// tries every half second, or as soon as its last try is over, and keeps each
// login half a second; a try waits for whatever the server decides, up to
// the login bound. The figures: the player's tries and logins, over all
// and in the first minute; how soon after it began its first login came;
// when it began to weigh no more than a fresh address and the margin; how
// long its tries took; the others' connections and logins.
void BM_ASteppedServer(benchmark::State& state)
{
    const int32_t placeCount = int32_t(state.range(0));
    const int64_t perSecond = state.range(1);
    const int64_t answer = state.range(2) * kMs;
    const int64_t hangUp = state.range(3) * kMs;
    const int64_t stay = state.range(4) * kMs;
    const int regulars = int(state.range(5));
    const double playerUnits = double(state.range(6)) / 10;
    const int64_t playerAnswer = state.range(7) * kMs;
    const int64_t playFor = state.range(8) * kSecond;
    constexpr int64_t kLook = kSecond / 60;
    for (auto _ : state) {
        Admission_Forget();
        Admission_Seed(1);
        std::vector<Candidate> door;
        std::unordered_map<uint64_t, Connection> connections;  // by arrival
        std::vector<Seated> seated;
        int64_t lastFreedAt = kNeverFreed;
        uint64_t arrivals = 0;
        uint32_t fresh = 0;
        // When each regular and the player connect next (-1: not before
        // their try is over), and when the flood's next comes.
        std::vector<int64_t> regularComes(size_t(regulars), 0);
        int64_t nextFlood = 0, playerComes = kBegins, tryStart = -1;
        int tries = 0, logins = 0, othersLogins = 0, othersConnections = 0, firstMinuteTries = 0, firstMinuteLogins = 0;
        // After it began: its first login, and when it first weighed no more
        // than a fresh address and the margin.
        int64_t firstLogin = -1, lightAt = -1;
        double tryTime = 0, longestTry = 0;
        // What a real network and clock add, as `bench_server_storm`'s clients
        // meet them: the flood's gaps up to a millisecond either side of
        // their length, each stay up to 20 ms, drawn from a fixed seed.
        std::mt19937_64 jitter(1);
        const auto around = [&](int64_t mean, int64_t spread) {
            return mean - spread + int64_t(jitter() % uint64_t(2 * spread + 1));
        };
        const auto places = [&] {
            Places p;
            p.free = placeCount - int32_t(seated.size());
            p.full = p.free <= 0;
            p.lastFreedAt = lastFreedAt;
            return p;
        };
        // The player's try is over at a look: it comes again half a second
        // after the try began, or a moment after it is over (after keeping
        // its login half a second).
        const auto tryOver = [&](int64_t now, bool loggedIn) {
            const double took = double(now - tryStart) / 1e6;
            tryTime += took;
            longestTry = std::max(longestTry, took);
            if (loggedIn) {
                ++logins;
                if (firstLogin < 0) firstLogin = now - kBegins;
                if (tryStart < kBegins + 60 * kSecond) ++firstMinuteLogins;
            }
            playerComes = std::max(tryStart + 500 * kMs, now + (loggedIn ? 500 * kMs : 0) + kMs);
            // Its clock runs apart from the server's frames: it comes at any
            // moment of one.
            playerComes += around(kLook / 2, kLook / 2);
            tryStart = -1;
        };
        // One leaves the door or is refused as it comes, told at a look: a
        // regular comes again a moment after, the player's try is over.
        const auto refused = [&](const Connection& c, int64_t now) {
            if (c.who == kThePlayer) tryOver(now, false);
            else if (c.who >= 0) regularComes[size_t(c.who)] = now + kMs;
        };
        // A connection made at `at`, taken at the look `now`.
        const auto arrive = [&](uint32_t address, const Connection& c, int64_t at, int64_t now) {
            if (c.who != kThePlayer) ++othersConnections;
            Candidate newcomer;
            newcomer.address = address;
            newcomer.arrival = ++arrivals;
            newcomer.greetedAt = now;
            std::vector<Candidate> full = door.size() >= size_t(kDoorPlaces) ? door : std::vector<Candidate>{};
            const size_t leaves = Admission_Arrive(full, newcomer, places(), now);
            if (leaves == full.size()) return refused(c, now);
            if (leaves != kNoneGivesWay) {
                const uint64_t gone = door[leaves].arrival;
                refused(connections[gone], now);
                connections.erase(gone);
                door.erase(door.begin() + std::ptrdiff_t(leaves));
            }
            door.push_back(newcomer);
            Connection kept = c;
            if (kept.who != kThePlayer) kept.keeps = around(kept.keeps, 20 * kMs);
            if (kept.answerAt >= 0) kept.answerAt += now;
            if (kept.hangUpAt >= 0) kept.hangUpAt += at;
            connections[newcomer.arrival] = kept;
        };
        const int64_t end = kBegins + playFor;
        for (int64_t now = 0; now < end || tryStart >= 0; now += kLook) {
            // Those logged in that have left give their places back; a
            // regular comes again a moment after it left.
            for (size_t k = seated.size(); k-- > 0;) {
                if (seated[k].leavesAt > now) continue;
                lastFreedAt = now;
                if (seated[k].who >= 0) regularComes[size_t(seated[k].who)] = seated[k].leavesAt + kMs;
                seated.erase(seated.begin() + std::ptrdiff_t(k));
            }
            // The door is read: answers, and those that hung up.
            for (size_t i = door.size(); i-- > 0;) {
                Connection& c = connections[door[i].arrival];
                if (c.hangUpAt >= 0 && c.hangUpAt <= now) {
                    connections.erase(door[i].arrival);
                    door.erase(door.begin() + std::ptrdiff_t(i));
                    continue;
                }
                if (!door[i].answered && c.answerAt >= 0 && c.answerAt <= now) {
                    door[i].answered = true;
                    door[i].answeredAt = now;
                }
            }
            const std::vector<AdmissionVerdict> verdicts = Admission_Look(door, places(), now);
            std::vector<Candidate> waiting;
            for (size_t i = 0; i < door.size(); ++i) {
                const uint64_t arrival = door[i].arrival;
                const Connection c = connections[arrival];
                if (verdicts[i] == AdmissionVerdict::Wait) {
                    waiting.push_back(door[i]);
                    continue;
                }
                connections.erase(arrival);
                if (verdicts[i] != AdmissionVerdict::LogIn) {
                    refused(c, now);
                    continue;
                }
                seated.push_back({c.who, now + c.keeps});
                if (c.who == kThePlayer) tryOver(now, true);
                else ++othersLogins;
            }
            door = waiting;
            // The connections made since the last look, in the order they were made.
            struct Coming {
                int64_t at;
                int who;
            };
            std::vector<Coming> coming;
            for (; perSecond > 0 && nextFlood <= now; nextFlood += around(kSecond / perSecond, kMs))
                coming.push_back({nextFlood, kTheFlood});
            for (int r = 0; r < regulars; ++r) {
                if (regularComes[size_t(r)] < 0 || regularComes[size_t(r)] > now) continue;
                coming.push_back({regularComes[size_t(r)], r});
                regularComes[size_t(r)] = -1;
            }
            if (tryStart < 0 && playerComes >= 0 && playerComes <= now && playerComes < end) {
                coming.push_back({playerComes, kThePlayer});
                playerComes = -1;
            }
            std::stable_sort(coming.begin(), coming.end(),
                             [](const Coming& a, const Coming& b) { return a.at < b.at; });
            for (const Coming& c : coming) {
                if (c.who == kTheFlood) {
                    arrive(kFlood + ++fresh, {kTheFlood, answer, hangUp > 0 ? hangUp : -1, stay}, c.at, now);
                } else if (c.who >= 0) {
                    arrive(kFlood - 1 - uint32_t(c.who), {c.who, answer, -1, stay}, c.at, now);
                } else {
                    // What the address weighs as it begins: as many connections just before.
                    for (int k = 0; tries == 0 && k < int(playerUnits / kConnectionWeight + 0.5); ++k)
                        Admission_NoteConnection(kPlayer, now);
                    const int64_t answerAfter = playerAnswer >= 0 ? playerAnswer : (5 + tries * 7 % 46) * kMs;
                    ++tries;
                    if (c.at < kBegins + 60 * kSecond) ++firstMinuteTries;
                    if (lightAt < 0 && Admission_Weight(kPlayer, now) <= kConnectionWeight + kWeightMargin)
                        lightAt = now - kBegins;
                    tryStart = c.at;
                    arrive(kPlayer, {kThePlayer, answerAfter, -1, 500 * kMs}, c.at, now);
                }
            }
        }
        state.counters["tries"] = tries;
        state.counters["logins"] = logins;
        state.counters["first_login_s"] = double(firstLogin) / 1e6;
        state.counters["first_minute_tries"] = firstMinuteTries;
        state.counters["first_minute_logins"] = firstMinuteLogins;
        state.counters["light_after_s"] = double(lightAt) / 1e6;
        state.counters["mean_try_s"] = tryTime / std::max(tries, 1);
        state.counters["longest_try_s"] = longestTry;
        state.counters["others_connections"] = othersConnections;
        state.counters["others_logins"] = othersLogins;
    }
    Admission_Forget();
}
BENCHMARK(BM_ASteppedServer)
    ->ArgNames({"places", "per_s", "answer_ms", "hang_up_ms", "stay_ms", "regulars", "player_units_x10",
                "player_answer_ms", "seconds"})
    // A line longer than the places serve: fresh addresses answering at
    // once, 10 a second, each keeping its login 4 s, on one place.
    ->Args({1, 10, 0, 0, 4000, 0, 0, -1, 600})
    ->Args({4, 10, 0, 0, 4000, 0, 0, -1, 600})
    // ... and four regular players keeping 2 s or 4 s on one place.
    ->Args({1, 0, 20, 0, 2000, 4, 0, -1, 600})
    ->Args({1, 0, 20, 0, 4000, 4, 0, -1, 600})
    // Fresh addresses hanging up 0.49 s after they came, 150 a second, and
    // a player whose address weighs a little as it begins: nothing, 0.4,
    // 0.6, 1, 5 and 20 units.
    ->ArgsProduct({{4}, {150}, {-1}, {490}, {0}, {0}, {0, 4, 6, 10, 50, 200}, {-1}, {600}})
    // Six regular players keeping their logins 2 s, 5 s, 5.5 s or 6 s on 4
    // places, the player near, 0.55 s or 1 s away.
    ->ArgsProduct({{4}, {0}, {20}, {0}, {2000, 5000, 5500, 6000}, {6}, {0}, {-1, 550, 1000}, {600}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
