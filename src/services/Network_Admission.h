// Which client gives way when a connection waits and a server, or the network
// table, has no place left for it: one of the clients that have not logged in
// yet (or only just have), chosen by what their addresses have cost the
// servers. A connection given a place costs its address one unit once it no
// longer waits for its login, and as much again for each grace it held the
// place, up to one; what an address cost fades with time, and nothing its
// clients say or do takes it back (a login does not). So connections from one
// address that come again and again, however they end, soon cost it more
// than a client of another address that comes now and then: they take places
// only from each other and from addresses that cost more, never from that
// client while it answers its greeting. Costs within a margin count as equal,
// so that one hang-up weighs no more than a client that holds its place past
// the grace. Clients behind one address share its fate. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class vvServer;
class vvSocket;

// A client that has not logged in, or logged in within the grace, and its
// server.
struct WaitingClient {
    vvServer* server = nullptr;
    vvSocket* client = nullptr;
};

// How long a client that has not logged in is safe from a newcomer whose
// address has cost as much as its own, in microseconds of Timing_Time, and
// what holding a place that long costs: longer than a client takes to answer
// its greeting across a network, short enough that connections from many
// addresses that never answer are let go, and so told from a client that
// answers, within a few seconds of a storm.
constexpr int64_t kLoginGraceMicros = 100000;
// How long what an address cost takes to fade to a third: a storm that goes
// on stays known, a player whose connection once timed out is not held back
// for long, and connections spread over a few addresses still cost each of
// them far more than a player's.
constexpr int64_t kCostMemoryMicros = 60000000;
// Costs closer than this, in units, count as equal: more than one hang-up
// costs (a connection and a grace), less than what an address that keeps the
// places taken costs within a fraction of a second.
constexpr double kCostMargin = 3.0;
// The addresses remembered at once, more than a storm from many addresses
// in turn is likely to use (each forgotten comes back as clean as a client
// that never came); past that those that cost least make way.
constexpr int32_t kAdmissionAddresses = 4096;

// A client of the address given a place no longer waits for its login,
// having held the place that long: it logged in, or it left (a client of a
// raw server waits for nothing).
void Admission_NoteWaitOver(uint32_t address, int64_t held, int64_t now);
// What the address has cost, in units, as it stands at `now`.
double Admission_Cost(uint32_t address, int64_t now);
// Forgets every address (the network layer's end).
void Admission_Forget();

// The client among `waiting` that gives way to a newcomer from `address`. A
// client that has not logged in stands at what its address has cost and what
// its own wait costs so far; it may give way when it is of the newcomer's
// address, when it stands above the newcomer's address by more than the
// margin, or, past the grace, when it stands no further below it than the
// margin. Of these, the one that stands highest, the oldest first. Only when
// none may, a client that logged in within the grace gives way if its
// address has cost more than the newcomer's beyond the margin: connections
// that log in and leave at once hold a place a moment after their login too.
// Null when none may, and the newcomer is refused.
const WaitingClient* Admission_ChooseGiveWay(uint32_t address, const std::vector<WaitingClient>& waiting,
                                             int64_t now);
