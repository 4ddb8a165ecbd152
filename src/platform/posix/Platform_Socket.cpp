/*
 * Wraps IPv4 TCP and UDP sockets, connected local pairs, polling and name lookup in plain
 * functions over integer descriptors. Checked turns a failed system call into -1 and stores the
 * translated errno in s_lastError, which Sock_LastError returns. Success leaves the stored value
 * alone, so it should be read only after a call has reported failure. Addresses stay in network
 * byte order throughout, while ports are in host order for callers and converted on the way in and
 * out.
 */
#include "platform/Platform_Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int32_t s_lastError = 0;

// Translates errno into the kSockErr codes that callers compare against. An errno without a case
// is passed through unchanged, so a caller may also see raw system numbers.
int32_t CodeOfErrno(int error)
{
    switch (error) {
    case EINTR: return kSockErrInterrupted;
    case EBADF: return kSockErrBadHandle;
    case EACCES: return kSockErrAccess;
    case EFAULT: return kSockErrFault;
    case EINVAL: return kSockErrInvalid;
    case EMFILE: return kSockErrTooManyFiles;
    case EAGAIN: return kSockErrWouldBlock;
    case EINPROGRESS: return kSockErrInProgress;
    case EALREADY: return kSockErrAlready;
    case ENOTSOCK: return kSockErrNotSocket;
    case EDESTADDRREQ: return kSockErrNoDestination;
    case EMSGSIZE: return kSockErrMessageSize;
    case EPROTOTYPE: return kSockErrProtocolType;
    case ENOPROTOOPT: return kSockErrNoOption;
    case EPROTONOSUPPORT: return kSockErrNoProtocol;
    case EOPNOTSUPP: return kSockErrNotSupported;
    case ETIMEDOUT: return kSockErrTimedOut;
    case ECONNREFUSED: return kSockErrRefused;
    default: return error;
    }
}

// The call's result; on failure the error is noted.
int Checked(int result)
{
    // errno must be read before any other library call can overwrite it, so the system call is
    // made directly in the argument of Checked.
    if (result < 0) s_lastError = CodeOfErrno(errno);
    return result < 0 ? -1 : result;
}

sockaddr_in MakeAddress(uint32_t address, int32_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The address is already in network byte order and is copied as it is; only the port needs
    // htons.
    a.sin_addr.s_addr = address;
    a.sin_port = htons(uint16_t(port));
    return a;
}

// Either output may be null when the caller does not need that half.
void ReadAddress(const sockaddr_in& a, uint32_t* address, int32_t* port)
{
    if (address != nullptr) *address = a.sin_addr.s_addr;
    if (port != nullptr) *port = ntohs(a.sin_port);
}

int SetIntOption(int handle, int level, int name, int value)
{
    return Checked(setsockopt(handle, level, name, &value, sizeof(value)));
}

// Splits milliseconds into the seconds and microseconds of a timeval: 2500 gives 2 s and 500000
// us. Negative input becomes 0, which the socket timeout options take as no time limit.
timeval Milliseconds(int32_t ms)
{
    if (ms < 0) ms = 0;
    timeval t{};
    t.tv_sec = ms / 1000;
    t.tv_usec = (ms % 1000) * 1000;
    return t;
}

uint32_t ReadyOf(short revents)
{
    uint32_t ready = 0;
    if ((revents & POLLIN) != 0) ready |= kSockReadable;
    if ((revents & POLLOUT) != 0) ready |= kSockWritable;
    // poll reports these three states even when they were not asked for, so a closed or broken
    // socket shows up in each wait.
    if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) ready |= kSockHungUp;
    return ready;
}

} // namespace

int32_t Sock_LastError()
{
    return s_lastError;
}

void Sock_SetLastError(int32_t code)
{
    s_lastError = code;
}

int Sock_OpenTcp()
{
    return Checked(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
}

int Sock_OpenUdp()
{
    return Checked(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
}

bool Sock_Pair(int handles[2])
{
    return Checked(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, handles)) == 0;
}

int Sock_Close(int handle)
{
    if (handle < 0) return -1;
    // shutdown acts on the connection itself, so it ends even if another descriptor still refers
    // to the socket. Its result is ignored because it fails on a socket that was never connected,
    // which is no reason to skip the close.
    shutdown(handle, SHUT_RDWR);
    return Checked(close(handle));
}

int Sock_SetNoDelay(int handle, bool on)
{
    return SetIntOption(handle, IPPROTO_TCP, TCP_NODELAY, on ? 1 : 0);
}

int Sock_SetNonBlocking(int handle, bool on)
{
    // The current flags are read first so that only O_NONBLOCK changes and the other status flags
    // survive.
    const int flags = fcntl(handle, F_GETFL, 0);
    if (flags < 0) return Checked(flags);
    return Checked(fcntl(handle, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)));
}

