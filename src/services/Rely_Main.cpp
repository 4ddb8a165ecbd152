#include "services/Rely_Main.h"

#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "data/Buffer_Manager.h"
#include "data/IBuffer.h"
#include "foundation/Console.h"
#include "foundation/Hashing.h"
#include "foundation/Timing.h"
#include "services/Network_Main.h"
#include "services/vvSocket.h"

RelyServices g_RelyServices;

namespace {

struct RelyPeer {
    std::string address;
    int32_t port = 0;
    int32_t socketId = 0;
    // The last 255 sequences received: the duplicate filter.
    uint32_t ring[kRelyRingSize] = {};
    int32_t write = 0;
    // Sequences received and not yet acknowledged, at most 254.
    std::vector<uint32_t> pending;
    int64_t lastAck = 0;
};

struct RelyQueued {
    uint32_t sequence = 0;
    int32_t buffer = -1;  // owned
    std::string address;
    int32_t port = 0;
    int32_t socketId = 0;
    int64_t sent = 0;
    int32_t resends = 0;
};

constexpr size_t kMaxPendingAcks = kRelyRingSize - 1;

std::vector<std::unique_ptr<RelyPeer>> s_peers;
std::list<RelyQueued> s_queue;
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

void Queue(int32_t socketId, const char* host, int32_t port, int32_t buffer, uint32_t sequence)
{
    if (int32_t(s_queue.size()) >= kRelyMaxQueued) {
        const RelyQueued& oldest = s_queue.front();
        g_pDebugConsole->Output("RELY: resend queue full, dropping packet %u to %s:%d\n", oldest.sequence,
                                oldest.address.c_str(), oldest.port);
        Buffer_FreeIndex(oldest.buffer);
        s_queue.pop_front();
    }
    RelyQueued record;
    record.sequence = sequence;
    record.buffer = buffer;
    record.address = host != nullptr ? host : "";
    record.port = port;
    record.socketId = socketId;
    record.sent = Timing_Time();
    s_queue.push_back(std::move(record));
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
    for (size_t i = 0; i < peer.pending.size(); ++i) Net_WriteWord(list.data() + 4 * i, peer.pending[i]);
    // Acknowledgements are not acknowledged in turn: a lost one brings the
    // data packet again, and that copy is acknowledged again.
    const int32_t packet = MakePacket(kRelyAcks, s_counter++, list.data(), int32_t(list.size()));
    Transmit(peer.socketId, peer.address.c_str(), peer.port, packet, -1);
    Buffer_FreeIndex(packet);
    peer.pending.clear();
    peer.lastAck = Timing_Time();
}

void NoteForAck(RelyPeer& peer, uint32_t sequence)
{
    for (uint32_t pending : peer.pending)
        if (pending == sequence) return;
    peer.pending.push_back(sequence);
    if (peer.pending.size() >= kMaxPendingAcks) SendAcks(peer);
}

// False for a packet already received (or from a peer beyond the bound).
bool NoteReceived(int32_t socketId, const char* sender, int32_t port, uint32_t sequence)
{
    RelyPeer* peer = FindPeer(socketId, sender, port);
    if (peer != nullptr) {
        for (uint32_t seen : peer->ring) {
            if (seen == sequence) {
                g_pDebugConsole->Output("Already received packet %d from %s:%d\n", int(sequence), sender, port);
                NoteForAck(*peer, sequence);
                return false;
            }
        }
    } else {
        if (int32_t(s_peers.size()) >= kRelyMaxPeers) {
            g_pDebugConsole->Output("RELY: too many peers, discarding packet from %s:%d\n", sender, port);
            return false;
        }
        auto created = std::make_unique<RelyPeer>();
        created->address = sender;
        created->port = port;
        created->socketId = socketId;
        created->lastAck = Timing_Time();
        peer = created.get();
        s_peers.push_back(std::move(created));
    }
    peer->ring[peer->write] = sequence;
    peer->write = (peer->write + 1) % kRelyRingSize;
    NoteForAck(*peer, sequence);
    return true;
}

void Acknowledge(uint32_t sequence)
{
    for (auto it = s_queue.begin(); it != s_queue.end(); ++it) {
        if (it->sequence == sequence) {
            Buffer_FreeIndex(it->buffer);
            s_queue.erase(it);
            return;
        }
    }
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
    Queue(socketId, host, port, packet, sequence);
    if (r < 0) return r;
    return r <= kRelyHeaderSize ? -4 : r - kRelyHeaderSize;
}

const uint8_t* Rely_Receive(int32_t socketId, const uint8_t* datagram, int32_t length, const char* sender,
                            int32_t port, int32_t* payloadLength)
{
    // The header words are read only when they are there.
    if (length < 8 || (datagram[4] != kRelyUnreliable && length < kRelyHeaderSize)) {
        g_pDebugConsole->Output("RELY: short packet from %s:%d, discarding!\n", sender, port);
        return nullptr;
    }
    if (Crc32_Bytes(datagram + 4, length - 4) != Net_ReadWord(datagram)) {
        g_pDebugConsole->Output("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", sender, port);
        return nullptr;
    }
    switch (datagram[4]) {
    case kRelyUnreliable:
        *payloadLength = length - 8;
        return datagram + 8;
    case kRelyData:
        if (!NoteReceived(socketId, sender, port, Net_ReadWord(datagram + 8))) return nullptr;
        *payloadLength = length - kRelyHeaderSize;
        return datagram + kRelyHeaderSize;
    case kRelyAcks:
        for (int32_t at = kRelyHeaderSize; at + 4 <= length; at += 4) Acknowledge(Net_ReadWord(datagram + at));
        return nullptr;
    default:
        g_pDebugConsole->Output("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", sender, port);
        return nullptr;
    }
}

void Rely_Update()
{
    const int64_t now = Timing_Time();
    for (const auto& peer : s_peers)
        if (Older(now, peer->lastAck, kRelyAckIntervalUs)) SendAcks(*peer);
    while (!s_queue.empty() && Older(now, s_queue.front().sent, kRelyResendIntervalUs)) {
        RelyQueued record = std::move(s_queue.front());
        s_queue.pop_front();
        if (record.resends >= kRelyMaxResends) {
            g_pDebugConsole->Output("RELY: packet %u to %s:%d was never acknowledged, dropping it\n", record.sequence,
                                    record.address.c_str(), record.port);
            Buffer_FreeIndex(record.buffer);
            continue;
        }
        if (Transmit(record.socketId, record.address.c_str(), record.port, record.buffer, -1) < 0) {
            Buffer_FreeIndex(record.buffer);
            continue;
        }
        record.sent = now;
        ++record.resends;
        s_queue.push_back(std::move(record));
    }
}

void Rely_Reset()
{
    for (const RelyQueued& record : s_queue) Buffer_FreeIndex(record.buffer);
    s_queue.clear();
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
