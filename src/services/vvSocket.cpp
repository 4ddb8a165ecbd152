#include "services/vvSocket.h"

#include <algorithm>
#include <cstring>

#include "data/Buffer_Manager.h"
#include "data/IBuffer.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "foundation/Timing.h"
#include "platform/Platform_Clock.h"
#include "platform/Platform_Socket.h"
#include "services/Network_ConnectionLog.h"
#include "services/Network_Main.h"
#include "services/Network_Defer.h"
#include "services/Rely_Main.h"
#include "services/vvServer.h"

namespace {

// The expected length while the bytes of a header come in pieces.
constexpr int32_t kExpectHeaderRest = -2;

bool HeaderWordsAre(const uint8_t* bytes, int32_t size, uint32_t magic, uint32_t second)
{
    uint8_t start[8];
    Net_WriteWord(start, magic);
    Net_WriteWord(start + 4, second);
    return std::memcmp(bytes, start, size_t(std::min(size, 8))) == 0;
}

// True when the bytes could still become a frame or debugger header.
bool IsHeaderStart(const uint8_t* bytes, int32_t size)
{
    return HeaderWordsAre(bytes, size, kFrameMagic, kFrameHeaderSize) ||
           HeaderWordsAre(bytes, size, kDebugMagic, kDebugHeaderWord);
}

// True when a line about the socket's peer is to be written: a server's
// client's lines are summed up under a flood like its connection's.
bool Tells(const vvSocket& socket)
{
    return socket.m_acceptOrder == 0 || ConnectionLog_Line(socket.m_acceptAddress, socket.m_told);
}

uint8_t* Reallocate(uint8_t* block, int64_t size)
{
    return static_cast<uint8_t*>(MemoryManager_Realloc(block, size_t(size), __FILE__, __LINE__));
}

// Milliseconds of the connect time-out in clock microseconds.
int64_t ConnectTimeoutMicros()
{
    return int64_t(g_NetConnectTimeout) * 1000;
}

} // namespace

uint32_t Net_ReadWord(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void Net_WriteWord(uint8_t* bytes, uint32_t word)
{
    for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(word >> (8 * i));
}

void Net_WriteFrameHeader(uint8_t* bytes, uint32_t length)
{
    Net_WriteWord(bytes, kFrameMagic);
    Net_WriteWord(bytes + 4, kFrameHeaderSize);
    Net_WriteWord(bytes + 8, length);
}

void Net_WriteClientAnswer(uint8_t out[kClientAnswerSize])
{
    Net_WriteWord(out, kClientWord1);
    Net_WriteWord(out + 4, kClientWord2);
    Net_WriteWord(out + 8, uint32_t(kClientAnswerSize));
    Net_WriteWord(out + 12, 0);
}

void Net_WriteServerReply(uint8_t out[kServerReplySize])
{
    Net_WriteWord(out, kServerWord1);
    Net_WriteWord(out + 4, kServerWord2);
    Net_WriteWord(out + 8, uint32_t(kServerReplySize));
}

bool Net_IsClientAnswer(const uint8_t* bytes, int32_t size)
{
    return size >= 12 && Net_ReadWord(bytes) == kClientWord1 && Net_ReadWord(bytes + 4) == kClientWord2 &&
           Net_ReadWord(bytes + 8) == uint32_t(kClientAnswerSize);
}

bool Net_IsServerReply(const uint8_t* bytes, int32_t size)
{
    return size >= 12 && Net_ReadWord(bytes) == kServerWord1 && Net_ReadWord(bytes + 4) == kServerWord2 &&
           Net_ReadWord(bytes + 8) == uint32_t(kServerReplySize);
}

vvSocket::vvSocket(int32_t type) : m_type(type) {}

vvSocket::vvSocket(int handle, int32_t type, bool giveReceiveBuffer) : m_socket(handle), m_type(type)
{
    if (giveReceiveBuffer) AllocReceiveBuffer(kClientReceiveSize);
}

vvSocket::~vvSocket()
{
    CloseAll();
}

void vvSocket::AllocReceiveBuffer(int32_t size)
{
    FreeBuffers();
    m_pReceive = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(size), __FILE__, __LINE__, true));
    m_receiveCapacity = size;
    m_workingSize = size;
}

