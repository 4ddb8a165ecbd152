/*
 * Plays the server side of one login and message exchange on a background thread, while the test's
 * thread looks on through the public waits. The constructor opens the port and starts Run, which
 * takes a single connection and then loops over frames until a read or send fails or the
 * destructor asks it to stop. The received payloads, the quiet-wait count and the two flags are
 * shared under m_mutex, and m_changed wakes the waiting test. The script and the connection belong
 * to the thread until it is joined.
 */
#include "support/ScriptedRecordsServer.h"

#include "platform/Platform_Socket.h"
#include "services/vvSocket.h"
#include "support/HangBound.h"
#include "support/QuietWait.h"

namespace {

// Short: a wait until answered lasts two of them.
constexpr int32_t kPollMs = 1;

uint32_t Word(const uint8_t* bytes)
{
    // Lowest byte first: 2C 01 00 00 gives 0x2C + 0x01 * 256 = 300.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

} // namespace

ScriptedRecordsServer::ScriptedRecordsServer(Script script) : m_script(std::move(script))
{
    uint32_t loopback = 0;
    Sock_ParseDottedQuad("127.0.0.1", &loopback);
    m_listen = Sock_OpenTcp();
    // Port 0 lets the system pick a free one, which is read back below. All this precedes the
    // thread, so Port() needs no lock and a client can connect once the constructor returns.
    Sock_Bind(m_listen, loopback, 0);
    Sock_Listen(m_listen, 4);
    Sock_LocalAddress(m_listen, nullptr, &m_port);
    m_thread = std::thread([this] {
        Run();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Set however Run ends, so that WaitUntilAnswered does not wait for quiet polls that
            // will no longer come.
            m_done = true;
        }
        m_changed.notify_all();
    });
}

ScriptedRecordsServer::~ScriptedRecordsServer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    // The thread polls these sockets until it sees m_stop, so they are closed only after the join.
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
    return m_changed.wait_for(lock, kHangBound, [&] { return m_received.size() >= count; });
}

bool ScriptedRecordsServer::WaitUntilAnswered()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The wait under way may have found nothing before this call; the one
    // after it began after the call, so what the client sent before is read.
    const uint64_t from = m_quietWaits;
    return m_changed.wait_for(lock, kHangBound, [&] { return m_done || m_quietWaits >= from + 2; });
}

RecordsBytes ScriptedRecordsServer::Frame(const RecordsBytes& payload)
{
    RecordsBytes bytes(kFrameHeaderSize);
    Net_WriteFrameHeader(bytes.data(), uint32_t(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

bool ScriptedRecordsServer::Stopped()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stop;
}

bool ScriptedRecordsServer::Ready(int handle, bool write)
{
    return ReadyOrQuiet(handle, write, kPollMs, m_mutex, m_changed, m_quietWaits);
}

bool ScriptedRecordsServer::ReadExactly(uint8_t* bytes, size_t count)
{
    // TCP may split a message anywhere: if 5 of 12 bytes arrive first, the next receive asks for 7
    // at offset 5. A quiet poll only leads back to the stop check; a closed or failed connection
    // gives false.
    size_t got = 0;
    while (got < count) {
        if (Stopped()) return false;
        if (!Ready(m_connection, false)) continue;
        const int32_t r = Sock_Receive(m_connection, bytes + got, int32_t(count - got));
        if (r <= 0) return false;
        got += size_t(r);
    }
    return true;
}

// The connection does not block: a large answer goes out as the client
// reads it, and the server waits on the client meanwhile.
bool ScriptedRecordsServer::Send(const RecordsBytes& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        if (Stopped()) return false;
        if (!Ready(m_connection, true)) continue;
        const int32_t r = Sock_Send(m_connection, bytes.data() + sent, int32_t(bytes.size() - sent));
        if (r <= 0) return false;
        sent += size_t(r);
    }
    return true;
}

void ScriptedRecordsServer::Run()
{
    while (!Ready(m_listen, false))
        if (Stopped()) return;
    m_connection = Sock_Accept(m_listen, nullptr, nullptr);
    Sock_SetNonBlocking(m_connection, true);
    if (m_script.broken) {
        Send(m_script.broken());
        return;
    }
    if (!Send(RecordsBytes(kNetGreeting, kNetGreeting + kNetGreetingSize))) return;
    uint8_t answer[kClientAnswerSize];
    if (!ReadExactly(answer, sizeof(answer))) return;
    RecordsBytes reply(kServerReplySize);
    Net_WriteServerReply(reply.data());
    if (!Send(reply) || !Send(Frame(m_script.greeting))) return;
    for (;;) {
        uint8_t header[kFrameHeaderSize];
        if (!ReadExactly(header, sizeof(header))) return;
        const uint32_t length = Word(header + 8);
        // Checked before the payload is allocated: a frame announcing more than 1,048,576 bytes
        // ends the run.
        if (length > 1 << 20) return;
        RecordsBytes payload(length);
        if (length > 0 && !ReadExactly(payload.data(), length)) return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Stored before the answer goes out, so WaitForMessages can return while the reply is
            // still unsent; WaitUntilAnswered covers the reply too.
            m_received.push_back(payload);
        }
        m_changed.notify_all();
        // An empty payload counts as id 0, which matches no case below, so it is kept but gets no
        // answer.
        const uint8_t id = payload.empty() ? 0 : payload[0];
        bool sent = true;
        if (id == 111) sent = Send(Frame({111, m_script.versionVerdict}));
        if (id == 101 && payload.back() == 1 && !m_script.nameVerdicts.empty()) {
            sent = Send(Frame({102, m_script.nameVerdicts.front()}));
            // The last verdict stays: with {1, 0} the first new name is answered 1 and each later
            // one 0.
            if (m_script.nameVerdicts.size() > 1) m_script.nameVerdicts.erase(m_script.nameVerdicts.begin());
        }
        if (id == 105 && !m_script.board.empty()) sent = Send(Frame(m_script.board));
        if (!sent) return;
    }
}
