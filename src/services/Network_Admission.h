// Who of the connections at a login server's door gets a place, who waits for
// one, who is refused, and who gives way at a full door; and what the
// addresses they come from weigh. Every connection that has not logged in is
// a candidate at the door, greeted on its arrival; only a logged-in client
// holds a place, and it is never ended to make room. The rules are plain
// functions of time and weights over plain data: the server carries them out
// (sockets, greeting, bye, events, console lines). No bound is one a player
// meets alone: a candidate is refused for being slow only when another needs
// its place, and an address is never weighed for being far away. Main
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// A candidate whose answer to its greeting comes within this is a player.
// One that has not answered by then keeps its place while nobody else needs
// it; when another does, it is refused, and its address weighs a unit. In
// microseconds of Timing_Time: longer than most networks' round trips.
constexpr int64_t kAnswerBoundMicros = 500000;
// A candidate not logged in this long after its greeting is refused, whether
// anybody needed its place or not: the game's own client waits as long for
// each answer of its login, so no player of it is let go sooner.
constexpr int64_t kLoginBoundMicros = 5000000;
// A login left within this is left at once, and weighs its address a unit:
// clients that log in and leave again and again cost the server at every
// login. A one-command debugger call is such a login.
constexpr int64_t kLeftAtOnceMicros = 100000;
// How long a candidate that has answered waits at the door for a place,
// from its answer, before it hears the bye; it waits at all only while a
// place may still come free (Admission_MayWait). A server whose places
// turned over within it is one whose places may come free again.
constexpr int64_t kDoorWaitMicros = 2000000;
// Candidates at one server's door at most; past that, one gives way for
// each that comes (each holds a file handle).
constexpr int32_t kDoorPlaces = 64;
// How long what an address weighs takes to fade to a third: a storm that goes
// on stays known, a player whose connection once failed is not held back for
// long.
constexpr int64_t kWeightMemoryMicros = 60000000;
// Weights closer than this, in units, count as equal; a single unit stands
// above a clean address for about forty seconds.
constexpr double kWeightMargin = 0.5;
// What every connection weighs: a minute's worth at one every half second
// (fading as they come) stays within the margin.
constexpr double kConnectionWeight = 1.0 / 256;
// The addresses remembered at once, more than a storm from many addresses
// in turn is likely to use (each forgotten comes back as clean as a client
// that never came); past that those that weigh least make way.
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

// The order in which candidates get places: the lightest addresses first,
// within the margin, then first come first served. Each next is, of those
// left, the first to arrive of those that weigh no more than the lightest
// left and the margin. Indices into `candidates`.
std::vector<size_t> Admission_Order(const std::vector<Candidate>& candidates);

enum class AdmissionVerdict : uint8_t {
    Wait,        // at the door, for a place
    Hold,        // a place is held for it until its answer comes
    LogIn,       // it has answered and has a place
    NoAnswer,    // refused: past the answer bound, its place needed by one that answered
    NoPlace,     // refused: no place came within the door's wait, or none may come
    TimedOut,    // refused: not logged in within the login bound
};

// When a server's places have never come free: long before any look, yet
// far enough from the clock's ends that a look's time less it stays exact.
constexpr int64_t kNeverFreed = std::numeric_limits<int64_t>::min() / 2;

// The server's places as the door finds them.
struct Places {
    int32_t free = 0;  // places a candidate may have now
    // Every place is held by a logged-in client, and then what the heaviest
    // of their addresses weighs.
    bool full = false;
    double heaviestLoggedIn = 0;
    // When a logged-in client last left, giving its place back.
    int64_t lastFreedAt = kNeverFreed;
};

// Whether a candidate whose address weighs `weight` may wait at the door at
// `now`: only while a place may still come free. At a server whose every
// place is held by a logged-in client none is likely to when no place came
// free within the login bound before `now`: its clients stay seated, and a
// newcomer hears the bye at once. One that came free that recently (a
// logged-in client left, on the bound itself included) shows places turning
// over, and the candidate waits as any does, the door's wait bounding it.
// The login bound, the longest any candidate is at the door, and not the
// door's wait: clients that all came together and each stay about the
// door's wait free their places together, and a quiet of just that long
// between two such turns must not send away those waiting for the next.
// It waits too when one of the logged-in clients' addresses weighs more than
// the candidate's by more than the margin: such clients come and go as a
// flood does, and the candidate would stand before them in line.
bool Admission_MayWait(const Places& places, double weight, int64_t now);