void vvSocket::FreeBuffers()
{
    GiveBackBoundBytes();
    MemoryManager_Free(m_pReceive);
    m_pReceive = nullptr;
    m_receiveCapacity = 0;
    MemoryManager_Free(m_pDelivery);
    m_pDelivery = nullptr;
    m_deliveryCapacity = 0;
}

bool vvSocket::GrowReceive(int64_t size)
{
    if (size <= m_receiveCapacity) return true;
    if (size > INT32_MAX) return false;
    if (m_sharesPacketBound) {
        const int64_t held = std::max<int64_t>(size - m_workingSize, 0);
        if (!Network_TakePacketBytes(this, held - m_boundHeld)) {
            if (Tells(*this)) {
                g_pDebugConsole->Output("Closing connection from %s:%d: its packet would hold %lld bytes, which "
                                        "would pass the bound of %lld bytes on what the packets of all clients hold "
                                        "together, and no other address holds more\n",
                                        m_address, m_otherPort, static_cast<long long>(size),
                                        static_cast<long long>(g_NetPacketBound));
            }
            m_peerGone = true;
            m_expected = 0;
            m_gathered = 0;
            return false;
        }
    }
    m_pReceive = Reallocate(m_pReceive, size);
    m_receiveCapacity = int32_t(size);
    return true;
}

void vvSocket::GiveBackBoundBytes()
{
    Network_TakePacketBytes(this, -m_boundHeld);
}

void vvSocket::GiveWayInPacketBound()
{
    if (Tells(*this)) {
        g_pDebugConsole->Output("Closing connection from %s:%d: its packet holds %lld bytes, the most of the address "
                                "that holds the most of the bound of %lld bytes on what the packets of all clients "
                                "hold together, and another packet needs room\n",
                                m_address, m_otherPort, static_cast<long long>(m_receiveCapacity),
                                static_cast<long long>(g_NetPacketBound));
    }
    m_expected = 0;
    m_gathered = 0;
    ShrinkReceive();
    // Its server ends it at its next look, as a connection that broke.
    Close();
    m_peerGone = true;
}

void vvSocket::ShrinkReceive()
{
    if (m_pReceive == nullptr || m_receiveCapacity <= m_workingSize || m_gathered > m_workingSize) return;
    auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(m_workingSize), __FILE__, __LINE__, true));
    if (m_gathered > 0) std::memcpy(block, m_pReceive, size_t(m_gathered));
    MemoryManager_Free(m_pReceive);
    m_pReceive = block;
    m_receiveCapacity = m_workingSize;
    GiveBackBoundBytes();
}

int32_t vvSocket::KeptBlockSize() const
{
    return std::max(m_workingSize, kClientReceiveSize);
}

int vvSocket::OpenSystemSocket()
{
    m_socket = m_type == kSocketUDP ? Sock_OpenUdp() : Sock_OpenTcp();
    return m_socket;
}

int vvSocket::Create()
{
    if (m_type != kSocketTCP && m_type != kSocketUDP) return -1;
    if (m_socket < 0) {
        m_socket = m_type == kSocketTCP ? Sock_OpenTcp() : Sock_OpenUdp();
        if (m_socket < 0) {
            g_pDebugConsole->Output("Error: Can't create socket\n");
            return -1;
        }
    }
    if (m_type == kSocketTCP) {
        int r = Sock_SetNoDelay(m_socket, true);
        if (r != 0) {
            g_pDebugConsole->Output("Error (0x%8x): Could not set socket option\n", unsigned(Sock_LastError()));
            return r;
        }
        r = Sock_SetLinger(m_socket, m_debugger, 0);
        if (r != 0) {
            g_pDebugConsole->Output("Error (0x%08x): Could not set socket option\n", unsigned(Sock_LastError()));
            return r;
        }
    }
    if (Sock_SetNonBlocking(m_socket, true) != 0) g_pDebugConsole->Output("Error: Can't put socket into ASYNC mode\n");
    return SetTimeouts(m_receiveTimeout, m_sendTimeout);
}

int vvSocket::Bind(uint32_t address, int32_t port)
{
    int r = Sock_Bind(m_socket, address, port);
    if (r == 0) return 0;
    g_pDebugConsole->Output("Error (0x%8x): Can't bind port\n", unsigned(Sock_LastError()));
    g_pDebugConsole->Output("Setting SO_REUSEADDR and retrying...");
    Sock_SetReuseAddress(m_socket, true);
    r = Sock_Bind(m_socket, address, port);
    if (r != 0) g_pDebugConsole->Output("Error (0x%8x): Can't bind port even with SO_REUSEADDR\n", unsigned(Sock_LastError()));
    return r;
}

