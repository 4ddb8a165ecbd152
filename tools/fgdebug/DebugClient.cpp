#include "DebugClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr uint32_t kMagic = 0xbe11c0de;
constexpr uint32_t kRequestWord = 44;
constexpr char kGreeting[] = "FG:Dozodi-Connect";
constexpr size_t kGreetingSize = 18;
constexpr uint32_t kLoginAnswer[4] = {0xa11ce0de, 1, 16, 0};
constexpr uint32_t kServerReply[3] = {0xb0bc0de5, 2, 12};
// The largest reply the client takes in.
constexpr uint32_t kMaxReply = 64u * 1024 * 1024;

uint32_t WordAt(const uint8_t* bytes)
{
    uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

} // namespace

DebugClient::~DebugClient()
{
    Close();
}

void DebugClient::Close()
{
    if (m_socket >= 0) ::close(m_socket);
    m_socket = -1;
}

bool DebugClient::Connect(const char* address, int port, int timeoutMs)
{
    Close();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    if (inet_pton(AF_INET, address, &to.sin_addr) != 1) {
        m_error = "not an IPv4 address";
        return false;
    }
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_socket < 0 || ::connect(m_socket, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
        m_error = "cannot connect";
        Close();
        return false;
    }
    const int one = 1;
    setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    uint8_t greeting[kGreetingSize];
    if (!ReadExactly(greeting, kGreetingSize, timeoutMs) || std::memcmp(greeting, kGreeting, kGreetingSize) != 0) {
        m_error = "no greeting";
        Close();
        return false;
    }
    if (!SendRaw(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(kLoginAnswer),
                                      reinterpret_cast<const uint8_t*>(kLoginAnswer) + 16))) {
        m_error = "cannot answer";
        return false;
    }
    uint8_t reply[12];
    if (!ReadExactly(reply, 12, timeoutMs) || std::memcmp(reply, kServerReply, 12) != 0) {
        m_error = "login refused";
        Close();
        return false;
    }
    return true;
}

bool DebugClient::SendRaw(const std::vector<uint8_t>& bytes)
{
    size_t sent = 0;
    while (m_socket >= 0 && sent < bytes.size()) {
        const ssize_t r = ::send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (r <= 0) {
            if (r < 0 && errno == EINTR) continue;
            m_error = "send failed";
            return false;
        }
        sent += size_t(r);
    }
    return m_socket >= 0;
}

bool DebugClient::Send(uint32_t command, const std::vector<uint8_t>& arguments)
{
    DebugBytes request;
    request.U32(kMagic).U32(kRequestWord).U32(uint32_t(16 + arguments.size())).U32(command);
    request.Raw(arguments.data(), arguments.size());
    return SendRaw(request.Bytes());
}

bool DebugClient::ReadExactly(uint8_t* bytes, size_t size, int timeoutMs)
{
    size_t got = 0;
    while (got < size) {
        pollfd p{m_socket, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeoutMs);
        if (ready <= 0) {
            m_error = ready == 0 ? "time-out" : "poll failed";
            return false;
        }
        const ssize_t r = ::recv(m_socket, bytes + got, size - got, 0);
        if (r <= 0) {
            if (r < 0 && errno == EINTR) continue;
            m_error = "connection closed";
            return false;
        }
        got += size_t(r);
    }
    return true;
}

bool DebugClient::Receive(std::vector<uint8_t>& reply, int timeoutMs)
{
    if (m_socket < 0) return false;
    uint8_t head[8];
    if (!ReadExactly(head, 8, timeoutMs)) return false;
    const uint32_t length = WordAt(head + 4);
    if (WordAt(head) != kMagic || length < 8 || length > kMaxReply) {
        m_error = "bad reply head";
        return false;
    }
    reply.assign(head, head + 8);
    reply.resize(length);
    return ReadExactly(reply.data() + 8, length - 8, timeoutMs);
}

bool DebugClient::WaitClosed(int timeoutMs)
{
    uint8_t scratch[4096];
    for (;;) {
        pollfd p{m_socket, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        const ssize_t r = ::recv(m_socket, scratch, sizeof(scratch), 0);
        if (r == 0 || (r < 0 && errno != EINTR && errno != EAGAIN)) return true;
    }
}

bool DebugClient::Step(uint32_t mode)
{
    return Send(6, DebugBytes().U32(mode).Bytes());
}

bool DebugClient::SetBreakpoint(uint64_t address, bool set)
{
    return Send(9, DebugBytes().U32(1).U64(address).U32(set ? 1 : 0).Bytes());
}

bool DebugReadValue(DebugBytes& bytes, DebugValue& value)
{
    value.kind = bytes.ReadU32();
    switch (value.kind & 0x00FFFFFF) {
    case 0:
    case 13:
        value.real = bytes.ReadF64();
        break;
    case 1:
        value.text = bytes.ReadText();
        break;
    case 2:
    case 3:
    case 6:
    case 10:
        value.reference = bytes.ReadU64();
        break;
    case 7:
        value.real = bytes.ReadS32();
        break;
    default:
        break;
    }
    return bytes.Ok();
}

bool DebugReadStructure(const std::vector<uint8_t>& reply, bool newerRuntimeModel, DebugStructure& out)
{
    DebugBytes in(reply, 12);
    if (in.ReadU32() != 0x5645525F) return false;
    out.version = in.ReadU32();
    in.ReadU32();
    if (in.ReadU32() != 0x434F4445) return false;
    const uint32_t codes = in.ReadU32();
    for (uint32_t i = 0; i < codes && in.Ok(); ++i) {
        DebugStructure::Code code;
        code.index = in.ReadU32();
        code.name = in.ReadText();
        code.bytecodeSize = in.ReadU32();
        in.Skip((code.bytecodeSize + 3) / 4 * 4);
        out.codes.push_back(code);
    }
    if (in.ReadU32() != 0x4F424A5F || in.ReadU32() != 0) return false;
    if (in.ReadU32() != 0x53435254) return false;
    const uint32_t scripts = in.ReadU32();
    for (uint32_t i = 0; i < scripts && in.Ok(); ++i) {
        DebugStructure::Script script;
        script.codeIndex = in.ReadU32();
        if (int32_t(script.codeIndex) >= 0) {
            script.start = in.ReadU64();
            script.entry = in.ReadU64();
        }
        script.name = in.ReadText();
        out.scripts.push_back(script);
    }
    if (in.ReadU32() != 0x46554E43) return false;
    const uint32_t builtins = in.ReadU32();
    for (uint32_t i = 0; i < builtins && in.Ok(); ++i) out.builtins.push_back(in.ReadText());
    if (!newerRuntimeModel) in.ReadU32();
    for (auto* names : {&out.globals, &out.instanceVariables}) {
        const uint32_t count = in.ReadU32();
        for (uint32_t i = 0; i < count && in.Ok(); ++i) {
            const int32_t slot = in.ReadS32();
            names->emplace_back(slot, in.ReadText());
        }
    }
    return in.Ok();
}
