/*
 * Plays the clients of a login server over loopback connections, both well-behaved and not, and
 * judges what the server does with them. Scripted peers check a single exchange, while the client
 * classes keep non-blocking connections that move on only when their Look is called. Tests pass
 * the server's own step as a callback, so client and server advance in turn and delays are counted
 * in looks, not in time. Where the order of arrival matters, the code asks the system whether sent
 * bytes have reached the other end before it goes on.
 */
#include "support/LoginClients.h"

#include <sys/ioctl.h>

#include <cstdio>
#include <string>

#include "platform/Platform_Socket.h"
#include "services/vvServer.h"
#include "services/vvSocket.h"
#include "support/HangBound.h"

namespace {

// Both ends, in this process, of the loopback connection from clientPort to
// serverPort.
struct LoopbackLink {
    // Socket handles, borrowed and not closed here; -1 where that end was not found.
    int client = -1;
    int server = -1;
};

LoopbackLink FindLink(int32_t serverPort, int32_t clientPort)
{
    LoopbackLink link;
    // Tries every low descriptor of the process; those that are no connected socket fail an
    // address query and are passed over. With client port 50000 and server port 6000, the client's
    // end has local 50000 and remote 6000, and the server's end the reverse.
    for (int handle = 0; handle < 4096; ++handle) {
        int32_t local = 0, remote = 0;
        if (!Sock_LocalAddress(handle, nullptr, &local) || !Sock_PeerAddress(handle, nullptr, &remote)) continue;
        if (local == clientPort && remote == serverPort) link.client = handle;
        if (local == serverPort && remote == clientPort) link.server = handle;
    }
    return link;
}

bool Arrived(const LoopbackLink& link)
{
    int unacknowledged = 0;
    // TIOCOUTQ gives the bytes in the send queue that the other end has not acknowledged yet. At 0
    // they all lie in the receiver's buffer or have been read from it.
    return link.client >= 0 && ioctl(link.client, TIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0;
}

// Everything the client's end sent has arrived and the server has read it
// (none waits unread), or the server has closed its end.
bool ServerReadAll(const LoopbackLink& link)
{
    int32_t local = 0;
    // Arrival is asked first: a server end with nothing pending proves nothing while bytes are
    // still on their way. A failing address query tells that the server has closed its handle.
    return Arrived(link) && (!Sock_LocalAddress(link.server, nullptr, &local) || Sock_Pending(link.server) <= 0);
}

std::string Printable(const Bytes& bytes)
{
    std::string text;
    for (uint8_t b : bytes) text += b >= 32 && b < 127 ? char(b) : '.';
    return text;
}

// Looks until the peer has read `count` bytes or its connection closed.
bool ReadOrClosed(ScriptedPeer& peer, size_t count, const std::function<void()>& look)
{
    // The caller's look runs only while the condition does not hold, so nothing is stepped once
    // the bytes are there.
    return WaitUntil([&] {
        if (peer.Received().size() >= count || peer.PeerClosed()) return true;
        look();
        return false;
    });
}

} // namespace

testing::AssertionResult ReadConnectionCounts(const std::string& console, const char* address,
                                              ConnectionCounts* counts)
{
    const std::string head = std::string("Connections from ") + address + " not written one by one";
    const size_t at = console.find(head);
    if (at == std::string::npos) return testing::AssertionFailure() << address << " is not summed up: " << console;
    ConnectionCounts read;
    const int fields = std::sscanf(console.c_str() + at + head.size(),
                                   " in the last second: %d taken, %d refused, %d gone before logging in, %d gone "
                                   "after logging in, and %d other lines about them",
                                   &read.taken, &read.refused, &read.gone, &read.left, &read.lines);
    // Fewer than five numbers means the wording differs. The caller's counts are written only
    // after this test, so a failure leaves them as they were.
    if (fields != 5) return testing::AssertionFailure() << "the summary of " << address << " reads otherwise";
    *counts = read;
    return testing::AssertionSuccess();
}

int Occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    // Moves on by one character, so overlapping finds count: "aa" occurs twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

bool ServerHoldsNoClient(const vvServer& server)
{
    // A readable listening socket has a connection waiting to be accepted, which neither the count
    // nor m_door shows yet. The wait of 0 only asks and does not block.
    return server.m_clientCount == 0 && server.m_door.empty() &&
           (Sock_Wait(server.m_pListen->m_socket, true, false, 0) & kSockReadable) == 0;
}

bool SentBytesArrived(ScriptedPeer& peer, int32_t serverPort)
{
    // False as well when the client's end cannot be found.
    return Arrived(FindLink(serverPort, peer.LocalPort()));
}

testing::AssertionResult ClientAnswersInTwoParts(int32_t port, size_t split, const std::function<void()>& look)
{
    const Bytes answer = ScriptedPeer::Answer();
    ScriptedPeer peer;
    // The gate holds the second part back until Open is called below, so the script cannot run the
    // two sends together.
    peer.Connect(port)
        .Expect(kNetGreetingSize)
        .Send(ScriptedPeer::Slice(answer, 0, split))
        .Gate()
        .Send(ScriptedPeer::Slice(answer, split, answer.size()))
        .Expect(kServerReplySize);
    peer.Start();
    if (!ReadOrClosed(peer, kNetGreetingSize, look) || !peer.Settle())
        return testing::AssertionFailure() << "the client hung before its answer";
    // Looked up once, while both ends stand: ServerReadAll later recognises a close by this same
    // server handle no longer answering.
    const LoopbackLink link = FindLink(port, peer.LocalPort());
    if (link.client < 0 || link.server < 0) return testing::AssertionFailure() << "no connection to the server";
    // Without this wait both parts could lie in the server's buffer together and be read as one,
    // and the split would go untested.
    if (!WaitUntil([&] {
            look();
            return ServerReadAll(link);
        }))
        return testing::AssertionFailure() << "the server never read the first " << split << " bytes";
    peer.Open();
    const Bytes expected = ScriptedPeer::Join({ScriptedPeer::Greeting(), ScriptedPeer::Reply()});
    if (!ReadOrClosed(peer, expected.size(), look) || !peer.Finish())
        return testing::AssertionFailure() << "the client hung after its answer";
    // Also catches a server that closed early, since ReadOrClosed is content with a closed
    // connection.
    if (peer.Received() != expected) {
        return testing::AssertionFailure() << "an answer split after " << split << " bytes: the client read \""
                                           << Printable(peer.Received()) << "\" (" << peer.Received().size()
                                           << " bytes), not the greeting and the reply";
    }
    return testing::AssertionSuccess();
}

std::vector<WrongAnswer> WrongAnswers()
{
    const Bytes answer = ScriptedPeer::Answer();
    const std::string http = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // Four words of 4 bytes each, the third of them the request's whole size of 16.
    Bytes request(16);
    Net_WriteWord(request.data(), kDebugMagic);
    Net_WriteWord(request.data() + 4, kDebugHeaderWord);
    Net_WriteWord(request.data() + 8, 16);
    Net_WriteWord(request.data() + 12, 15);
    return {
        {"half an answer, then the end of the connection", ScriptedPeer::Slice(answer, 0, 8), true},
        {"an HTTP request", Bytes(http.begin(), http.end()), false},
        {"an empty frame", ScriptedPeer::Frame({}), false},
        {"a frame with a payload", ScriptedPeer::Frame(Bytes{'h', 'e', 'l', 'l', 'o'}), false},
        {"a debugger request", request, false},
        {"the answer's words in another order", ScriptedPeer::Join({ScriptedPeer::Slice(answer, 4, 8),
                                                                    ScriptedPeer::Slice(answer, 0, 4),
                                                                    ScriptedPeer::Slice(answer, 8, 16)}),
         false},
    };
}

testing::AssertionResult ServerLetsGoOf(const WrongAnswer& answer, const vvServer& server,
                                        const std::function<void()>& look)
{
    ScriptedPeer peer;
    peer.Connect(server.m_pListen->m_port).Expect(kNetGreetingSize).Send(answer.bytes);
    // A client that waits reads on until the server closes its end.
    if (answer.thenCloses) peer.Close();
    else peer.Expect(1);
    peer.Start();
    // Greeted first, then let go.
    const bool gone = ReadOrClosed(peer, 1, look) && WaitUntil([&] {
                          look();
                          // This also holds before the server has taken the connection, so it is
                          // asked only after the first byte of the greeting has come or the
                          // connection has closed.
                          return ServerHoldsNoClient(server);
                      });
    if (!gone) return testing::AssertionFailure() << answer.name << ": the server never let the client go";
    // One byte more than the greeting is asked for, so for a waiting client only the server's
    // close or an unwanted extra byte ends the wait.
    const bool done = answer.thenCloses ? peer.Finish() : ReadOrClosed(peer, kNetGreetingSize + 1, look) && peer.Finish();
    if (!done)
        return testing::AssertionFailure() << answer.name << ": the client hung";
    if (peer.Received() != ScriptedPeer::Greeting()) {
        return testing::AssertionFailure() << answer.name << ": the client read \"" << Printable(peer.Received())
                                           << "\", not the greeting alone";
    }
    return testing::AssertionSuccess();
}

namespace {

// A non-blocking TCP connection from the loopback address `from` to
// 127.0.0.1:port, once it stands (the server's system has taken it into its
// queue); -1 when it failed or never stood.
int ConnectFrom(uint32_t from, int32_t port)
{
    uint32_t loopback = 0;
    Sock_ParseDottedQuad("127.0.0.1", &loopback);
    const int handle = Sock_OpenTcp();
    if (handle < 0) return -1;
    Sock_SetNonBlocking(handle, true);
    // The source address is bound before connecting, with port 0 for any free port. A non-blocking
    // connect reports its outcome later: the socket becomes ready on success and on failure alike,
    // and the pending error tells which it was. The caller owns the handle returned.
    const bool stands = Sock_Bind(handle, from, 0) == 0 && Sock_Connect(handle, loopback, port) >= 0 &&
                        WaitUntil([&] { return Sock_Wait(handle, false, true, 0) != 0; }) &&
                        Sock_PendingError(handle) == 0;
    if (!stands) {
        Sock_Close(handle);
        return -1;
    }
    return handle;
}

// Reads all that waits; false once the connection has ended.
bool ReadWaiting(int handle, Bytes* into)
{
    uint8_t bytes[256];
    int32_t r = 0;
    // Reads until nothing is left. A result of 0 is the orderly end of the connection, and a
    // negative one means it still stands only if the error is would-block. Bytes that came before
    // the end are kept in `into` even when the answer is false.
    while ((r = Sock_Receive(handle, bytes, sizeof(bytes))) > 0)
        if (into != nullptr) into->insert(into->end(), bytes, bytes + r);
    return r < 0 && Sock_LastError() == kSockErrWouldBlock;
}

} // namespace

IdleClients::IdleClients(int32_t port, const std::vector<Bytes>& openings, const char* from)
    : m_port(port), m_openings(openings)
{
    EXPECT_TRUE(Sock_ParseDottedQuad(from, &m_from)) << from;
    // One slot for each opening, so index i means the same client in both lists through every
    // reconnect.
    m_handles.assign(openings.size(), -1);
    for (size_t i = 0; i < openings.size(); ++i) Connect(i);
}

IdleClients::~IdleClients()
{
    for (int handle : m_handles) Sock_Close(handle);
}

void IdleClients::Look()
{
    for (size_t i = 0; i < m_handles.size(); ++i) {
        // What the server sends is thrown away; only the end of the connection counts. A slot
        // whose connect failed holds -1 and is tried again here.
        if (m_handles[i] >= 0 && ReadWaiting(m_handles[i], nullptr)) continue;
        Sock_Close(m_handles[i]);
        Connect(i);
        ++reconnects;
    }
}

void IdleClients::Connect(size_t i)
{
    const int handle = ConnectFrom(m_from, m_port);
    EXPECT_GE(handle, 0);
    // Sent at once, without waiting for the greeting; an empty opening makes a client that never
    // says anything.
    if (handle >= 0 && !m_openings[i].empty())
        Sock_Send(handle, m_openings[i].data(), int32_t(m_openings[i].size()));
    m_handles[i] = handle;
}

FreshAddressStorm::FreshAddressStorm(int32_t port, int count, int block) : m_port(port), m_block(block)
{
    for (int i = 0; i < count; ++i) m_handles.push_back(Connect());
}

FreshAddressStorm::~FreshAddressStorm()
{
    for (int handle : m_handles) Sock_Close(handle);
}

void FreshAddressStorm::Look()
{
    // Keeps the number of connections constant: each one the server ends is replaced at the same
    // look, from the next address.
    for (int& handle : m_handles) {
        if (handle >= 0 && ReadWaiting(handle, nullptr)) continue;
        Sock_Close(handle);
        handle = Connect();
    }
}

int FreshAddressStorm::Connect()
{
    // The 62,500 addresses of the block in turn.
    const int n = connections % (250 * 250);
    // Connection 251 comes from 127.<block>.1.3. The last part runs from 2 to 251, and connection
    // 62,500 starts again at .0.2.
    const std::string from =
        "127." + std::to_string(m_block) + "." + std::to_string(n / 250) + "." + std::to_string(2 + n % 250);
    // Counted before the attempt, so a failed connect uses up its address too.
    ++connections;
    uint32_t address = 0;
    EXPECT_TRUE(Sock_ParseDottedQuad(from.c_str(), &address)) << from;
    const int handle = ConnectFrom(address, m_port);
    EXPECT_GE(handle, 0);
    return handle;
}

LogInAndLeaveClients::LogInAndLeaveClients(int32_t port, int count, const char* from, int answerLooks,
                                           const Bytes& afterLogin, int stayLooks)
    : m_port(port), m_answerLooks(answerLooks), m_afterLogin(afterLogin), m_stayLooks(stayLooks),
      m_connections(size_t(count))
{
    EXPECT_TRUE(Sock_ParseDottedQuad(from, &m_from)) << from;
    for (Connection& c : m_connections) Connect(c);
}

LogInAndLeaveClients::~LogInAndLeaveClients()
{
    for (const Connection& c : m_connections) Sock_Close(c.handle);
}

void LogInAndLeaveClients::Look()
{
    const Bytes loggedIn = ScriptedPeer::Join({ScriptedPeer::Greeting(), ScriptedPeer::Reply()});
    for (Connection& c : m_connections) {
        // A connection found ended starts over and is not counted as a login here, even if the
        // reply came just before the end.
        if (c.handle < 0 || !ReadWaiting(c.handle, &c.received)) {
            Connect(c);
            continue;
        }
        if (c.received == loggedIn && m_afterLogin.empty()) {
            // With m_stayLooks 0 the client leaves on the look that finds the reply, with 2 on the
            // second look after it. The login is counted on leaving.
            if (++c.looksLoggedIn <= m_stayLooks) continue;
            ++logins;
            Connect(c);
            continue;
        }
        if (c.received == loggedIn) {
            // Here the login is counted when the extra bytes go out, once per connection. The
            // client then stays until the server ends the connection.
            if (!c.sentAfterLogin) {
                ++logins;
                c.sentAfterLogin = true;
                Sock_Send(c.handle, m_afterLogin.data(), int32_t(m_afterLogin.size()));
            }
            continue;
        }
        if (c.answered || c.received.size() < size_t(kNetGreetingSize)) continue;
        // Counts the look that found the greeting as the first: with m_answerLooks 0 the answer
        // goes out on that same look, with 2 on the third.
        if (++c.looksSinceGreeting <= m_answerLooks) continue;
        const Bytes answer = ScriptedPeer::Answer();
        c.answered = true;
        EXPECT_EQ(Sock_Send(c.handle, answer.data(), int32_t(answer.size())), int32_t(answer.size()));
        // The server's next look must find the answer there.
        EXPECT_TRUE(WaitUntil([&] { return Arrived(LoopbackLink{c.handle, -1}); }));
    }
}

void LogInAndLeaveClients::Connect(Connection& c)
{
    // The close comes first, since the reset below overwrites the handle along with the received
    // bytes and the counters.
    Sock_Close(c.handle);
    c = Connection();
    c.handle = ConnectFrom(m_from, m_port);
    EXPECT_GE(c.handle, 0);
    ++connections;
}

LateClient::LateClient(int32_t port, const char* from, int lateLooks) : m_lateLooks(lateLooks)
{
    uint32_t address = 0;
    EXPECT_TRUE(Sock_ParseDottedQuad(from, &address)) << from;
    m_handle = ConnectFrom(address, port);
    EXPECT_GE(m_handle, 0);
    // A client that never connected counts as closed, so Done holds at once and a wait on it ends.
    m_closed = m_handle < 0;
}

LateClient::~LateClient()
{
    Sock_Close(m_handle);
}

void LateClient::Look()
{
    if (m_closed) return;
    // Unlike the other clients this one does not reconnect, so its received bytes tell the story
    // of a single connection.
    m_closed = !ReadWaiting(m_handle, &m_received);
    if (m_closed || m_answered || m_received.size() < size_t(kNetGreetingSize)) return;
    if (++m_looksSinceGreeting <= m_lateLooks) return;
    const Bytes answer = ScriptedPeer::Answer();
    m_answered = true;
    EXPECT_EQ(Sock_Send(m_handle, answer.data(), int32_t(answer.size())), int32_t(answer.size()));
    // The server's next look must find the answer there.
    EXPECT_TRUE(WaitUntil([&] { return Arrived(LoopbackLink{m_handle, -1}); }));
}

bool LateClient::Done() const
{
    // Goes by the number of bytes, not by what they say, so wrong bytes end the wait too and are
    // left for LoggedIn to judge.
    return m_closed || m_received.size() >= size_t(kNetGreetingSize + kServerReplySize);
}

bool LateClient::LoggedIn() const
{
    // Compares the bytes only and holds even if the server closed afterwards; whoever needs a
    // standing connection must ask Closed as well.
    return m_received == ScriptedPeer::Join({ScriptedPeer::Greeting(), ScriptedPeer::Reply()});
}

std::string LateClient::Read() const
{
    return Printable(m_received) + " (" + std::to_string(m_received.size()) + " bytes" +
           (m_closed ? ", then the end of the connection)" : ")");
}

int RealClientTries(int32_t port, const char* from, int tries, int keepLooks, const std::function<void()>& look,
                    std::string* failed, int answerLooks)
{
    int kept = 0;
    for (int i = 0; i < tries; ++i) {
        // With a negative answerLooks the delay runs through 0 to 4 looks from try to try, so the
        // answers meet the server at different moments.
        LateClient real(port, from, answerLooks >= 0 ? answerLooks : i % 5);
        const auto step = [&] {
            look();
            real.Look();
        };
        EXPECT_TRUE(WaitUntil([&] {
            step();
            return real.Done();
        }));
        // Goes on after the login, so that a server which drops the client shortly afterwards is
        // noticed.
        for (int k = 0; k < keepLooks; ++k) step();
        if (real.LoggedIn() && !real.Closed()) ++kept;
        else *failed = real.Read();
    }
    return kept;
}
