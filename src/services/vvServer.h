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
// network table and raises no networking events.
struct DebuggerServerHooks {
    // A debugger client has logged in.
    void (*loggedIn)(vvSocket* client) = nullptr;
    // A request {magic, 44, length, command, arguments} of a logged-in client.
    void (*request)(vvSocket* client, const uint8_t* bytes, int32_t size) = nullptr;
    // A logged-in debugger client has gone (the socket is deleted after this).
    void (*gone)(vvSocket* client) = nullptr;
    // True while a debugger holds the one seat: a client that answers
    // meanwhile waits for it, up to the grace, before it is logged in.
    bool (*seatTaken)() = nullptr;
    // A client that answered is turned away, refused before its login: the
    // seat was not free within the grace.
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
    // Ends the client: it leaves the server and, unless it belongs to the
    // debugger, its entry of the network table; one that had logged in is
    // heard leaving. One that had not counts against its address.
    void ClientGone(vvSocket* client);
    // Its clients that are still connected and have not logged in.
    void AddWaitingClients(std::vector<WaitingClient>& waiting);

    vvSocket* m_pListen = nullptr;
    SocketSet m_master;
    std::vector<uint8_t> m_receive;
    int32_t m_slot = -1;
    bool m_raw = false;
    int32_t m_type = 0;
    int32_t m_maxClients = 1014;
    int32_t m_clientCount = 0;
    // Connections that found no place, greeted, in the order they came: they
    // wait at the door for one, up to the grace, and up to the grace after
    // their answer. Neither counted among the clients nor in the table.
    std::vector<vvSocket*> m_door;

private:
    // Takes every connection that waits, up to a bound a look: a storm of
    // them never fills the system's queue ahead of a real client.
    void AcceptWaiting(const NetworkDeferScope& defer);
    // False when no connection waited.
    bool Accept();
    // Gives a new connection a place, or a place at the door (a raw server
    // has none), greeting it either way; else refuses it.
    void Admit(vvSocket* client);
    // A place, and an entry of the network table, for the newcomer: when
    // none is left, a client that has not logged in may give way to it (see
    // Network_Admission.h), so that connections that stay idle, reconnect
    // whenever they are let go, or log in and leave at once cannot keep a
    // real client out. False when none may.
    bool MakeRoomFor(const vvSocket* newcomer, bool answered);
    bool GiveWay(const vvSocket* newcomer, bool answered, const std::vector<WaitingClient>& waiting);
    // Counts the client in, with its entry of the table; false when no entry
    // is free.
    bool Place(vvSocket* client);
    // Greets a client given a place (a raw server's is connected at once).
    void Greet(vvSocket* client);
    void Refuse(vvSocket* client);
    // Reads the answers of the clients at the door.
    void ReadTheDoor(const NetworkDeferScope& defer);
    // Once a look: places for those at the door, those that answered first
    // (the lightest addresses first, within the margin, in the order of
    // their answers), then the others (as weighed, in the order they came);
    // those that waited too long are refused.
    void AdmitFromTheDoor(const NetworkDeferScope& defer);
    // The client leaves the door: refused, or gone by itself.
    void LeaveTheDoor(vvSocket* client, bool refuse);
    // The client's answer was right: logged in, or its reply waits for a
    // place or for the debugger's seat.
    void Answered(vvSocket* client);
    void LogIn(vvSocket* client);
    // A debugger whose answer came while the seat was taken, or while others
    // waited for it, waits too.
    bool MustWaitForSeat() const;
    // Once a look, after its reads: the seat, when free, goes to the waiting
    // debugger whose address weighs least (the first to answer of those);
    // those that waited past the grace for it are turned away.
    void SeatWaitingDebuggers(const NetworkDeferScope& defer);
    // Ends the clients that have not logged in within the connect time-out,
    // or not sent a packet they began within the packet deadline, and those
    // whose connection broke.
    void DropOverdueClients();
};
