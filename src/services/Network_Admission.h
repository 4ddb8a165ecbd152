// Which client gives way when a connection comes and a server, or the network
// table, has no place left for it. Only a client that has not logged in may:
// one that has is the game's (the game has had its connect event), and is
// never ended to make room. Addresses are weighed by what a player would not
// do: a unit for each connection that held a place past the grace without
// logging in, or left at once after logging in, and a little for every
// connection it opens, refused or not, so that one that opens them by the
// thousand weighs too. A player's retries, and its tries ended while they
// answered, weigh that little each, as a newcomer's connection does: those of
// a minute, one every half second, stay within the margin. Weights fade with
// time. Clients behind one address share its fate. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class vvServer;
class vvSocket;

// A client that has not logged in, and its server.
struct WaitingClient {
    vvServer* server = nullptr;
    vvSocket* client = nullptr;
};

// How long a client that has not logged in is safe from a newcomer whose
// address weighs as much as its own, in microseconds of Timing_Time: longer
// than a client takes to answer its greeting across a network, short enough
// that connections that never answer turn their places over. Leaving within
// as long after a login is leaving at once.
constexpr int64_t kLoginGraceMicros = 100000;
// How long what an address weighs takes to fade to a third: a storm that goes
// on stays known, a player whose connection once hung up is not held back for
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

// A connection of the address was taken, whatever becomes of it.
void Admission_NoteConnection(uint32_t address, int64_t now);
// A client of the address that was given a place has gone, or was ended,
// without logging in, having held its place that long (up to its answer, for
// a debugger whose answer waited for the seat).
void Admission_NoteEndedWaiting(uint32_t address, int64_t held, int64_t now);
// A client of the address that had logged in has gone, by itself or for what
// it sent, that long after its login (a raw server's clients, which have no
// login, are not weighed by how long they stay).
void Admission_NoteLeft(uint32_t address, int64_t sinceLogin, int64_t now);
// What the address weighs, in units, as it stands at `now`.
double Admission_Weight(uint32_t address, int64_t now);
// Forgets every address (the network layer's end).
void Admission_Forget();
// Seeds the chance that picks among equally weighed clients; the server
// seeds it unpredictably by itself, tests with a fixed number.
void Admission_Seed(uint64_t seed);

// How long a client waiting for its login has held its place (or waited at
// the door) at `now`: until its answer, for one whose reply waits.
int64_t Admission_Held(const vvSocket& client, int64_t now);

// The client among `waiting` that gives way to a newcomer from `address`. A
// client stands at what its address weighs, and a unit more once it has held
// its place past the grace. It may give way when it is of the newcomer's
// address, when it stands above the newcomer's address by more than the
// margin, or, past the grace, when it stands no further below it than the
// margin; the grace does not keep it from a newcomer that has `answered` its
// greeting (at the door), which goes before any that has not. Of these, one
// of those that stand highest (within the margin), picked by chance. Null
// when none may, and the newcomer finds no place.
const WaitingClient* Admission_ChooseGiveWay(uint32_t address, bool answered,
                                             const std::vector<WaitingClient>& waiting, int64_t now);