int Sock_SetLinger(int handle, bool on, int seconds)
{
    linger value{};
    value.l_onoff = on ? 1 : 0;
    value.l_linger = seconds;
    return Checked(setsockopt(handle, SOL_SOCKET, SO_LINGER, &value, sizeof(value)));
}

int Sock_SetTimeouts(int handle, int32_t receiveMs, int32_t sendMs)
{
    const timeval receive = Milliseconds(receiveMs);
    const int r = Checked(setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &receive, sizeof(receive)));
    // When the receive timeout fails, the send timeout is left untouched. When only the second
    // call fails, the receive timeout has already changed.
    if (r != 0) return r;
    const timeval send = Milliseconds(sendMs);
    return Checked(setsockopt(handle, SOL_SOCKET, SO_SNDTIMEO, &send, sizeof(send)));
}

int Sock_SetReuseAddress(int handle, bool on)
{
    return SetIntOption(handle, SOL_SOCKET, SO_REUSEADDR, on ? 1 : 0);
}

int Sock_SetBroadcast(int handle, bool on)
{
    return SetIntOption(handle, SOL_SOCKET, SO_BROADCAST, on ? 1 : 0);
}

int Sock_Bind(int handle, uint32_t address, int32_t port)
{
    const sockaddr_in a = MakeAddress(address, port);
    return Checked(bind(handle, reinterpret_cast<const sockaddr*>(&a), sizeof(a)));
}

int Sock_Listen(int handle, int backlog)
{
    return Checked(listen(handle, backlog));
}

int Sock_Accept(int handle, uint32_t* address, int32_t* port)
{
    sockaddr_in a{};
    socklen_t length = sizeof(a);
    // Close-on-exec is not inherited from the listening socket, so it is asked for again;
    // otherwise spawned programs would hold the connection open.
    const int client = Checked(accept4(handle, reinterpret_cast<sockaddr*>(&a), &length, SOCK_CLOEXEC));
    if (client >= 0) ReadAddress(a, address, port);
    return client;
}

// Returns 0 when connected at once, 1 when the connection is still under way and -1 on failure.
// After a 1, wait until the socket is writable and then ask Sock_PendingError how the attempt
// ended.
int Sock_Connect(int handle, uint32_t address, int32_t port)
{
    const sockaddr_in a = MakeAddress(address, port);
    if (connect(handle, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) == 0) return 0;
    // A non-blocking connect that is under way has not failed.
    if (errno == EINPROGRESS || errno == EAGAIN || errno == EINTR) {
        s_lastError = kSockErrWouldBlock;
        return 1;
    }
    return Checked(-1);
}

// Returns the error code directly and leaves s_lastError alone. Reading SO_ERROR also clears it in
// the kernel, so a second call normally reports 0; keep the first answer.
int32_t Sock_PendingError(int handle)
{
    int error = 0;
    socklen_t length = sizeof(error);
    if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return CodeOfErrno(errno);
    return error == 0 ? 0 : CodeOfErrno(error);
}

// Gives the number of bytes that can be read without waiting. A failure also gives 0, so 0 does
// not prove that the socket is healthy.
int32_t Sock_Pending(int handle)
{
    int pending = 0;
    if (handle < 0 || ioctl(handle, FIONREAD, &pending) != 0) return 0;
    return pending;
}

// MSG_DONTWAIT makes this return at once even on a blocking socket: with nothing to read it gives
// -1 and kSockErrWouldBlock. On a stream, 0 for a positive size means the peer has finished
// sending.
int32_t Sock_Receive(int handle, void* bytes, int32_t size)
{
    if (size <= 0) return 0;
    return Checked(int(recv(handle, bytes, size_t(size), MSG_DONTWAIT)));
}

// Works like Sock_Receive, but the bytes stay queued and the next read returns them again.
int32_t Sock_Peek(int handle, void* bytes, int32_t size)
{
    if (size <= 0) return 0;
    return Checked(int(recv(handle, bytes, size_t(size), MSG_PEEK | MSG_DONTWAIT)));
}

int32_t Sock_Send(int handle, const void* bytes, int32_t size)
{
    if (size < 0) return -1;
    // MSG_NOSIGNAL turns a write to a closed connection into an error result; without it SIGPIPE
    // would by default end the process. The result may be less than size on a non-blocking stream,
    // and the caller then has to send the rest.
    return Checked(int(send(handle, bytes, size_t(size), MSG_NOSIGNAL)));
}

