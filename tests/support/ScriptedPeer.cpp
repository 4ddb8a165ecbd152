/*
 * Plays one end of a loopback TCP connection from a list of steps, on a thread of its own, while
 * the test drives the other end. The builder calls queue steps and return the peer so that they
 * chain; Start() then hands the list to the thread, which walks it without a lock, so the script
 * must be complete by then. The two threads meet through m_state and the gate counters, guarded by
 * m_mutex and announced on m_changed. The static functions at the end build the bytes a script
 * sends or a test compares.
 */
#include "support/ScriptedPeer.h"

#include <unistd.h>

#include <algorithm>

#include "platform/Platform_Socket.h"
#include "services/vvSocket.h"
#include "support/HangBound.h"
#include "support/QuietWait.h"

namespace {

// Short: a wait until answered lasts two of them.
constexpr int32_t kPollMs = 1;

} // namespace

ScriptedPeer::ScriptedPeer()
{
    uint32_t loopback = 0;
    Sock_ParseDottedQuad("127.0.0.1", &loopback);
    m_listen = Sock_OpenTcp();
    Sock_Bind(m_listen, loopback, 0);
    Sock_Listen(m_listen, 8);
    // Port 0 in the bind lets the system pick a free port; it is read back here for the test to
    // connect to.
    Sock_LocalAddress(m_listen, nullptr, &m_port);
}

ScriptedPeer::~ScriptedPeer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    // The join comes before the closes because the thread may still be using both handles; m_stop
    // ends its gate wait and its polling loops.
    if (m_thread.joinable()) m_thread.join();
    Sock_Close(m_connection);
    Sock_Close(m_listen);
}

ScriptedPeer& ScriptedPeer::Accept()
{
    m_steps.push_back({Step::kAccept, {}, 0, 0});
    return *this;
}

ScriptedPeer& ScriptedPeer::Connect(int32_t port, const char* from)
{
    uint32_t address = 0;
    Sock_ParseDottedQuad(from, &address);
    m_steps.push_back({Step::kConnect, {}, 0, port, address});
    return *this;
}

ScriptedPeer& ScriptedPeer::Send(const Bytes& bytes)
{
    m_steps.push_back({Step::kSend, bytes, 0, 0});
    return *this;
}

ScriptedPeer& ScriptedPeer::Expect(size_t count)
{
    m_steps.push_back({Step::kExpect, {}, count, 0});
    return *this;
}

ScriptedPeer& ScriptedPeer::Gate()
{
    m_steps.push_back({Step::kGate, {}, 0, 0});
    return *this;
}

ScriptedPeer& ScriptedPeer::Close()
{
    m_steps.push_back({Step::kClose, {}, 0, 0});
    return *this;
}

ScriptedPeer& ScriptedPeer::Reset()
{
    m_steps.push_back({Step::kReset, {}, 0, 0});
    return *this;
}

void ScriptedPeer::SetState(State state)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state = state;
    m_changed.notify_all();
}

// False when kHangBound passes first. The predicate runs with m_mutex held, so it must not lock it
// again.
template <typename Pred>
bool ScriptedPeer::WaitFor(Pred pred)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, kHangBound, pred);
}

void ScriptedPeer::Start()
{
    // Set before the thread exists, so the wait below can't end on the state left from before the
    // start.
    m_state = kRunning;
    m_thread = std::thread([this] { Run(); });
    WaitFor([this] { return m_state != kRunning; });
}

void ScriptedPeer::Open()
{
    int opened = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        opened = ++m_gatesOpened;
    }
    m_changed.notify_all();
    // The peer may not have woken yet and still show kAtGate for the gate just opened. With gate 1
    // opened, reached is 1 and 1 > 1 fails, so the wait lasts until gate 2 is reached, or until
    // the peer accepts, expects or is done.
    WaitFor([this, opened] {
        return m_state == kDone || m_state == kAccepting || m_state == kExpecting ||
               (m_state == kAtGate && m_gatesReached > opened);
    });
}

// Stricter than the wait in Open(): a peer that is accepting or expecting has not settled; it must
// be done or held at a gate not yet opened.
bool ScriptedPeer::Settle()
{
    return WaitFor([this] { return m_state == kDone || (m_state == kAtGate && m_gatesReached > m_gatesOpened); });
}

bool ScriptedPeer::WaitUntilAnswered()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The wait under way may have found nothing before this call; the one
    // after it began after the call, so what the other end sent before is read.
    const uint64_t from = m_quietWaits;
    return m_changed.wait_for(lock, kHangBound, [&] {
        return m_state == kIdle || m_state == kAtGate || m_state == kDone || m_quietWaits >= from + 2;
    });
}

bool ScriptedPeer::Finish()
{
    return WaitFor([this] { return m_state == kDone; });
}

Bytes ScriptedPeer::Received()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

int32_t ScriptedPeer::LocalPort()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int32_t port = 0;
    if (m_connection >= 0) Sock_LocalAddress(m_connection, nullptr, &port);
    return port;
}

bool ScriptedPeer::PeerClosed()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_peerClosed;
}

// A false answer sends the callers round their loops, where they look at Stopped() again; the
// short poll keeps the destructor's join from waiting long.
bool ScriptedPeer::Ready(int handle, bool write)
{
    return ReadyOrQuiet(handle, write, kPollMs, m_mutex, m_changed, m_quietWaits);
}

