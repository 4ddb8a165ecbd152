#include "services/Network_Main.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "code/Code_Error.h"
#include "data/Buffer_Manager.h"
#include "data/Ds_Tables.h"
#include "data/IBuffer.h"
#include "data/Ds_Map.h"
#include "platform/Platform_Socket.h"
#include "services/Network_Admission.h"
#include "services/Network_ConnectionLog.h"
#include "services/Network_Defer.h"
#include "services/Network_Event.h"
#include "services/Rely_Main.h"
#include "services/vvServer.h"
#include "services/vvSocket.h"
#include "world/Event_Perform.h"
#include "world/Object_Class.h"

NetworkServices g_NetworkServices;
int32_t g_NetConnectTimeout = 50000;
int32_t g_NetPacketTimeout = kNetPacketTimeoutMs;
bool g_NetNonBlockingConnect = false;
int64_t g_NetPacketBound = kNetPacketBoundBytes;

namespace {

NetSlot s_slots[kNetworkSlots];
// The events' map between events, and the index the running event shows.
CDS_Map* s_spareMap = nullptr;
int32_t s_shownMap = -1;
uint32_t s_serverAddress = 0;  // every interface

int64_t s_packetBytesHeld = 0;
// The clients whose packets hold room in the bound, in the order they took it.
std::vector<vvSocket*> s_packetHolders;

int s_deferDepth = 0;
std::vector<vvSocket*> s_doomedSockets;
std::vector<vvServer*> s_doomedServers;

void PerformOnListeners(int32_t)
{
    Event_ForEachListed(EVENT_OTHER, kNetworkEventSubtype, PassCounter_Take(), [](CInstance* instance) {
        Event_PerformOnInstance(instance, instance, EVENT_OTHER, kNetworkEventSubtype);
    });
}

void SetAsyncLoad(int32_t map)
{
    if (g_NetworkServices.setAsyncLoad != nullptr) g_NetworkServices.setAsyncLoad(map);
}

// Fills a map with the fields in order and performs the event at once, the
// map shown in async_load under a free index. The layer keeps its map between
// events outside the table, so no index of the game's ever names it and the
// layer never clears a map it does not own; a map the game destroyed during
// the event is not looked at again. An event raised inside another shows a
// map of its own, and the outer one is shown again after it.
void Perform(const NetEventField* fields, int32_t count)
{
    CDS_Map* map = nullptr;
    int32_t index = -1;
    {
        DsMutexGuard lock;
        map = s_spareMap != nullptr ? s_spareMap : new CDS_Map();
        s_spareMap = nullptr;
        for (int32_t i = 0; i < count; ++i)
            CDS_Map_AddRealOrString(map, fields[i].key, fields[i].number, fields[i].text);
        index = DsMap_AllocIndex();
        DsMap_Put(index, map);
    }
    NetworkDeferScope defer;
    const int32_t outer = s_shownMap;
    s_shownMap = index;
    SetAsyncLoad(index);
    if (g_NetworkServices.deliver != nullptr) g_NetworkServices.deliver(index, fields, count);
    else PerformOnListeners(index);
    s_shownMap = outer;
    SetAsyncLoad(outer);
    DsMutexGuard lock;
    if (g_DsMaps.Get(index) != map) return;
    g_DsMaps.Put(index, nullptr);
    CDS_Map_Clear(map);
    if (s_spareMap == nullptr) s_spareMap = map;
    else delete map;
}

// The socket whose address a data event reports: the entry's own, or the
// listening socket of the server in it.
vvSocket* ReportingSocket(int32_t id)
{
    NetSlot* slot = Network_Slot(id);
    if (slot == nullptr) return nullptr;
    if (slot->server != nullptr) return slot->server->m_pListen;
    return slot->socket;
}

// The peer of a socket of the game's own has gone: the socket is closed.
// Only servers report the end of a connection; the game learns of this one
// from its sends, which fail from now on.
void EndConnection(vvSocket* socket)
{
    socket->Close();
    socket->m_state = kSocketDisconnected;
    socket->m_peerGone = false;
}

} // namespace

NetworkDeferScope::NetworkDeferScope()
{
    ++s_deferDepth;
}

