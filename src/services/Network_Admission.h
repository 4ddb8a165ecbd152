// Who of the connections at a login server's door logs in, who waits, who is
// refused, and who gives way at a full door; and what the addresses they come
// from weigh. Every connection that has not logged in is a candidate at the
// door, greeted on its arrival. The rules, in full:
//
// - Only a candidate that has answered its greeting takes a place. One that
//   has not answered holds no place, and nobody needs its place: however
//   long its answer takes, it is never refused for being slow. The only
//   bound on any candidate is the login bound.
// - Candidates that have answered stand in line: the lightest addresses
//   first (within the margin), then each address in turn, at each turn the
//   address with the fewest candidates in line first, first come first
//   served within an address. With F places free the first F in line log
//   in; the others wait in line while a place may still come free, up to
//   the login bound from their greeting, and nothing else refuses them. The
//   line is made again at every look, so one address's many candidates,
//   however long they have waited, never stand before another address's
//   first, and a far player that came first goes ahead of the near ones
//   that came after it, once its answer is in.
// - A full server refuses at once: every place held by a logged-in client
//   and none freed within the login bound, whoever holds them. A server
//   whose places turn over lets a newcomer wait.
// - At a full door (kDoorPlaces candidates), one leaves for each newcomer.
//   The steps below are taken in this order, and the first that applies
//   decides alone:
//   1. The newcomer's address has candidates at the door: the first of them
//      to arrive that has not answered leaves; when all of them have
//      answered, the newcomer does, whatever the others weigh.
//   2. Some that have not answered are past the answer bound: one of them
//      leaves, chance picking among the heaviest of them.
//   3. Some have not answered: one of the heaviest of them and the newcomer
//      leaves, chance picking, the newcomer counted; a newcomer heavier than
//      all of them by more than the margin leaves, one lighter than the
//      heaviest by more than the margin takes the place of one of them.
//   4. Every candidate has answered: one of the heaviest of them leaves, of
//      those heavier than the newcomer by more than the margin (it would
//      stand before them in line), chance picking; when none is, the
//      newcomer hears the bye. So one address's answered connections do not
//      keep a player out.
// - An address weighs only what it costs the server: its connections, each
//   a little, fading with time. Nothing weighs it for being slow, for giving
//   way, or for leaving soon; one address's flood stays heavy by its number.
// - A logged-in client is never ended to make room.
//
// Words at the boundaries: "past" a bound is strictly later than it; "the
// heaviest" and "within the margin" take in weights that differ by no more
// than the margin, and "by more than the margin" is a difference greater
// than it.
//
// The rules are plain functions of time and weights over plain data: the
// server carries them out (sockets, greeting, bye, events, console lines).
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// A candidate not logged in when this long past its greeting is refused:
// the game's own client waits as long for each answer of its login, so no
// player of it is let go sooner. It is also what a blocking connect to a
// server whose places turn over may cost the game's frame, waiting in line
// for a place. In microseconds of Timing_Time.
constexpr int64_t kLoginBoundMicros = 5000000;
// At a full door only: a candidate that has not answered when this long past
// its greeting is stale, and gives way before any that is younger. Longer
// than most networks' round trips; it refuses nobody where the door has room.
constexpr int64_t kAnswerBoundMicros = 500000;
// Candidates at one server's door at most; past that, one gives way for each
// that comes (each holds a file handle).
constexpr int32_t kDoorPlaces = 64;
// What an address weighs fades as e^(-t / kWeightMemoryMicros) over a time
// t, to about 37 % in a minute: a storm that goes on stays known, and a
// player's tries fade as they come.
constexpr int64_t kWeightMemoryMicros = 60000000;
// Weights that differ by no more than this, in units, count as equal: 128
// connections.
constexpr double kWeightMargin = 0.5;
// What every connection weighs: a minute's worth at one every half second
// (fading as they come) stays within the margin, a thousand in a second
// passes it.
constexpr double kConnectionWeight = 1.0 / 256;
// The addresses remembered at once, more than a storm from many addresses in
// turn is likely to use (each forgotten comes back as clean as a client that
// never came); past that those that weigh least make way.
constexpr int32_t kAdmissionAddresses = 4096;

// A connection at the door.
struct Candidate {
    uint32_t address = 0;
    // Its place in the order of arrivals (the clock may show several at one time).
    uint64_t arrival = 0;
    int64_t greetedAt = 0;  // its arrival
    bool answered = false;
    int64_t answeredAt = 0;
    // What its address weighs as the look stands (Admission_Weight).
    double weight = 0;
};

