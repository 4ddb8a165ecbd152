#include "services/Rely_Main.h"

#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/Buffer_Manager.h"
#include "data/IBuffer.h"
#include "foundation/Console.h"
#include "foundation/Hashing.h"
#include "foundation/Timing.h"
#include "platform/Platform_Socket.h"
#include "services/Network_ConnectionLog.h"
#include "services/Network_Main.h"
#include "services/vvSocket.h"

RelyServices g_RelyServices;

namespace {

// Whether a line about what the sender sent is to be written: any sender can
// send datagrams by the thousand, so its lines are summed up with the
// servers' under a flood (the first of each second are written).
bool Told(const char* sender)
{
    uint32_t address = 0;
    if (!Sock_ParseDottedQuad(sender, &address)) address = 0;
    return ConnectionLog_Line(address, true);
}

// A packet received: its number and its CRC. A resent packet is the same
// bytes, so a number seen again with other bytes is not a copy.
struct RelySeen {
    uint32_t sequence = 0;
    uint32_t crc = 0;
};

// A sequence waiting for its acknowledgement, and whether it named data
// (an acknowledgement that answers only acknowledgements is not answered).
struct RelyPending {
    uint32_t sequence = 0;
    bool data = false;
};

struct RelyPeer {
    std::string address;
    int32_t port = 0;
    int32_t socketId = 0;
    // The last 255 packets received: the duplicate filter.
    RelySeen ring[kRelyRingSize] = {};
    int32_t write = 0;
    int32_t filled = 0;
    uint32_t highest = 0;
    // Received and not yet acknowledged, at most 254.
    std::vector<RelyPending> pending;
    int64_t lastAck = 0;
    int64_t lastHeard = 0;
};

struct RelyQueued {
    uint32_t sequence = 0;
    int32_t buffer = -1;  // owned
    std::string address;
    int32_t port = 0;
    int32_t socketId = 0;
    int64_t sent = 0;
    int32_t resends = 0;
    bool data = false;
};

constexpr size_t kMaxPendingAcks = kRelyRingSize - 1;

std::vector<std::unique_ptr<RelyPeer>> s_peers;
// Oldest sending first; the index finds a record by its sequence.
std::list<RelyQueued> s_queue;
std::unordered_map<uint32_t, std::list<RelyQueued>::iterator> s_queueIndex;
uint32_t s_counter = 1;

bool Older(int64_t now, int64_t then, int64_t interval)
{
    return float(double(now - then) / 1000000.0) > float(double(interval) / 1000000.0);
}

int32_t Transmit(int32_t socketId, const char* host, int32_t port, int32_t buffer, int32_t size)
{
    if (g_RelyServices.transmit != nullptr) return g_RelyServices.transmit(socketId, host, port, buffer, size);
    return Network_SendUDP(socketId, host, port, buffer, size, false);
}

// A new buffer holding the whole packet, its CRC in place.
int32_t MakePacket(uint8_t type, uint32_t sequence, const uint8_t* body, int32_t size)
{
    const int32_t total = size + kRelyHeaderSize;
    const int32_t index = Buffer_Create(total, eBuffer_Fast, 1);
    IBuffer* packet = Buffer_FromIndex(index);
    if (packet == nullptr) return -1;
    uint8_t* bytes = packet->m_pData;
    std::memset(bytes, 0, kRelyHeaderSize);
    bytes[4] = type;
    Net_WriteWord(bytes + 8, sequence);
    if (size > 0) std::memcpy(bytes + kRelyHeaderSize, body, size_t(size));
    Net_WriteWord(bytes, Crc32_Bytes(bytes + 4, total - 4));
    packet->m_usedSize = total;
    return index;
}

void FreeQueued(std::list<RelyQueued>::iterator record)
{
    Buffer_FreeIndex(record->buffer);
    s_queueIndex.erase(record->sequence);
    s_queue.erase(record);
}

void Queue(int32_t socketId, const char* host, int32_t port, int32_t buffer, uint32_t sequence, bool data)
{
    if (int32_t(s_queue.size()) >= kRelyMaxQueued) {
        const RelyQueued& oldest = s_queue.front();
        if (Told(oldest.address.c_str()))
            g_pDebugConsole->Output("RELY: resend queue full, dropping packet %u to %s:%d\n", oldest.sequence,
                                    oldest.address.c_str(), oldest.port);
        FreeQueued(s_queue.begin());
    }
    RelyQueued record;
    record.sequence = sequence;
    record.buffer = buffer;
    record.address = host != nullptr ? host : "";
    record.port = port;
    record.socketId = socketId;
    record.sent = Timing_Time();
    record.data = data;
    s_queue.push_back(std::move(record));
    s_queueIndex[sequence] = std::prev(s_queue.end());
}

RelyPeer* FindPeer(int32_t socketId, const char* sender, int32_t port)
{
    for (const auto& peer : s_peers)
        if (peer->socketId == socketId && peer->port == port && peer->address == sender) return peer.get();
    return nullptr;
}

void SendAcks(RelyPeer& peer)
{
    if (peer.pending.empty()) return;
    std::vector<uint8_t> list(peer.pending.size() * 4);
    bool answersData = false;
    for (size_t i = 0; i < peer.pending.size(); ++i) {
        Net_WriteWord(list.data() + 4 * i, peer.pending[i].sequence);
        answersData = answersData || peer.pending[i].data;
    }
    const uint32_t sequence = s_counter++;
    const int32_t packet = MakePacket(kRelyAcks, sequence, list.data(), int32_t(list.size()));
    Transmit(peer.socketId, peer.address.c_str(), peer.port, packet, -1);
    // An acknowledgement of data is sent again until it is answered, since a
    // copy of the data is not acknowledged twice. One that answers only
    // acknowledgements goes once, so that the exchange comes to an end.
    if (answersData) Queue(peer.socketId, peer.address.c_str(), peer.port, packet, sequence, false);
    else Buffer_FreeIndex(packet);
    peer.pending.clear();
    peer.lastAck = Timing_Time();
}

void NoteForAck(RelyPeer& peer, const RelyPending& received)
{
    for (const RelyPending& pending : peer.pending)
        if (pending.sequence == received.sequence) return;
    peer.pending.push_back(received);
    if (peer.pending.size() >= kMaxPendingAcks) SendAcks(peer);
}

// A peer record for a new sender, or null when the bound is reached and no
// peer has been quiet long enough to give way.
RelyPeer* MakePeer(int32_t socketId, const char* sender, int32_t port)
{
    const int64_t now = Timing_Time();
    if (int32_t(s_peers.size()) >= kRelyMaxPeers) {
        auto quietest = s_peers.begin();
        for (auto it = s_peers.begin(); it != s_peers.end(); ++it)
            if ((*it)->lastHeard < (*quietest)->lastHeard) quietest = it;
        if (now - (*quietest)->lastHeard <= kRelyPeerIdleUs) {
            if (Told(sender)) g_pDebugConsole->Output("RELY: too many peers, discarding packet from %s:%d\n", sender, port);
            return nullptr;
        }
        SendAcks(**quietest);
        s_peers.erase(quietest);
    }
    auto created = std::make_unique<RelyPeer>();
    created->address = sender;
    created->port = port;
    created->socketId = socketId;
    created->lastAck = now;
    s_peers.push_back(std::move(created));
    return s_peers.back().get();
}

// True when the packet shows that the peer has started over: a number it
// used before on other bytes, or a number behind everything the filter
// remembers and further back than the filter reaches.
bool StartedOver(const RelyPeer& peer, const RelySeen& packet)
{
    if (peer.filled == 0) return false;
    uint32_t lowest = UINT32_MAX;
    for (int32_t i = 0; i < peer.filled; ++i) {
        if (peer.ring[i].sequence == packet.sequence) return peer.ring[i].crc != packet.crc;
        if (peer.ring[i].sequence < lowest) lowest = peer.ring[i].sequence;
    }
    return packet.sequence < lowest && peer.highest - packet.sequence > uint32_t(kRelyRingSize);
}

bool IsCopy(const RelyPeer& peer, const RelySeen& packet)
{
    for (int32_t i = 0; i < peer.filled; ++i)
        if (peer.ring[i].sequence == packet.sequence && peer.ring[i].crc == packet.crc) return true;
    return false;
}

// Takes a received packet into the peer's filter and its acknowledgements to
// send; false for a copy of one taken before (not acknowledged again: only
// what is delivered is) or for a sender beyond the bound.
bool NoteReceived(int32_t socketId, const char* sender, int32_t port, const RelySeen& packet, bool data)
{
    RelyPeer* peer = FindPeer(socketId, sender, port);
    if (peer != nullptr && IsCopy(*peer, packet)) {
        if (Told(sender))
            g_pDebugConsole->Output("Already received packet %d from %s:%d\n", int(packet.sequence), sender, port);
        return false;
    }
    if (peer != nullptr && StartedOver(*peer, packet)) {
        // What the filter and the acknowledgements held belongs to the run
        // that ended: its numbers name other packets now.
        if (Told(sender)) g_pDebugConsole->Output("RELY: %s:%d has started over\n", sender, port);
        peer->write = 0;
        peer->filled = 0;
        peer->highest = 0;
        peer->pending.clear();
    }
    if (peer == nullptr) peer = MakePeer(socketId, sender, port);
    if (peer == nullptr) return false;
    peer->lastHeard = Timing_Time();
    peer->ring[peer->write] = packet;
    peer->write = (peer->write + 1) % kRelyRingSize;
    if (peer->filled < kRelyRingSize) ++peer->filled;
    if (packet.sequence > peer->highest) peer->highest = packet.sequence;
    NoteForAck(*peer, {packet.sequence, data});
    return true;
}

// Removes the queued packet of that sequence; true when it was data.
bool Acknowledge(uint32_t sequence)
{
    const auto found = s_queueIndex.find(sequence);
    if (found == s_queueIndex.end()) return false;
    const bool data = found->second->data;
    FreeQueued(found->second);
    return data;
}

} // namespace

