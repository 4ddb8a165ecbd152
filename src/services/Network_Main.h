// The network table: 1024 entries, each a socket or a server, whose index is
// the id the network_* builtins hand to the game; the per-step poll that
// drives them all, and the networking events (other event 68), performed at
// once with their ds_map in async_load. The table owns its sockets and
// servers. Main thread only.
#pragma once

#include <cstdint>

class vvSocket;
class vvServer;
struct NetEventField;

constexpr int32_t kNetworkSlots = 1024;
constexpr int32_t kNetworkEventSubtype = 68;
constexpr int32_t kServerMaxClients = 1014;

// Networking event types.
enum : int32_t {
    kNetEventConnect = 1,
    kNetEventDisconnect = 2,
    kNetEventData = 3,
    kNetEventConnectResult = 4,
};

struct NetSlot {
    bool inUse = false;
    bool serverClient = false;
    vvSocket* socket = nullptr;
    vvServer* server = nullptr;
};

// Set-up of the layer, filled at start-up. A null member does nothing.
struct NetworkServices {
    // Shows a map in async_load (-1: none).
    void (*setAsyncLoad)(int32_t map) = nullptr;
    // Performs the networking event whose map (filled from the fields, in
    // their order) is in async_load; null performs other event 68 on every
    // instance that has it.
    void (*deliver)(int32_t map, const NetEventField* fields, int32_t count) = nullptr;
    // True when the traffic is dumped as hex ("-networkdebug").
    bool (*debugDump)() = nullptr;
};
extern NetworkServices g_NetworkServices;

// Global settings.
extern int32_t g_NetConnectTimeout;   // milliseconds
// How long a server's client may take to send the rest of a packet it has
// begun, in milliseconds: a slow link's time, not a connect's.
extern int32_t g_NetPacketTimeout;
constexpr int32_t kNetPacketTimeoutMs = 30000;
extern bool g_NetNonBlockingConnect;
// What the packets that the clients of all servers (the debugger's too) are
// gathering may hold together beyond their clients' own buffers, in bytes (a
// client's packet may be up to 16 MiB, and a thousand clients may hold one
// each). When a packet needs room that the bound no longer has, the room is
// made by those who hold the most, whoever asks: of the address whose clients
// hold the most (the asking client's counted with what it asks), the client
// that holds the most is ended; on a tie, the asking client. So the clients of
// one address, however many, take room from no other address while they hold
// more than it, and an address whose clients hold no more than an equal part
// of the bound, among the addresses that hold packets, never loses one to it:
// 1 MiB each while fewer than 65 addresses hold packets.
constexpr int64_t kNetPacketBoundBytes = 64 * 1024 * 1024;
extern int64_t g_NetPacketBound;
int64_t Network_PacketBytesHeld();
// Room in that bound for the client's packet to grow by `bytes`, or given
// back when negative; what the client holds is kept in its m_boundHeld. False,
// taking nothing, when the client is the one to give way (the caller ends it).
bool Network_TakePacketBytes(vvSocket* client, int64_t bytes);

bool Network_DebugDump();

NetSlot* Network_Slot(int32_t id);
// The socket of a valid id: the entry's own, or its server's listening one.
vvSocket* Network_SocketOf(int32_t id);

void Network_Register();
void Network_PollAll();
void Network_PollServers();
void Network_DestroyAll();
int32_t Network_AllocSlot();
// An entry for a server's client that has logged in: its id, or -1 when the
// table is full.
int32_t Network_AllocServerClientSlot(vvSocket* client);
// The entries of the table that are free.
int32_t Network_FreeSlots();
int32_t Network_FreeSlotOfSocket(vvSocket* socket);
void Network_DestroySocket(int32_t id);
// A new socket's id, or -1 (errors reported as the builtins report them).
int32_t Network_CreateSocket(int32_t type);
int32_t Network_CreateServer(int32_t type, int32_t port, int32_t maximum, bool raw);
int32_t Network_SendUDP(int32_t id, const char* host, int32_t port, int32_t buffer, int32_t size, bool withHeader);

// The address servers bind to: a dotted quad or a host name; "0.0.0.0" (every
// interface) unless the game sets another. False when it does not resolve.
bool Network_SetServerAddress(const char* host);
uint32_t Network_ServerAddress();

void Network_DispatchConnectEvent(int32_t serverId, int32_t socketId, int32_t port, int32_t otherPort,
                                  const char* address, bool connected);
void Network_DispatchConnectResultEvent(int32_t socketId, bool succeeded);
void Network_DispatchDataEvent(int32_t socketId, int32_t buffer, int32_t size);
