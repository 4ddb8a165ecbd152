#include "services/vvServer.h"

#include <algorithm>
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
// Connections that wait at a server's door at most.
constexpr int32_t kDoorPlaces = 64;

// The order of accepts over all servers, so that the clients that wait on
// several servers can be told apart by age (the clock may show many accepts
// at one time).
uint64_t s_acceptCount = 0;

bool IsStreamType(int32_t type)
{
    return type == kSocketTCP || type == 3;
}

// A client that waits to be let in, and what its address weighed when the
// look began.
struct Weighed {
    vvSocket* client;
    double weight;
};

// The one of `clients` to go next: of the lightest addresses, within the
// margin, the first by `earlier`. An address that has weighed much goes
// after those that have not, however fast its connections answer. Null when
// there is none.
template <class Earlier>
vvSocket* LightestFirst(const std::vector<Weighed>& clients, Earlier earlier)
{
    if (clients.empty()) return nullptr;
    double lightest = clients[0].weight;
    for (const Weighed& w : clients) lightest = std::min(lightest, w.weight);
    vvSocket* next = nullptr;
    for (const Weighed& w : clients)
        if (w.weight <= lightest + kWeightMargin && (next == nullptr || earlier(w.client, next))) next = w.client;
    return next;
}

bool AnsweredEarlier(const vvSocket* a, const vvSocket* b)
{
    return a->m_answeredAt < b->m_answeredAt ||
           (a->m_answeredAt == b->m_answeredAt && a->m_acceptOrder < b->m_acceptOrder);
}

bool CameEarlier(const vvSocket* a, const vvSocket* b)
{
    return a->m_acceptOrder < b->m_acceptOrder;
}