NetworkDeferScope::~NetworkDeferScope()
{
    if (--s_deferDepth > 0) return;
    std::vector<vvSocket*> sockets;
    std::vector<vvServer*> servers;
    sockets.swap(s_doomedSockets);
    servers.swap(s_doomedServers);
    for (vvSocket* socket : sockets) delete socket;
    for (vvServer* server : servers) delete server;
}

bool NetworkDeferScope::Doomed(const vvSocket* socket) const
{
    return std::find(s_doomedSockets.begin(), s_doomedSockets.end(), socket) != s_doomedSockets.end();
}

bool NetworkDeferScope::Doomed(const vvServer* server) const
{
    return std::find(s_doomedServers.begin(), s_doomedServers.end(), server) != s_doomedServers.end();
}

namespace {

// Deletes now, or closes and keeps aside until the outermost scope ends.
template <typename T>
void DeleteOrDefer(T* object, std::vector<T*>& doomed, vvSocket* socket)
{
    if (object == nullptr) return;
    if (s_deferDepth == 0) {
        delete object;
        return;
    }
    if (socket != nullptr) socket->CloseAll();
    doomed.push_back(object);
}

} // namespace

void Network_Delete(vvSocket* socket)
{
    DeleteOrDefer(socket, s_doomedSockets, socket);
}

void Network_Delete(vvServer* server)
{
    DeleteOrDefer(server, s_doomedServers, server != nullptr ? server->m_pListen : nullptr);
}

int64_t Network_PacketBytesHeld()
{
    return s_packetBytesHeld;
}

namespace {

// The client that gives its room when `asker` needs `bytes` more than the
// bound has: of the address whose clients hold the most, the asker's counted
// with what it asks, the client that holds the most. Null when that is the
// asker itself, which gives way on a tie: equal holders never end each other.
// A client being read may have its packet in the game's hands, so it is not
// ended from under it.
vvSocket* ChoosePacketGiveWay(const vvSocket* asker, int64_t bytes)
{
    auto counts = [asker](const vvSocket* holder) { return holder != asker && !holder->m_reading; };
    std::unordered_map<uint32_t, int64_t> byAddress;
    byAddress[asker->m_acceptAddress] = asker->m_boundHeld + bytes;
    for (const vvSocket* holder : s_packetHolders)
        if (counts(holder)) byAddress[holder->m_acceptAddress] += holder->m_boundHeld;
    uint32_t address = asker->m_acceptAddress;
    int64_t most = byAddress[address];
    for (const auto& [other, held] : byAddress) {
        if (held > most) {
            address = other;
            most = held;
        }
    }
    int64_t largest = address == asker->m_acceptAddress ? asker->m_boundHeld + bytes : 0;
    vvSocket* gives = nullptr;
    for (vvSocket* holder : s_packetHolders) {
        if (counts(holder) && holder->m_acceptAddress == address && holder->m_boundHeld > largest) {
            gives = holder;
            largest = holder->m_boundHeld;
        }
    }
    return gives;
}

} // namespace

bool Network_TakePacketBytes(vvSocket* client, int64_t bytes)
{
    while (bytes > 0 && s_packetBytesHeld + bytes > g_NetPacketBound) {
        vvSocket* gives = ChoosePacketGiveWay(client, bytes);
        if (gives == nullptr) return false;
        gives->GiveWayInPacketBound();
        // Its room was given back with its packet; never ask the same one twice.
        if (gives->m_boundHeld != 0) return false;
    }
    if (bytes > 0 && client->m_boundHeld == 0) s_packetHolders.push_back(client);
    client->m_boundHeld += bytes;
    s_packetBytesHeld += bytes;
    if (bytes < 0 && client->m_boundHeld == 0) {
        const auto held = std::find(s_packetHolders.begin(), s_packetHolders.end(), client);
        if (held != s_packetHolders.end()) s_packetHolders.erase(held);
    }
    return true;
}

bool Network_DebugDump()
{
    return g_NetworkServices.debugDump != nullptr && g_NetworkServices.debugDump();
}

NetSlot* Network_Slot(int32_t id)
{
    if (id < 0 || id >= kNetworkSlots || !s_slots[id].inUse) return nullptr;
    return &s_slots[id];
}

vvSocket* Network_SocketOf(int32_t id)
{
    return ReportingSocket(id);
}

