// Who of the connections at a login server's door gets a place, who waits for
// one, who is refused, and who gives way at a full door; and what the
// addresses they come from weigh. Every connection that has not logged in is
// a candidate at the door, greeted on its arrival; only a logged-in client
// holds a place, and it is never ended to make room. The rules are plain
// functions of time and weights over plain data: the server carries them out
// (sockets, greeting, bye, events, console lines). No time bound a player
// must beat is shorter than a round trip across a real network, and an
// address is never weighed for being far away. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A candidate whose answer to its greeting comes within this is a player;
// one that has not answered by then is refused, and its address weighs a
// unit. In microseconds of Timing_Time: longer than any network's round trip.
constexpr int64_t kAnswerBoundMicros = 500000;
// A login left within this is left at once, and weighs its address a unit:
// clients that log in and leave again and again cost the server at every
// login. A one-command debugger call is such a login.
constexpr int64_t kLeftAtOnceMicros = 100000;
// How long a candidate that has answered waits at the door for a place,
// from its answer, before it hears the bye.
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
    NoAnswer,    // refused: no answer within the answer bound
    NoPlace,     // refused: it answered, and no place came within the door's wait
    TimedOut,    // refused: not logged in within the connect time-out
};

// What becomes of each candidate at `now`, with `freePlaces` places free. A
// candidate past the connect time-out (milliseconds), or past the answer
// bound without its answer, is refused. The others, in the order above: the
// first `freePlaces` log in when they have answered, and otherwise hold
// their place until their answer comes, so that a far player that came first
// is not passed by a near one that came later; those behind wait, and one
// that answered and has waited longer than the door's wait is refused.
std::vector<AdmissionVerdict> Admission_Decide(const std::vector<Candidate>& door, int32_t freePlaces, int64_t now,
                                               int32_t connectTimeoutMs);

// Who may give way at a full door to a newcomer. When the newcomer's address
// has candidates there, one of them: its own make room for it. Otherwise
// those that weigh the most, the newcomer counted (within the margin): among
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
GiveWay Admission_WhoMayGiveWay(const std::vector<Candidate>& door, const Candidate& newcomer);
// Chance picks one of them: an index into the door, or the door's size for
// the newcomer.
size_t Admission_PickGiveWay(const GiveWay& giveWay, size_t doorSize);

// What the server asks at a look and at an arrival: the rules above, with
// the weights of the candidates' addresses filled in from what is remembered.
// At a look, what becomes of each candidate of the door.
std::vector<AdmissionVerdict> Admission_Look(std::vector<Candidate>& door, int32_t freePlaces, int64_t now,
                                             int32_t connectTimeoutMs);
// A connection has come (every connection weighs a little, whatever becomes
// of it). At a full door, `door` holding kDoorPlaces candidates or more, the
// one that gives way to it: an index into the door, or the door's size when
// the newcomer leaves; else kNoneGivesWay.
constexpr size_t kNoneGivesWay = ~size_t(0);
size_t Admission_Arrive(std::vector<Candidate>& door, Candidate& newcomer, int64_t now);

// A connection of the address was taken, whatever becomes of it.
void Admission_NoteConnection(uint32_t address, int64_t now);
// A candidate of the address left the door without logging in, by itself or
// refused, that long after its greeting: a unit when it never answered within
// the answer bound. One that ended before it could answer weighs no more
// than its connection.
void Admission_NoteEndedAtTheDoor(uint32_t address, bool answered, int64_t sinceGreeting, int64_t now);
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