// `clients` in the order they go: each the lightest first of those left.
template <class Earlier>
std::vector<vvSocket*> InTurn(std::vector<Weighed> clients, Earlier earlier)
{
    std::vector<vvSocket*> order;
    while (vvSocket* next = LightestFirst(clients, earlier)) {
        order.push_back(next);
        clients.erase(std::find_if(clients.begin(), clients.end(),
                                   [next](const Weighed& w) { return w.client == next; }));
    }
    return order;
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
    // the scope ends, so no new one can take its address). The clients are
    // read before new connections are taken: a client whose login answer has
    // come is judged on it before it could be asked to give way, and one that
    // has gone has given its place back.
    bool connectionsWait = false;
    for (int k = 0; r > 0 && k < count; ++k) {
        vvSocket* entry = polled[k];
        if (m_master.entries[entryOf[k]] != entry || (ready[k] & (kSockReadable | kSockHungUp)) == 0) continue;
        if (entry == m_pListen) {
            connectionsWait = true;
            continue;
        }
        // What a debugger that waits for the seat sent behind its answer
        // stays unread until it has logged in.
        if (entry->m_answered) continue;
        // A client that was let go while it was read (a wrong login answer,
        // a frame that broke the protocol) leaves here, once its read is over.
        const bool read = entry->ReadPackets(this);
        if (defer.Doomed(this)) return;
        if ((!read || entry->m_peerGone) && !defer.Doomed(entry)) ClientGone(entry);
        if (defer.Doomed(this)) return;
    }
    ReadTheDoor(defer);
    if (defer.Doomed(this)) return;
    SeatWaitingDebuggers(defer);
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
        // A debugger that waits for the seat has answered: the seat or a
        // refusal comes within the grace.
        if (entry->m_state == kSocketAwaitingAnswer && !entry->m_answered &&
            now - entry->m_handshakeStart > int64_t(g_NetConnectTimeout) * 1000) {
            if (ConnectionLog_Line(entry->m_acceptAddress, entry->m_told)) {
                g_pDebugConsole->Output("Client(%d) did not log in within %d ms: %s\n", entry->m_slot,
                                        g_NetConnectTimeout, entry->m_address);
            }
            ClientGone(entry);
            continue;
        }
        // A packet begun has its own deadline, one a slow link meets (the
        // connect time-out a game sets may be a fraction of a second): a
        // client that announces much and sends little holds its buffer no
        // longer than that.
        if (entry->m_gathered > 0 && now - entry->m_packetStart > int64_t(g_NetPacketTimeout) * 1000) {
            if (ConnectionLog_Line(entry->m_acceptAddress, entry->m_told)) {
                g_pDebugConsole->Output("Client(%d) did not send its packet within %d ms: %s\n", entry->m_slot,
                                        g_NetPacketTimeout, entry->m_address);
            }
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
    Admission_NoteConnection(address, Timing_Time());
    Admit(client);
    return true;
}

void vvServer::Admit(vvSocket* client)
{
    if (MakeRoomFor(client, false)) {
        if (Place(client)) Greet(client);
        else Refuse(client);
        return;
    }
    if (m_raw) {
        Refuse(client);
        return;
    }
    if (m_door.size() >= size_t(kDoorPlaces)) {
        // The door is full: one there may give way by the same rule as a
        // client with a place. One that has answered, within its grace, does
        // so only to a newcomer of its own address or one lighter by the
        // margin: a heavy address that answers at once cannot keep the door.
        std::vector<WaitingClient> waiting;
        for (vvSocket* entry : m_door) waiting.push_back({this, entry});
        const WaitingClient* gives =
            Admission_ChooseGiveWay(client->m_acceptAddress, false, waiting, Timing_Time());
        if (gives == nullptr) {
            Refuse(client);
            return;
        }
        LeaveTheDoor(gives->client, true);
    }
    client->m_atDoor = true;
    // Its story is told once it has a place; leaving the door, it is counted
    // as refused.
    client->m_told = false;
    client->m_state = kSocketAwaitingAnswer;
    client->m_packetLimit = kClientAnswerSize;
    client->m_handshakeStart = Timing_Time();
    m_door.push_back(client);
    if (client->Send(reinterpret_cast<const uint8_t*>(kNetGreeting), kNetGreetingSize) < kNetGreetingSize)
        LeaveTheDoor(client, false);
}

bool vvServer::Place(vvSocket* client)
{
    // A debugger client belongs to the server alone; any other takes an entry
    // of the network table, which all servers and the game's sockets share.
    const int32_t slot = client->m_debugger ? -1 : Network_AllocSlot();
    if (slot < 0 && !client->m_debugger) return false;
    if (!client->m_debugger) {
        NetSlot* entry = Network_Slot(slot);
        entry->socket = client;
        entry->serverClient = true;
    }
    client->m_slot = slot;
    client->m_atDoor = false;
    client->m_handshakeStart = Timing_Time();
    ++m_clientCount;
    m_master.Add(client);
    client->m_told = ConnectionLog_Taken(client->m_acceptAddress);
    if (client->m_told) g_pDebugConsole->Output("Client(%d) Connected: %s\n", slot, client->m_address);
    return true;
}

void vvServer::Greet(vvSocket* client)
{
    if (m_raw) {
        client->m_state = kSocketConnected;
        client->m_loggedInAt = client->m_handshakeStart;
        Network_DispatchConnectEvent(m_slot, client->m_slot, client->m_port, client->m_otherPort, client->m_address,
                                     true);
        return;
    }
    // Until it has logged in, a client may send no more than its answer,
    // and has the connect time-out to send it.
    client->m_state = kSocketAwaitingAnswer;
    client->m_packetLimit = kClientAnswerSize;
    // A client that reset before it could be greeted has gone already: it
    // leaves like any other, giving back its place and its entry.
    if (client->Send(reinterpret_cast<const uint8_t*>(kNetGreeting), kNetGreetingSize) < kNetGreetingSize) {
        if (client->m_told) g_pDebugConsole->Output("send error\n");
        ClientGone(client);
    }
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
        // What one that answered sent behind its answer waits for its login.
        if ((ready[i] & (kSockReadable | kSockHungUp)) == 0 || client->m_answered) continue;
        if (std::find(m_door.begin(), m_door.end(), client) == m_door.end()) continue;
        const bool read = client->ReadPackets(this);
        if (defer.Doomed(this)) return;
        if (!read || client->m_peerGone) LeaveTheDoor(client, false);
    }
}

