// The reliable layer over UDP: a socket switched to it sends every
// network_send_udp as a packet with a CRC-32 and a sequence number, sent
// again until the receiver acknowledges it, and checks, filters for
// duplicates and acknowledges every datagram it receives. Both ends must have
// switched it on. The layer owns its peers and its resend queue; both are
// bounded. Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kRelyHeaderSize = 12;
// Packet types.
enum : uint8_t {
    kRelyUnreliable = 0,
    kRelyData = 1,
    kRelyAcks = 2,
};
// Acknowledgements go out when the last is older than this; packets are sent
// again when their last sending is older than that.
constexpr int64_t kRelyAckIntervalUs = 1000000;
constexpr int64_t kRelyResendIntervalUs = 3000000;
constexpr int32_t kRelyRingSize = 255;
// Bounds on what the layer keeps for peers it does not control.
constexpr int32_t kRelyMaxPeers = 256;
constexpr int32_t kRelyMaxQueued = 4096;
constexpr int32_t kRelyMaxResends = 10;
// A peer quiet for longer than every resend of what it sent can take may be
// forgotten to make room for a new one: nothing of it can come back.
constexpr int64_t kRelyPeerIdleUs = (kRelyMaxResends + 2) * kRelyResendIntervalUs;

// Sends the payload reliably: the payload bytes sent, or negative.
int32_t Rely_Send(int32_t socketId, const char* host, int32_t port, int32_t buffer, int32_t size);
// The payload of a datagram (its length in *payloadLength), or null when it
// is to be dropped.
const uint8_t* Rely_Receive(int32_t socketId, const uint8_t* datagram, int32_t length, const char* sender,
                            int32_t port, int32_t* payloadLength);
// Once a step: due acknowledgements and resends.
void Rely_Update();
// Forgets every peer and queued packet (shutdown, tests).
void Rely_Reset();

// What the layer holds, for the curious and the tests.
int32_t Rely_PeerCount();
int32_t Rely_QueuedCount();
uint32_t Rely_NextSequence();

// Where the layer's datagrams go out: network_send_udp_raw by default; tests
// put a mangler between. size -1 means the buffer's used size.
struct RelyServices {
    int32_t (*transmit)(int32_t socketId, const char* host, int32_t port, int32_t buffer, int32_t size) = nullptr;
};
extern RelyServices g_RelyServices;