void Network_Register()
{
    // A second registration (a restarted game) starts from an empty table too.
    for (int32_t i = 0; i < kNetworkSlots; ++i) Network_DestroySocket(i);
    for (NetSlot& slot : s_slots) slot = NetSlot();
}

int32_t Network_AllocSlot()
{
    for (int32_t i = 0; i < kNetworkSlots; ++i) {
        if (!s_slots[i].inUse) {
            s_slots[i] = NetSlot();
            s_slots[i].inUse = true;
            return i;
        }
    }
    return -1;
}

int32_t Network_AllocServerClientSlot(vvSocket* client)
{
    const int32_t id = Network_AllocSlot();
    if (id < 0) return -1;
    s_slots[id].socket = client;
    s_slots[id].serverClient = true;
    return id;
}

int32_t Network_FreeSlots()
{
    int32_t free = 0;
    for (const NetSlot& slot : s_slots) free += slot.inUse ? 0 : 1;
    return free;
}

int32_t Network_FreeSlotOfSocket(vvSocket* socket)
{
    for (int32_t i = 0; i < kNetworkSlots; ++i) {
        NetSlot& slot = s_slots[i];
        if (!slot.inUse || slot.socket != socket) continue;
        vvServer* server = slot.server;
        slot = NetSlot();
        Network_Delete(socket);
        Network_Delete(server);
        return i;
    }
    return -1;
}

void Network_DestroySocket(int32_t id)
{
    NetSlot* slot = Network_Slot(id);
    if (slot == nullptr) return;
    slot->inUse = false;
    slot->serverClient = false;
    if (vvServer* server = slot->server) {
        // Its clients stay in the table as ordinary sockets under their ids;
        // those that never logged in have no entry (the game never heard of
        // them), and close with the server.
        for (NetSlot& other : s_slots) {
            vvSocket* client = other.socket;
            if (!other.inUse || !other.serverClient || client == nullptr || !server->RemoveClient(client)) continue;
            other.serverClient = false;
        }
        Network_Delete(server);
    }
    if (vvSocket* socket = slot->socket) {
        for (NetSlot& other : s_slots)
            if (other.inUse && other.server != nullptr) other.server->RemoveClient(socket);
        socket->Close();
        socket->m_state = kSocketDisconnected;
        Network_Delete(socket);
    }
    slot->socket = nullptr;
    slot->server = nullptr;
}

void Network_DestroyAll()
{
    for (int32_t i = 0; i < kNetworkSlots; ++i) Network_DestroySocket(i);
    Rely_Reset();
    Admission_Forget();
    ConnectionLog_End();
    delete s_spareMap;
    s_spareMap = nullptr;
}

int32_t Network_CreateSocket(int32_t type)
{
    Net_Startup();
    if (type == kSocketBluetooth) Error_ReportRuntime("Error: Bluetooth not yet implemented", false);
    const int32_t id = Network_AllocSlot();
    if (id < 0) {
        Error_ReportRuntime("Cannot allocate any more sockets", false);
        return -1;
    }
    auto* socket = new vvSocket(type);
    s_slots[id].socket = socket;
    socket->m_slot = id;
    socket->AllocReceiveBuffer(kSocketReceiveSize);
    if (type == kSocketUDP || type == 4) socket->OpenSystemSocket();
    return id;
}

int32_t Network_CreateServer(int32_t type, int32_t port, int32_t maximum, bool raw)
{
    Net_Startup();
    if (maximum > kServerMaxClients) {
        char message[128];
        std::snprintf(message, sizeof(message),
                      "Maximum number of clients for server must be less than %d on this platform", kServerMaxClients);
        Error_ReportRuntime(message, false);
        return -1;
    }
    if (maximum < 1) {
        Error_ReportRuntime("Maximum number of clients for server cannot be less than 1", false);
        return -1;
    }
    if (type == kSocketBluetooth) Error_ReportRuntime("Error: Bluetooth not yet implemented", false);
    const int32_t id = Network_AllocSlot();
    if (id < 0) {
        Error_ReportRuntime("Cannot allocate anymore sockets", false);
        return -1;
    }
    auto* server = new vvServer(raw);
    s_slots[id].server = server;
    if (server->Start(type, s_serverAddress, port, maximum, false) < 0) {
        s_slots[id] = NetSlot();
        delete server;
        return -1;
    }
    server->SetId(id);
    return id;
}