int vvSocket::Listen(int backlog)
{
    const int r = Sock_Listen(m_socket, backlog);
    if (r != 0) g_pDebugConsole->Output("Error: Can't listen to socket\n");
    return r;
}

int vvSocket::Accept(uint32_t* address, int32_t* port)
{
    const int handle = Sock_Accept(m_socket, address, port);
    if (handle < 0) Net_LogLastError();
    return handle;
}

int vvSocket::SetTimeouts(int32_t receiveMs, int32_t sendMs)
{
    m_receiveTimeout = receiveMs;
    m_sendTimeout = sendMs;
    if (m_socket < 0) return 0;
    // To the system 0 is no limit; a full send queue is waited on for at least
    // a millisecond, as the non-blocking sends do.
    return Sock_SetTimeouts(m_socket, receiveMs, std::max(sendMs, 1));
}

int vvSocket::SetHardClose()
{
    const int r = m_socket < 0 ? -1 : Sock_SetLinger(m_socket, true, 0);
    if (r != 0) g_pDebugConsole->Output("Error (0x%08x): Could not set socket option\n", unsigned(Sock_LastError()));
    return r;
}

int32_t vvSocket::ReadPeerAddress()
{
    uint32_t address = 0;
    int32_t port = 0;
    if (Sock_PeerAddress(m_socket, &address, &port)) {
        Sock_FormatAddress(address, m_address, sizeof(m_address));
        m_otherPort = port;
    }
    return port;
}

int vvSocket::Connect(const char* host, int32_t port)
{
    uint32_t address = 0;
    if (!Net_ResolveAddress(host, &address)) return -1;
    Sock_FormatAddress(address, m_address, sizeof(m_address));
    m_port = port;
    // A socket connected before starts over: a raw connect after a login
    // neither frames nor logs in.
    m_peerGone = false;
    m_framed = false;
    m_loginRequired = false;
    m_handshakeRunning = false;
    m_state = kSocketFresh;
    m_expected = 0;
    m_gathered = 0;
    if (m_socket < 0) m_socket = Sock_OpenTcp();
    if (m_socket < 0) return -1;
    Sock_SetNoDelay(m_socket, true);
    if (Sock_SetNonBlocking(m_socket, true) != 0)
        g_pDebugConsole->Output("ioctlsocket failed with error: %ld\n", long(Sock_LastError()));
    const int r = Sock_Connect(m_socket, address, port);
    if (r < 0) {
        Close();
        return -1;
    }
    if (g_NetNonBlockingConnect) {
        m_connectPending = true;
        m_connectStart = Timing_Time();
        return 0;
    }
    const uint32_t ready = r == 0 ? kSockWritable : Sock_Wait(m_socket, false, true, g_NetConnectTimeout);
    if ((ready & (kSockWritable | kSockHungUp)) == 0) {
        g_pDebugConsole->Output("Socket timeout connecting\n");
        Close();
        return -1;
    }
    if (Sock_PendingError(m_socket) != 0) {
        Close();
        return -1;
    }
    // Back in blocking mode a send to a peer that stops reading would wait for
    // ever: it waits no longer than the socket's send time-out.
    Sock_SetNonBlocking(m_socket, false);
    SetTimeouts(m_receiveTimeout, m_sendTimeout);
    m_state = kSocketConnected;
    return 0;
}

int vvSocket::ConnectAndLogin(const char* host, int32_t port)
{
    const int r = Connect(host, port);
    if (r != 0) return r;
    m_framed = true;
    if (g_NetNonBlockingConnect) {
        m_loginRequired = true;
        return 0;
    }
    m_state = kSocketFresh;
    bool loggedIn = false;
    if (WaitRead(kLoginWaitMs, kNetGreetingSize) == kNetGreetingSize &&
        std::memcmp(m_pReceive, kNetGreeting, size_t(kNetGreetingSize)) == 0) {
        uint8_t answer[kClientAnswerSize];
        Net_WriteClientAnswer(answer);
        loggedIn = SendAll(answer, kClientAnswerSize) == kClientAnswerSize &&
                   WaitRead(kLoginWaitMs, kServerReplySize) == kServerReplySize &&
                   Net_IsServerReply(m_pReceive, kServerReplySize);
    }
    if (!loggedIn) {
        Close();
        return -1;
    }
    g_pDebugConsole->Output("Socket Connected.\n");
    m_state = kSocketConnected;
    return 0;
}