int32_t Rely_Send(int32_t socketId, const char* host, int32_t port, int32_t buffer, int32_t size)
{
    IBuffer* source = Buffer_FromIndex(buffer);
    if (source == nullptr || size < 0 || size > source->m_size) return -1;
    const uint32_t sequence = s_counter++;
    const int32_t packet = MakePacket(kRelyData, sequence, source->m_pData, size);
    if (packet < 0) return -1;
    const int32_t r = Transmit(socketId, host, port, packet, size + kRelyHeaderSize);
    Queue(socketId, host, port, packet, sequence, true);
    if (r < 0) return r;
    return r <= kRelyHeaderSize ? -4 : r - kRelyHeaderSize;
}

const uint8_t* Rely_Receive(int32_t socketId, const uint8_t* datagram, int32_t length, const char* sender,
                            int32_t port, int32_t* payloadLength)
{
    // The header words are read only when they are there.
    if (length < 8 || (datagram[4] != kRelyUnreliable && length < kRelyHeaderSize)) {
        if (Told(sender)) g_pDebugConsole->Output("RELY: short packet from %s:%d, discarding!\n", sender, port);
        return nullptr;
    }
    const uint32_t crc = Net_ReadWord(datagram);
    if (Crc32_Bytes(datagram + 4, length - 4) != crc) {
        if (Told(sender))
            g_pDebugConsole->Output("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", sender,
                                    port);
        return nullptr;
    }
    switch (datagram[4]) {
    case kRelyUnreliable:
        *payloadLength = length - 8;
        return datagram + 8;
    case kRelyData:
        if (!NoteReceived(socketId, sender, port, {Net_ReadWord(datagram + 8), crc}, true)) return nullptr;
        *payloadLength = length - kRelyHeaderSize;
        return datagram + kRelyHeaderSize;
    case kRelyAcks: {
        const RelySeen packet{Net_ReadWord(datagram + 8), crc};
        RelyPeer* peer = FindPeer(socketId, sender, port);
        if (peer != nullptr && IsCopy(*peer, packet)) {
            // Its answer goes once and may have been lost. Answering a copy
            // again claims nothing for the game: it carried no data.
            if (Told(sender))
                g_pDebugConsole->Output("Already received packet %d from %s:%d\n", int(packet.sequence), sender, port);
            NoteForAck(*peer, {packet.sequence, false});
            return nullptr;
        }
        bool answeredData = false;
        for (int32_t at = kRelyHeaderSize; at + 4 <= length; at += 4)
            answeredData = Acknowledge(Net_ReadWord(datagram + at)) || answeredData;
        // Only an acknowledgement of data is itself acknowledged.
        if (answeredData) NoteReceived(socketId, sender, port, packet, false);
        return nullptr;
    }
    default:
        if (Told(sender))
            g_pDebugConsole->Output("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", sender, port);
        return nullptr;
    }
}