int32_t Sock_ReceiveFrom(int handle, void* bytes, int32_t size, uint32_t* address, int32_t* port)
{
    if (size <= 0) return 0;
    sockaddr_in a{};
    socklen_t length = sizeof(a);
    const int r = Checked(int(recvfrom(handle, bytes, size_t(size), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), &length)));
    // The sender is reported only on success; after a failure the caller's address and port keep
    // their old values.
    if (r >= 0) ReadAddress(a, address, port);
    return r;
}

int32_t Sock_SendTo(int handle, const void* bytes, int32_t size, uint32_t address, int32_t port)
{
    if (size < 0) return -1;
    const sockaddr_in a = MakeAddress(address, port);
    return Checked(int(sendto(handle, bytes, size_t(size), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a), sizeof(a))));
}

// Returns the ready flags, or 0 on timeout, failure or a negative handle. A hang-up or error ends
// the wait too, so the result can hold kSockHungUp without either state asked for.
uint32_t Sock_Wait(int handle, bool read, bool write, int32_t timeoutMs)
{
    if (handle < 0) return 0;
    // Only the states asked for end the wait: a wait to read would otherwise
    // return at once on any socket with room to send, and a loop around it spin.
    pollfd fd{};
    fd.fd = handle;
    fd.events = short((read ? POLLIN : 0) | (write ? POLLOUT : 0));
    // A negative timeout is treated as 0, a single look without waiting, where poll itself would
    // wait without limit.
    if (Checked(poll(&fd, 1, timeoutMs < 0 ? 0 : timeoutMs)) <= 0) return 0;
    return ReadyOf(fd.revents);
}

// Fills ready with one set of flags for each handle. The result counts only sockets that are
// readable or hung up: with one readable and two merely writable it is 1, though all three have
// flags set.
int Sock_WaitMany(const int* handles, uint32_t* ready, int count, int32_t timeoutMs)
{
    std::vector<pollfd> fds(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        fds[size_t(i)].fd = handles[i];
        fds[size_t(i)].events = POLLIN | POLLOUT;
        // Cleared up front so that a timeout or a failed poll leaves no stale flags from an
        // earlier call.
        ready[i] = 0;
    }
    const int r = Checked(poll(fds.data(), nfds_t(fds.size()), timeoutMs < 0 ? 0 : timeoutMs));
    if (r <= 0) return r;
    int count_ready = 0;
    for (int i = 0; i < count; ++i) {
        ready[i] = ReadyOf(fds[size_t(i)].revents);
        if ((ready[i] & (kSockReadable | kSockHungUp)) != 0) ++count_ready;
    }
    return count_ready;
}

bool Sock_LocalAddress(int handle, uint32_t* address, int32_t* port)
{
    sockaddr_in a{};
    socklen_t length = sizeof(a);
    if (Checked(getsockname(handle, reinterpret_cast<sockaddr*>(&a), &length)) != 0) return false;
    ReadAddress(a, address, port);
    return true;
}

bool Sock_PeerAddress(int handle, uint32_t* address, int32_t* port)
{
    sockaddr_in a{};
    socklen_t length = sizeof(a);
    if (Checked(getpeername(handle, reinterpret_cast<sockaddr*>(&a), &length)) != 0) return false;
    ReadAddress(a, address, port);
    return true;
}

bool Sock_ParseDottedQuad(const char* text, uint32_t* address)
{
    in_addr a{};
    // inet_pton accepts only the full four-part decimal form, so "127.1" is refused. On failure
    // the output is left unchanged.
    if (text == nullptr || inet_pton(AF_INET, text, &a) != 1) return false;
    *address = a.s_addr;
    return true;
}

// Looks the host up and takes the first answer. The call may block while the name service
// responds. Failures go to the error output and not to s_lastError; they carry getaddrinfo's own
// codes, which are a different set from errno.
bool Sock_ResolveIPv4(const char* host, uint32_t* address, int32_t* error)
{
    // IPv4 answers only: the game's sockets are IPv4 sockets.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* results = nullptr;
    const int r = getaddrinfo(host, nullptr, &hints, &results);
    if (r != 0 || results == nullptr) {
        if (error != nullptr) *error = r != 0 ? r : kSockErrServiceNotFound;
        return false;
    }
    *address = reinterpret_cast<const sockaddr_in*>(results->ai_addr)->sin_addr.s_addr;
    // The list belongs to the caller of getaddrinfo, so the address is copied out before the list
    // is released.
    freeaddrinfo(results);
    return true;
}

void Sock_FormatAddress(uint32_t address, char* text, size_t size)
{
    // In network byte order the first byte in memory is the first number of the text, so this
    // works on any host byte order. The longest text needs 16 bytes with its final zero; a smaller
    // buffer gets a shortened one.
    const auto* b = reinterpret_cast<const uint8_t*>(&address);
    std::snprintf(text, size, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
}
