// A listening TCP server or a bound UDP server of the game's networking: once
// a step it looks at its own socket and its clients, accepts or refuses new
// clients, runs the server side of the login, reads the clients' packets and
// notices clients that have gone, turning all of it into networking events.
// The server owns its listening socket; its clients are owned by their
// entries of the network table. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "services/Network_Admission.h"

class NetworkDeferScope;
class vvSocket;

// What a debugger server hands to the remote debugger, which installs these
// at start-up; null members do nothing. A debugger client has no entry of the
// network table and raises no networking events. The debugger's server has
// one place, the debugger's seat.
struct DebuggerServerHooks {
    // A debugger client has logged in.
    void (*loggedIn)(vvSocket* client) = nullptr;
    // A request {magic, 44, length, command, arguments} of a logged-in client.
    void (*request)(vvSocket* client, const uint8_t* bytes, int32_t size) = nullptr;
    // A logged-in debugger client has gone (the socket is deleted after this).
    void (*gone)(vvSocket* client) = nullptr;
    // A client is turned away before its login, the seat held: every place
    // was held with none freed within the login bound, or it answered and
    // the seat did not come free within that bound.
    void (*turnedAway)(vvSocket* client) = nullptr;
};
extern DebuggerServerHooks g_DebuggerServerHooks;

// The largest request a debugger client may announce once logged in.
constexpr int64_t kDebuggerPacketLimit = 1024 * 1024;

constexpr int32_t kSocketSetSize = 1024;

// The sockets one server watches, in the order they were added.
struct SocketSet {
    vvSocket* entries[kSocketSetSize] = {};
    int32_t count = 0;  // entries in use are not packed; this counts them

    // To the first empty entry (nothing when the set is full).
    void Add(vvSocket* socket);
    // True when the socket was in the set.
    bool Remove(vvSocket* socket);
    bool Contains(const vvSocket* socket) const;
};

class vvServer {
public:
    explicit vvServer(bool raw);
    ~vvServer();
    vvServer(const vvServer&) = delete;
    vvServer& operator=(const vvServer&) = delete;

    // Binds to the address and port: 0, or negative on failure.
    int Start(int32_t type, uint32_t address, int32_t port, int32_t maximumClients, bool debugger);
    void SetId(int32_t slot);
    void Process();
    void ProcessTCP();
    void ProcessUDP();
    void OnPacket(vvSocket* client, const uint8_t* bytes, int32_t size);
    bool RemoveClient(vvSocket* client);
    // Ends a client that has a place (one that logged in, or a raw server's):
    // it leaves the server and, unless it belongs to the debugger, its entry
    // of the network table, and is heard leaving.
    void ClientGone(vvSocket* client);

    vvSocket* m_pListen = nullptr;
    SocketSet m_master;
    std::vector<uint8_t> m_receive;
    int32_t m_slot = -1;
    bool m_raw = false;
    int32_t m_type = 0;
    // The places: clients that have logged in (a raw server's: connected).
    int32_t m_maxClients = 1014;
    int32_t m_clientCount = 0;
    // When a logged-in client last left (its place came free).
    int64_t m_lastFreedAt = kNeverFreed;
    // The connections of a login server that have not logged in, greeted, in
    // the order they came: candidates for a place (see Network_Admission.h).
    // They hold no entry of the network table.
    std::vector<vvSocket*> m_door;

private:
    // Takes every connection that waits, up to a bound a look: a storm of
    // them never fills the system's queue ahead of a real client.
    void AcceptWaiting(const NetworkDeferScope& defer);
    // False when no connection waited.
    bool Accept();
    // A raw server's new connection is connected at once, or refused when
    // full; a login server's is greeted at the door, where at a full door
    // one gives way to it, or it is refused.
    void Admit(vvSocket* client);
    // The places left: the server's, and for a game server no more than the
    // network table has free.
    int32_t FreePlaces() const;
    // The places as the door finds them: free, or every one held by a
    // logged-in client, and when one last came free.
    Places ThePlaces() const;
    // Counts the client in, with its entry of the table; false when there
    // is no place or no entry for it.
    bool Place(vvSocket* client);
    // Refused at its coming, with a bye (its story told or counted already).
    void Refuse(vvSocket* client);
    // The door as the admission rules see it, in the door's order.
    std::vector<Candidate> Candidates() const;
    // Reads the answers of the candidates, and notices those that have gone.
    void ReadTheDoor(const NetworkDeferScope& defer);
    // Once a look: each candidate logs in, waits, or is refused, as the
    // admission rules decide.
    void AdmitFromTheDoor(const NetworkDeferScope& defer);
    // The candidate leaves the door without logging in: refused with a bye,
    // or gone by itself.
    void LeaveTheDoor(vvSocket* client, bool refuse);
    // A candidate that answered, given its place.
    void LogIn(vvSocket* client);
    // Ends the clients that have not sent a packet they began within the
    // packet deadline, and those whose connection broke.
    void DropOverdueClients();
};