void Rely_Update()
{
    // A flood of datagrams that stops is still summed up.
    ConnectionLog_Flush();
    const int64_t now = Timing_Time();
    for (const auto& peer : s_peers)
        if (Older(now, peer->lastAck, kRelyAckIntervalUs)) SendAcks(*peer);
    while (!s_queue.empty() && Older(now, s_queue.front().sent, kRelyResendIntervalUs)) {
        const auto record = s_queue.begin();
        if (record->resends >= kRelyMaxResends) {
            if (Told(record->address.c_str()))
                g_pDebugConsole->Output("RELY: packet %u to %s:%d was never acknowledged, dropping it\n",
                                        record->sequence, record->address.c_str(), record->port);
            FreeQueued(record);
            continue;
        }
        if (Transmit(record->socketId, record->address.c_str(), record->port, record->buffer, -1) < 0) {
            FreeQueued(record);
            continue;
        }
        record->sent = now;
        ++record->resends;
        // Moved, not copied: the index keeps pointing at it.
        s_queue.splice(s_queue.end(), s_queue, record);
    }
}

void Rely_Reset()
{
    for (const RelyQueued& record : s_queue) Buffer_FreeIndex(record.buffer);
    s_queue.clear();
    s_queueIndex.clear();
    s_peers.clear();
    s_counter = 1;
}

int32_t Rely_PeerCount()
{
    return int32_t(s_peers.size());
}

int32_t Rely_QueuedCount()
{
    return int32_t(s_queue.size());
}

uint32_t Rely_NextSequence()
{
    return s_counter;
}
