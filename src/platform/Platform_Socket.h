// IPv4 sockets of the game's networking: a handle is a plain descriptor, -1
// for none. Sends never raise SIGPIPE, waits use poll() (any descriptor
// number), and every failure leaves its code for Sock_LastError in the
// system's own numbering of socket errors (10035 would block, 10061 refused
// ...), which the network layer logs. Addresses are IPv4 in network byte
// order, ports in host order. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kSockNone = -1;

// The socket error codes the network layer names.
enum : int32_t {
    kSockErrInterrupted = 10004,
    kSockErrBadHandle = 10009,
    kSockErrAccess = 10013,
    kSockErrFault = 10014,
    kSockErrInvalid = 10022,
    kSockErrTooManyFiles = 10024,
    kSockErrWouldBlock = 10035,
    kSockErrInProgress = 10036,
    kSockErrAlready = 10037,
    kSockErrNotSocket = 10038,
    kSockErrNoDestination = 10039,
    kSockErrMessageSize = 10040,
    kSockErrProtocolType = 10041,
    kSockErrNoOption = 10042,
    kSockErrNoProtocol = 10043,
    kSockErrNotSupported = 10045,
    kSockErrTimedOut = 10060,
    kSockErrRefused = 10061,
    kSockErrServiceNotFound = 10108,
};

// The code of the last failure of a call below.
int32_t Sock_LastError();
void Sock_SetLastError(int32_t code);

int Sock_OpenTcp();
int Sock_OpenUdp();
// A connected pair of local stream sockets (tests and fuzzing); false on failure.
bool Sock_Pair(int handles[2]);
// shutdown(both) then close; 0 or -1.
int Sock_Close(int handle);

// 0, or -1 with the error set.
int Sock_SetNoDelay(int handle, bool on);
int Sock_SetNonBlocking(int handle, bool on);
int Sock_SetLinger(int handle, bool on, int seconds);
int Sock_SetTimeouts(int handle, int32_t receiveMs, int32_t sendMs);
int Sock_SetReuseAddress(int handle, bool on);
int Sock_SetBroadcast(int handle, bool on);

int Sock_Bind(int handle, uint32_t address, int32_t port);
int Sock_Listen(int handle, int backlog);
// A new handle, or -1; the peer's address and port when given.
int Sock_Accept(int handle, uint32_t* address, int32_t* port);

// 0 connected, 1 under way (non-blocking), -1 failed.
int Sock_Connect(int handle, uint32_t address, int32_t port);
// The socket's pending error (0 none), cleared by reading it.
int32_t Sock_PendingError(int handle);

// Bytes waiting to be read; 0 on failure.
int32_t Sock_Pending(int handle);
// One recv/send/recvfrom/sendto; the count, or -1 (0 on recv: the peer closed).
int32_t Sock_Receive(int handle, void* bytes, int32_t size);
int32_t Sock_Send(int handle, const void* bytes, int32_t size);
// What is pending, copied without taking it; the count, or -1.
int32_t Sock_Peek(int handle, void* bytes, int32_t size);
int32_t Sock_ReceiveFrom(int handle, void* bytes, int32_t size, uint32_t* address, int32_t* port);
int32_t Sock_SendTo(int handle, const void* bytes, int32_t size, uint32_t address, int32_t port);

// The ready states of one handle after a wait of at most timeoutMs (0: a
// look without waiting).
enum : uint32_t {
    kSockReadable = 1,
    kSockWritable = 2,
    kSockHungUp = 4,   // the peer closed, or the socket failed
};
uint32_t Sock_Wait(int handle, bool read, bool write, int32_t timeoutMs);
// The same for many handles at once, ready states into `ready`; the count of
// ready handles, or -1.
int Sock_WaitMany(const int* handles, uint32_t* ready, int count, int32_t timeoutMs);

// The address and port at either end; false on failure.
bool Sock_LocalAddress(int handle, uint32_t* address, int32_t* port);
bool Sock_PeerAddress(int handle, uint32_t* address, int32_t* port);

// A dotted quad (false when the text is not one).
bool Sock_ParseDottedQuad(const char* text, uint32_t* address);
// The system resolver, IPv4 answers only; its error code when it fails.
bool Sock_ResolveIPv4(const char* host, uint32_t* address, int32_t* error);
// "%d.%d.%d.%d" of the address into text (at least 16 bytes).
void Sock_FormatAddress(uint32_t address, char* text, size_t size);
