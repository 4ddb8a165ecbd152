// One socket of the game's networking: the system socket, the buffers in which
// a TCP stream is cut into packets, the client side of the login, and the
// wire formats every framed connection shares. A socket is owned by its entry
// of the network table (or by a server, for its listening socket). Everything
// a peer sends is untrusted: announced lengths are checked against the
// socket's packet limit before anything is allocated for them. Main thread only.
#pragma once

#include <cstdint>

class IBuffer;
class NetworkDeferScope;
class vvServer;

// Socket types.
enum : int32_t {
    kSocketTCP = 0,
    kSocketUDP = 1,
    kSocketBluetooth = 2,
};

// Socket states.
enum : int32_t {
    kSocketFresh = 0,
    kSocketAwaitingAnswer = 1,  // a server's client that was greeted
    kSocketConnected = 2,
    kSocketDisconnected = 3,
};

// Wire formats: a frame is this 12-byte header, then the payload.
constexpr uint32_t kFrameMagic = 0xdeadc0de;
constexpr uint32_t kFrameHeaderSize = 12;
constexpr uint32_t kDebugMagic = 0xbe11c0de;
constexpr uint32_t kDebugHeaderWord = 44;
// The greeting with its NUL, and the refusal without one.
constexpr char kNetGreeting[] = "FG:Dozodi-Connect";
constexpr int32_t kNetGreetingSize = 18;
constexpr char kNetRefusal[] = "FG:BYE";
constexpr int32_t kNetRefusalSize = 6;
// The login words. Neither answer may begin like a frame or debugger header,
// so that a reader that meets one by mistake cannot take it for a packet.
constexpr uint32_t kClientWord1 = 0xa11ce0de;
constexpr uint32_t kClientWord2 = 0x00000001;
constexpr uint32_t kServerWord1 = 0xb0bc0de5;
constexpr uint32_t kServerWord2 = 0x00000002;
constexpr int32_t kClientAnswerSize = 16;
constexpr int32_t kServerReplySize = 12;

// Receive buffers of sockets made by the game and of a server's clients.
constexpr int32_t kSocketReceiveSize = 65536;
constexpr int32_t kClientReceiveSize = 4096;
// The largest packet a socket takes in unless told otherwise.
constexpr int64_t kDefaultPacketLimit = 16 * 1024 * 1024;
// The blocking login's wait for each answer, in milliseconds.
constexpr int32_t kLoginWaitMs = 5000;
// What one look at a socket reads and hands on at most: a peer that always
// has more leaves the rest queued in the system for the next frame's look.
constexpr int32_t kPacketsPerLook = 64;
constexpr int32_t kBytesPerLook = 256 * 1024;

class vvSocket {
public:
    explicit vvSocket(int32_t type);
    // A socket over an accepted handle; with a 4096-byte receive buffer when asked.
    vvSocket(int handle, int32_t type, bool giveReceiveBuffer);
    ~vvSocket();
    vvSocket(const vvSocket&) = delete;
    vvSocket& operator=(const vvSocket&) = delete;

    void AllocReceiveBuffer(int32_t size);
    void FreeBuffers();
    // A UDP socket for type 1, a TCP socket for any other; the handle.
    int OpenSystemSocket();
    // The set-up of a server's own socket: 0 or negative.
    int Create();
    int Bind(uint32_t address, int32_t port);
    int Listen(int backlog);
    int Accept(uint32_t* address, int32_t* port);
    int SetTimeouts(int32_t receiveMs, int32_t sendMs);
    int SetHardClose();
    // Fills the address text and other port from the peer; the peer's port.
    int32_t ReadPeerAddress();

    // 0, or -1 (the socket is left without a system socket).
    int Connect(const char* host, int32_t port);
    // Connect, then the client side of the login: 0 or negative.
    int ConnectAndLogin(const char* host, int32_t port);
    // Every step: the pending connect and the running login.
    void PollConnect();
    // One step of the client's login: 0 failed, 1 go on, 2 connected.
    int Handshake();

    int32_t Available() const;
    int32_t Receive(void* block, int32_t size);
    int32_t ReceiveFrom(void* block, int32_t size);
    // Reads what is pending (at most count bytes) to the start of the
    // receive buffer; the bytes read.
    int32_t ReadAvailable(int32_t count);
    // Gathers count bytes at the start of the receive buffer, polling the
    // game's servers and sleeping between looks, for at most ms milliseconds;
    // the bytes gathered.
    int32_t WaitRead(int32_t ms, int32_t count);
    bool ReadHeader();
    // Reads the stream and hands every whole packet to the server, or
    // delivers it as a data event; false when nothing was read (for a
    // server's client: the peer has gone).
    bool ReadPackets(vvServer* server);
    void FlushRaw(vvServer* server);
    void ReadDatagrams();
    // Turns a packet into a data event (its frame header stripped).
    void DeliverData(int32_t size, const uint8_t* packet);
    // True once the peer of a connected TCP socket has closed, or sent what
    // cannot be read (a bad length).
    bool PeerGone();
    // Readable with nothing to read: the peer closed its end.
    bool ClosedByPeer() const;

    // One frame: its whole length with the header, or -1. A frame that went
    // out only in part ends the connection, which it has put out of step.
    int32_t SendPacket(const uint8_t* payload, int32_t length);
    int32_t Send(const uint8_t* bytes, int32_t length);
    int32_t SendTo(const char* host, int32_t port, const uint8_t* bytes, int32_t length, bool withHeader);
    int32_t SendBroadcast(int32_t port, const uint8_t* bytes, int32_t length);