void ScriptedPeer::Write(const Bytes& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        if (Stopped()) return;
        if (!Ready(m_connection, true)) continue;
        // A send may take part of the bytes: if 4 of 10 go, the next round sends 6 from offset 4.
        // An error other than would-block drops the rest, and the script goes on.
        const int32_t r = Sock_Send(m_connection, bytes.data() + sent, int32_t(bytes.size() - sent));
        if (r < 0 && Sock_LastError() == kSockErrWouldBlock) continue;
        if (r <= 0) return;
        sent += size_t(r);
    }
}

bool ScriptedPeer::Stopped()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stop;
}

void ScriptedPeer::Run()
{
    // The script waits on the test for as long as the peer lives: a slow run
    // is no reason to give up.
    int gatesPassed = 0;
    for (const Step& step : m_steps) {
        if (Stopped()) break;
        switch (step.kind) {
        case Step::kAccept:
            // Announced before the wait, as this state lets Start() and Open() return so that the
            // test can connect.
            SetState(kAccepting);
            while (!Stopped() && !Ready(m_listen, false)) {
            }
            // Leaves the switch alone; the check at the top of the loop then ends the script.
            if (Stopped()) break;
            m_connection = Sock_Accept(m_listen, nullptr, nullptr);
            // A send waits for room as a wait on the other end, like a read.
            Sock_SetNonBlocking(m_connection, true);
            SetState(kRunning);
            break;
        case Step::kConnect: {
            uint32_t loopback = 0;
            Sock_ParseDottedQuad("127.0.0.1", &loopback);
            m_connection = Sock_OpenTcp();
            Sock_Bind(m_connection, step.from, 0);
            Sock_Connect(m_connection, loopback, step.port);
            // Made non-blocking after the connect, since a non-blocking connect can return before
            // the connection stands.
            Sock_SetNonBlocking(m_connection, true);
            break;
        }
        case Step::kSend:
            Write(step.bytes);
            break;
        case Step::kExpect: {
            SetState(kExpecting);
            size_t got = 0;
            uint8_t chunk[4096];
            while (got < step.count && !Stopped()) {
                if (!Ready(m_connection, false)) continue;
                // Never reads past the count, so later bytes stay in the socket for the next step.
                // For a count of 5000, the reads ask for at most 4096 and, after a full one, 904.
                const size_t want = std::min(sizeof(chunk), step.count - got);
                const int32_t r = Sock_Receive(m_connection, chunk, int32_t(want));
                // An end of stream or an error ends this step short; the steps after it still run.
                if (r <= 0) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_peerClosed = true;
                    break;
                }
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.insert(m_received.end(), chunk, chunk + r);
                got += size_t(r);
            }
            SetState(kRunning);
            break;
        }
        case Step::kGate: {
            ++gatesPassed;
            std::unique_lock<std::mutex> lock(m_mutex);
            m_gatesReached = gatesPassed;
            m_state = kAtGate;
            m_changed.notify_all();
            // Gates are counted, not flagged: one opened ahead of time already satisfies the test
            // and is passed without stopping. The wait gives up the mutex, which Open() needs to
            // raise the count.
            m_changed.wait(lock, [&] { return m_stop || m_gatesOpened >= gatesPassed; });
            m_state = kRunning;
            break;
        }
        case Step::kClose:
            Sock_Close(m_connection);
            // Marks that there is no connection, which LocalPort() and the last look below test
            // for.
            m_connection = -1;
            break;
        case Step::kReset:
            // No shutdown first: the other end hears a reset and nothing before it.
            Sock_SetLinger(m_connection, true, 0);
            // With a linger time of 0 this discards data not yet sent, so bytes of a Send step
            // just before may never arrive.
            close(m_connection);
            m_connection = -1;
            break;
        }
    }
    // Done: a last look at whether the other end closed.
    if (m_connection >= 0 && (Sock_Wait(m_connection, true, false, 0) & (kSockReadable | kSockHungUp)) != 0 &&
        Sock_Pending(m_connection) == 0) {
        // Readable with nothing pending is the end of the stream; unread bytes leave the flag as
        // it was.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_peerClosed = true;
    }
    // Comes last, so a test that waited in Finish() sees the final m_peerClosed.
    SetState(kDone);
}

Bytes ScriptedPeer::Greeting()
{
    return Bytes(kNetGreeting, kNetGreeting + kNetGreetingSize);
}

Bytes ScriptedPeer::Refusal()
{
    return Bytes(kNetRefusal, kNetRefusal + kNetRefusalSize);
}

Bytes ScriptedPeer::Answer()
{
    Bytes bytes(kClientAnswerSize);
    Net_WriteClientAnswer(bytes.data());
    return bytes;
}

Bytes ScriptedPeer::Reply()
{
    Bytes bytes(kServerReplySize);
    Net_WriteServerReply(bytes.data());
    return bytes;
}

Bytes ScriptedPeer::Frame(const Bytes& payload)
{
    Bytes bytes(kFrameHeaderSize);
    Net_WriteFrameHeader(bytes.data(), uint32_t(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

Bytes ScriptedPeer::Join(std::initializer_list<Bytes> parts)
{
    Bytes bytes;
    for (const Bytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// Both ends are clamped to the size: 8 to 20 of 10 bytes gives the last 2. `from` must not lie
// past `to` within the bytes.
Bytes ScriptedPeer::Slice(const Bytes& bytes, size_t from, size_t to)
{
    return Bytes(bytes.begin() + long(std::min(from, bytes.size())), bytes.begin() + long(std::min(to, bytes.size())));
}