void vvSocket::PollConnect()
{
    if (m_connectPending) {
        const uint32_t ready = Sock_Wait(m_socket, false, true, 0);
        bool failed = false;
        if ((ready & (kSockWritable | kSockHungUp)) != 0) {
            // A refused connect shows as writable with its error pending; the
            // error is read (and cleared) once, so it ends the attempt now.
            failed = Sock_PendingError(m_socket) != 0;
            if (!failed) {
                m_connectPending = false;
                m_connectStart = 0;
                if (m_loginRequired) {
                    m_handshakeState = 0;
                    m_handshakeRunning = true;
                } else {
                    m_state = kSocketConnected;
                    Network_DispatchConnectResultEvent(m_slot, true);
                    return;
                }
            }
        } else {
            failed = Timing_Time() - m_connectStart > ConnectTimeoutMicros();
        }
        if (failed) {
            m_connectStart = 0;
            m_connectPending = false;
            Close();
            Network_DispatchConnectResultEvent(m_slot, false);
            return;
        }
    }
    if (m_handshakeRunning) {
        const int r = Handshake();
        if (r == 2) {
            m_handshakeRunning = false;
            m_state = kSocketConnected;
            Network_DispatchConnectResultEvent(m_slot, true);
        } else if (r == 0) {
            Close();
            m_connectPending = false;
            m_handshakeRunning = false;
            Network_DispatchConnectResultEvent(m_slot, false);
        }
    }
}

int vvSocket::Handshake()
{
    const int64_t now = Timing_Time();
    const bool expired = now - m_handshakeStart > ConnectTimeoutMicros();
    // A step is taken every frame while the login waits: its lines are
    // summed up past the first of each second.
    switch (m_handshakeState) {
    case 0:
        m_handshakeStart = now;
        if (ConnectionLog_ConnectLine()) g_pDebugConsole->Output("handshake start %lld\n", static_cast<long long>(m_handshakeStart));
        m_handshakeState = 1;
        return 1;
    case 1: {
        const int32_t n = Available();
        if (ConnectionLog_ConnectLine()) g_pDebugConsole->Output("handshake wait1 peek %d\n", n);
        if (RefusedByPeer(n)) {
            Close();
            return 0;
        }
        if (expired && n == 0) {
            if (ConnectionLog_ConnectLine()) {
                g_pDebugConsole->Output("handshake wait1 time_expired %lld %lld\n",
                                        static_cast<long long>(m_handshakeStart), static_cast<long long>(now));
            }
            Close();
            return 0;
        }
        if (!expired && n < kNetGreetingSize) {
            if (ConnectionLog_ConnectLine()) g_pDebugConsole->Output("handshake wait1 %d < %d\n", n, kNetGreetingSize);
            return 1;
        }
        if (n != kNetGreetingSize) {
            Close();
            return 0;
        }
        const int32_t read = ReadAvailable(kNetGreetingSize);
        if (ConnectionLog_ConnectLine()) g_pDebugConsole->Output("handshake wait1 read %d\n", read);
        uint8_t answer[kClientAnswerSize];
        Net_WriteClientAnswer(answer);
        if (read < kNetGreetingSize || std::memcmp(m_pReceive, kNetGreeting, size_t(kNetGreetingSize)) != 0 ||
            SendAll(answer, kClientAnswerSize) != kClientAnswerSize) {
            Close();
            return 0;
        }
        m_handshakeStart = now;
        m_handshakeState = 3;
        return 1;
    }
    case 3: {
        const int32_t n = Available();
        if (ConnectionLog_ConnectLine()) g_pDebugConsole->Output("handshake wait2 peek %d\n", n);
        // A partial reply that never completes ends with the time-out too.
        if (RefusedByPeer(n) || (expired && n < kServerReplySize)) {
            Close();
            return 0;
        }
        // What follows the reply (a packet the server sent at once) stays
        // pending for the packet reader.
        if (n < kServerReplySize) return 1;
        if (ReadAvailable(kServerReplySize) == kServerReplySize && Net_IsServerReply(m_pReceive, kServerReplySize)) {
            if (ConnectionLog_ConnectLine()) g_pDebugConsole->Output("Socket Connected.\n");
            return 2;
        }
        Close();
        return 0;
    }
    default:
        return 1;
    }
}