    int Close();
    void CloseAll();

    int m_socket = -1;
    int m_broadcastSocket = -1;
    int32_t m_type = kSocketTCP;
    uint32_t m_acceptAddress = 0;
    int32_t m_state = kSocketFresh;
    bool m_debugger = false;
    bool m_connectPending = false;
    bool m_loginRequired = false;
    bool m_handshakeRunning = false;
    bool m_reliable = false;
    // The connection speaks frames (a login was made): a header that comes
    // in pieces is waited for instead of being taken for raw data.
    bool m_framed = false;
    // The peer closed or broke the framing, or a frame could not be sent
    // whole; the connection is to be ended.
    bool m_peerGone = false;
    int32_t m_handshakeState = 0;
    // When the login began; for a server's client, its accept.
    int64_t m_handshakeStart = 0;
    // A server's client that waits at its door for a place (greeted, not
    // counted among its clients, without an entry of the network table).
    bool m_atDoor = false;
    // A server's client whose answer came while it waited at the door, or
    // for the debugger's seat: its reply waits; and when the answer came.
    bool m_answered = false;
    int64_t m_answeredAt = 0;
    // A server's client: its place in the order of its server's accepts
    // (the clock may show several accepts at one time).
    uint64_t m_acceptOrder = 0;
    // A server's client whose story the debug console tells line by line
    // (under a flood of connections most are only counted).
    bool m_told = true;
    int64_t m_connectStart = 0;
    IBuffer* m_pReplyBuffer = nullptr;
    uint8_t* m_pReceive = nullptr;
    int32_t m_receiveCapacity = 0;
    // The receive buffer's size when it was given; it shrinks back to it
    // once a larger packet has been handed on.
    int32_t m_workingSize = 0;
    uint8_t* m_pSend = nullptr;
    int32_t m_sendSize = 0;
    uint8_t* m_pDelivery = nullptr;
    int32_t m_deliveryCapacity = 0;
    int32_t m_slot = -1;
    char m_address[64] = {};
    int32_t m_port = 0;
    int32_t m_otherPort = 0;
    int32_t m_receiveTimeout = 120;
    int32_t m_sendTimeout = 120;
    // 0 before a header, -1 raw data, -2 a header partly in, else the
    // packet's whole length with its header.
    int32_t m_expected = 0;
    int32_t m_gathered = 0;
    // When the first bytes of the packet being gathered came in.
    int64_t m_packetStart = 0;
    int64_t m_packetLimit = kDefaultPacketLimit;
    // A server's client: what its receive buffer holds beyond its working
    // size counts in the bound of all clients' packets (Network_Main.h).
    bool m_sharesPacketBound = false;
    int64_t m_boundHeld = 0;
    // Its packets are being read and handed on: what it holds is in use.
    bool m_reading = false;

    // Ends the connection of a client that holds the most of the bound of
    // all clients' packets when another packet needs room: what it gathered
    // is dropped and its room given back at once; its server lets it go at
    // its next look.
    void GiveWayInPacketBound();

private:
    // Makes the receive buffer hold at least `size` bytes; false when it
    // cannot, and for a packet that would pass the bound of all clients'
    // packets the connection is to be ended.
    bool GrowReceive(int64_t size);
    // What the receive buffer holds beyond its working size goes back to the bound.
    void GiveBackBoundBytes();
    // A server's client that has still to log in: reads no further than the
    // end of its answer and hands the answer on alone; true once it did.
    bool ReadAnswer(vvServer* server);
    // Back to the working size, when what is gathered fits in it.
    void ShrinkReceive();
    // The largest delivery or send block kept between packets.
    int32_t KeptBlockSize() const;
    void ReleaseLargeSend();
    // One look: reads and hands on at most the per-look bound.
    bool ReadLook(vvServer* server, const NetworkDeferScope& defer);
    // Reads the header at the start of the receive buffer; false for a bad length.
    bool ParseHeader();
    void HandOn(vvServer* server, int32_t size);
    void FailConnection(const char* why, uint64_t length);
    // What is pending (`pending` bytes) is the server's bye, or the peer
    // closed its end: a login under way has been refused.
    bool RefusedByPeer(int32_t pending) const;
    // Sends everything, waiting for room up to the send time-out.
    int32_t SendAll(const uint8_t* bytes, int32_t length);
};

// The login's fixed messages.
void Net_WriteClientAnswer(uint8_t out[kClientAnswerSize]);
void Net_WriteServerReply(uint8_t out[kServerReplySize]);
bool Net_IsClientAnswer(const uint8_t* bytes, int32_t size);
bool Net_IsServerReply(const uint8_t* bytes, int32_t size);
uint32_t Net_ReadWord(const uint8_t* bytes);
void Net_WriteWord(uint8_t* bytes, uint32_t word);
// The 12-byte frame header of a payload of that length.
void Net_WriteFrameHeader(uint8_t* bytes, uint32_t length);

// The socket layer's free functions.
void Net_Startup();
// The IPv4 address of a host ("localhost" is 127.0.0.1); false when none.
bool Net_ResolveAddress(const char* host, uint32_t* address);
// The dotted quad of a host into text (16 bytes); false when none.
bool Net_ResolveToText(const char* host, char* text);
void Net_LogLastError();
class tagIConsole;
void Net_HexDump(tagIConsole* console, const uint8_t* bytes, int32_t length);
