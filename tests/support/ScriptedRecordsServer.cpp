#include "support/ScriptedRecordsServer.h"

#include <chrono>

#include "platform/Platform_Socket.h"
#include "services/vvSocket.h"

namespace {

constexpr auto kBound = std::chrono::seconds(60);
constexpr int32_t kPollMs = 10;

uint32_t Word(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

} // namespace

ScriptedRecordsServer::ScriptedRecordsServer(Script script) : m_script(std::move(script))
{
    uint32_t loopback = 0;
    Sock_ParseDottedQuad("127.0.0.1", &loopback);
    m_listen = Sock_OpenTcp();
    Sock_Bind(m_listen, loopback, 0);
    Sock_Listen(m_listen, 4);
    Sock_LocalAddress(m_listen, nullptr, &m_port);
    m_thread = std::thread([this] { Run(); });
}

ScriptedRecordsServer::~ScriptedRecordsServer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
    Sock_Close(m_connection);
    Sock_Close(m_listen);
}

std::vector<RecordsBytes> ScriptedRecordsServer::Received()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

bool ScriptedRecordsServer::WaitForMessages(size_t count)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, kBound, [&] { return m_received.size() >= count; });
}

RecordsBytes ScriptedRecordsServer::Frame(const RecordsBytes& payload)
{
    RecordsBytes bytes(kFrameHeaderSize);
    Net_WriteFrameHeader(bytes.data(), uint32_t(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

bool ScriptedRecordsServer::ReadExactly(uint8_t* bytes, size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    size_t got = 0;
    while (got < count) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop) return false;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        if ((Sock_Wait(m_connection, true, false, kPollMs) & (kSockReadable | kSockHungUp)) == 0) continue;
        const int32_t r = Sock_Receive(m_connection, bytes + got, int32_t(count - got));
        if (r <= 0) return false;
        got += size_t(r);
    }
    return true;
}

void ScriptedRecordsServer::Send(const RecordsBytes& bytes)
{
    Sock_Send(m_connection, bytes.data(), int32_t(bytes.size()));
}

void ScriptedRecordsServer::Run()
{
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop) return;
        }
        if (std::chrono::steady_clock::now() > deadline) return;
        if ((Sock_Wait(m_listen, true, false, kPollMs) & kSockReadable) != 0) break;
    }
    m_connection = Sock_Accept(m_listen, nullptr, nullptr);
    if (m_script.broken) {
        Send(m_script.broken());
        return;
    }
    Send(RecordsBytes(kNetGreeting, kNetGreeting + kNetGreetingSize));
    uint8_t answer[kClientAnswerSize];
    if (!ReadExactly(answer, sizeof(answer))) return;
    RecordsBytes reply(kServerReplySize);
    Net_WriteServerReply(reply.data());
    Send(reply);
    Send(Frame(m_script.greeting));
    for (;;) {
        uint8_t header[kFrameHeaderSize];
        if (!ReadExactly(header, sizeof(header))) return;
        const uint32_t length = Word(header + 8);
        if (length > 1 << 20) return;
        RecordsBytes payload(length);
        if (length > 0 && !ReadExactly(payload.data(), length)) return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_received.push_back(payload);
        }
        m_changed.notify_all();
        const uint8_t id = payload.empty() ? 0 : payload[0];
        if (id == 111) Send(Frame({111, m_script.versionVerdict}));
        if (id == 101 && payload.back() == 1 && !m_script.nameVerdicts.empty()) {
            Send(Frame({102, m_script.nameVerdicts.front()}));
            if (m_script.nameVerdicts.size() > 1) m_script.nameVerdicts.erase(m_script.nameVerdicts.begin());
        }
        if (id == 105 && !m_script.board.empty()) Send(Frame(m_script.board));
    }
}