bool vvSocket::RefusedByPeer(int32_t pending) const
{
    if (pending == 0) return ClosedByPeer();
    uint8_t head[kNetRefusalSize];
    return pending >= kNetRefusalSize && Sock_Peek(m_socket, head, kNetRefusalSize) == kNetRefusalSize &&
           std::memcmp(head, kNetRefusal, size_t(kNetRefusalSize)) == 0;
}

int32_t vvSocket::Available() const
{
    return Sock_Pending(m_socket);
}

int32_t vvSocket::Receive(void* block, int32_t size)
{
    return Sock_Receive(m_socket, block, size);
}

int32_t vvSocket::ReceiveFrom(void* block, int32_t size)
{
    uint32_t address = 0;
    int32_t port = 0;
    const int32_t r = Sock_ReceiveFrom(m_socket, block, size, &address, &port);
    if (r >= 0) {
        Sock_FormatAddress(address, m_address, sizeof(m_address));
        m_port = port;
    }
    return r;
}

int32_t vvSocket::ReadAvailable(int32_t count)
{
    if (m_pReceive == nullptr || count <= 0 || !GrowReceive(count)) return 0;
    int32_t total = 0;
    while (total < count && Available() > 0) {
        const int32_t r = Receive(m_pReceive + total, count - total);
        if (r <= 0) break;
        total += r;
    }
    return total;
}

int32_t vvSocket::WaitRead(int32_t ms, int32_t count)
{
    if (m_pReceive == nullptr || count <= 0 || !GrowReceive(count)) return 0;
    const int64_t start = Timing_Time();
    int32_t total = 0;
    for (;;) {
        while (total < count && Available() > 0) {
            const int32_t r = Receive(m_pReceive + total, count - total);
            if (r <= 0) break;
            total += r;
        }
        if (total >= count) break;
        // The server's bye ends the wait: its refusal is all that comes.
        if (total >= kNetRefusalSize && std::memcmp(m_pReceive, kNetRefusal, size_t(kNetRefusalSize)) == 0) break;
        // A server of this game may be the peer: it must get to accept and answer.
        Network_PollServers();
        if (m_socket < 0 || Timing_Time() - start > int64_t(ms) * 1000) break;
        // A peer that closed sends nothing more.
        if (ClosedByPeer()) break;
        Platform_Sleep(1);
    }
    return total;
}

bool vvSocket::ParseHeader()
{
    const uint32_t magic = Net_ReadWord(m_pReceive);
    const uint32_t second = Net_ReadWord(m_pReceive + 4);
    const uint32_t length = Net_ReadWord(m_pReceive + 8);
    uint64_t total = 0;
    if (magic == kFrameMagic && second == kFrameHeaderSize) {
        total = uint64_t(length) + kFrameHeaderSize;
    } else if (magic == kDebugMagic && second == kDebugHeaderWord) {
        total = length;
        if (total < kFrameHeaderSize) {
            FailConnection("announced packet length", total);
            return false;
        }
    } else {
        m_expected = -1;
        return true;
    }
    // The buffer grows as the packet's bytes arrive, not to what the header
    // announces: an announcement alone costs the peer nothing.
    if (total > uint64_t(m_packetLimit)) {
        FailConnection("announced packet length", total);
        return false;
    }
    m_expected = int32_t(total);
    return true;
}

void vvSocket::FailConnection(const char* why, uint64_t length)
{
    // A server's client has its server's port for its own: the peer is named
    // by the other.
    const int32_t peerPort = m_acceptOrder != 0 ? m_otherPort : m_port;
    if (Tells(*this)) {
        g_pDebugConsole->Output("Closing connection from %s:%d: %s %llu is over the limit of %lld\n", m_address,
                                peerPort, why, static_cast<unsigned long long>(length),
                                static_cast<long long>(m_packetLimit));
    }
    m_peerGone = true;
    m_expected = 0;
    m_gathered = 0;
}

