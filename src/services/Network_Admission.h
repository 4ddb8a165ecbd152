// Which client gives way when a connection waits and a server, or the network
// table, has no place left for it: one of the clients that have not logged in
// yet, chosen by what their addresses have done. Each address keeps the count
// of its connections that left without logging in (let go to make room, timed
// out, a wrong answer, a hang-up), so connections from one address, however
// many and however fast, take places only from each other and from addresses
// that failed more, never from a client of another address while it answers
// its greeting. An address's failures are forgotten a while after its last
// one, and when a client of it logs in. Clients behind one address share its
// fate. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class vvServer;
class vvSocket;

// A client that has not logged in, and the server it waits on.
struct WaitingClient {
    vvServer* server = nullptr;
    vvSocket* client = nullptr;
};

// How long a client that has not logged in is safe from a newcomer whose
// address has failed as often as its own, in microseconds of Timing_Time:
// longer than a client takes to answer its greeting across a network, short
// enough that connections from many addresses that never answer are let go,
// and so told from a client that answers, within a few seconds of a storm.
constexpr int64_t kLoginGraceMicros = 100000;
// How long an address's failures are remembered after its last one: a storm
// that goes on stays known, a player whose connection once timed out is not
// held back for good.
constexpr int64_t kFailureMemoryMicros = 60000000;
// The addresses remembered at once, more than a storm from many addresses
// in turn is likely to use (each forgotten comes back as clean as a client
// that never failed); past that those that failed least make way.
constexpr int32_t kAdmissionAddresses = 4096;

// A connection from the address left without logging in.
void Admission_NoteFailedLogin(uint32_t address, int64_t now);
// A client of the address logged in: its failures are forgotten.
void Admission_NoteLogin(uint32_t address);
uint32_t Admission_FailedLogins(uint32_t address, int64_t now);
// Forgets every address (the network layer's end).
void Admission_Forget();

// The client among `waiting` that gives way to a newcomer from `address`:
// one of the newcomer's own address, one of an address that has failed more
// often, or one of an address that has failed as often that has waited past
// the grace; of these, one whose address failed most, the oldest first. Null
// when none may, and the newcomer is refused.
const WaitingClient* Admission_ChooseGiveWay(uint32_t address, const std::vector<WaitingClient>& waiting,
                                             int64_t now);