// What becomes of each candidate at `now`. A candidate past the login bound
// is refused as timed out; one that may not wait, as finding no place. The
// others stand in line in the order above, and the first `places.free` have
// a place: one that has answered logs in, one that has not holds its place
// until its answer comes, so that a far player that came first is not
// passed by a near one that came later. One that has not answered and is
// past the answer bound is refused when one that has answered stands behind
// it in line without a place: its place, held or to come, is needed. Those
// behind wait; one that has answered and has waited longer than the door's
// wait since its answer is refused.
std::vector<AdmissionVerdict> Admission_Decide(const std::vector<Candidate>& door, const Places& places, int64_t now);

// Who may give way at a full door to a newcomer at `now`. When the
// newcomer's address has candidates there, one of them: its own make room
// for it. Otherwise, when candidates past the answer bound have not
// answered, the one of them that arrived first, whatever it and the others
// weigh: the newcomer needs a place, so it is refused for no answer as at a
// look, and its address weighs a unit. Only when there is none, those that
// weigh the most, the newcomer counted (within the margin): among
// equals, chance picks who leaves, a newcomer that leaves being refused. A
// newcomer lighter than the heaviest by more than the margin takes the place
// of one of them; one heavier than all by more than it is refused. Of those
// that may, the ones that have not answered their greeting leave first: one
// that has answered gives way only to a lighter newcomer, so that a flood
// past what the door holds turns over those that never answer, and a player
// is exposed to chance only until its answer comes. A newcomer whose own
// have all answered leaves in their place.
struct GiveWay {
    std::vector<size_t> equals;  // indices into the door
    bool newcomerAmong = false;
};
GiveWay Admission_WhoMayGiveWay(const std::vector<Candidate>& door, const Candidate& newcomer, int64_t now);
// Chance picks one of them: an index into the door, or the door's size for
// the newcomer.
size_t Admission_PickGiveWay(const GiveWay& giveWay, size_t doorSize);

// What the server asks at a look and at an arrival: the rules above, with
// the weights of the candidates' addresses filled in from what is remembered.
// At a look, what becomes of each candidate of the door.
std::vector<AdmissionVerdict> Admission_Look(std::vector<Candidate>& door, const Places& places, int64_t now);
// A connection has come (every connection weighs a little, whatever becomes
// of it). The newcomer leaves at once when it may not wait; else at a full
// door, `door` holding kDoorPlaces candidates or more, one gives way to it.
// The one that leaves: an index into the door, or the door's size for the
// newcomer; else kNoneGivesWay. `door` is needed only when the door or the
// server is full.
constexpr size_t kNoneGivesWay = ~size_t(0);
size_t Admission_Arrive(std::vector<Candidate>& door, Candidate& newcomer, const Places& places, int64_t now);

// A connection of the address was taken, whatever becomes of it.
void Admission_NoteConnection(uint32_t address, int64_t now);
// A candidate of the address left the door without logging in, by itself or
// refused, that long after its greeting; `placeNeeded` when it left because
// another needed its place (refused for no answer, or given way at a full
// door). A unit when its place was needed and it had not answered within the
// answer bound: a slow answer nobody needed the place for, and a try ended
// before it could answer, weigh no more than the connection.
void Admission_NoteEndedAtTheDoor(uint32_t address, bool answered, int64_t sinceGreeting, bool placeNeeded,
                                  int64_t now);
// A client of the address that had logged in has gone, by itself or for what
// it sent, that long after its login (a raw server's clients, which have no
// login, are not weighed by how long they stay).
void Admission_NoteLeft(uint32_t address, int64_t sinceLogin, int64_t now);
// What the address weighs, in units, as it stands at `now`.
double Admission_Weight(uint32_t address, int64_t now);
// Forgets every address (the network layer's end).
void Admission_Forget();
// Seeds the chance that picks among equals; the server seeds it
// unpredictably by itself, tests with a fixed number.
void Admission_Seed(uint64_t seed);