// The line of the candidates given, whether they have answered or not: the
// lightest addresses first, within the margin, then each address in turn,
// first come first served within an address. Each next is, of those left
// that weigh no more than the lightest left and the margin, the one whose
// address has the fewest candidates ahead of it in the line so far (its
// turn); of those, the one whose address has the fewest candidates in the
// line; and of those the first to arrive. Indices into `candidates`.
std::vector<size_t> Admission_Order(const std::vector<Candidate>& candidates);

enum class AdmissionVerdict : uint8_t {
    Wait,      // at the door: no answer yet, or answered and waiting for a place
    LogIn,     // it has answered and has a place
    NoPlace,   // refused: no place may come (Admission_MayWait)
    TimedOut,  // refused: not logged in within the login bound
};

// When a server's places have never come free: long before any look, yet
// far enough from the clock's ends that a look's time less it stays exact.
constexpr int64_t kNeverFreed = std::numeric_limits<int64_t>::min() / 2;

// The server's places as the door finds them.
struct Places {
    int32_t free = 0;  // places a candidate may have now
    bool full = false;  // every place is held by a logged-in client
    // When a logged-in client last left, giving its place back.
    int64_t lastFreedAt = kNeverFreed;
};

// Whether a candidate may wait at the door at `now`: only while a place may
// still come free. A server with a place not held by a logged-in client may
// give it. One whose every place is held may when one came free no longer
// than the login bound before `now` (clients that came together and each
// stay a while free their places together, and the quiet between two such
// turns must not send away those waiting for the next). Who holds the places
// does not count: a client that stays holds its place however heavy its
// address, and only a place that came free shows that one may come again.
bool Admission_MayWait(const Places& places, int64_t now);

// What becomes of each candidate at `now`. One past the login bound is
// refused as timed out; one that may not wait, as finding no place. One that
// has not answered waits. Those that have answered stand in line
// (Admission_Order): the first `places.free` log in, the others wait.
std::vector<AdmissionVerdict> Admission_Decide(const std::vector<Candidate>& door, const Places& places, int64_t now);

// Who may give way at a full door to a newcomer at `now`: candidates that
// have not answered and the newcomer, which has not; those that have
// answered only when no other is there. The steps in this order, the first
// that applies deciding alone:
// 1. The newcomer's address has candidates at the door: the first of them
//    to arrive that has not answered; when all of them have answered, the
//    newcomer, whatever the others weigh or whether they have answered.
// 2. Some that have not answered are past the answer bound: those of them
//    whose addresses weigh the most (within the margin).
// 3. Some have not answered: of them and the newcomer, those whose
//    addresses weigh the most (within the margin). A newcomer heavier than
//    all of them by more than the margin is alone among them; one lighter
//    than the heaviest by more than the margin is not among them.
// 4. Every candidate has answered: of those whose addresses weigh the most
//    (within the margin), those heavier than the newcomer by more than the
//    margin; when none is, the newcomer.
struct GiveWay {
    std::vector<size_t> equals;  // indices into the door, in the door's order
    bool newcomerAmong = false;
};
GiveWay Admission_WhoMayGiveWay(const std::vector<Candidate>& door, const Candidate& newcomer, int64_t now);
// Chance picks one of them, each as likely: an index into the door, or the
// door's size for the newcomer.
size_t Admission_PickGiveWay(const GiveWay& giveWay, size_t doorSize);

// What the server asks at a look and at an arrival: the rules above, with
// the weights of the candidates' addresses filled in from what is remembered.
// At a look, what becomes of each candidate of the door.
std::vector<AdmissionVerdict> Admission_Look(std::vector<Candidate>& door, const Places& places, int64_t now);
// A connection has come, and its address is weighed for it (whatever becomes
// of it). The newcomer leaves at once when it may not wait; else at a full
// door, `door` holding kDoorPlaces candidates or more, one gives way to it.
// The one that leaves: an index into the door, or the door's size for the
// newcomer; else kNoneGivesWay. The server passes the door only when it is
// full, and an empty one otherwise.
constexpr size_t kNoneGivesWay = ~size_t(0);
size_t Admission_Arrive(std::vector<Candidate>& door, Candidate& newcomer, const Places& places, int64_t now);

// A connection of the address was taken, whatever becomes of it (a raw
// server's clients, which have no door, are weighed by this alone too).
void Admission_NoteConnection(uint32_t address, int64_t now);
// What the address weighs, in units, as it stands at `now`.
double Admission_Weight(uint32_t address, int64_t now);
// Forgets every address (the network layer's end).
void Admission_Forget();
// Seeds the chance that picks among equals; the server seeds it
// unpredictably by itself, tests with a fixed number.
void Admission_Seed(uint64_t seed);