bool vvSocket::ReadHeader()
{
    // The receive itself says whether anything is pending: it never waits.
    const int32_t r = Receive(m_pReceive, int32_t(kFrameHeaderSize));
    if (r <= 0) return false;
    m_gathered = r;
    m_packetStart = Timing_Time();
    if (r < int32_t(kFrameHeaderSize)) {
        m_expected = m_framed && IsHeaderStart(m_pReceive, r) ? kExpectHeaderRest : -1;
        return true;
    }
    return ParseHeader();
}

bool vvSocket::ReadPackets(vvServer* server)
{
    if (m_pReceive == nullptr || m_peerGone || m_socket < 0) return false;
    NetworkDeferScope defer;
    const bool outerRead = m_reading;
    m_reading = true;
    const bool result = ReadLook(server, defer);
    m_reading = outerRead;
    // A large packet's buffer is given back once it has been handed on (a
    // socket destroyed meanwhile has none left).
    ShrinkReceive();
    return result;
}

bool vvSocket::ReadAnswer(vvServer* server)
{
    const int32_t r = Receive(m_pReceive + m_gathered, kClientAnswerSize - m_gathered);
    if (r <= 0) return false;
    if (m_gathered == 0) m_packetStart = Timing_Time();
    m_gathered += r;
    // The first three words are fixed; the fourth is not read. Bytes that
    // cannot begin an answer are judged as soon as they come, and an answer
    // that comes in pieces is gathered until it is whole (its client's
    // time-outs end a wait for the rest).
    uint8_t answer[kClientAnswerSize];
    Net_WriteClientAnswer(answer);
    const int32_t fixed = std::min(m_gathered, kClientAnswerSize - 4);
    if (std::memcmp(m_pReceive, answer, size_t(fixed)) == 0 && m_gathered < kClientAnswerSize) return true;
    FlushRaw(server);
    return true;
}

bool vvSocket::ReadLook(vvServer* server, const NetworkDeferScope& defer)
{
    bool result = false;
    // What the client sent behind its answer stays in the stream, to be read
    // below as its first packets once it has logged in.
    if (m_state == kSocketAwaitingAnswer && server != nullptr) {
        result = ReadAnswer(server);
        if (!result || defer.Doomed(this) || m_peerGone || m_state == kSocketAwaitingAnswer) return result;
    }
    int32_t handedOn = 0;
    int32_t budget = kBytesPerLook;
    while (handedOn < kPacketsPerLook) {
        if (m_expected == 0) {
            if (budget < int32_t(kFrameHeaderSize) || !ReadHeader()) break;
            budget -= m_gathered;
            result = true;
        }
        if (m_peerGone) return false;
        const bool whole = m_expected > 0 && m_gathered >= m_expected;
        if (!whole) {
            if (budget <= 0) break;
            // Doubling, and for a packet no further than its length.
            const int64_t grown = m_expected > 0 ? std::min<int64_t>(int64_t(m_receiveCapacity) * 2, m_expected)
                                                 : int64_t(m_receiveCapacity) * 2;
            if (m_gathered >= m_receiveCapacity && !GrowReceive(grown)) {
                if (m_peerGone) return false;
                break;
            }
            const int32_t want = m_expected == kExpectHeaderRest ? int32_t(kFrameHeaderSize) - m_gathered
                                 : m_expected > 0 ? std::min(m_expected, m_receiveCapacity) - m_gathered
                                                  : m_receiveCapacity - m_gathered;
            const int32_t r = Receive(m_pReceive + m_gathered, std::min(want, budget));
            if (r <= 0) break;
            m_gathered += r;
            budget -= r;
            result = true;
            if (m_expected == kExpectHeaderRest) {
                if (m_gathered < int32_t(kFrameHeaderSize)) {
                    if (!IsHeaderStart(m_pReceive, m_gathered)) m_expected = -1;
                    continue;
                }
                if (!ParseHeader()) return false;
            }
        }
        if (m_expected > 0 && m_gathered >= m_expected) {
            const int32_t size = m_gathered;
            m_expected = 0;
            m_gathered = 0;
            ++handedOn;
            HandOn(server, size);
            if (defer.Doomed(this) || m_peerGone) return result;
        }
        // Raw data fills the buffer before it is handed on; it doubles only
        // up to the packet limit.
        if (m_expected < 0 && m_expected != kExpectHeaderRest && m_gathered >= m_receiveCapacity &&
            int64_t(m_receiveCapacity) * 2 > m_packetLimit)
            break;
    }
    // Raw data is handed on once a look, as one chunk of what came; a look
    // that began it handed on fewer packets than the bound.
    if (m_expected < 1 && m_expected != kExpectHeaderRest && m_gathered > 0) FlushRaw(server);
    return result;
}

