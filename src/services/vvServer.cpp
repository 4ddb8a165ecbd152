#include "services/vvServer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "data/IBuffer.h"
#include "foundation/Console.h"
#include "foundation/Timing.h"
#include "platform/Platform_Socket.h"
#include "services/Network_ConnectionLog.h"
#include "services/Network_Defer.h"
#include "services/Network_Main.h"
#include "services/vvSocket.h"

namespace {

constexpr int32_t kServerReceiveSize = 65536;
constexpr int32_t kReplyBufferSize = 131072;
// Connections taken in one look at most; the rest wait for the next. The
// system keeps as many waiting between looks: with a shorter queue a storm of
// connections fills it, and a real client's connection is dropped before the
// server could see it.
constexpr int32_t kAcceptsPerLook = 64;
// A player the game's own client would still wait for is not let go.
static_assert(kLoginBoundMicros == int64_t(kLoginWaitMs) * 1000);
// The order of accepts over all servers, so that the clients that wait on
// several servers can be told apart by age (the clock may show many accepts
// at one time).
uint64_t s_acceptCount = 0;

bool IsStreamType(int32_t type)
{
    return type == kSocketTCP || type == 3;
}

// A line about the client on the debug console: written while its story is
// told line by line and the second has room, else counted with its address.
void Tell(const vvSocket& client, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Tell(const vvSocket& client, const char* format, ...)
{
    if (!ConnectionLog_Line(client.m_acceptAddress, client.m_told)) return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    g_pDebugConsole->Output("%s", line);
}

} // namespace

DebuggerServerHooks g_DebuggerServerHooks;

void SocketSet::Add(vvSocket* socket)
{
    for (vvSocket*& entry : entries) {
        if (entry == nullptr) {
            entry = socket;
            ++count;
            return;
        }
    }
}

bool SocketSet::Remove(vvSocket* socket)
{
    for (vvSocket*& entry : entries) {
        if (entry == socket) {
            entry = nullptr;
            --count;
            return true;
        }
    }
    return false;
}

bool SocketSet::Contains(const vvSocket* socket) const
{
    for (const vvSocket* entry : entries)
        if (entry == socket) return true;
    return false;
}

vvServer::vvServer(bool raw) : m_raw(raw)
{
    Net_Startup();
}

vvServer::~vvServer()
{
    for (vvSocket* waiting : m_door) delete waiting;
    delete m_pListen;
}

int vvServer::Start(int32_t type, uint32_t address, int32_t port, int32_t maximumClients, bool debugger)
{
    m_type = type;
    m_maxClients = maximumClients;
    if (type != kSocketTCP && type != kSocketUDP && type != 3 && type != 4) return -1;
    auto* listen = new vvSocket(type);
    listen->m_debugger = debugger;
    listen->Create();
    if (listen->m_socket < 0) {
        g_pDebugConsole->Output("Error: Can't open main server socket\n");
        delete listen;
        return -1;
    }
    int r = listen->Bind(address, port);
    if (r != 0) {
        g_pDebugConsole->Output("cannot bind port ");
        delete listen;
        return r;
    }
    if (IsStreamType(type)) {
        r = listen->Listen(kAcceptsPerLook);
        if (r != 0) {
            g_pDebugConsole->Output("cannot listen on selected port");
            delete listen;
            return r;
        }
    } else {
        listen->m_pReplyBuffer = new Buffer_Standard(kReplyBufferSize, eBuffer_Grow, 1);
        m_receive.resize(kServerReceiveSize);
    }
    // Port 0 asks the system for a free one: the port it chose is the one
    // the events report.
    int32_t bound = port;
    if (port == 0) Sock_LocalAddress(listen->m_socket, nullptr, &bound);
    listen->m_port = bound;
    m_pListen = listen;
    m_master = SocketSet();
    m_master.Add(listen);
    return 0;
}

void vvServer::SetId(int32_t slot)
{
    m_slot = slot;
    if (m_pListen != nullptr) m_pListen->m_slot = slot;
}

void vvServer::Process()
{
    if (m_pListen == nullptr) return;
    if (IsStreamType(m_type)) ProcessTCP();
    else ProcessUDP();
}

void vvServer::ProcessTCP()
{
    NetworkDeferScope defer;
    ConnectionLog_Flush();
    DropOverdueClients();
    if (defer.Doomed(this)) return;
    // The entries looked at, in walk order, and their readiness.
    int handles[kSocketSetSize];
    uint32_t ready[kSocketSetSize];
    vvSocket* polled[kSocketSetSize];
    int32_t entryOf[kSocketSetSize];
    int count = 0;
    for (int32_t i = 0; i < kSocketSetSize; ++i) {
        vvSocket* entry = m_master.entries[i];
        if (entry == nullptr || entry->m_socket < 0) continue;
        handles[count] = entry->m_socket;
        polled[count] = entry;
        entryOf[count++] = i;
    }
    const int r = Sock_WaitMany(handles, ready, count, 0);
    if (r < 0) Net_LogLastError();

    // Entries change during the walk; each is handled only while it holds the
    // socket that was polled (a socket destroyed meanwhile is kept aside until
    // the scope ends, so no new one can take its address). The clients and the
    // door are read before the door is judged and new connections are taken:
    // an answer that has come counts, and a client that has gone has given
    // its place back.
    bool connectionsWait = false;
    for (int k = 0; r > 0 && k < count; ++k) {
        vvSocket* entry = polled[k];
        if (m_master.entries[entryOf[k]] != entry || (ready[k] & (kSockReadable | kSockHungUp)) == 0) continue;
        if (entry == m_pListen) {
            connectionsWait = true;
            continue;
        }
        // A client that was let go while it was read (a frame that broke the
        // protocol) leaves here, once its read is over.
        const bool read = entry->ReadPackets(this);
        if (defer.Doomed(this)) return;
        if ((!read || entry->m_peerGone) && !defer.Doomed(entry)) ClientGone(entry);
        if (defer.Doomed(this)) return;
    }
    ReadTheDoor(defer);
    if (defer.Doomed(this)) return;
    AdmitFromTheDoor(defer);
    if (!defer.Doomed(this) && connectionsWait) AcceptWaiting(defer);
}

void vvServer::DropOverdueClients()
{
    const int64_t now = Timing_Time();
    for (vvSocket* entry : m_master.entries) {
        if (entry == nullptr || entry == m_pListen) continue;
        // A connection that broke (a frame that could not be sent whole) ends here too.
        if (entry->m_peerGone && entry->m_socket < 0) {
            ClientGone(entry);
            continue;
        }
        // A packet begun has its own deadline, one a slow link meets (the
        // connect time-out a game sets may be a fraction of a second): a
        // client that announces much and sends little holds its buffer no
        // longer than that.
        if (entry->m_gathered > 0 && now - entry->m_packetStart > int64_t(g_NetPacketTimeout) * 1000) {
            Tell(*entry, "Client(%d) did not send its packet within %d ms: %s\n", entry->m_slot, g_NetPacketTimeout,
                 entry->m_address);
            ClientGone(entry);
        }
    }
}

void vvServer::AcceptWaiting(const NetworkDeferScope& defer)
{
    for (int32_t taken = 0; taken < kAcceptsPerLook; ++taken) {
        if (taken > 0 && (Sock_Wait(m_pListen->m_socket, true, false, 0) & kSockReadable) == 0) return;
        if (!Accept() || defer.Doomed(this)) return;
    }
}

bool vvServer::Accept()
{
    uint32_t address = 0;
    const int handle = m_pListen->Accept(&address, nullptr);
    if (handle < 0) return false;
    // As the listening socket: reads and sends never block the step.
    Sock_SetNonBlocking(handle, true);
    auto* client = new vvSocket(handle, m_type, true);
    client->m_framed = !m_raw;
    client->m_acceptAddress = address;
    client->m_port = m_pListen->m_port;
    client->m_acceptOrder = ++s_acceptCount;
    // The packets it gathers count in the bound of all clients' packets.
    client->m_sharesPacketBound = true;
    if (m_pListen->m_debugger) {
        client->m_debugger = true;
        // Replies go out at once or not at all: the game never waits on a slow debugger.
        client->m_sendTimeout = 0;
    }
    client->ReadPeerAddress();
    Admit(client);
    return true;
}

void vvServer::Admit(vvSocket* client)
{
    const int64_t now = Timing_Time();
    Candidate newcomer;
    newcomer.address = client->m_acceptAddress;
    newcomer.arrival = client->m_acceptOrder;
    newcomer.greetedAt = now;
    // Only a full door asks who gives way, and is handed over whole; the one
    // that leaves is read against the door handed over, its size naming the
    // newcomer (a raw server has no door, and refuses when full).
    size_t leaves = kNoneGivesWay;
    std::vector<Candidate> door;
    if (m_raw) {
        Admission_NoteConnection(newcomer.address, now);
    } else {
        if (m_door.size() >= size_t(kDoorPlaces)) door = Candidates();
        leaves = Admission_Arrive(door, newcomer, ThePlaces(), now);
    }
    const bool stays = m_raw ? Place(client) : leaves == kNoneGivesWay || leaves < door.size();
    // Its story is told line by line from its coming, or counted.
    client->m_told = stays ? ConnectionLog_Taken(newcomer.address) : ConnectionLog_Refused(newcomer.address);
    if (!stays) {
        Refuse(client);
        return;
    }
    if (leaves < door.size()) {
        vvSocket* gives = m_door[leaves];
        Tell(*gives, "Client(-1) gives way to a newcomer at the full door: %s\n", gives->m_address);
        LeaveTheDoor(gives, true);
    }
    if (client->m_told) g_pDebugConsole->Output("Client(%d) Connected: %s\n", client->m_slot, client->m_address);
    if (m_raw) {
        client->m_state = kSocketConnected;
        Network_DispatchConnectEvent(m_slot, client->m_slot, client->m_port, client->m_otherPort, client->m_address,
                                     true);
        return;
    }
    // Until it has logged in, a client may send no more than its answer.
    client->m_atDoor = true;
    client->m_state = kSocketAwaitingAnswer;
    client->m_packetLimit = kClientAnswerSize;
    client->m_handshakeStart = now;
    m_door.push_back(client);
    // A client that reset before it could be greeted has gone already.
    if (client->Send(reinterpret_cast<const uint8_t*>(kNetGreeting), kNetGreetingSize) < kNetGreetingSize) {
        if (client->m_told) g_pDebugConsole->Output("send error\n");
        LeaveTheDoor(client, false);
    }
}

int32_t vvServer::FreePlaces() const
{
    const int32_t free = std::max(m_maxClients - m_clientCount, 0);
    // A debugger client takes no entry of the table.
    if (free == 0 || m_pListen->m_debugger) return free;
    return std::min(free, Network_FreeSlots());
}

Places vvServer::ThePlaces() const
{
    Places places;
    places.free = FreePlaces();
    places.full = m_clientCount >= m_maxClients;
    places.lastFreedAt = m_lastFreedAt;
    return places;
}

bool vvServer::Place(vvSocket* client)
{
    if (FreePlaces() == 0) return false;
    // A debugger client belongs to the server alone; any other takes an entry
    // of the network table, which all servers and the game's sockets share.
    const int32_t slot = client->m_debugger ? -1 : Network_AllocServerClientSlot(client);
    if (slot < 0 && !client->m_debugger) return false;
    client->m_slot = slot;
    ++m_clientCount;
    m_master.Add(client);
    return true;
}

std::vector<Candidate> vvServer::Candidates() const
{
    std::vector<Candidate> candidates;
    candidates.reserve(m_door.size());
    for (const vvSocket* client : m_door) {
        Candidate c;
        c.address = client->m_acceptAddress;
        c.arrival = client->m_acceptOrder;
        c.greetedAt = client->m_handshakeStart;
        c.answered = client->m_answered;
        c.answeredAt = client->m_answeredAt;
        candidates.push_back(c);
    }
    return candidates;
}

void vvServer::ReadTheDoor(const NetworkDeferScope& defer)
{
    if (m_door.empty()) return;
    // The door changes while it is read: a copy is walked, and each client is
    // read only while it is still there.
    const std::vector<vvSocket*> door = m_door;
    std::vector<int> handles;
    std::vector<uint32_t> ready(door.size());
    for (const vvSocket* client : door) handles.push_back(client->m_socket);
    if (Sock_WaitMany(handles.data(), ready.data(), int(handles.size()), 0) <= 0) return;
    for (size_t i = 0; i < door.size(); ++i) {
        vvSocket* client = door[i];
        if ((ready[i] & (kSockReadable | kSockHungUp)) == 0) continue;
        if (std::find(m_door.begin(), m_door.end(), client) == m_door.end()) continue;
        // What one that answered sent behind its answer waits for its login;
        // one that hung up meanwhile leaves now, not at its login.
        if (client->m_answered) {
            if (client->ClosedByPeer()) LeaveTheDoor(client, false);
            continue;
        }
        const bool read = client->ReadPackets(this);
        if (defer.Doomed(this)) return;
        if (!read || client->m_peerGone) LeaveTheDoor(client, false);
    }
}

void vvServer::AdmitFromTheDoor(const NetworkDeferScope& defer)
{
    if (m_door.empty()) return;
    const int64_t now = Timing_Time();
    const std::vector<vvSocket*> door = m_door;
    std::vector<Candidate> candidates = Candidates();
    const std::vector<AdmissionVerdict> verdicts = Admission_Look(candidates, ThePlaces(), now);
    for (size_t i = 0; i < door.size(); ++i) {
        // A login's event may have the servers look again meanwhile: one
        // that look logged in, refused or found gone has left the door and
        // is judged no more. The verdicts of those still there stand: no
        // look that logs one in finds the server full, so one that had not
        // answered here was to wait or is past the login bound still, and
        // one to log in that finds its place taken waits.
        if (defer.Doomed(this)) return;
        vvSocket* client = door[i];
        if (std::find(m_door.begin(), m_door.end(), client) == m_door.end()) continue;
        const char* why = nullptr;
        switch (verdicts[i]) {
        case AdmissionVerdict::Wait: continue;
        case AdmissionVerdict::LogIn:
            // The game may have taken the entries meanwhile: it waits on.
            if (!Place(client)) continue;
            m_door.erase(std::find(m_door.begin(), m_door.end(), client));
            client->m_atDoor = false;
            LogIn(client);
            continue;
        case AdmissionVerdict::NoPlace:
            why = "found every place held, none freed within";
            break;
        case AdmissionVerdict::TimedOut:
            why = "did not log in within";
            break;
        }
        // A debugger that answered was kept from the seat by the one seated.
        if (client->m_debugger && (client->m_answered || verdicts[i] == AdmissionVerdict::NoPlace) &&
            g_DebuggerServerHooks.turnedAway != nullptr)
            g_DebuggerServerHooks.turnedAway(client);
        Tell(*client, "Client(-1) %s %d ms: %s\n", why, int32_t(kLoginBoundMicros / 1000), client->m_address);
        LeaveTheDoor(client, true);
    }
}

void vvServer::LeaveTheDoor(vvSocket* client, bool refuse)
{
    const auto at = std::find(m_door.begin(), m_door.end(), client);
    if (at == m_door.end()) return;
    m_door.erase(at);
    client->m_atDoor = false;
    if (client->m_told) g_pDebugConsole->Output("Client(-1) Disconnected: %s\n", client->m_address);
    else ConnectionLog_Gone(client->m_acceptAddress);
    if (refuse) client->Send(reinterpret_cast<const uint8_t*>(kNetRefusal), kNetRefusalSize);
    client->Close();
    client->m_state = kSocketDisconnected;
    Network_Delete(client);
}

void vvServer::Refuse(vvSocket* client)
{
    const bool told = client->m_told;
    if (told) g_pDebugConsole->Output("Client Refused: %s\n", client->m_address);
    if (client->Send(reinterpret_cast<const uint8_t*>(kNetRefusal), kNetRefusalSize) < kNetRefusalSize && told)
        g_pDebugConsole->Output("send error\n");
    client->Close();
    Network_Delete(client);
}

void vvServer::ClientGone(vvSocket* client)
{
    // One whose coming was only counted is counted going too, unless the
    // second has room for it (a player who came during a flood leaves later).
    if (!client->m_told) client->m_told = ConnectionLog_Left(client->m_acceptAddress);
    if (client->m_told) g_pDebugConsole->Output("Client(%d) Disconnected: %s\n", client->m_slot, client->m_address);
    const int32_t port = client->m_port;
    const int32_t otherPort = client->m_otherPort;
    char address[64];
    std::snprintf(address, sizeof(address), "%s", client->m_address);
    if (!m_raw) m_lastFreedAt = Timing_Time();
    RemoveClient(client);
    client->Close();
    client->m_state = kSocketDisconnected;
    if (client->m_debugger) {
        if (g_DebuggerServerHooks.gone != nullptr) g_DebuggerServerHooks.gone(client);
        Network_Delete(client);
        return;
    }
    const int32_t freed = Network_FreeSlotOfSocket(client);
    Network_DispatchConnectEvent(m_slot, freed, port, otherPort, address, false);
}

void vvServer::LogIn(vvSocket* client)
{
    uint8_t reply[kServerReplySize];
    Net_WriteServerReply(reply);
    client->Send(reply, kServerReplySize);
    client->m_state = kSocketConnected;
    client->m_answered = false;
    if (client->m_debugger) {
        client->m_packetLimit = kDebuggerPacketLimit;
        if (g_DebuggerServerHooks.loggedIn != nullptr) g_DebuggerServerHooks.loggedIn(client);
        return;
    }
    client->m_packetLimit = kDefaultPacketLimit;
    Network_DispatchConnectEvent(m_slot, client->m_slot, client->m_port, client->m_otherPort, client->m_address,
                                 true);
}

void vvServer::OnPacket(vvSocket* client, const uint8_t* bytes, int32_t size)
{
    if (client->m_state == kSocketAwaitingAnswer) {
        if (Net_IsClientAnswer(bytes, size)) {
            // Its login waits for a place (Network_Admission.h).
            client->m_answered = true;
            client->m_answeredAt = Timing_Time();
        } else {
            // The reader that handed the answer on is still inside the
            // client: it is let go as every leaving client is, by the server
            // once the read is over.
            Tell(*client, "ERROR: login failed\n");
            client->Close();
            client->m_peerGone = true;
        }
        return;
    }
    if (client->m_debugger) {
        if (client->m_state != kSocketConnected) return;
        if (size >= 16 && Net_ReadWord(bytes) == kDebugMagic && Net_ReadWord(bytes + 4) == kDebugHeaderWord) {
            if (g_DebuggerServerHooks.request != nullptr) g_DebuggerServerHooks.request(client, bytes, size);
            return;
        }
        // Anything but a request breaks the protocol: the client is let go.
        Tell(*client, "Debugger client %s sent %d bytes that are no request: disconnected\n", client->m_address,
             size);
        client->Close();
        client->m_peerGone = true;
        return;
    }
    if (client->m_state != kSocketConnected && m_type != kSocketUDP && m_type != 4) return;
    client->DeliverData(size, bytes);
}

void vvServer::ProcessUDP()
{
    if ((Sock_Wait(m_pListen->m_socket, true, false, 0) & kSockReadable) == 0) return;
    NetworkDeferScope defer;
    // A sender that always has more leaves the rest for the next look.
    int32_t budget = kBytesPerLook;
    for (int32_t taken = 0; taken < kPacketsPerLook && budget > 0; ++taken) {
        const int32_t pending = m_pListen->Available();
        if (pending > int32_t(m_receive.size())) m_receive.resize(size_t(pending) + 32768);
        if ((Sock_Wait(m_pListen->m_socket, true, false, 0) & kSockReadable) == 0) return;
        const int32_t r = m_pListen->ReceiveFrom(m_receive.data(), int32_t(m_receive.size()));
        if (r < 0) return;
        if (r == 0) continue;
        budget -= r;
        m_pListen->m_otherPort = m_pListen->m_port;
        OnPacket(m_pListen, m_receive.data(), r);
        if (defer.Doomed(this)) return;
    }
}

bool vvServer::RemoveClient(vvSocket* client)
{
    const bool found = m_master.Remove(client);
    if (found) --m_clientCount;
    return found;
}