void vvServer::AdmitFromTheDoor(const NetworkDeferScope& defer)
{
    if (m_door.empty()) return;
    const int64_t now = Timing_Time();
    // Those that answered go first, then the rest; in each, the lightest
    // addresses first, in the order of their answers or of their coming.
    std::vector<Weighed> answered, unanswered;
    for (vvSocket* client : m_door)
        (client->m_answered ? answered : unanswered)
            .push_back({client, Admission_Weight(client->m_acceptAddress, now)});
    std::vector<vvSocket*> order = InTurn(std::move(answered), AnsweredEarlier);
    for (vvSocket* client : InTurn(std::move(unanswered), CameEarlier)) order.push_back(client);
    for (vvSocket* client : order) {
        // A login's event may have the servers look again meanwhile: each is
        // let in only while it is still at the door.
        if (defer.Doomed(this)) return;
        if (std::find(m_door.begin(), m_door.end(), client) == m_door.end()) continue;
        const bool answered = client->m_answered;
        if (MakeRoomFor(client, answered)) {
            const auto at = std::find(m_door.begin(), m_door.end(), client);
            if (at == m_door.end()) continue;
            m_door.erase(at);
            if (!Place(client)) {
                Refuse(client);
                continue;
            }
            client->m_answered = false;
            if (answered) Answered(client);
            continue;
        }
        const int64_t waited = now - (answered ? client->m_answeredAt : client->m_handshakeStart);
        if (waited > kLoginGraceMicros) LeaveTheDoor(client, true);
    }
}

void vvServer::LeaveTheDoor(vvSocket* client, bool refuse)
{
    const auto at = std::find(m_door.begin(), m_door.end(), client);
    if (at == m_door.end()) return;
    m_door.erase(at);
    client->m_atDoor = false;
    if (refuse) {
        Refuse(client);
        return;
    }
    // Gone by itself before it had a place: counted as refused.
    ConnectionLog_Refused(client->m_acceptAddress);
    client->Close();
    Network_Delete(client);
}

void vvServer::AddWaitingClients(std::vector<WaitingClient>& waiting)
{
    for (vvSocket* entry : m_master.entries) {
        if (entry == nullptr || entry == m_pListen || entry->m_socket < 0) continue;
        if (entry->m_state == kSocketAwaitingAnswer) waiting.push_back({this, entry});
    }
}

bool vvServer::MakeRoomFor(const vvSocket* newcomer, bool answered)
{
    std::vector<WaitingClient> waiting;
    if (m_clientCount >= m_maxClients) {
        // The client that gives way gives back its entry of the table too.
        AddWaitingClients(waiting);
        return GiveWay(newcomer, answered, waiting);
    }
    if (m_pListen->m_debugger || Network_HasFreeSlot()) return true;
    // The table is full: a client of any server that has not logged in may
    // give way.
    for (int32_t id = 0; id < kNetworkSlots; ++id) {
        const NetSlot* entry = Network_Slot(id);
        if (entry != nullptr && entry->server != nullptr) entry->server->AddWaitingClients(waiting);
    }
    return GiveWay(newcomer, answered, waiting);
}

bool vvServer::GiveWay(const vvSocket* newcomer, bool answered, const std::vector<WaitingClient>& waiting)
{
    const WaitingClient* gives =
        Admission_ChooseGiveWay(newcomer->m_acceptAddress, answered, waiting, Timing_Time());
    if (gives == nullptr) return false;
    vvSocket* client = gives->client;
    if (ConnectionLog_Line(client->m_acceptAddress, client->m_told)) {
        g_pDebugConsole->Output("Client(%d) has not logged in and another connection waits: %s\n", client->m_slot,
                                client->m_address);
    }
    gives->server->ClientGone(client);
    return true;
}

void vvServer::Refuse(vvSocket* client)
{
    const bool told = ConnectionLog_Refused(client->m_acceptAddress);
    if (told) g_pDebugConsole->Output("Client Refused: %s\n", client->m_address);
    if (client->Send(reinterpret_cast<const uint8_t*>(kNetRefusal), kNetRefusalSize) < kNetRefusalSize && told)
        g_pDebugConsole->Output("send error\n");
    client->Close();
    Network_Delete(client);
}