void vvSocket::HandOn(vvServer* server, int32_t size)
{
    if (server != nullptr) server->OnPacket(this, m_pReceive, size);
    else DeliverData(size, m_pReceive);
}

void vvSocket::FlushRaw(vvServer* server)
{
    const int32_t size = m_gathered;
    m_expected = 0;
    m_gathered = 0;
    HandOn(server, size);
}

void vvSocket::ReadDatagrams()
{
    NetworkDeferScope defer;
    int32_t budget = kBytesPerLook;
    for (int32_t taken = 0; taken < kPacketsPerLook && budget > 0; ++taken) {
        const int32_t pending = Available();
        if (pending > m_receiveCapacity && !GrowReceive(int64_t(pending) + 32768)) return;
        // An empty datagram shows as nothing pending but is still queued:
        // readiness, not the count, says whether one waits.
        if ((Sock_Wait(m_socket, true, false, 0) & kSockReadable) == 0) return;
        const int32_t r = ReceiveFrom(m_pReceive, m_receiveCapacity);
        if (r < 0) return;
        if (r == 0) continue;
        budget -= r;
        if (m_reliable) {
            int32_t length = 0;
            const uint8_t* payload = Rely_Receive(m_slot, m_pReceive, r, m_address, m_port, &length);
            if (payload != nullptr) DeliverData(length, payload);
        } else {
            DeliverData(r, m_pReceive);
        }
        if (defer.Doomed(this) || m_socket < 0) return;
    }
}

void vvSocket::DeliverData(int32_t size, const uint8_t* packet)
{
    if (Network_DebugDump()) {
        g_pDebugConsole->Output("RCV : ");
        Net_HexDump(g_pDebugConsole, packet, size);
    }
    if (size > m_deliveryCapacity) {
        m_pDelivery = Reallocate(m_pDelivery, size);
        m_deliveryCapacity = size;
    }
    if (size > 0) std::memmove(m_pDelivery, packet, size_t(size));
    const uint8_t* payload = m_pDelivery;
    int32_t length = size;
    // A header is stripped only when the packet holds all it announces.
    if (size >= int32_t(kFrameHeaderSize) && Net_ReadWord(m_pDelivery) == kFrameMagic &&
        Net_ReadWord(m_pDelivery + 4) == kFrameHeaderSize &&
        Net_ReadWord(m_pDelivery + 8) <= uint32_t(size) - kFrameHeaderSize) {
        payload = m_pDelivery + kFrameHeaderSize;
        length = int32_t(Net_ReadWord(m_pDelivery + 8));
    }
    const int32_t index = Buffer_Create(length, eBuffer_Fixed, 1);
    IBuffer* buffer = Buffer_FromIndex(index);
    if (buffer == nullptr) return;
    if (length > 0) std::memcpy(buffer->m_pData, payload, size_t(length));
    buffer->m_usedSize = length;
    Network_DispatchDataEvent(m_slot, index, length);
    // The game may have deleted the buffer itself during the event.
    if (Buffer_FromIndex(index) == buffer) Buffer_FreeIndex(index);
    // The copy is not needed past its event: a large one is not kept.
    if (m_deliveryCapacity > KeptBlockSize()) {
        MemoryManager_Free(m_pDelivery);
        m_pDelivery = nullptr;
        m_deliveryCapacity = 0;
    }
}

bool vvSocket::PeerGone()
{
    if (m_peerGone) return true;
    if (m_socket < 0 || m_type == kSocketUDP || m_type == 4 || m_state != kSocketConnected) return false;
    m_peerGone = ClosedByPeer();
    return m_peerGone;
}

bool vvSocket::ClosedByPeer() const
{
    // Readiness first, then the count: bytes that arrive between the two
    // looks make the count non-zero, never the other way round.
    const uint32_t ready = Sock_Wait(m_socket, true, false, 0);
    return (ready & (kSockReadable | kSockHungUp)) != 0 && Available() == 0;
}

