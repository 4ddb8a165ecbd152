// Clients of a server of the framed login whose answer once hurt it: an
// answer that comes in two parts while the server reads the first alone,
// answers that are wrong, connections that never log in and reconnect
// whenever they are let go, connections that log in and leave at once, and a
// real client that answers a few looks late.
// Each runs on the test's thread between the server's looks (`look`); the
// last two may connect from any loopback address (all of 127/8 is this
// machine), so that a server can tell them apart.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/ScriptedPeer.h"

class vvServer;

// True once the server has taken every connection that waited for it and
// holds no client, at its door neither: each has been let go, or has left.
bool ServerHoldsNoClient(const vvServer& server);

// True once everything the peer sent on its connection to serverPort has
// reached the server's end of it (none waits unacknowledged at the peer's
// end), so that the server's next look sees it.
bool SentBytesArrived(ScriptedPeer& peer, int32_t serverPort);

// Sends the first `split` bytes of the answer, waits until the server has
// read them, then sends the rest. Succeeds when the server greets the client
// and then gives it its reply.
testing::AssertionResult ClientAnswersInTwoParts(int32_t port, size_t split, const std::function<void()>& look);

struct WrongAnswer {
    const char* name;
    Bytes bytes;
    bool thenCloses;  // the client closes its end; otherwise it waits for the server to
};
// Half an answer, a line of another protocol, frames and a debugger request.
std::vector<WrongAnswer> WrongAnswers();

// Plays the wrong answer against the server, which holds no client yet.
// Succeeds once the server has let the client go without a reply.
testing::AssertionResult ServerLetsGoOf(const WrongAnswer& answer, const vvServer& server,
                                        const std::function<void()>& look);

// Connections from one address that never log in: each sends its opening
// bytes and, whenever the server lets it go or refuses it, connects again at
// once.
class IdleClients {
public:
    IdleClients(int32_t port, const std::vector<Bytes>& openings, const char* from = "127.0.0.1");
    ~IdleClients();
    IdleClients(const IdleClients&) = delete;
    IdleClients& operator=(const IdleClients&) = delete;
    // Connects again every one whose connection the server has ended.
    void Look();
    int reconnects = 0;

private:
    void Connect(size_t i);

    int32_t m_port;
    uint32_t m_from = 0;
    std::vector<Bytes> m_openings;
    std::vector<int> m_handles;
};

// Connections that never log in, each from an address never seen before:
// whenever the server lets one go or refuses it, the next comes from the next
// address of 127.<block>.0.0/16 (from the first again after 62,500).
class FreshAddressStorm {
public:
    FreshAddressStorm(int32_t port, int count, int block);
    ~FreshAddressStorm();
    FreshAddressStorm(const FreshAddressStorm&) = delete;
    FreshAddressStorm& operator=(const FreshAddressStorm&) = delete;
    void Look();
    int connections = 0;  // made so far, each from an address of its own

private:
    int Connect();

    int32_t m_port;
    int m_block;
    std::vector<int> m_handles;
};

// Connections from one address that log in and leave: each answers its
// greeting `answerLooks` looks after it came, leaves as soon as the server's
// reply comes (or `stayLooks` looks after it) and connects again at once, as
// does one that is refused or let go. They never fail a login, yet keep the
// places taken. Given bytes to send once logged in, each sends them instead
// of leaving, and connects again once the server has ended it.
class LogInAndLeaveClients {
public:
    LogInAndLeaveClients(int32_t port, int count, const char* from, int answerLooks, const Bytes& afterLogin = {},
                         int stayLooks = 0);
    ~LogInAndLeaveClients();
    LogInAndLeaveClients(const LogInAndLeaveClients&) = delete;
    LogInAndLeaveClients& operator=(const LogInAndLeaveClients&) = delete;
    // Reads what came to each; answers, leaves or connects again.
    void Look();
    int connections = 0;  // made so far
    int logins = 0;

private:
    struct Connection {
        int handle = -1;
        Bytes received;
        int looksSinceGreeting = 0;
        int looksLoggedIn = 0;
        bool answered = false;
        bool sentAfterLogin = false;
    };
    void Connect(Connection& c);

    int32_t m_port;
    uint32_t m_from = 0;
    int m_answerLooks;
    Bytes m_afterLogin;
    int m_stayLooks;
    std::vector<Connection> m_connections;
};

// What the debug console's summary of a second says of the connections from
// an address that were not written one by one.
struct ConnectionCounts {
    int taken = 0;
    int refused = 0;
    int gone = 0;  // before logging in
    int left = 0;  // after
    int lines = 0;  // other lines about them
};
testing::AssertionResult ReadConnectionCounts(const std::string& console, const char* address,
                                              ConnectionCounts* counts);
// How many times `what` stands in the text.
int Occurrences(const std::string& text, const std::string& what);

// A real client of the address tries `tries` times, one after another, to
// log in beside whatever else `look` runs: each answers its greeting
// `answerLooks` looks after it came (try i, i % 5 looks after, when
// negative), and stays `keepLooks` looks after its login before it leaves.
// The tries that logged in and kept their connection; what the last that did
// not had read goes to `failed`.
int RealClientTries(int32_t port, const char* from, int tries, int keepLooks, const std::function<void()>& look,
                    std::string* failed, int answerLooks = -1);

// A real client from an address of its own: it reads the greeting and
// answers it only after `lateLooks` more looks, as a client across a network
// answers some frames later; then it reads the server's reply.
class LateClient {
public:
    LateClient(int32_t port, const char* from, int lateLooks);
    ~LateClient();
    LateClient(const LateClient&) = delete;
    LateClient& operator=(const LateClient&) = delete;
    // Reads what came; sends the answer when its time has come, and waits
    // until its bytes have reached the server's end of the connection.
    void Look();
    // The greeting and the reply came, or the server ended the connection.
    bool Done() const;
    bool LoggedIn() const;
    bool Closed() const { return m_closed; }
    // What the client read, printable.
    std::string Read() const;

private:
    int m_handle = -1;
    int m_lateLooks;
    int m_looksSinceGreeting = 0;
    bool m_answered = false;
    bool m_closed = false;
    Bytes m_received;
};