void vvServer::ClientGone(vvSocket* client)
{
    const int32_t state = client->m_state;
    // One whose accept was only counted is counted going too, unless the
    // second has room for it (a player who came during a flood leaves later).
    if (!client->m_told) {
        if (state == kSocketAwaitingAnswer) ConnectionLog_Gone(client->m_acceptAddress);
        else client->m_told = ConnectionLog_Left(client->m_acceptAddress);
    }
    if (client->m_told) g_pDebugConsole->Output("Client(%d) Disconnected: %s\n", client->m_slot, client->m_address);
    const int32_t port = client->m_port;
    const int32_t otherPort = client->m_otherPort;
    char address[64];
    std::snprintf(address, sizeof(address), "%s", client->m_address);
    const int64_t now = Timing_Time();
    if (state == kSocketAwaitingAnswer)
        Admission_NoteEndedWaiting(client->m_acceptAddress, Admission_Held(*client, now), now);
    else if (state >= kSocketConnected && !m_raw)
        Admission_NoteLeft(client->m_acceptAddress, now - client->m_loggedInAt, now);
    RemoveClient(client);
    client->Close();
    client->m_state = kSocketDisconnected;
    client->m_answered = false;
    if (client->m_debugger) {
        if (state >= kSocketConnected && g_DebuggerServerHooks.gone != nullptr) g_DebuggerServerHooks.gone(client);
        Network_Delete(client);
        return;
    }
    const int32_t freed = Network_FreeSlotOfSocket(client);
    if (state >= kSocketConnected) Network_DispatchConnectEvent(m_slot, freed, port, otherPort, address, false);
}

void vvServer::LogIn(vvSocket* client)
{
    uint8_t reply[kServerReplySize];
    Net_WriteServerReply(reply);
    client->Send(reply, kServerReplySize);
    client->m_state = kSocketConnected;
    client->m_answered = false;
    const int64_t now = Timing_Time();
    client->m_loggedInAt = now;
    if (client->m_debugger) {
        client->m_packetLimit = kDebuggerPacketLimit;
        if (g_DebuggerServerHooks.loggedIn != nullptr) g_DebuggerServerHooks.loggedIn(client);
        return;
    }
    client->m_packetLimit = kDefaultPacketLimit;
    Network_DispatchConnectEvent(m_slot, client->m_slot, client->m_port, client->m_otherPort, client->m_address,
                                 true);
}

void vvServer::Answered(vvSocket* client)
{
    if (client->m_atDoor || (client->m_debugger && MustWaitForSeat())) {
        client->m_answered = true;
        client->m_answeredAt = Timing_Time();
        return;
    }
    LogIn(client);
}

bool vvServer::MustWaitForSeat() const
{
    if (g_DebuggerServerHooks.seatTaken == nullptr) return false;
    if (g_DebuggerServerHooks.seatTaken()) return true;
    for (const vvSocket* entry : m_master.entries)
        if (entry != nullptr && entry != m_pListen && entry->m_answered) return true;
    return false;
}

void vvServer::SeatWaitingDebuggers(const NetworkDeferScope& defer)
{
    if (!m_pListen->m_debugger || g_DebuggerServerHooks.seatTaken == nullptr) return;
    const int64_t now = Timing_Time();
    while (!g_DebuggerServerHooks.seatTaken()) {
        std::vector<Weighed> answered;
        for (vvSocket* entry : m_master.entries)
            if (entry != nullptr && entry->m_answered)
                answered.push_back({entry, Admission_Weight(entry->m_acceptAddress, now)});
        vvSocket* next = LightestFirst(answered, AnsweredEarlier);
        if (next == nullptr) return;
        LogIn(next);
        if (defer.Doomed(this)) return;
    }
    for (vvSocket* entry : m_master.entries) {
        if (entry == nullptr || !entry->m_answered || now - entry->m_answeredAt <= kLoginGraceMicros) continue;
        if (g_DebuggerServerHooks.turnedAway != nullptr) g_DebuggerServerHooks.turnedAway(entry);
        entry->Send(reinterpret_cast<const uint8_t*>(kNetRefusal), kNetRefusalSize);
        ClientGone(entry);
        if (defer.Doomed(this)) return;
    }
}

void vvServer::OnPacket(vvSocket* client, const uint8_t* bytes, int32_t size)
{
    if (client->m_state == kSocketAwaitingAnswer) {
        if (Net_IsClientAnswer(bytes, size)) {
            Answered(client);
        } else {
            // The reader that handed the answer on is still inside the
            // client: it is let go as every leaving client is, by the server
            // once the read is over.
            if (ConnectionLog_Line(client->m_acceptAddress, client->m_told))
                g_pDebugConsole->Output("ERROR: login failed\n");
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
        if (ConnectionLog_Line(client->m_acceptAddress, client->m_told)) {
            g_pDebugConsole->Output("Debugger client %s sent %d bytes that are no request: disconnected\n",
                                    client->m_address, size);
        }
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