int32_t vvSocket::SendAll(const uint8_t* bytes, int32_t length)
{
    if (m_socket < 0) return -1;
    int32_t total = 0;
    while (total < length) {
        const int32_t r = Sock_Send(m_socket, bytes + total, length - total);
        if (r > 0) {
            total += r;
            continue;
        }
        // A full send queue is waited on, so that a frame never goes out in part.
        if (r < 0 && Sock_LastError() == kSockErrWouldBlock &&
            (Sock_Wait(m_socket, false, true, std::max(m_sendTimeout, 1)) & kSockWritable) != 0)
            continue;
        break;
    }
    return total > 0 || length == 0 ? total : -1;
}

int32_t vvSocket::SendPacket(const uint8_t* payload, int32_t length)
{
    if (Network_DebugDump()) {
        g_pDebugConsole->Output("WRI : ");
        Net_HexDump(g_pDebugConsole, payload, length);
    }
    const int32_t total = length + int32_t(kFrameHeaderSize);
    m_pSend = Reallocate(m_pSend, total);
    m_sendSize = total;
    Net_WriteFrameHeader(m_pSend, uint32_t(length));
    if (length > 0) std::memcpy(m_pSend + kFrameHeaderSize, payload, size_t(length));
    const int32_t sent = SendAll(m_pSend, total);
    ReleaseLargeSend();
    if (sent < 0 || sent == total) return sent;
    // The header announced the whole payload: after a part of it the peer
    // would read the next frame's start as data. The stream ends here; a
    // server notices its client has gone, a socket of the game's own is closed.
    if (Tells(*this)) {
        g_pDebugConsole->Output("Closing connection to %s:%d: a packet of %d bytes could not be sent whole (%d went "
                                "out)\n",
                                m_address, m_port, total, sent);
    }
    Close();
    m_peerGone = true;
    return -1;
}

void vvSocket::ReleaseLargeSend()
{
    if (m_sendSize <= KeptBlockSize()) return;
    MemoryManager_Free(m_pSend);
    m_pSend = nullptr;
    m_sendSize = 0;
}

int32_t vvSocket::Send(const uint8_t* bytes, int32_t length)
{
    return SendAll(bytes, length);
}

int32_t vvSocket::SendTo(const char* host, int32_t port, const uint8_t* bytes, int32_t length, bool withHeader)
{
    uint32_t address = 0;
    if (!Net_ResolveAddress(host, &address)) return -1;
    m_port = port;
    const int32_t header = withHeader ? int32_t(kFrameHeaderSize) : 0;
    const int32_t total = length + header;
    m_pSend = Reallocate(m_pSend, std::max(total, 1));
    m_sendSize = total;
    if (withHeader) Net_WriteFrameHeader(m_pSend, uint32_t(length));
    if (length > 0) std::memcpy(m_pSend + header, bytes, size_t(length));
    const int32_t r = Sock_SendTo(m_socket, m_pSend, total, address, port);
    ReleaseLargeSend();
    if (r < 0) return -2;
    if (r < total) return -3;
    return total;
}

int32_t vvSocket::SendBroadcast(int32_t port, const uint8_t* bytes, int32_t length)
{
    if (m_broadcastSocket < 0) {
        m_broadcastSocket = Sock_OpenUdp();
        if (m_broadcastSocket < 0) return -1;
        if (Sock_SetBroadcast(m_broadcastSocket, true) != 0) {
            Sock_Close(m_broadcastSocket);
            m_broadcastSocket = -1;
            return -1;
        }
    }
    const int32_t r = Sock_SendTo(m_broadcastSocket, bytes, length, 0xffffffffu, port);
    if (r < 0) return -2;
    return r < length ? -3 : 0;
}

int vvSocket::Close()
{
    if (m_socket < 0) return -1;
    const int r = Sock_Close(m_socket);
    m_socket = -1;
    return r;
}

void vvSocket::CloseAll()
{
    FreeBuffers();
    MemoryManager_Free(m_pSend);
    m_pSend = nullptr;
    m_sendSize = 0;
    delete m_pReplyBuffer;
    m_pReplyBuffer = nullptr;
    Close();
    if (m_broadcastSocket >= 0) Sock_Close(m_broadcastSocket);
    m_broadcastSocket = -1;
}
