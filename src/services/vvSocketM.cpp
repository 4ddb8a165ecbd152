// The socket layer's free functions: start-up, name resolution, error texts
// and the hex dump of "-networkdebug".
#include <cctype>
#include <cstring>

#include "foundation/Console.h"
#include "platform/Platform_Socket.h"
#include "services/vvSocket.h"

namespace {

struct ErrorText {
    int32_t code;
    const char* text;
};
// Each text ends with its own newline, since Net_LogLastError prints it as it stands. A code
// without an entry here is logged as nothing at all.
const ErrorText kErrorTexts[] = {
    {kSockErrInterrupted, "Error (WSAEINTR): interrupted system call\n"},
    {kSockErrBadHandle, "Error (WSAEBADF): bad file number\n"},
    {kSockErrAccess, "Error (WSAEACCES): permission denied\n"},
    {kSockErrFault, "Error (WSAEFAULT): bad address\n"},
    {kSockErrInvalid, "Error (WSAEINVAL): invalid argument\n"},
    {kSockErrTooManyFiles, "Error (WSAEMFILE): too many open files\n"},
    {kSockErrWouldBlock, "Error (WSAEWOULDBLOCK): operation would block\n"},
    {kSockErrInProgress, "Error (WSAEINPROGRESS): operation now in progress\n"},
    {kSockErrAlready, "Error (WSAEALREADY): operation already in progress\n"},
    {kSockErrNotSocket, "Error (WSAENOTSOCK): socket operation on non-socket\n"},
    {kSockErrNoDestination, "Error (WSAEDESTADDRREQ): destination address required\n"},
    {kSockErrMessageSize, "Error (WSAEMSGSIZE): message too long\n"},
    {kSockErrProtocolType, "Error (WSAEPROTOTYPE): protocol wrong type for socket\n"},
    {kSockErrNoOption, "Error (WSAENOPROTOOPT): bad protocol option\n"},
    {kSockErrNoProtocol, "Error (WSAEPROTONOSUPPORT): protocol not suppported\n"},
    {kSockErrNotSupported, "Error (WSAEOPNOTSUPP): operation not supported on socket\n"},
    {kSockErrTimedOut, "Error (WSAETIMEDOUT): Connection timed out.\n"},
    {kSockErrRefused, "Error (WSAECONNREFUSED): Connection refused.\n"},
    {kSockErrServiceNotFound, "Error (WSASERVICE_NOT_FOUND): (Winsock2)\n"},
};

} // namespace

void Net_Startup()
{
    // The system's sockets need no start-up, and sends never raise SIGPIPE:
    // nothing to do, but the callers keep their place for it.
}

// Tries the cheapest way first: a dotted quad is parsed directly, and only other names go to the
// resolver.
bool Net_ResolveAddress(const char* host, uint32_t* address)
{
    if (host == nullptr) return false;
    // Swapping in the literal address lets the parse below answer, so this name never depends on
    // the resolver.
    if (std::strcmp(host, "localhost") == 0) host = "127.0.0.1";
    if (Sock_ParseDottedQuad(host, address)) return true;
    int32_t error = 0;
    if (Sock_ResolveIPv4(host, address, &error)) return true;
    // The resolver hands its error back through a parameter; storing it as the last error lets a
    // later Net_LogLastError find it.
    Sock_SetLastError(error);
    return false;
}

bool Net_ResolveToText(const char* host, char* text)
{
    uint32_t address = 0;
    // On failure the caller's text is left unwritten, so it must not be read after false.
    if (!Net_ResolveAddress(host, &address)) return false;
    Sock_FormatAddress(address, text, 16);
    return true;
}

void Net_LogLastError()
{
    const int32_t code = Sock_LastError();
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.code == code) {
            g_pDebugConsole->Output("%s", entry.text);
            return;
        }
    }
}

// Prints rows of offset, hex values and characters. A length of 20 gives rows at 00000000 and
// 00000010, the second with 4 bytes; zero or less prints nothing.
void Net_HexDump(tagIConsole* console, const uint8_t* bytes, int32_t length)
{
    for (int32_t line = 0; line < length; line += 16) {
        // The last row stops at the length and is not padded, so its character column starts
        // further left.
        const int32_t end = line + 16 < length ? line + 16 : length;
        console->Output("%08x :: ", unsigned(line));
        for (int32_t i = line; i < end; ++i) console->Output(" %02x", bytes[i]);
        console->Output("\t");
        // The bytes are unsigned, which keeps the argument in the range isalnum accepts. Spaces
        // and punctuation show as dots too.
        for (int32_t i = line; i < end; ++i) console->Output(" %c", std::isalnum(bytes[i]) ? char(bytes[i]) : '.');
        console->Output("\n");
    }
}