bool Network_SetServerAddress(const char* host)
{
    uint32_t address = 0;
    if (!Net_ResolveAddress(host, &address)) return false;
    s_serverAddress = address;
    return true;
}

uint32_t Network_ServerAddress()
{
    return s_serverAddress;
}

void Network_PollServers()
{
    for (NetSlot& slot : s_slots)
        if (slot.inUse && slot.server != nullptr) slot.server->Process();
}

void Network_PollAll()
{
    NetworkDeferScope defer;
    // A second's lines end with their summary even when no server looks (a
    // game that only connects).
    ConnectionLog_Flush();
    for (int32_t i = 0; i < kNetworkSlots; ++i) {
        NetSlot& slot = s_slots[i];
        if (!slot.inUse) continue;
        if (slot.socket != nullptr) slot.socket->PollConnect();
        if (slot.inUse && slot.server != nullptr) slot.server->Process();
        // Read again: an event may have destroyed the socket.
        vvSocket* socket = slot.inUse && slot.server == nullptr ? slot.socket : nullptr;
        if (socket == nullptr || socket->m_pReceive == nullptr || slot.serverClient || socket->m_connectPending ||
            socket->m_handshakeRunning || socket->m_socket < 0)
            continue;
        if (socket->m_type == kSocketUDP || socket->m_type == 4) {
            socket->ReadDatagrams();
        } else {
            socket->ReadPackets(nullptr);
            if (!defer.Doomed(socket) && slot.socket == socket && socket->PeerGone()) EndConnection(socket);
        }
    }
    Rely_Update();
}

int32_t Network_SendUDP(int32_t id, const char* host, int32_t port, int32_t buffer, int32_t size, bool withHeader)
{
    NetSlot* slot = Network_Slot(id);
    IBuffer* data = Buffer_FromIndex(buffer);
    if (slot == nullptr || data == nullptr) return -1;
    if (size < 0) size = data->GetUsedSize();
    if (size > data->m_size) return -1;
    if (withHeader && slot->socket != nullptr && slot->socket->m_reliable)
        return Rely_Send(id, host, port, buffer, size);
    vvSocket* socket = ReportingSocket(id);
    if (socket == nullptr) return -1;
    return socket->SendTo(host, port, data->m_pData, size, withHeader);
}

void Network_DispatchConnectEvent(int32_t serverId, int32_t socketId, int32_t port, int32_t otherPort,
                                  const char* address, bool connected)
{
    const NetEventField fields[] = {
        {"type", double(connected ? kNetEventConnect : kNetEventDisconnect), nullptr},
        {"id", double(serverId), nullptr},
        {"socket", double(socketId), nullptr},
        {"port", double(port), nullptr},
        {"other_port", double(otherPort), nullptr},
        {"ip", 0, address != nullptr ? address : ""},
    };
    Perform(fields, int32_t(std::size(fields)));
}

void Network_DispatchConnectResultEvent(int32_t socketId, bool succeeded)
{
    vvSocket* socket = ReportingSocket(socketId);
    const NetEventField fields[] = {
        {"type", double(kNetEventConnectResult), nullptr},
        {"socket", double(socketId), nullptr},
        {"id", double(socketId), nullptr},
        {"succeeded", succeeded ? 1.0 : 0.0, nullptr},
        {"ip", 0, socket != nullptr ? socket->m_address : ""},
        {"port", double(socket != nullptr ? socket->m_port : 0), nullptr},
    };
    Perform(fields, int32_t(std::size(fields)));
}

void Network_DispatchDataEvent(int32_t socketId, int32_t buffer, int32_t size)
{
    vvSocket* socket = ReportingSocket(socketId);
    const NetEventField fields[] = {
        {"type", double(kNetEventData), nullptr},
        {"id", double(socketId), nullptr},
        {"buffer", double(buffer), nullptr},
        {"size", double(size), nullptr},
        {"ip", 0, socket != nullptr ? socket->m_address : ""},
        {"port", double(socket != nullptr ? socket->m_port : 0), nullptr},
    };
    Perform(fields, int32_t(std::size(fields)));
}
