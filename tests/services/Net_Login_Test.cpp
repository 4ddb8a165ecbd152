// Logging in over the framed protocol, a client and a server in one process
// or against a scripted peer: the events each side hears, with their keys in
// order, and the ways a login fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Console.h"
#include "platform/Platform_Clock.h"
#include "platform/Platform_Socket.h"
#include "services/Network_ConnectionLog.h"
#include "support/CaptureConsole.h"
#include "support/LoginClients.h"
#include "support/ResettingClient.h"
#include "NetFixture.h"

namespace {

const char* const kConnectKeys = "type,id,socket,port,other_port,ip";
const char* const kDataKeys = "type,id,buffer,size,ip,port";
const char* const kResultKeys = "type,socket,id,succeeded,ip,port";

// The system clock, except that each sleep of the code under test opens the
// peer's next gate instead of passing time.
class GateClock : public IPlatformClock {
public:
    explicit GateClock(ScriptedPeer& peer, int gates) : m_peer(peer), m_gates(gates) { Platform_SetClock(this); }
    ~GateClock() override { Platform_SetClock(nullptr); }
    bool QueryCounter(int64_t& value) override { return Platform_SystemClock().QueryCounter(value); }
    int64_t CounterFrequency() override { return Platform_SystemClock().CounterFrequency(); }
    uint32_t TickCount() override { return Platform_SystemClock().TickCount(); }
    void TimerWait(int64_t ms) override { Platform_SystemClock().TimerWait(ms); }
    void Sleep(uint32_t ms) override
    {
        ++sleeps;
        if (m_gates > 0) {
            --m_gates;
            m_peer.Open();
        }
    }
    int sleeps = 0;

private:
    ScriptedPeer& m_peer;
    int m_gates;
};

// A loopback port that nothing listens on: held bound while it lives, so
// that no other program and no client's own port of this run takes it
// meanwhile (a client that drew it would connect to itself).
struct ClosedPort {
    ClosedPort()
    {
        uint32_t loopback = 0;
        Sock_ParseDottedQuad("127.0.0.1", &loopback);
        handle = Sock_OpenTcp();
        Sock_Bind(handle, loopback, 0);
        Sock_LocalAddress(handle, nullptr, &port);
    }
    ~ClosedPort() { Sock_Close(handle); }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    int handle = -1;
    int32_t port = 0;
};

// The peer of a send that cannot finish: a loopback listener whose
// connection is never accepted, so never read; -1 when none could be made.
int UnreadListener(int32_t* port)
{
    uint32_t loopback = 0;
    Sock_ParseDottedQuad("127.0.0.1", &loopback);
    const int listener = Sock_OpenTcp();
    if (listener < 0) return -1;
    if (Sock_Bind(listener, loopback, 0) != 0 || Sock_Listen(listener, 1) != 0) {
        Sock_Close(listener);
        return -1;
    }
    Sock_LocalAddress(listener, nullptr, port);
    return listener;
}

// The address opened that many units' worth of connections just now, as a
// flood does.
void Weigh(const char* from, int units)
{
    uint32_t address = 0;
    ASSERT_TRUE(Sock_ParseDottedQuad(from, &address));
    for (int i = 0; i < units * int(1 / kConnectionWeight); ++i) Admission_NoteConnection(address, Timing_Time());
}

// A client of the address that answers its greeting at once, once the
// server has logged it in or refused it.
std::unique_ptr<LateClient> ClientThatAnswersAtOnce(int32_t port, const char* from)
{
    auto client = std::make_unique<LateClient>(port, from, 0);
    EXPECT_TRUE(WaitUntil([&] {
        Network_PollAll();
        client->Look();
        return client->Done();
    }));
    return client;
}

// A client of the address logs in and leaves, and the server sees it go:
// a place came free just now, so a newcomer that finds every place held
// waits at the door until the login bound from now is over (the server's
// places turn over), as it would at a server with a place free.
void FreeAPlace(int32_t port, const vvServer& server, const char* from)
{
    const int32_t before = server.m_clientCount;
    {
        const auto client = ClientThatAnswersAtOnce(port, from);
        ASSERT_TRUE(client->LoggedIn()) << client->Read();
    }
    ASSERT_TRUE(WaitUntil([&] {
        Network_PollAll();
        return server.m_clientCount == before;
    }));
}

// What the address weighs now.
double WeightOf(const char* from)
{
    uint32_t address = 0;
    EXPECT_TRUE(Sock_ParseDottedQuad(from, &address));
    return Admission_Weight(address, Timing_Time());
}

} // namespace

TEST_F(NetTest, BlockingLoginExchangesFramesAndReportsTheDisconnect)
{
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(4)});
    const double client = Call("network_create_socket", {MakeReal(0)});
    ASSERT_EQ(server, 0);
    ASSERT_EQ(client, 1);
    const int32_t port = PortOf(server);
    EXPECT_EQ(Connect(client, port), 0);

    // The server heard the login while the client waited for its reply.
    ASSERT_EQ(m_events.events.size(), 1u);
    const NetEventRecord connected = m_events.events[0];
    EXPECT_EQ(connected.Keys(), kConnectKeys);
    EXPECT_TRUE(connected.mapMatches);
    EXPECT_EQ(connected.Get("type"), "1");
    EXPECT_EQ(connected.Get("id"), "0");
    const double accepted = connected.Number("socket");
    EXPECT_EQ(accepted, 2) << "an accepted client takes the next free id";
    EXPECT_EQ(connected.Number("port"), port);
    EXPECT_EQ(connected.Get("ip"), "127.0.0.1");
    int32_t clientPort = 0;
    Sock_LocalAddress(Network_Slot(1)->socket->m_socket, nullptr, &clientPort);
    EXPECT_EQ(connected.Number("other_port"), clientPort);

    EXPECT_EQ(Call("network_send_packet", {MakeReal(client), MakeReal(Payload("hello")), MakeReal(5)}), 17);
    ASSERT_TRUE(PollUntil([&] { return m_events.events.size() == 2; }));
    const NetEventRecord atServer = m_events.events[1];
    EXPECT_EQ(atServer.Keys(), kDataKeys);
    EXPECT_TRUE(atServer.mapMatches);
    EXPECT_EQ(atServer.Number("id"), accepted);
    EXPECT_EQ(atServer.PayloadText(), "hello");
    EXPECT_EQ(atServer.Get("ip"), "127.0.0.1");
    EXPECT_EQ(atServer.Number("port"), port);
    EXPECT_EQ(Buffer_FromIndex(int32_t(atServer.Number("buffer"))), nullptr) << "the buffer lives for the event only";

    EXPECT_EQ(Call("network_send_packet", {MakeReal(accepted), MakeReal(Payload("back")), MakeReal(4)}), 16);
    ASSERT_TRUE(PollUntil([&] { return m_events.events.size() == 3; }));
    EXPECT_EQ(m_events.events[2].Number("id"), client);
    EXPECT_EQ(m_events.events[2].PayloadText(), "back");
    EXPECT_EQ(m_events.events[2].Number("port"), port);

    Call("network_destroy", {MakeReal(client)});
    ASSERT_TRUE(PollUntil([&] { return m_events.events.size() == 4; }));
    const NetEventRecord gone = m_events.events[3];
    EXPECT_EQ(gone.Keys(), kConnectKeys);
    EXPECT_EQ(gone.Get("type"), "2");
    EXPECT_EQ(gone.Get("id"), "0");
    EXPECT_EQ(gone.Number("socket"), accepted);
    EXPECT_EQ(Network_Slot(int32_t(accepted)), nullptr) << "the client's entry is freed";
    for (int i = 0; i < 5; ++i) Network_PollAll();
    EXPECT_EQ(m_events.events.size(), 4u) << "one disconnect event only";
}

TEST_F(NetTest, NonBlockingLoginEndsWithOneResultEvent)
{
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(4)});
    const double client = Call("network_create_socket", {MakeReal(0)});
    EXPECT_EQ(Call("network_set_config", {MakeReal(1), MakeReal(1)}), 0);
    EXPECT_EQ(Connect(client, PortOf(server)), 0);
    EXPECT_TRUE(m_events.events.empty()) << "nothing has happened yet";
    ASSERT_TRUE(PollUntil([&] { return !m_events.OfType(4).empty(); }));
    for (int i = 0; i < 5; ++i) Network_PollAll();

    const auto results = m_events.OfType(4);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Keys(), kResultKeys);
    EXPECT_TRUE(results[0].mapMatches);
    EXPECT_EQ(results[0].Number("socket"), client);
    EXPECT_EQ(results[0].Number("id"), client);
    EXPECT_EQ(results[0].Get("succeeded"), "1");
    EXPECT_EQ(results[0].Get("ip"), "127.0.0.1");
    EXPECT_EQ(results[0].Number("port"), PortOf(server));
    EXPECT_EQ(m_events.OfType(1).size(), 1u);

    EXPECT_EQ(Call("network_send_packet", {MakeReal(client), MakeReal(Payload("ping")), MakeReal(4)}), 16);
    ASSERT_TRUE(PollUntil([&] { return m_events.OfType(3).size() == 1; }));
    EXPECT_EQ(m_events.OfType(3)[0].PayloadText(), "ping");
}

// A server whose every place is held by a logged-in client, none freed
// within the login bound, refuses a newcomer at its coming, the bye and
// nothing else, with no time passing: the game's blocking connect answers -1
// at once. Whoever holds the places does not count: a client that logged in
// once and stays, its address as heavy as a flood's (hundreds of its
// connections, as a client that keeps trying and is refused each time makes
// it), shows no more than any other that a place may come free, and a
// lighter newcomer hears the bye at its coming too, however many come.
TEST_F(NetTest, AFullServerRefusesANewcomerAtOnce)
{
    SteppedTime time;
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(1)});
    const vvServer* listening = Network_Slot(int32_t(server))->server;
    const int32_t port = PortOf(server);
    const double first = Call("network_create_socket", {MakeReal(0)});
    ASSERT_EQ(Connect(first, port), 0);

    const double second = Call("network_create_socket", {MakeReal(0)});
    const int64_t before = Timing_Time();
    EXPECT_EQ(Connect(second, port), -1);
    EXPECT_LT(Timing_Time() - before, 20 * 1000) << "the game's own client waited for its refusal";

    struct Case {
        const char* name;
        const char* from;
        int loggedInUnits;  // added to the logged-in client's address, one case after another
        int newcomerUnits;
    } cases[] = {
        {"a clean newcomer", "127.0.8.1", 0, 0},
        {"a logged-in address as heavy as the newcomer's", "127.0.8.2", 1, 1},
        {"a logged-in address heavier than the newcomer's by more than the margin", "127.0.8.3", 1, 0},
        {"... by twenty units", "127.0.8.4", 18, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Weigh("127.0.0.1", c.loggedInUnits);
        Weigh(c.from, c.newcomerUnits);
        for (int i = 0; i < 3; ++i) {
            LateClient newcomer(port, c.from, 0);
            ASSERT_TRUE(PollUntil([&] {
                newcomer.Look();
                return newcomer.Done() || (listening->m_door.size() == 1 && listening->m_door[0]->m_answered);
            }));
            EXPECT_EQ(newcomer.Read(), "FG:BYE (6 bytes, then the end of the connection)");
            EXPECT_TRUE(listening->m_door.empty());
        }
    }
    for (int i = 0; i < 5; ++i) Network_PollAll();
    EXPECT_EQ(m_events.OfType(1).size(), 1u);
    EXPECT_TRUE(m_events.OfType(2).empty()) << "the first client stays";
}

// A full server whose places turn over lets a newcomer wait at the door: a
// logged-in client that left no longer than the login bound ago shows that
// a place may come free again. One that comes a microsecond later finds the
// places steady and hears the bye at once; the one that waited hears it at
// the first look past that bound, no place having come free meanwhile.
TEST_F(NetTest, AFullServerWhosePlacesTurnOverLetsANewcomerWait)
{
    SteppedTime time;
    for (const int64_t sinceFreed : {kLoginBoundMicros, kLoginBoundMicros + 1}) {
        SCOPED_TRACE(testing::Message() << sinceFreed << " us after a place came free");
        const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(1)});
        const vvServer* listening = Network_Slot(int32_t(server))->server;
        const int32_t port = PortOf(server);
        const double leaves = Call("network_create_socket", {MakeReal(0)});
        ASSERT_EQ(Connect(leaves, port), 0);
        time.AdvanceMs(1000);
        Call("network_destroy", {MakeReal(leaves)});
        ASSERT_TRUE(PollUntil([&] { return listening->m_clientCount == 0; }));
        const int64_t freedAt = Timing_Time();
        const double stays = Call("network_create_socket", {MakeReal(0)});
        ASSERT_EQ(Connect(stays, port), 0);
        time.clock->AdvanceMicroseconds(freedAt + sinceFreed - Timing_Time());
        LateClient newcomer(port, "127.0.8.9", 0);
        ASSERT_TRUE(PollUntil([&] {
            newcomer.Look();
            return newcomer.Done() || (listening->m_door.size() == 1 && listening->m_door[0]->m_answered);
        }));
        if (sinceFreed > kLoginBoundMicros) {
            EXPECT_EQ(newcomer.Read(), "FG:BYE (6 bytes, then the end of the connection)");
        } else {
            EXPECT_FALSE(newcomer.Done()) << newcomer.Read();
            time.clock->AdvanceMicroseconds(1);
            ASSERT_TRUE(PollUntil([&] {
                newcomer.Look();
                return newcomer.Done();
            }));
            EXPECT_EQ(newcomer.Read(), "FG:Dozodi-Connect.FG:BYE (24 bytes, then the end of the connection)");
        }
        EXPECT_EQ(listening->m_clientCount, 1) << "the client that stays keeps its place";
        Call("network_destroy", {MakeReal(stays)});
        Call("network_destroy", {MakeReal(server)});
    }
}

// The game's own non-blocking connect to a full server, with the game's
// connect time-out of 50 s, posts its failed result within two frames of
// its connect: the server's bye is read in the frame it comes. Where it
// waits at the door (a place came free just before, so the places turn
// over), the result comes in the frame of the bye, once the login bound
// after its greeting is over; and the lines its login writes each frame
// meanwhile are written only as far as the second has room, the rest summed
// up once it is over. The clock steps one 60 Hz frame a look.
TEST_F(NetTest, ANonBlockingConnectToAFullServerFailsWhenTheServerSaysBye)
{
    SteppedTime time;
    ScopedConsoleCapture debug(g_pDebugConsole);
    constexpr int64_t kFrameMs = 16;
    g_NetConnectTimeout = 50000;
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(1)});
    const vvServer* listening = Network_Slot(int32_t(server))->server;
    const int32_t port = PortOf(server);
    const char* const holderFrom = "127.0.8.9";
    auto holder = ClientThatAnswersAtOnce(port, holderFrom);
    ASSERT_TRUE(holder->LoggedIn()) << holder->Read();
    Call("network_set_config", {MakeReal(1), MakeReal(1)});

    const double quick = Call("network_create_socket", {MakeReal(0)});
    ASSERT_EQ(Connect(quick, port), 0);
    int frame = 0;
    ASSERT_TRUE(WaitUntil([&] {
        time.AdvanceMs(kFrameMs);
        Network_PollAll();
        ++frame;
        return !m_events.OfType(4).empty();
    }));
    EXPECT_LE(frame, 2) << "frames from the connect to the result";
    EXPECT_EQ(m_events.OfType(4)[0].Get("succeeded"), "0");
    Call("network_destroy", {MakeReal(quick)});

    holder.reset();
    ASSERT_TRUE(PollUntil([&] { return listening->m_clientCount == 0; }));
    holder = ClientThatAnswersAtOnce(port, holderFrom);
    ASSERT_TRUE(holder->LoggedIn()) << holder->Read();
    const double client = Call("network_create_socket", {MakeReal(0)});
    ASSERT_EQ(Connect(client, port), 0);
    frame = 0;
    int byeFrame = -1;
    bool atTheDoor = false;
    ASSERT_TRUE(WaitUntil([&] {
        time.AdvanceMs(kFrameMs);
        Network_PollAll();
        holder->Look();
        ++frame;
        atTheDoor = atTheDoor || !listening->m_door.empty();
        if (atTheDoor && byeFrame < 0 && listening->m_door.empty()) byeFrame = frame;
        return m_events.OfType(4).size() == 2;
    }));
    ASSERT_GE(byeFrame, 0) << "the result came before the server's bye";
    EXPECT_GE(frame * kFrameMs, kLoginBoundMicros / 1000) << "the server said bye before the login bound";
    EXPECT_LE(frame - byeFrame, 1) << "frames from the bye to the result";
    EXPECT_EQ(m_events.OfType(4)[1].Get("succeeded"), "0");

    // A second later, the second's lines are summed up.
    for (int i = 0; i < 70; ++i) {
        time.AdvanceMs(kFrameMs);
        Network_PollAll();
    }
    const int written = Occurrences(debug.Text(), "handshake wait");
    EXPECT_LE(written, 6 * kClientLinesPerSecond) << "in six seconds begun";
    EXPECT_GT(2 * frame, written) << "a line for each step, the wait's steps far more than were written";
    EXPECT_NE(debug.Text().find("lines about the game's own connects under way not written in the last second"),
              std::string::npos)
        << debug.Text();
    EXPECT_TRUE(holder->LoggedIn() && !holder->Closed());
}

TEST_F(NetTest, BlockingLoginGathersASplitGreetingAndKeepsWhatFollowsTheReply)
{
    const Bytes greeting = ScriptedPeer::Greeting();
    ScriptedPeer peer;
    peer.Accept()
        .Send(ScriptedPeer::Slice(greeting, 0, 7))
        .Gate()
        .Send(ScriptedPeer::Slice(greeting, 7, 18))
        .Expect(kClientAnswerSize)
        .Send(ScriptedPeer::Join({ScriptedPeer::Reply(), ScriptedPeer::Frame(TextBytes("welcome"))}))
        .Gate();
    peer.Start();
    const double client = Call("network_create_socket", {MakeReal(0)});
    {
        GateClock clock(peer, 1);
        EXPECT_EQ(Connect(client, peer.Port()), 0);
        EXPECT_GE(clock.sleeps, 1) << "the wait sleeps between looks";
    }
    ASSERT_TRUE(peer.Settle());
    EXPECT_EQ(peer.Received(), ScriptedPeer::Answer());
    ASSERT_TRUE(PollUntil([&] { return m_events.OfType(3).size() == 1; }));
    EXPECT_EQ(m_events.OfType(3)[0].PayloadText(), "welcome");
}

TEST_F(NetTest, NonBlockingLoginAgainstScriptedServers)
{
    const Bytes greeting = ScriptedPeer::Greeting();
    Bytes wrong = greeting;
    wrong[3] = 'X';
    struct Case {
        const char* name;
        Bytes first;       // sent at once
        Bytes rest;        // sent after a few steps (and the clock's advance)
        bool answered;     // the peer reads the answer and replies
        Bytes afterAnswer;
        bool thenCloses;   // after what it sent behind the answer
        int64_t advanceMs;
        const char* succeeded;
        std::string data;
        bool atOnce;  // the result comes without time passing, before the peer's last gate
    } cases[] = {
        {"greeting", greeting, {}, true, ScriptedPeer::Reply(), false, 0, "1", "", true},
        {"greeting in two steps", ScriptedPeer::Slice(greeting, 0, 10), ScriptedPeer::Slice(greeting, 10, 18), true,
         ScriptedPeer::Reply(), false, 0, "1", "", false},
        {"reply with a frame behind it", greeting, {}, true,
         ScriptedPeer::Join({ScriptedPeer::Reply(), ScriptedPeer::Frame(TextBytes("news"))}), false, 0, "1", "news",
         true},
        {"19 bytes", ScriptedPeer::Join({greeting, TextBytes("!")}), {}, false, {}, false, 0, "0", "", true},
        {"18 bytes that are not the greeting", wrong, {}, false, {}, false, 0, "0", "", true},
        {"17 bytes until the time-out", ScriptedPeer::Slice(greeting, 0, 17), {}, false, {}, false, 2500, "0", "",
         false},
        {"silence", {}, {}, false, {}, false, 2500, "0", "", false},
        {"a wrong reply", greeting, {}, true, ScriptedPeer::Answer(), false, 0, "0", "", true},
        {"a bye in place of the greeting", ScriptedPeer::Refusal(), {}, false, {}, false, 0, "0", "", true},
        {"the greeting and a bye", ScriptedPeer::Join({greeting, ScriptedPeer::Refusal()}), {}, false, {}, false, 0,
         "0", "", true},
        {"a bye in place of the reply", greeting, {}, true, ScriptedPeer::Refusal(), false, 0, "0", "", true},
        {"the end of the connection in place of the reply", greeting, {}, true, {}, true, 0, "0", "", true},
        {"the start of a bye until the time-out", ScriptedPeer::Slice(ScriptedPeer::Refusal(), 0, 3), {}, false, {},
         false, 2500, "0", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetEventRecorder events;
        SteppedTime time;
        ScriptedPeer peer;
        peer.Accept();
        if (!c.first.empty()) peer.Send(c.first);
        if (!c.atOnce) peer.Gate();
        if (!c.rest.empty()) peer.Send(c.rest);
        if (c.answered) peer.Expect(kClientAnswerSize).Send(c.afterAnswer);
        if (c.thenCloses) peer.Close();
        else peer.Gate();
        peer.Start();
        const double client = Call("network_create_socket", {MakeReal(0)});
        Call("network_set_config", {MakeReal(1), MakeReal(1)});
        ASSERT_EQ(Connect(client, peer.Port()), 0);
        if (c.atOnce) {
            // No time passes: only what the peer sent, or its close, ends the login.
            ASSERT_TRUE(PollUntil([&] {
                peer.WaitUntilAnswered();
                return !events.OfType(4).empty();
            }));
        } else {
            ASSERT_TRUE(peer.Settle());
            for (int i = 0; i < 4; ++i) Network_PollAll();
            time.AdvanceMs(c.advanceMs);
            Network_PollAll();
        }
        peer.Open();
        PollUntil([&] { return !events.OfType(4).empty(); });
        const auto results = events.OfType(4);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].Get("succeeded"), c.succeeded);
        if (!c.data.empty()) {
            ASSERT_TRUE(PollUntil([&] { return !events.OfType(3).empty(); }));
            EXPECT_EQ(events.OfType(3)[0].PayloadText(), c.data);
        }
        Call("network_destroy", {MakeReal(client)});
    }
}

TEST_F(NetTest, AClientThatLeavesBeforeAnsweringRaisesNothing)
{
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(4)});
    ScriptedPeer peer;
    peer.Connect(PortOf(server)).Expect(kNetGreetingSize).Close();
    peer.Start();
    ASSERT_TRUE(PollUntil([&] { return peer.Received().size() == size_t(kNetGreetingSize); }));
    ASSERT_TRUE(peer.Finish());
    EXPECT_EQ(peer.Received(), ScriptedPeer::Greeting());
    ASSERT_TRUE(PollUntil([&] { return ServerHoldsNoClient(*Network_Slot(int32_t(server))->server); }));
    EXPECT_TRUE(m_events.events.empty());
}

// However a client leaves, it gives its place back: a thousand clients that
// reset before the greeting, after it or after their login leave the server
// and the network table as they found them, and the next client logs in.
// The clock steps 10 ms between clients and stands still while each plays:
// a client whose thread a loaded machine holds off meets no bound, however
// many looks it takes.
TEST_F(NetTest, ClientsThatResetAtAnyPointOfTheLoginGiveTheirPlacesBack)
{
    SteppedTime time;
    ScopedConsoleCapture debug(g_pDebugConsole);
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(4)});
    const vvServer* listening = Network_Slot(int32_t(server))->server;
    const int32_t port = PortOf(server);
    size_t loggedIn = 0;
    for (int i = 0; i < 1000; ++i) {
        const ResetPoint point = kResetPoints[i % 3];
        ASSERT_TRUE(ClientResetsAt(point, *listening, [] { Network_PollAll(); })) << "client " << i;
        ASSERT_TRUE(ServerHoldsNoClient(*listening)) << "client " << i << ": " << debug.Text();
        if (point == ResetPoint::kAfterLogin) ++loggedIn;
        time.AdvanceMs(10);
    }
    int inUse = 0;
    for (int32_t id = 0; id < kNetworkSlots; ++id) inUse += Network_Slot(id) != nullptr;
    EXPECT_EQ(inUse, 1) << "only the server holds an entry";
    EXPECT_EQ(m_events.OfType(1).size(), loggedIn);
    EXPECT_EQ(m_events.OfType(2).size(), loggedIn) << "a client that logged in is heard leaving";

    const double client = Call("network_create_socket", {MakeReal(0)});
    EXPECT_EQ(Connect(client, port), 0);
    EXPECT_EQ(m_events.OfType(1).size(), loggedIn + 1);
}

// However the answer is wrong, the client leaves without an event and gives
// its place and its entry back; a real client logs in after them.
TEST_F(NetTest, AWrongAnswerEndsTheClientSilently)
{
    ScopedConsoleCapture debug(g_pDebugConsole);
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(4)});
    const vvServer* listening = Network_Slot(int32_t(server))->server;
    for (const WrongAnswer& answer : WrongAnswers()) {
        EXPECT_TRUE(ServerLetsGoOf(answer, *listening, [] { Network_PollAll(); }));
        EXPECT_TRUE(PollUntil([&] { return ServerHoldsNoClient(*listening); })) << answer.name;
    }
    int inUse = 0;
    for (int32_t id = 0; id < kNetworkSlots; ++id) inUse += Network_Slot(id) != nullptr;
    EXPECT_EQ(inUse, 1) << "only the server holds an entry";
    EXPECT_TRUE(m_events.events.empty());
    const double client = Call("network_create_socket", {MakeReal(0)});
    EXPECT_EQ(Connect(client, PortOf(server)), 0);
}

// An answer that comes in two parts, the first read alone, is gathered until
// it is whole.
TEST_F(NetTest, AnAnswerInTwoPartsLogsIn)
{
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(4)});
    size_t logins = 0;
    for (size_t split : {1, 8, 12, 15}) {
        EXPECT_TRUE(ClientAnswersInTwoParts(PortOf(server), split, [] { Network_PollAll(); }));
        EXPECT_EQ(m_events.OfType(1).size(), ++logins) << "split after " << split;
        EXPECT_TRUE(PollUntil([&] { return m_events.OfType(2).size() == m_events.OfType(1).size(); }));
    }
    EXPECT_EQ(m_events.OfType(3).size(), 0u) << "no part of an answer reaches the game as data";
}

TEST_F(NetTest, ASocketWhosePeerWentAwayEndsQuietly)
{
    // Only a server hears of a client that has gone; a socket of the game's
    // own learns of the end from its failing sends.
    ScriptedPeer peer;
    peer.Accept()
        .Send(ScriptedPeer::Greeting())
        .Expect(kClientAnswerSize)
        .Send(ScriptedPeer::Join({ScriptedPeer::Reply(), ScriptedPeer::Frame(TextBytes("bye"))}))
        .Gate()
        .Close();
    peer.Start();
    const double client = Call("network_create_socket", {MakeReal(0)});
    ASSERT_EQ(Connect(client, peer.Port()), 0);
    ASSERT_TRUE(peer.Settle());
    peer.Open();
    ASSERT_TRUE(peer.Finish());
    ASSERT_TRUE(PollUntil([&] { return !m_events.OfType(3).empty(); }));
    ASSERT_TRUE(PollUntil([&] { return Network_Slot(int32_t(client))->socket->m_state == kSocketDisconnected; }));
    for (int i = 0; i < 5; ++i) Network_PollAll();
    const auto data = m_events.OfType(3);
    ASSERT_EQ(data.size(), 1u) << "what came before the end is delivered";
    EXPECT_EQ(data[0].PayloadText(), "bye");
    EXPECT_TRUE(m_events.OfType(2).empty()) << "no disconnect event for a socket of the game's own";
    // Sends into the ended connection fail; they never stop the process.
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(Call("network_send_packet", {MakeReal(client), MakeReal(Payload("anyone?")), MakeReal(7)}), 0);
    EXPECT_NE(Network_Slot(int32_t(client)), nullptr) << "the game destroys the socket itself";
}

// A connection that has not logged in holds little: it may announce no more
// than its answer, and it holds no place of the server's. One that says
// nothing stays at the door past the answer bound and whatever connect
// time-out the game set for its own client (here 200 ms), whether or not
// another that answered came after it (which logs in meanwhile), and is
// refused at the login bound, weighing no more than its connection. A look
// is 10 ms.
TEST_F(NetTest, ClientsThatDoNotLogInHoldLittleAndAreRefusedInTime)
{
    SteppedTime time;
    ScopedConsoleCapture debug(g_pDebugConsole);
    g_NetConnectTimeout = 200;
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(2)});
    vvServer* listening = Network_Slot(int32_t(server))->server;
    const int32_t port = PortOf(server);

    // A header that announces 8 MiB in place of the answer.
    Bytes header(12);
    Net_WriteFrameHeader(header.data(), 8u << 20);
    ScriptedPeer greedy;
    greedy.Connect(port).Expect(kNetGreetingSize).Send(header).Gate();
    greedy.Start();
    ASSERT_TRUE(PollUntil([&] { return greedy.Received().size() == size_t(kNetGreetingSize); }));
    ASSERT_TRUE(greedy.Settle());
    for (int i = 0; i < 5; ++i) Network_PollAll();
    EXPECT_TRUE(listening->m_door.empty()) << "a client may not announce more than its login";
    greedy.Open();

    struct Case {
        const char* name;
        const char* from;
        const char* after;  // a client that answers at once, come 10 ms after; none when null
    } cases[] = {
        {"alone", "127.0.6.1", nullptr},
        {"one that answered came after it", "127.0.6.2", "127.0.6.9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer silent;
        silent.Connect(port, c.from).Expect(kNetGreetingSize + kNetRefusalSize).Gate();
        silent.Start();
        ASSERT_TRUE(PollUntil([&] { return silent.Received().size() == size_t(kNetGreetingSize); }));
        time.AdvanceMs(10);
        std::unique_ptr<LateClient> after;
        if (c.after != nullptr) {
            after = ClientThatAnswersAtOnce(port, c.after);
            EXPECT_TRUE(after->LoggedIn()) << after->Read();
        }
        time.AdvanceMs(kLoginBoundMicros / 1000 - 20);
        for (int i = 0; i < 3; ++i) Network_PollAll();
        EXPECT_EQ(listening->m_door.size(), 1u) << "not yet";
        EXPECT_EQ(listening->m_clientCount, after != nullptr ? 1 : 0) << "it holds no place";
        time.AdvanceMs(20);
        Network_PollAll();
        EXPECT_EQ(listening->m_door.size(), 0u);
        EXPECT_LE(WeightOf(c.from), kConnectionWeight) << "its connection, faded over the login bound";
        EXPECT_GT(WeightOf(c.from), 0.9 * kConnectionWeight) << "its connection, faded over the login bound";
        EXPECT_NE(debug.Text().find("did not log in within 5000 ms"), std::string::npos) << debug.Text();
        ASSERT_TRUE(PollUntil([&] { return silent.Received().size() == size_t(kNetGreetingSize + kNetRefusalSize); }));
        EXPECT_EQ(silent.Received(), ScriptedPeer::Join({ScriptedPeer::Greeting(), ScriptedPeer::Refusal()}));
        silent.Open();
        if (after != nullptr) {
            after->Look();
            EXPECT_FALSE(after->Closed()) << "the client that came after it stays";
            after.reset();
            ASSERT_TRUE(PollUntil([&] { return ServerHoldsNoClient(*listening); }));
        }
    }
    EXPECT_EQ(m_events.OfType(1).size(), 1u) << "the client that came after it";

    g_NetConnectTimeout = 2000;
    const double client = Call("network_create_socket", {MakeReal(0)});
    EXPECT_EQ(Connect(client, port), 0) << "the place is free for a real client";
    EXPECT_EQ(m_events.OfType(1).size(), 2u);
}

// Idle connections that reconnect whenever they are let go cannot keep a
// real client out: those that came before it hold no place, however many
// wait at the door, and the client has one once its answer is in. A look is
// 10 ms.
TEST_F(NetTest, ARealClientLogsInWhileIdleClientsReconnectInALoop)
{
    SteppedTime time;
    constexpr int32_t kPlaces = 4;
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(kPlaces)});
    const vvServer* listening = Network_Slot(int32_t(server))->server;
    const int32_t port = PortOf(server);
    // Silent ones, and ones that send six bytes of a frame header.
    const Bytes headerStart = ScriptedPeer::Slice(ScriptedPeer::Frame({}), 0, 6);
    std::vector<Bytes> openings;
    for (int i = 0; i < kPlaces; ++i) openings.push_back(i % 2 == 0 ? Bytes() : headerStart);
    IdleClients idle(port, openings);
    ASSERT_TRUE(PollUntil([&] { return listening->m_door.size() == size_t(kPlaces); }));
    // Two more wait to be accepted, ahead of the real client.
    IdleClients waiting(port, {Bytes(), headerStart});

    ScriptedPeer real;
    real.Connect(port).Expect(kNetGreetingSize).Send(ScriptedPeer::Answer()).Expect(kServerReplySize).Gate();
    real.Start();
    const Bytes loggedIn = ScriptedPeer::Join({ScriptedPeer::Greeting(), ScriptedPeer::Reply()});
    const auto look = [&] {
        time.AdvanceMs(10);
        Network_PollAll();
        idle.Look();
        waiting.Look();
    };
    // Each step waits for the real client to answer what the last one sent,
    // and for its answer to reach the server.
    ASSERT_TRUE(WaitUntil([&] {
        look();
        real.WaitUntilAnswered();
        if (real.Received().size() >= loggedIn.size() || real.PeerClosed()) return true;
        if (!real.Received().empty()) {
            EXPECT_TRUE(WaitUntil([&] { return SentBytesArrived(real, port); }));
        }
        return false;
    }));
    EXPECT_EQ(real.Received(), loggedIn) << "the real client read " << real.Received().size() << " bytes";
    ASSERT_EQ(m_events.OfType(1).size(), 1u);
    const int32_t client = int32_t(m_events.OfType(1)[0].Number("socket"));
    // A client that has logged in keeps its place while the others go on.
    const int before = idle.reconnects + waiting.reconnects;
    ASSERT_TRUE(WaitUntil([&] {
        look();
        return idle.reconnects + waiting.reconnects >= before + 3 * kPlaces;
    }));
    EXPECT_NE(Network_Slot(client), nullptr);
    EXPECT_TRUE(m_events.OfType(2).empty());
    EXPECT_LE(listening->m_clientCount, kPlaces);
    real.Open();
}

namespace {

// How many looks after its greeting a real client answers in the storm
// tests: more than the places of any server there, so a client that only
// lives as many looks as its server has places would be let go first.
constexpr int kLateLooks = 8;

// Polls the table, the storm and the real client going on between polls, a
// look every 10 ms, until the condition holds; false when it never did.
bool PollWhileStorming(SteppedTime& time, IdleClients& storm, LateClient& real, const std::function<bool()>& done)
{
    return WaitUntil([&] {
        time.AdvanceMs(10);
        Network_PollAll();
        storm.Look();
        real.Look();
        return done();
    });
}

// The real client that logged in as `client` has kept its place on the
// server of that many places: nothing ended it, and no one was let in beyond
// the places.
void ExpectKeptItsPlace(const NetEventRecorder& events, const LateClient& real, int32_t client,
                        const vvServer* server, int32_t places)
{
    EXPECT_FALSE(real.Closed());
    EXPECT_NE(Network_Slot(client), nullptr);
    EXPECT_TRUE(events.OfType(2).empty());
    EXPECT_LE(server->m_clientCount, places);
}

} // namespace

// Connections from one address that never answer, however many, cannot keep
// a client of another address out: they hold no place, so a client that
// answers some looks after its greeting logs in and keeps its place while
// they are refused at the login bound and come again. A look is 10 ms.
TEST_F(NetTest, AStormFromOneAddressLetsAClientOfAnotherLogIn)
{
    SteppedTime time;
    g_NetConnectTimeout = 3600 * 1000;
    for (int32_t places : {1, 2, 4}) {
        SCOPED_TRACE(testing::Message() << places << " places");
        NetEventRecorder events;
        const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(places)});
        const vvServer* listening = Network_Slot(int32_t(server))->server;
        const int32_t port = PortOf(server);
        const int storming = places + 2;
        IdleClients storm(port, std::vector<Bytes>(size_t(storming)), "127.0.0.2");
        // The storm fills the places, and its connections go on coming.
        ASSERT_TRUE(WaitUntil([&] {
            time.AdvanceMs(10);
            Network_PollAll();
            storm.Look();
            return storm.reconnects >= storming;
        }));
        LateClient real(port, "127.0.0.9", kLateLooks);
        ASSERT_TRUE(PollWhileStorming(time, storm, real, [&] { return real.Done(); }));
        EXPECT_TRUE(real.LoggedIn()) << "the real client read " << real.Read();
        ASSERT_EQ(events.OfType(1).size(), 1u);
        EXPECT_EQ(events.OfType(1)[0].Get("ip"), "127.0.0.9");
        const int32_t client = int32_t(events.OfType(1)[0].Number("socket"));
        const int before = storm.reconnects;
        ASSERT_TRUE(PollWhileStorming(time, storm, real, [&] { return storm.reconnects >= before + 3 * storming; }));
        ExpectKeptItsPlace(events, real, client, listening, places);
        Call("network_destroy", {MakeReal(server)});
    }
}

// Connections from one address that wait at the door while a logged-in
// client holds the place (one came free just before, so that the door stays
// open), more than the door holds, each making room for the next of its
// own, are never refused for their time (no time passes): their
// address weighs by their number, and once it has opened a few hundred of
// them a client of another address that comes takes the place of one at the
// full door; it answers there, and when the place is free it is the first
// to have it, and logs in.
TEST_F(NetTest, ConnectionsFromOneAddressWeighByTheirNumber)
{
    SteppedTime time;
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(1)});
    const vvServer* listening = Network_Slot(int32_t(server))->server;
    const int32_t port = PortOf(server);
    FreeAPlace(port, *listening, "127.0.0.7");
    auto holder = ClientThatAnswersAtOnce(port, "127.0.0.7");
    ASSERT_TRUE(holder->LoggedIn()) << holder->Read();
    // Five groups of twenty, one looking each time, so that no more connect
    // between two looks than the system's queue holds.
    std::vector<std::unique_ptr<IdleClients>> storm;
    int reconnects = 0;
    size_t turn = 0;
    const auto stormLooks = [&] {
        storm[turn++ % storm.size()]->Look();
        reconnects = 0;
        for (const auto& idle : storm) reconnects += idle->reconnects;
    };
    for (int group = 0; group < 5; ++group) {
        storm.push_back(std::make_unique<IdleClients>(port, std::vector<Bytes>(20), "127.0.0.2"));
        ASSERT_TRUE(PollUntil([&] {
            stormLooks();
            return listening->m_door.size() >= std::min<size_t>(64, 20 * storm.size());
        }));
    }
    ASSERT_TRUE(PollUntil([&] {
        stormLooks();
        return reconnects >= 200;
    }));
    LateClient real(port, "127.0.0.9", kLateLooks);
    for (int i = 0; i < 3 * kLateLooks; ++i) {
        Network_PollAll();
        stormLooks();
        real.Look();
    }
    ASSERT_FALSE(real.Closed()) << "the client read " << real.Read();
    holder.reset();
    ASSERT_TRUE(PollUntil([&] {
        stormLooks();
        real.Look();
        return real.Done();
    }));
    EXPECT_TRUE(real.LoggedIn()) << "the client read " << real.Read();
    EXPECT_EQ(listening->m_clientCount, 1);
}

// Connections from one address that each answer their greeting, leave as
// soon as they have logged in and come again at once never fail a login,
// and hold every place all the time; two more than the places, so that some
// always wait at the door behind a client that has not answered yet. They
// cost the server as often as they come: a client of another address gets
// in beside them on every try, whether it answers within 50 ms or, far
// away, 0.55 s or 1 s after its greeting, and its address weighs no more
// than its own connections. A look is 10 ms.
TEST_F(NetTest, ConnectionsThatLogInAndLeaveKeepNoClientOfAnotherAddressOut)
{
    SteppedTime time;
    constexpr int kTries = 10;
    struct Case {
        int32_t places;
        int answerLooks;  // the server reads the answer a look later
        int realAnswerLooks;  // -1: 0 to 4 looks
        const char* churnFrom;
        const char* realFrom;
    } cases[] = {
        {1, 8, -1, "127.0.2.1", "127.0.9.1"},
        {1, 4, -1, "127.0.2.2", "127.0.9.2"},
        {2, 8, -1, "127.0.2.3", "127.0.9.3"},
        {4, 8, -1, "127.0.2.4", "127.0.9.4"},
        {1, 0, 55, "127.0.2.5", "127.0.9.5"},
        {1, 0, 100, "127.0.2.6", "127.0.9.6"},
        {4, 0, 55, "127.0.2.7", "127.0.9.7"},
        {4, 0, 100, "127.0.2.8", "127.0.9.8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.places << " places, answers read " << 10 * (c.answerLooks + 1)
                                        << " ms after the greeting, the client's " << c.realAnswerLooks
                                        << " looks after");
        const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(c.places)});
        const int32_t port = PortOf(server);
        LogInAndLeaveClients churn(port, c.places + 2, c.churnFrom, c.answerLooks);
        const auto look = [&] {
            time.AdvanceMs(10);
            Network_PollAll();
            churn.Look();
        };
        // A second of it first.
        ASSERT_TRUE(WaitUntil([&] {
            look();
            return churn.logins >= 10 * c.places;
        }));
        const double before = WeightOf(c.realFrom);
        std::string failed;
        EXPECT_EQ(RealClientTries(port, c.realFrom, kTries, 0, look, &failed, c.realAnswerLooks), kTries)
            << "a client that did not log in read " << failed;
        EXPECT_EQ(before, 0);
        EXPECT_LE(WeightOf(c.realFrom), kTries * kConnectionWeight) << "its own connections";
        Call("network_destroy", {MakeReal(server)});
    }
}

// A client that has logged in is the game's (it has had its connect event):
// it is never ended to make room, however much its address weighs (here it
// logged in and left at once again and again, and opened four units' worth
// of connections) and whenever a newcomer comes (here in the very look of
// its login, and in the looks after). The newcomer waits at the door,
// greeted, and is refused once the login bound is over. A look is 10 ms.
TEST_F(NetTest, AClientThatHasLoggedInIsNeverEndedToMakeRoom)
{
    SteppedTime time;
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(1)});
    const vvServer* listening = Network_Slot(int32_t(server))->server;
    const int32_t port = PortOf(server);
    const auto look = [&] {
        time.AdvanceMs(10);
        Network_PollAll();
    };
    {
        LogInAndLeaveClients churn(port, 1, "127.0.2.21", 8);
        ASSERT_TRUE(WaitUntil([&] {
            look();
            churn.Look();
            return churn.logins >= 10;
        }));
    }
    ASSERT_TRUE(WaitUntil([&] {
        look();
        return ServerHoldsNoClient(*listening);
    }));
    Weigh("127.0.2.21", 4);
    // Its answer is read, and the other client's connection taken, in one look.
    LateClient costly(port, "127.0.2.21", 0);
    ASSERT_TRUE(WaitUntil([&] {
        look();
        costly.Look();
        return costly.Done() || listening->m_clientCount == 1;
    }));
    costly.Look();
    LateClient newcomer(port, "127.0.9.21", 1);
    ASSERT_TRUE(WaitUntil([&] {
        look();
        costly.Look();
        newcomer.Look();
        return newcomer.Done();
    }));
    EXPECT_FALSE(newcomer.LoggedIn()) << "the newcomer read " << newcomer.Read();
    EXPECT_EQ(newcomer.Read(), "FG:Dozodi-Connect.FG:BYE (24 bytes, then the end of the connection)");
    for (int i = 0; i < 20; ++i) {
        look();
        costly.Look();
    }
    EXPECT_TRUE(costly.LoggedIn() && !costly.Closed()) << "the logged-in client read " << costly.Read();
    EXPECT_EQ(m_events.OfType(1).size(), 11u);
    EXPECT_EQ(m_events.OfType(2).size(), 10u) << "only those that left by themselves";
}

// A connection that comes while the only place is held by a client that has
// just logged in (another left just before it, so that a place may come
// free) waits at the door, greeted; that client leaves at once, and at the
// next look the place is the newcomer's, which logs in. A look is 10 ms.
TEST_F(NetTest, AConnectionAtTheDoorTakesThePlaceOfAClientThatLeavesAtOnce)
{
    SteppedTime time;
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(1)});
    const vvServer* listening = Network_Slot(int32_t(server))->server;
    const int32_t port = PortOf(server);
    const auto look = [&] {
        time.AdvanceMs(10);
        Network_PollAll();
    };
    FreeAPlace(port, *listening, "127.0.2.22");
    auto first = std::make_unique<LateClient>(port, "127.0.2.22", 0);
    ASSERT_TRUE(WaitUntil([&] {
        look();
        first->Look();
        return listening->m_clientCount == 1;
    }));
    // Its answer is read, and the newcomer's connection taken, in one look.
    first->Look();
    LateClient newcomer(port, "127.0.9.22", 0);
    ASSERT_TRUE(WaitUntil([&] {
        look();
        first->Look();
        return first->Done();
    }));
    ASSERT_TRUE(first->LoggedIn()) << first->Read();
    EXPECT_EQ(listening->m_door.size(), 1u) << "the newcomer waits at the door";
    first.reset();
    ASSERT_TRUE(WaitUntil([&] {
        look();
        newcomer.Look();
        return newcomer.Done();
    }));
    EXPECT_TRUE(newcomer.LoggedIn()) << "the newcomer read " << newcomer.Read();
    EXPECT_FALSE(newcomer.Closed());
}

// A player whose answer comes any time up to the login bound after its
// greeting logs in, whether nobody else comes or another that came after it
// answers at once and logs in meanwhile (it holds no place until its answer
// comes, and meets no bound for being slow); past the login bound it is
// refused as timed out. Where every place is held by a logged-in client, it
// hears the bye at once. Its address weighs its connection and nothing
// more, however its try ended. The server looks every 10 ms; the player's
// answer is there at the first look at or after its time, so that the looks
// on the bounds tell them from a microsecond past.
TEST_F(NetTest, AnswersDelayedUpToTheLoginBoundOnIdleBusyAndFullServers)
{
    SteppedTime time;
    constexpr int64_t kLookUs = 10 * 1000;
    // The player's fate on an idle server of one place, a busy one of two
    // and a full one of one: L logged in, t refused as timed out, r refused
    // at its coming.
    struct Case {
        int64_t answerUs;
        const char* fates;
    } cases[] = {
        {0, "LLr"},
        {250 * 1000, "LLr"},
        {kAnswerBoundMicros, "LLr"},
        {kAnswerBoundMicros + 1, "LLr"},
        {550 * 1000, "LLr"},
        {1000 * 1000, "LLr"},
        {3000 * 1000, "LLr"},
        {4990 * 1000, "LLr"},
        {kLoginBoundMicros, "LLr"},
        {kLoginBoundMicros + kLookUs, "ttr"},
    };
    int row = 0;
    for (const Case& c : cases) {
        for (int kind = 0; kind < 3; ++kind) {
            const char* const kinds[] = {"idle", "busy", "full"};
            SCOPED_TRACE(testing::Message() << "an answer " << c.answerUs << " us after the greeting, " << kinds[kind]);
            ++row;
            const double server =
                Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(kind == 1 ? 2 : 1)});
            const vvServer* listening = Network_Slot(int32_t(server))->server;
            const int32_t port = PortOf(server);
            const std::string from = "127.0.10." + std::to_string(row);
            uint32_t address = 0;
            ASSERT_TRUE(Sock_ParseDottedQuad(from.c_str(), &address));
            std::unique_ptr<LateClient> holder, other;
            if (kind == 2) {
                holder = ClientThatAnswersAtOnce(port, ("127.0.11." + std::to_string(row)).c_str());
                ASSERT_TRUE(holder->LoggedIn()) << holder->Read();
            }
            ScriptedPeer player;
            player.Connect(port, from.c_str())
                .Expect(kNetGreetingSize)
                .Gate()
                .Send(ScriptedPeer::Answer())
                .Expect(kServerReplySize);
            player.Start();
            ASSERT_TRUE(PollUntil([&] { return !player.Received().empty(); }));
            const int64_t greeted = Timing_Time();
            if (kind == 1) {
                other = ClientThatAnswersAtOnce(port, ("127.0.12." + std::to_string(row)).c_str());
                ASSERT_TRUE(other->LoggedIn()) << other->Read();
            }
            const auto atTheDoor = [&] {
                return std::any_of(listening->m_door.begin(), listening->m_door.end(),
                                   [&](const vvSocket* client) { return client->m_acceptAddress == address; });
            };
            bool answered = false;
            ASSERT_TRUE(WaitUntil([&] {
                if (!atTheDoor()) return true;
                time.clock->AdvanceMicroseconds(kLookUs);
                if (!answered && Timing_Time() - greeted >= c.answerUs) {
                    player.Open();
                    EXPECT_TRUE(WaitUntil([&] { return SentBytesArrived(player, port); }));
                    answered = true;
                }
                Network_PollAll();
                if (other != nullptr) other->Look();
                return false;
            }));
            const int64_t left = Timing_Time() - greeted;
            if (!answered) player.Open();
            ASSERT_TRUE(player.Finish());
            const Bytes read = player.Received();
            const Bytes bye = ScriptedPeer::Join({ScriptedPeer::Greeting(), ScriptedPeer::Refusal()});
            const char fate = read == ScriptedPeer::Join({ScriptedPeer::Greeting(), ScriptedPeer::Reply()}) ? 'L'
                              : read == ScriptedPeer::Refusal()                                             ? 'r'
                              : read == bye && left > kLoginBoundMicros                                      ? 't'
                                                                                                             : '?';
            EXPECT_EQ(fate, c.fates[kind]) << "the player read " << read.size() << " bytes";
            EXPECT_LE(Admission_Weight(address, Timing_Time()), kConnectionWeight);
            EXPECT_GT(Admission_Weight(address, Timing_Time()), 0.9 * kConnectionWeight);
            if (other != nullptr) {
                other->Look();
                EXPECT_FALSE(other->Closed());
            }
            Call("network_destroy", {MakeReal(server)});
        }
    }
}

// First come is first served among equals, however late each answers: a
// far player whose answer comes 0.55 s or 1 s after its greeting, and that
// came before two near ones that answered at once, goes ahead of them once
// its answer is in: when the place comes free it logs in, and they wait on
// behind it until the login bound after their greeting is over. The place is
// held meanwhile by a client that took it just after another left it, so
// that the door stays open. A look is 10 ms.
TEST_F(NetTest, AFarPlayerThatCameFirstLogsInAheadOfNearOnes)
{
    SteppedTime time;
    g_NetConnectTimeout = 3600 * 1000;
    struct Case {
        int answerLooks;
        const char* holderFrom;
        const char* farFrom;
        const char* nearFrom[2];
    } cases[] = {
        {55, "127.0.3.23", "127.0.4.23", {"127.0.5.23", "127.0.6.23"}},
        {100, "127.0.3.24", "127.0.4.24", {"127.0.5.24", "127.0.6.24"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "the player answers " << 10 * c.answerLooks << " ms after its greeting");
        const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(1)});
        const vvServer* listening = Network_Slot(int32_t(server))->server;
        const int32_t port = PortOf(server);
        FreeAPlace(port, *listening, c.holderFrom);
        auto holder = ClientThatAnswersAtOnce(port, c.holderFrom);
        ASSERT_TRUE(holder->LoggedIn()) << holder->Read();
        LateClient far(port, c.farFrom, c.answerLooks);
        std::vector<std::unique_ptr<LateClient>> near;
        const auto look = [&] {
            time.AdvanceMs(10);
            Network_PollAll();
            far.Look();
            for (auto& client : near) client->Look();
        };
        ASSERT_TRUE(WaitUntil([&] {
            look();
            return listening->m_door.size() == 1;
        }));
        for (const char* from : c.nearFrom) near.push_back(std::make_unique<LateClient>(port, from, 0));
        ASSERT_TRUE(WaitUntil([&] {
            look();
            return std::all_of(listening->m_door.begin(), listening->m_door.end(),
                               [](const vvSocket* client) { return client->m_answered; });
        }));
        ASSERT_EQ(listening->m_door.size(), 3u);
        EXPECT_GE(Timing_Time() - listening->m_door[0]->m_handshakeStart, 10 * c.answerLooks * 1000)
            << "the player answered last";
        holder.reset();
        ASSERT_TRUE(WaitUntil([&] {
            look();
            return far.Done();
        }));
        EXPECT_TRUE(far.LoggedIn()) << "the player read " << far.Read();
        for (auto& client : near) EXPECT_FALSE(client->Done()) << "a near client read " << client->Read();
        ASSERT_TRUE(WaitUntil([&] {
            look();
            return near[0]->Done() && near[1]->Done();
        }));
        for (auto& client : near)
            EXPECT_EQ(client->Read(), "FG:Dozodi-Connect.FG:BYE (24 bytes, then the end of the connection)");
        EXPECT_FALSE(far.Closed());
        Call("network_destroy", {MakeReal(server)});
    }
}

// A candidate that has answered waits in line for as long as a place may
// come free, up to the login bound from its greeting, whenever it answered:
// a place that comes free 4.9 s after its greeting is its own, and with none
// it hears the bye at the first look past the bound, told as not logged in
// within it. The place is held meanwhile by a client that took it just
// after another left it, as the candidate came, so that the door stays open
// until then. A look is 10 ms.
TEST_F(NetTest, AnAnsweredCandidateWaitsInLineUpToTheLoginBound)
{
    SteppedTime time;
    ScopedConsoleCapture debug(g_pDebugConsole);
    g_NetConnectTimeout = 3600 * 1000;
    struct Case {
        const char* from;
        int64_t placeFreedMs;  // after the candidate's greeting; never when negative
    } cases[] = {{"127.0.4.31", 4900}, {"127.0.4.32", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "a place comes free " << c.placeFreedMs << " ms after its greeting");
        const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(1)});
        const vvServer* listening = Network_Slot(int32_t(server))->server;
        const int32_t port = PortOf(server);
        FreeAPlace(port, *listening, "127.0.3.31");
        auto holder = ClientThatAnswersAtOnce(port, "127.0.3.31");
        ASSERT_TRUE(holder->LoggedIn()) << holder->Read();
        LateClient waiting(port, c.from, 0);
        ASSERT_TRUE(PollUntil([&] {
            waiting.Look();
            return waiting.Done() || (listening->m_door.size() == 1 && listening->m_door[0]->m_answered);
        }));
        ASSERT_FALSE(waiting.Done()) << waiting.Read();
        const int64_t greetedAt = listening->m_door[0]->m_handshakeStart;
        ASSERT_TRUE(WaitUntil([&] {
            time.AdvanceMs(10);
            if (holder && c.placeFreedMs >= 0 && Timing_Time() - greetedAt >= c.placeFreedMs * 1000) holder.reset();
            Network_PollAll();
            waiting.Look();
            return waiting.Done();
        }));
        if (c.placeFreedMs >= 0) {
            EXPECT_TRUE(waiting.LoggedIn() && !waiting.Closed()) << "it read " << waiting.Read();
            EXPECT_LE(Timing_Time() - greetedAt, c.placeFreedMs * 1000 + 10 * 1000);
        } else {
            EXPECT_EQ(waiting.Read(), "FG:Dozodi-Connect.FG:BYE (24 bytes, then the end of the connection)");
            EXPECT_GT(Timing_Time() - greetedAt, kLoginBoundMicros);
            EXPECT_LE(Timing_Time() - greetedAt, kLoginBoundMicros + 10 * 1000);
            EXPECT_NE(debug.Text().find(std::string("did not log in within 5000 ms: ") + c.from), std::string::npos)
                << debug.Text();
        }
        Call("network_destroy", {MakeReal(server)});
    }
}

// A candidate that answered and then hung up while it waits in line leaves
// the door at the next look: when the place comes free it is the live one
// behind it that logs in, and the game hears of no login of a connection
// already gone. The place is held meanwhile by a client that took
// it just after another left it, so that the door stays open; the clock
// stands still, so nobody is refused for its time.
TEST_F(NetTest, AnAnsweredCandidateThatHangsUpInLineLeavesTheDoor)
{
    SteppedTime time;
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(1)});
    const vvServer* listening = Network_Slot(int32_t(server))->server;
    const int32_t port = PortOf(server);
    FreeAPlace(port, *listening, "127.0.3.41");
    auto holder = ClientThatAnswersAtOnce(port, "127.0.3.41");
    ASSERT_TRUE(holder->LoggedIn()) << holder->Read();
    const auto answeredAtTheDoor = [&] {
        return size_t(std::count_if(listening->m_door.begin(), listening->m_door.end(),
                                    [](const vvSocket* client) { return client->m_answered; }));
    };
    auto gone = std::make_unique<LateClient>(port, "127.0.4.41", 0);
    ASSERT_TRUE(PollUntil([&] {
        gone->Look();
        return answeredAtTheDoor() == 1;
    }));
    LateClient live(port, "127.0.5.41", 0);
    ASSERT_TRUE(PollUntil([&] {
        live.Look();
        return answeredAtTheDoor() == 2;
    }));
    gone.reset();
    ASSERT_TRUE(PollUntil([&] {
        live.Look();
        return listening->m_door.size() == 1;
    }));
    const size_t loginsBefore = m_events.OfType(1).size();
    holder.reset();
    ASSERT_TRUE(PollUntil([&] {
        live.Look();
        return live.Done();
    }));
    EXPECT_TRUE(live.LoggedIn() && !live.Closed()) << "the live one read " << live.Read();
    const auto logins = m_events.OfType(1);
    ASSERT_EQ(logins.size(), loginsBefore + 1);
    EXPECT_EQ(logins.back().Get("ip"), "127.0.5.41");
    for (const NetEventRecord& e : logins) EXPECT_NE(e.Get("ip"), "127.0.4.41") << "a login of one gone";
}

// A login's connect event may have the servers look again (the game's
// handler makes a blocking connect, which looks at every server while it
// waits). Two candidates log in at one look, the second's verdict made
// before the first one's event; at the look that event makes, the second
// logs in, or is found gone (it hung up in the handler) and leaves the door.
// Either way, when the first look goes on, the second is judged no more: a
// login takes one place and gives one event, and one gone is not logged in,
// though places are left for it.
TEST_F(NetTest, ACandidateJudgedAtANestedLookIsNotJudgedAgain)
{
    SteppedTime time;
    for (const bool hangsUp : {false, true}) {
        SCOPED_TRACE(hangsUp ? "the second hangs up in the handler" : "the second logs in at the nested look");
        m_events.events.clear();
        const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(4)});
        const vvServer* listening = Network_Slot(int32_t(server))->server;
        const int32_t port = PortOf(server);
        // One after the other to the door; both answers are read at one
        // look, the server looking only once both are in.
        std::vector<std::unique_ptr<ScriptedPeer>> players;
        for (const char* from : {"127.0.3.51", "127.0.4.51"}) {
            players.push_back(std::make_unique<ScriptedPeer>());
            ScriptedPeer& player = *players.back();
            player.Connect(port, from).Expect(kNetGreetingSize).Gate().Send(ScriptedPeer::Answer());
            if (hangsUp && players.size() == 2) player.Gate().Close();
            else player.Expect(kServerReplySize);
            player.Start();
            ASSERT_TRUE(PollUntil([&] { return listening->m_door.size() == players.size(); }));
        }
        const int secondAtTheServer = listening->m_door[1]->m_socket;
        for (auto& player : players) {
            player->Open();
            ASSERT_TRUE(WaitUntil([&] { return SentBytesArrived(*player, port); }));
        }
        int events = 0;
        m_events.onEvent = [&](const NetEventRecord& event) {
            if (event.Get("type") != "1" || events++ > 0) return;
            if (hangsUp) {
                players[1]->Open();
                ASSERT_TRUE(WaitUntil(
                    [&] { return (Sock_Wait(secondAtTheServer, true, false, 0) & kSockReadable) != 0; }));
            }
            Network_PollAll();
        };
        Network_PollAll();
        m_events.onEvent = nullptr;
        for (auto& player : players) EXPECT_TRUE(player->Finish());
        for (int i = 0; i < 3; ++i) Network_PollAll();
        const Bytes loggedIn = ScriptedPeer::Join({ScriptedPeer::Greeting(), ScriptedPeer::Reply()});
        EXPECT_EQ(players[0]->Received(), loggedIn);
        EXPECT_EQ(players[1]->Received(), hangsUp ? ScriptedPeer::Greeting() : loggedIn);
        EXPECT_EQ(m_events.OfType(1).size(), hangsUp ? 1u : 2u);
        EXPECT_TRUE(m_events.OfType(2).empty());
        EXPECT_EQ(listening->m_clientCount, hangsUp ? 1 : 2);
        EXPECT_TRUE(listening->m_door.empty());
        Call("network_destroy", {MakeReal(server)});
    }
}

// In line, each address takes its turn, the one with fewer in line first:
// when places come free, another address's first candidate goes before the
// first of one address whose four candidates came and answered before it,
// however long they have waited, the weights within the margin; its next
// place goes to the first of them. The places, taken just after one of
// them came free so that the door stays open, come free together. The clock
// stands still, so nobody is refused for its time.
TEST_F(NetTest, EachAddressTakesItsTurnInLine)
{
    SteppedTime time;
    struct Case {
        int32_t places;
        int manyLoggedIn;  // of the four of one address, the first to come
    } cases[] = {{1, 0}, {2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.places << " places");
        const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(c.places)});
        const vvServer* listening = Network_Slot(int32_t(server))->server;
        const int32_t port = PortOf(server);
        FreeAPlace(port, *listening, "127.0.3.33");
        std::vector<std::unique_ptr<LateClient>> holders;
        for (int32_t i = 0; i < c.places; ++i) {
            holders.push_back(ClientThatAnswersAtOnce(port, "127.0.3.33"));
            ASSERT_TRUE(holders.back()->LoggedIn()) << holders.back()->Read();
        }
        const auto answeredAtTheDoor = [&] {
            return size_t(std::count_if(listening->m_door.begin(), listening->m_door.end(),
                                        [](const vvSocket* client) { return client->m_answered; }));
        };
        std::vector<std::unique_ptr<LateClient>> many;
        for (size_t i = 0; i < 4; ++i) {
            many.push_back(std::make_unique<LateClient>(port, "127.0.5.33", 0));
            ASSERT_TRUE(PollUntil([&] {
                for (auto& client : many) client->Look();
                return answeredAtTheDoor() == i + 1;
            }));
        }
        LateClient player(port, "127.0.9.33", 0);
        ASSERT_TRUE(PollUntil([&] {
            player.Look();
            return answeredAtTheDoor() == 5;
        }));
        // All have gone before the server looks: their places come free in one look.
        std::vector<int> seated;
        for (const vvSocket* entry : listening->m_master.entries)
            if (entry != nullptr && entry != listening->m_pListen) seated.push_back(entry->m_socket);
        ASSERT_EQ(seated.size(), size_t(c.places));
        holders.clear();
        ASSERT_TRUE(WaitUntil([&] {
            std::vector<uint32_t> ready(seated.size());
            Sock_WaitMany(seated.data(), ready.data(), int(seated.size()), 0);
            return std::all_of(ready.begin(), ready.end(),
                               [](uint32_t r) { return (r & (kSockReadable | kSockHungUp)) != 0; });
        }));
        ASSERT_TRUE(PollUntil([&] {
            player.Look();
            for (auto& client : many) client->Look();
            return listening->m_clientCount == c.places && player.Done();
        }));
        EXPECT_TRUE(player.LoggedIn() && !player.Closed()) << "the player read " << player.Read();
        int manyLoggedIn = 0;
        for (auto& client : many) {
            client->Look();
            manyLoggedIn += client->LoggedIn();
        }
        EXPECT_EQ(manyLoggedIn, c.manyLoggedIn);
        EXPECT_EQ(many[0]->LoggedIn(), c.manyLoggedIn > 0) << "the first of them to come";
        Call("network_destroy", {MakeReal(server)});
    }
}

// In line, an address that weighs goes after one that does not, however
// fast its connections answer: connections of a flood's address that each
// answered at once wait at the door, and when the place frees a newcomer of
// a clean address takes it though it came and answered last. At a door full
// of them, all answered, one of them gives way to it (and hears the bye),
// as it would stand before them in line; a newcomer of an address that
// weighs within the margin of theirs hears the bye at its coming, and they
// stay. The place is held meanwhile by a client that took it just after
// another left it, so that the door stays open. The clock stands still, so
// no wait at the door runs out.
TEST_F(NetTest, AHeavyAddressThatAnswersAtOnceGoesAfterALightOne)
{
    SteppedTime time;
    for (const int heavyAtTheDoor : {20, 64}) {
        SCOPED_TRACE(testing::Message() << heavyAtTheDoor << " of the heavy address at the door");
        const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(1)});
        const vvServer* listening = Network_Slot(int32_t(server))->server;
        const int32_t port = PortOf(server);
        const std::string heavy = "127.0.2." + std::to_string(heavyAtTheDoor);
        const std::string holderFrom = "127.0.3." + std::to_string(heavyAtTheDoor);
        const std::string equalFrom = "127.0.4." + std::to_string(heavyAtTheDoor);
        const std::string lightFrom = "127.0.9." + std::to_string(heavyAtTheDoor);
        Weigh(heavy.c_str(), 1);
        FreeAPlace(port, *listening, holderFrom.c_str());
        auto holder = ClientThatAnswersAtOnce(port, holderFrom.c_str());
        ASSERT_TRUE(holder->LoggedIn()) << holder->Read();
        const auto answeredAtTheDoor = [&] {
            return std::count_if(listening->m_door.begin(), listening->m_door.end(),
                                 [](const vvSocket* c) { return c->m_answered; });
        };
        std::vector<std::unique_ptr<LateClient>> quick;
        for (int i = 0; i < heavyAtTheDoor; ++i)
            quick.push_back(std::make_unique<LateClient>(port, heavy.c_str(), 0));
        ASSERT_TRUE(PollUntil([&] {
            for (auto& client : quick) client->Look();
            return answeredAtTheDoor() == heavyAtTheDoor;
        }));
        const auto sentAway = [&] {
            int count = 0;
            for (auto& client : quick) {
                client->Look();
                count += client->Closed();
            }
            return count;
        };
        if (heavyAtTheDoor == 64) {
            // Their address weighs 1.25 units, this one's 1: within the margin.
            Weigh(equalFrom.c_str(), 1);
            auto equal = ClientThatAnswersAtOnce(port, equalFrom.c_str());
            EXPECT_EQ(equal->Read(), "FG:BYE (6 bytes, then the end of the connection)");
            EXPECT_EQ(answeredAtTheDoor(), 64) << "those that answered stay";
            EXPECT_EQ(sentAway(), 0);
        }
        uint32_t lightAddress = 0;
        ASSERT_TRUE(Sock_ParseDottedQuad(lightFrom.c_str(), &lightAddress));
        LateClient light(port, lightFrom.c_str(), 1);
        ASSERT_TRUE(PollUntil([&] {
            light.Look();
            return light.Done() || std::any_of(listening->m_door.begin(), listening->m_door.end(),
                                               [&](const vvSocket* c) {
                                                   return c->m_answered && c->m_acceptAddress == lightAddress;
                                               });
        }));
        ASSERT_FALSE(light.Done()) << "the newcomer was turned away at the door: " << light.Read();
        EXPECT_EQ(sentAway(), heavyAtTheDoor == 64 ? 1 : 0) << "of the heavy address, gave way to the newcomer";
        holder.reset();
        ASSERT_TRUE(PollUntil([&] {
            light.Look();
            for (auto& client : quick) client->Look();
            return light.Done();
        }));
        EXPECT_TRUE(light.LoggedIn() && !light.Closed()) << "the newcomer read " << light.Read();
        int heavyLoggedIn = 0;
        for (auto& client : quick) {
            client->Look();
            heavyLoggedIn += client->LoggedIn();
        }
        EXPECT_EQ(heavyLoggedIn, 0);
        Call("network_destroy", {MakeReal(server)});
    }
}

// A flood from fresh addresses, more than the door holds, turns the door over
// by chance among those that have not answered: a player that has answered
// stays there however many come, and has the place once it is free. The
// place is held meanwhile by a client that took it just after another left
// it, so that the door stays open. No time passes, so none is refused for
// its time.
TEST_F(NetTest, APlayerThatHasAnsweredStaysAtADoorThatAFloodTurnsOver)
{
    SteppedTime time;
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(1)});
    const vvServer* listening = Network_Slot(int32_t(server))->server;
    const int32_t port = PortOf(server);
    FreeAPlace(port, *listening, "127.0.7.1");
    auto holder = ClientThatAnswersAtOnce(port, "127.0.7.1");
    ASSERT_TRUE(holder->LoggedIn()) << holder->Read();
    LateClient real(port, "127.0.7.9", 0);
    ASSERT_TRUE(PollUntil([&] {
        real.Look();
        return listening->m_door.size() == 1 && listening->m_door[0]->m_answered;
    }));
    // Groups of twenty, one looking each time, so that no more connect
    // between two looks than the system's queue holds.
    std::vector<std::unique_ptr<FreshAddressStorm>> flood;
    int connections = 0;
    size_t turn = 0;
    const auto look = [&] {
        flood[turn++ % flood.size()]->Look();
        connections = 0;
        for (const auto& storm : flood) connections += storm->connections;
        real.Look();
    };
    for (int group = 0; group < 4; ++group) {
        flood.push_back(std::make_unique<FreshAddressStorm>(port, 20, 31 + group));
        ASSERT_TRUE(PollUntil([&] {
            look();
            return listening->m_door.size() >= std::min<size_t>(kDoorPlaces, 1 + 20 * flood.size());
        }));
    }
    ASSERT_TRUE(PollUntil([&] {
        look();
        return connections >= 400;
    }));
    ASSERT_FALSE(real.Done()) << "the player read " << real.Read();
    holder.reset();
    ASSERT_TRUE(PollUntil([&] {
        look();
        return real.Done();
    }));
    EXPECT_TRUE(real.LoggedIn()) << "the player read " << real.Read();
}

// Connections of one address that never answer fill the door and stay past
// the answer bound, each weighing its address no more than its connection.
// A newcomer of that address at the full door takes the place of the first
// of them to arrive, which is told as giving way (not as slow) and hears the
// bye, as a connection the server sends away does; one of another address
// takes the place of one of them too, all being stale. No address weighs
// more than its connections for any of it.
TEST_F(NetTest, OneThatGivesWayAtAFullDoorWeighsOnlyItsConnection)
{
    SteppedTime time;
    ScopedConsoleCapture debug(g_pDebugConsole);
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(1)});
    const vvServer* listening = Network_Slot(int32_t(server))->server;
    const int32_t port = PortOf(server);
    const char* const from = "127.0.13.1";
    // The first to come reads what it is sent, and would answer only long
    // after the test is over.
    LateClient first(port, from, 1 << 30);
    ASSERT_TRUE(PollUntil([&] { return listening->m_door.size() == 1; }));
    // Groups of sixteen, so that no more connect between two looks than the
    // system's queue holds.
    std::vector<std::unique_ptr<IdleClients>> idle;
    for (size_t group = 1; group * 16 <= size_t(kDoorPlaces); ++group) {
        idle.push_back(std::make_unique<IdleClients>(port, std::vector<Bytes>(group == 1 ? 15 : 16), from));
        ASSERT_TRUE(PollUntil([&] { return listening->m_door.size() == 16 * group; }));
    }
    time.AdvanceMs(kAnswerBoundMicros / 1000 + 100);
    for (int i = 0; i < 3; ++i) Network_PollAll();
    ASSERT_EQ(listening->m_door.size(), size_t(kDoorPlaces)) << "none was refused for its time";
    EXPECT_LE(WeightOf(from), kDoorPlaces * kConnectionWeight);
    EXPECT_GT(WeightOf(from), 0.95 * kDoorPlaces * kConnectionWeight);
    struct Case {
        const char* from;
        const char* name;
    } cases[] = {{from, "of the same address"}, {"127.0.13.2", "of another address"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto arrivedAt = [&](uint64_t order) {
            return std::any_of(listening->m_door.begin(), listening->m_door.end(),
                               [&](const vvSocket* client) { return client->m_acceptOrder == order; });
        };
        uint64_t firstOrder = listening->m_door[0]->m_acceptOrder, lastOrder = firstOrder;
        for (const vvSocket* client : listening->m_door) {
            firstOrder = std::min(firstOrder, client->m_acceptOrder);
            lastOrder = std::max(lastOrder, client->m_acceptOrder);
        }
        const double before = WeightOf(from);
        IdleClients newcomer(port, {Bytes()}, c.from);
        ASSERT_TRUE(PollUntil([&] { return arrivedAt(lastOrder + 1); }));
        for (int i = 0; i < 3; ++i) Network_PollAll();
        EXPECT_EQ(listening->m_door.size(), size_t(kDoorPlaces));
        if (c.from == from) {
            EXPECT_FALSE(arrivedAt(firstOrder)) << "the first of its own to arrive gave way";
            ASSERT_TRUE(WaitUntil([&] {
                first.Look();
                return first.Closed();
            }));
            EXPECT_EQ(first.Read(), "FG:Dozodi-Connect.FG:BYE (24 bytes, then the end of the connection)");
            EXPECT_NEAR(WeightOf(from), before + kConnectionWeight, 0.01 * kConnectionWeight);
            // The first of the second's connections are told line by line.
            EXPECT_EQ(Occurrences(debug.Text(), "gives way to a newcomer at the full door: 127.0.13.1"), 1)
                << debug.Text();
        } else {
            EXPECT_NEAR(WeightOf(from), before, 0.01 * kConnectionWeight);
            EXPECT_NEAR(WeightOf(c.from), kConnectionWeight, 0.01 * kConnectionWeight);
        }
        time.AdvanceMs(10);
    }
    EXPECT_EQ(debug.Text().find("did not answer"), std::string::npos) << debug.Text();
}

// However fast they come, connections that arrive between two looks do not
// fill the system's queue of connections that wait: one of another address
// that comes behind a burst of them still gets into the queue, and in.
TEST_F(NetTest, ABurstOfConnectionsBetweenTwoLooksLeavesRoomForAnother)
{
    SteppedTime time;
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(4)});
    const int32_t port = PortOf(server);
    IdleClients storm(port, std::vector<Bytes>(20), "127.0.0.2");
    LateClient real(port, "127.0.0.9", 0);
    ASSERT_FALSE(real.Closed()) << "the connection never stood";
    ASSERT_TRUE(PollWhileStorming(time, storm, real, [&] { return real.Done(); }));
    EXPECT_TRUE(real.LoggedIn()) << "the real client read " << real.Read();
    EXPECT_EQ(m_events.OfType(1).size(), 1u);
}

// Connections that have not logged in take no entry of the network table:
// those of a storm at one server leave the entries free, and a client of
// another server logs in. When the game's own sockets take every entry, a
// client that answered waits at the door, and logs in once one is free. A
// look is 10 ms.
TEST_F(NetTest, ConnectionsThatHaveNotLoggedInTakeNoEntryOfTheTable)
{
    SteppedTime time;
    const double crowded = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(kServerMaxClients)});
    const double quiet = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(20)});
    const vvServer* quietListening = Network_Slot(int32_t(quiet))->server;
    // Sockets of the game's own take all but four entries.
    auto freeEntries = [] {
        int32_t free = 0;
        for (int32_t id = 0; id < kNetworkSlots; ++id) free += Network_Slot(id) == nullptr;
        return free;
    };
    std::vector<double> own;
    while (freeEntries() > 4) {
        own.push_back(Call("network_create_socket", {MakeReal(0)}));
        ASSERT_GE(own.back(), 0);
    }
    IdleClients storm(PortOf(crowded), std::vector<Bytes>(6), "127.0.0.2");
    ASSERT_TRUE(PollUntil([&] {
        storm.Look();
        return Network_Slot(int32_t(crowded))->server->m_door.size() == 6;
    }));
    EXPECT_EQ(freeEntries(), 4);

    LateClient real(PortOf(quiet), "127.0.0.9", kLateLooks);
    ASSERT_TRUE(PollWhileStorming(time, storm, real, [&] { return real.Done(); }));
    EXPECT_TRUE(real.LoggedIn()) << "the real client read " << real.Read();
    ASSERT_EQ(m_events.OfType(1).size(), 1u);
    EXPECT_EQ(m_events.OfType(1)[0].Number("id"), quiet);

    // The game's sockets take the rest.
    while (freeEntries() > 0) own.push_back(Call("network_create_socket", {MakeReal(0)}));
    LateClient late(PortOf(quiet), "127.0.0.8", 0);
    ASSERT_TRUE(PollWhileStorming(time, storm, late, [&] {
        return !quietListening->m_door.empty() && quietListening->m_door[0]->m_answered;
    }));
    for (int i = 0; i < 10; ++i) PollWhileStorming(time, storm, late, [] { return true; });
    EXPECT_FALSE(late.Done()) << "the client read " << late.Read();
    Call("network_destroy", {MakeReal(own.back())});
    ASSERT_TRUE(PollWhileStorming(time, storm, late, [&] { return late.Done(); }));
    EXPECT_TRUE(late.LoggedIn()) << "the client read " << late.Read();
    EXPECT_FALSE(real.Closed());
    EXPECT_TRUE(m_events.OfType(2).empty());
}

// Connections from many addresses that never answer, each coming again
// whenever it is refused, more than the places: they hold none, so a client
// of another address that answers its greeting two frames after it came
// gets in within a second, and keeps its place while every one of them is
// refused at the login bound and comes again. The clock steps one 60 Hz
// frame a look, the client's tries coming after the storm's in each.
TEST_F(NetTest, AStormFromManyAddressesLetsAClientThatAnswersInSoon)
{
    SteppedTime time;
    constexpr int64_t kFrameMs = 16;
    for (int32_t places : {1, 2, 4}) {
        SCOPED_TRACE(testing::Message() << places << " places");
        NetEventRecorder events;
        const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(places)});
        const vvServer* listening = Network_Slot(int32_t(server))->server;
        const int32_t port = PortOf(server);
        // Addresses no other round has seen.
        std::vector<std::unique_ptr<IdleClients>> storm;
        for (int i = 0; i < places + 2; ++i) {
            const std::string from = "127.0." + std::to_string(places) + "." + std::to_string(2 + i);
            storm.push_back(std::make_unique<IdleClients>(port, std::vector<Bytes>(1), from.c_str()));
        }
        auto frame = [&] {
            time.AdvanceMs(kFrameMs);
            Network_PollAll();
            for (auto& idle : storm) idle->Look();
        };
        ASSERT_TRUE(WaitUntil([&] {
            frame();
            return listening->m_door.size() == size_t(places + 2);
        }));
        // The real client tries again whenever it is refused, and answers
        // its greeting two frames after it came.
        std::unique_ptr<LateClient> real;
        int64_t waitedMs = 0;
        ASSERT_TRUE(WaitUntil([&] {
            frame();
            waitedMs += kFrameMs;
            if (real != nullptr) real->Look();
            if (real != nullptr && real->LoggedIn()) return true;
            if (real == nullptr || real->Done()) real = std::make_unique<LateClient>(port, "127.0.0.9", 2);
            return false;
        }));
        EXPECT_LE(waitedMs, 1000) << "the real client logged in only after " << waitedMs << " ms of the storm";
        ASSERT_EQ(events.OfType(1).size(), 1u);
        const int32_t client = int32_t(events.OfType(1)[0].Number("socket"));
        // Past the login bound: every connection of the storm has gone at least once.
        for (int64_t ms = 0; ms <= kLoginBoundMicros / 1000; ms += kFrameMs) {
            frame();
            real->Look();
        }
        ExpectKeptItsPlace(events, *real, client, listening, places);
        Call("network_destroy", {MakeReal(server)});
    }
}

// An address weighs only what its connections cost the server, however
// each try ended: logins left at once (as a one-command debugger call
// does), wrong answers let go at once, and tries hung up before their
// answer each weigh their connection and nothing more. A look is 10 ms.
TEST_F(NetTest, HoweverATryEndsItWeighsOnlyItsConnection)
{
    SteppedTime time;
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(1)});
    const vvServer* listening = Network_Slot(int32_t(server))->server;
    const int32_t port = PortOf(server);
    const auto look = [&] {
        time.AdvanceMs(10);
        Network_PollAll();
    };
    const std::string http = "GET / HTTP/1.1\r\n\r\n";
    struct Case {
        const char* name;
        const char* from;
    } cases[] = {
        {"logins left at once", "127.0.14.1"},
        {"wrong answers", "127.0.14.2"},
        {"hung up before answering", "127.0.14.3"},
    };
    constexpr int kTries = 5;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        int connections = 0;
        if (k == 0) {
            LogInAndLeaveClients churn(port, 1, c.from, 0);
            ASSERT_TRUE(WaitUntil([&] {
                look();
                churn.Look();
                return churn.logins >= kTries;
            }));
            connections = churn.connections;
        }
        for (int i = 0; k > 0 && i < kTries; ++i) {
            IdleClients once(port, {k == 1 ? Bytes(http.begin(), http.end()) : Bytes()}, c.from);
            ASSERT_TRUE(PollUntil([&] { return listening->m_door.size() == 1 || ServerHoldsNoClient(*listening); }));
            look();
            ++connections;
        }
        ASSERT_TRUE(WaitUntil([&] {
            look();
            return ServerHoldsNoClient(*listening);
        }));
        EXPECT_LE(WeightOf(c.from), connections * kConnectionWeight);
        EXPECT_GT(WeightOf(c.from), 0.9 * connections * kConnectionWeight);
    }
    EXPECT_GE(m_events.OfType(1).size(), size_t(kTries));
}

// A busy server of players 20 ms away, six of them keeping each login two
// seconds on four places and coming back at once, lets a player in as often
// when its answer comes 0.55 s or 1 s after its greeting as when it comes
// within 50 ms: it is never sent away for its time, and its address weighs
// no more than its own connections. The player tries one try after
// another, keeping each login half a second. A look is 10 ms.
TEST_F(NetTest, ABusyServerLetsAFarPlayerInAsOftenAsANearOne)
{
    SteppedTime time;
    constexpr int kTries = 16;
    struct Case {
        int answerLooks;  // -1: 0 to 4 looks
        int block;        // of the addresses
    } cases[] = {{-1, 15}, {55, 16}, {100, 17}};
    int nearLogins = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "the player answers " << c.answerLooks << " looks after its greeting");
        const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(4)});
        const int32_t port = PortOf(server);
        std::vector<std::unique_ptr<LogInAndLeaveClients>> busy;
        for (int i = 0; i < 6; ++i) {
            const std::string from = "127." + std::to_string(c.block) + ".0." + std::to_string(10 + i);
            busy.push_back(std::make_unique<LogInAndLeaveClients>(port, 1, from.c_str(), 2, Bytes(), 200));
        }
        const auto look = [&] {
            time.AdvanceMs(10);
            Network_PollAll();
            for (auto& player : busy) player->Look();
        };
        // Four seconds of it first.
        for (int i = 0; i < 400; ++i) look();
        const std::string from = "127." + std::to_string(c.block) + ".0.9";
        std::string failed;
        const int logins = RealClientTries(port, from.c_str(), kTries, 50, look, &failed, c.answerLooks);
        EXPECT_LE(WeightOf(from.c_str()), kTries * kConnectionWeight) << "its own connections";
        if (nearLogins < 0) {
            nearLogins = logins;
            EXPECT_GE(logins, kTries / 2) << "the near player's logins; the last that failed read " << failed;
        } else {
            EXPECT_GE(logins * 10, nearLogins * 9) << "against " << nearLogins << " of the near player's";
        }
        Call("network_destroy", {MakeReal(server)});
    }
}

// A client whose address hung up a try before it answered, a quarter of a
// second or nearly half a second after its greeting (a player that gave
// up, or whose greeting was slow to come), is not held back for it: while
// connections from addresses never seen before, more than the places, wait
// at the door without answering, it gets in as soon as a client of an
// address that never failed does, within a few frames. The clock steps one
// 60 Hz frame a look; the client's tries come before the storm's in each.
TEST_F(NetTest, AHangUpDoesNotKeepAClientOutOfAStormFromFreshAddresses)
{
    SteppedTime time;
    constexpr int64_t kFrameMs = 16;
    struct Case {
        int32_t places;
        int64_t hungUpAfterMs;  // its greeting; never when negative
        const char* from;
        int block;  // of the storm's addresses
    } cases[] = {
        {1, -1, "127.0.9.21", 21},
        {1, 250, "127.0.9.22", 22},
        {4, -1, "127.0.9.23", 23},
        {4, 250, "127.0.9.24", 24},
        {4, 450, "127.0.9.25", 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.places << " places, hung up after " << c.hungUpAfterMs << " ms");
        const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(c.places)});
        const vvServer* listening = Network_Slot(int32_t(server))->server;
        const int32_t port = PortOf(server);
        if (c.hungUpAfterMs >= 0) {
            IdleClients once(port, {Bytes()}, c.from);
            ASSERT_TRUE(PollUntil([&] { return listening->m_door.size() == 1; }));
            time.AdvanceMs(c.hungUpAfterMs);
            Network_PollAll();
        }
        ASSERT_TRUE(PollUntil([&] { return ServerHoldsNoClient(*listening); }));
        FreshAddressStorm storm(port, c.places + 2, c.block);
        ASSERT_TRUE(WaitUntil([&] {
            time.AdvanceMs(kFrameMs);
            Network_PollAll();
            storm.Look();
            return listening->m_door.size() == size_t(c.places + 2);
        }));
        // The client tries again whenever it is refused, and answers its
        // greeting two frames after it came.
        std::unique_ptr<LateClient> real;
        int64_t waitedMs = 0;
        ASSERT_TRUE(WaitUntil([&] {
            time.AdvanceMs(kFrameMs);
            waitedMs += kFrameMs;
            Network_PollAll();
            if (real != nullptr) real->Look();
            if (real != nullptr && real->LoggedIn()) return true;
            if (real == nullptr || real->Done()) real = std::make_unique<LateClient>(port, c.from, 2);
            storm.Look();
            return waitedMs >= 2000;
        }));
        EXPECT_TRUE(real->LoggedIn()) << "no try got in within 2 s of the storm";
        EXPECT_LE(waitedMs, 6 * kFrameMs)
            << "the client logged in only after " << waitedMs << " ms of the storm";
        Call("network_destroy", {MakeReal(server)});
    }
}

// Under a flood of connections that never log in, or that log in and leave
// at once, the debug console tells the first connections of each second line
// by line, and the rest in one line per address once the second is over,
// with the count of its connections taken, refused, gone before logging in
// and gone after: a few lines for each of thousands a second would grow the
// log by megabytes a minute. Every connection is told or counted, once.
TEST_F(NetTest, AFloodOfConnectionsIsSummedUpOnTheConsoleOnceASecond)
{
    SteppedTime time;
    ScopedConsoleCapture debug(g_pDebugConsole);
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(1)});
    const vvServer* listening = Network_Slot(int32_t(server))->server;
    const int32_t port = PortOf(server);
    const double roomy = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(4)});
    const vvServer* roomyListening = Network_Slot(int32_t(roomy))->server;
    const double raw = Call("network_create_server_raw", {MakeReal(0), MakeReal(0), MakeReal(1)});
    const vvServer* rawListening = Network_Slot(int32_t(raw))->server;
    // Connections from one address that never answer, more than the door
    // holds: each newcomer takes the place of one of its own at the full door
    // (no time passes, so none is refused for its time). Those of another
    // address find the one place of a raw server taken and are refused, and
    // those of a third log in and leave.
    int made = 0;
    {
        // Groups of twenty, one looking each time, so that no more connect
        // between two looks than the system's queue holds.
        std::vector<std::unique_ptr<IdleClients>> flood;
        IdleClients refused(PortOf(raw), std::vector<Bytes>(2), "127.0.0.3");
        LogInAndLeaveClients churn(PortOf(roomy), 4, "127.0.0.4", 0);
        int reconnects = 0;
        size_t turn = 0;
        const auto look = [&] {
            flood[turn++ % flood.size()]->Look();
            reconnects = 0;
            for (const auto& idle : flood) reconnects += idle->reconnects;
            refused.Look();
            churn.Look();
        };
        for (int group = 0; group < 4; ++group) {
            flood.push_back(std::make_unique<IdleClients>(port, std::vector<Bytes>(20), "127.0.0.2"));
            ASSERT_TRUE(PollUntil([&] {
                look();
                return listening->m_door.size() >= std::min<size_t>(kDoorPlaces, 20 * flood.size());
            }));
        }
        ASSERT_TRUE(PollUntil([&] {
            look();
            return reconnects >= 300 && refused.reconnects >= 50 && churn.logins >= 100;
        }));
        made = 80 + reconnects + 2 + refused.reconnects + churn.connections;
    }
    ASSERT_TRUE(PollUntil([&] {
        return ServerHoldsNoClient(*listening) && ServerHoldsNoClient(*roomyListening) &&
               ServerHoldsNoClient(*rawListening);
    }));
    const auto count = [&](const std::string& what) { return Occurrences(debug.Text(), what); };
    // A connection's story: taken or refused, a reason, its end.
    const int mostLines = 3 * kConnectionsToldPerSecond;
    EXPECT_LE(count("\n"), mostLines) << "lines in the flood's second";
    const int told = count("Connected: 127.0.0.") + count("Refused: 127.0.0.");

    time.AdvanceMs(1000);
    Network_PollAll();
    int counted = 0;
    for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
        ConnectionCounts summed;
        ASSERT_TRUE(ReadConnectionCounts(debug.Text(), from, &summed));
        EXPECT_EQ(summed.gone + summed.left, summed.taken)
            << from << ": every connection taken and not told has gone";
        if (std::string(from) == "127.0.0.4") {
            EXPECT_GT(summed.left, 0) << "the connections that logged in and left";
        }
        counted += summed.taken + summed.refused;
        if (std::string(from) == "127.0.0.3") {
            EXPECT_GT(summed.refused, 0) << "the connections a full raw server refused";
        }
    }
    EXPECT_EQ(told + counted, made);
    EXPECT_LE(count("\n"), mostLines + 3);
}

// Every line a client causes on a console is summed up under a flood as its
// connection's are: of clients that log in and then announce a packet over
// the limit, a hundred in a second, the first of the second have the line
// about it written; the lines of the rest are counted with their address
// once the second is over, every one of them.
TEST_F(NetTest, LinesAboutWhatClientsSendAreSummedUpOnceASecond)
{
    SteppedTime time;
    ScopedConsoleCapture debug(g_pDebugConsole);
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(4)});
    const vvServer* listening = Network_Slot(int32_t(server))->server;
    Bytes header(kFrameHeaderSize);
    Net_WriteFrameHeader(header.data(), uint32_t(kDefaultPacketLimit));
    int logins = 0;
    {
        LogInAndLeaveClients churn(PortOf(server), 4, "127.0.0.5", 0, header);
        ASSERT_TRUE(PollUntil([&] {
            churn.Look();
            return churn.logins >= 100;
        }));
        logins = churn.logins;
    }
    ASSERT_TRUE(PollUntil([&] { return ServerHoldsNoClient(*listening); }));
    const int written = Occurrences(debug.Text(), "is over the limit");
    EXPECT_LE(written, kClientLinesPerSecond);

    time.AdvanceMs(1000);
    Network_PollAll();
    ConnectionCounts summed;
    ASSERT_TRUE(ReadConnectionCounts(debug.Text(), "127.0.0.5", &summed));
    EXPECT_EQ(written + summed.lines, logins) << "every line about a packet over the limit is written or counted";
}

// What a client sends in the same segment as its answer is its first data:
// the answer is read alone, and the rest stays for the reads after it.
TEST_F(NetTest, WhatFollowsTheAnswerReachesTheGame)
{
    SteppedTime time;
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(4)});
    const Bytes first = ScriptedPeer::Frame(TextBytes("first"));
    const Bytes second = ScriptedPeer::Frame(TextBytes("second"));
    struct Case {
        const char* name;
        Bytes behind;
        std::vector<std::string> delivered;
    } cases[] = {
        {"a frame", first, {"first"}},
        {"two frames", ScriptedPeer::Join({first, second}), {"first", "second"}},
        {"a frame and a part of the next", ScriptedPeer::Join({first, ScriptedPeer::Slice(second, 0, 5)}), {"first"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetEventRecorder events;
        ScriptedPeer peer;
        peer.Connect(PortOf(server))
            .Expect(kNetGreetingSize)
            .Send(ScriptedPeer::Join({ScriptedPeer::Answer(), c.behind}))
            .Expect(kServerReplySize)
            .Gate()
            .Close();
        peer.Start();
        ASSERT_TRUE(PollUntil([&] { return peer.Received().size() == size_t(kNetGreetingSize + kServerReplySize); }));
        ASSERT_TRUE(peer.Settle());
        // The bytes came with the answer: the look that read it has read them.
        for (int i = 0; i < 3; ++i) Network_PollAll();
        ASSERT_EQ(events.OfType(1).size(), 1u);
        const auto data = events.OfType(3);
        ASSERT_EQ(data.size(), c.delivered.size());
        for (size_t i = 0; i < data.size(); ++i) EXPECT_EQ(data[i].PayloadText(), c.delivered[i]);
        peer.Open();
        ASSERT_TRUE(PollUntil([&] { return events.OfType(2).size() == 1; }));
    }
}

// A line about a limit names the client whose packet passed it, by its
// address and its own port, not the server's.
TEST_F(NetTest, ALineAboutALimitNamesTheClient)
{
    SteppedTime time;
    ScopedConsoleCapture debug(g_pDebugConsole);
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(1)});
    // A frame one byte over the limit, with its header.
    Bytes header(kFrameHeaderSize);
    Net_WriteFrameHeader(header.data(), uint32_t(kDefaultPacketLimit - kFrameHeaderSize + 1));
    ScriptedPeer peer;
    peer.Connect(PortOf(server))
        .Expect(kNetGreetingSize)
        .Send(ScriptedPeer::Answer())
        .Expect(kServerReplySize)
        .Send(header)
        .Gate();
    peer.Start();
    ASSERT_TRUE(PollUntil([&] { return m_events.OfType(2).size() == 1; }));
    const std::string named = "Closing connection from 127.0.0.1:" + std::to_string(peer.LocalPort()) + ": ";
    EXPECT_NE(debug.Text().find(named), std::string::npos) << debug.Text();
    peer.Open();
}

// The packets that the clients of all servers gather share one bound: when
// a client's packet would pass it, the client that holds the most is ended
// with a line that says so, not the one that asks, and the other clients'
// packets arrive whole.
TEST_F(NetTest, IncompletePacketsOfAllClientsShareOneBound)
{
    SteppedTime time;
    ScopedConsoleCapture debug(g_pDebugConsole);
    const Bytes packet = ScriptedPeer::Frame(Bytes(60000, 'p'));
    // What a client gathering the whole packet holds beyond its own buffer.
    const int64_t held = int64_t(packet.size()) - kClientReceiveSize;
    g_NetPacketBound = 2 * held + held / 4;
    const double servers[] = {Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(4)}),
                              Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(4)})};
    // All but the last byte now, the last one at the gate.
    std::vector<std::unique_ptr<ScriptedPeer>> peers;
    for (int i = 0; i < 3; ++i) {
        peers.push_back(std::make_unique<ScriptedPeer>());
        peers.back()
            ->Connect(PortOf(servers[i % 2]))
            .Expect(kNetGreetingSize)
            .Send(ScriptedPeer::Answer())
            .Expect(kServerReplySize)
            .Send(ScriptedPeer::Slice(packet, 0, packet.size() - 1))
            .Gate()
            .Send(ScriptedPeer::Slice(packet, packet.size() - 1, packet.size()))
            .Gate();
    }
    // The client that logged in as `login`, and what it has gathered.
    auto gathered = [&](size_t login) -> int32_t {
        const auto logins = m_events.OfType(1);
        const NetSlot* slot = login < logins.size() ? Network_Slot(int32_t(logins[login].Number("socket"))) : nullptr;
        return slot != nullptr ? slot->socket->m_gathered : -1;
    };
    const int32_t allButLast = int32_t(packet.size()) - 1;
    for (size_t i = 0; i < 2; ++i) {
        peers[i]->Start();
        ASSERT_TRUE(PollUntil([&] { return gathered(i) == allButLast; })) << "client " << i;
    }
    EXPECT_EQ(Network_PacketBytesHeld(), 2 * held);

    // The third would pass the bound on its way to the same: one of the
    // first two holds more than it asks for, and gives way.
    peers[2]->Start();
    ASSERT_TRUE(PollUntil([&] { return !m_events.OfType(2).empty() && gathered(2) == allButLast; }));
    EXPECT_LE(Network_PacketBytesHeld(), g_NetPacketBound);
    ASSERT_EQ(m_events.OfType(2).size(), 1u) << "one client is ended";
    const std::string ended = m_events.OfType(2)[0].Get("socket");
    const auto logins = m_events.OfType(1);
    EXPECT_TRUE(ended == logins.at(0).Get("socket") || ended == logins.at(1).Get("socket"))
        << "a client that holds the most is ended, not the one that asks";
    EXPECT_NE(debug.Text().find("holds the most of the bound"), std::string::npos) << debug.Text();

    for (auto& peer : peers) peer->Open();
    ASSERT_TRUE(PollUntil([&] { return m_events.OfType(3).size() == 2; }));
    for (const NetEventRecord& data : m_events.OfType(3)) {
        EXPECT_EQ(data.Number("size"), 60000);
        EXPECT_NE(data.Get("id"), ended);
    }
    EXPECT_EQ(Network_PacketBytesHeld(), 0) << "a packet handed on gives its room back";
}

namespace {

// The client of a server at the other end of the peer's connection; null
// once it has been ended.
vvSocket* ClientOf(double server, ScriptedPeer& peer)
{
    const int32_t port = peer.LocalPort();
    const vvServer* owner = Network_Slot(int32_t(server))->server;
    for (vvSocket* entry : owner->m_master.entries)
        if (entry != nullptr && entry != owner->m_pListen && port != 0 && entry->m_otherPort == port &&
            entry->m_socket >= 0)
            return entry;
    return nullptr;
}

// The console's lines that hold the text.
std::vector<std::string> LinesWith(const std::string& text, const char* what)
{
    std::vector<std::string> found;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.find(what) != std::string::npos) found.push_back(line);
        start = end + 1;
    }
    return found;
}

} // namespace

// Five clients of one address fill the bound of all clients' packets to the
// byte and ask for more. A client of another address, on another server,
// keeps its connection and gets a 1 MiB packet through, or 10 KiB at once on
// a raw server: room is made by the address that holds the most, its client
// that holds the most first, and a client of that address that asks for
// more room while the other holds some is its own address's to make. Each
// client ended is named by its own address and port, and what the packets
// hold never passes the bound.
TEST_F(NetTest, ClientsOfOneAddressThatFillTheBoundGiveWayToAnother)
{
    constexpr int32_t kMiB = 1 << 20;
    SteppedTime time;
    ScopedConsoleCapture debug(g_pDebugConsole);
    // Four hold all but the last byte of a 1 MiB frame, the fifth half of its 2 MiB frame.
    const Bytes whole = ScriptedPeer::Frame(Bytes(kMiB - kFrameHeaderSize, 'a'));
    const Bytes longer = ScriptedPeer::Frame(Bytes(2 * kMiB - kFrameHeaderSize, 'b'));
    const size_t fifthFirst = kMiB / 2 - 1;
    g_NetPacketBound = 4 * int64_t(kMiB - kClientReceiveSize) + (kMiB / 2 - kClientReceiveSize);
    const Bytes packet = ScriptedPeer::Frame(Bytes(kMiB, 'r'));
    const Bytes raw(10 * 1024, 'w');
    struct Case {
        const char* name;
        bool raw;
        Bytes first, rest;
    } cases[] = {
        {"a 1 MiB packet in two halves", false, ScriptedPeer::Slice(packet, 0, packet.size() / 2),
         ScriptedPeer::Slice(packet, packet.size() / 2, packet.size())},
        {"10 KiB at once to a raw server, twice", true, raw, raw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_events.events.clear();
        debug.console.text.clear();
        const double attacked = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(8)});
        const double other =
            Call(c.raw ? "network_create_server_raw" : "network_create_server", {MakeReal(0), MakeReal(0), MakeReal(4)});
        int64_t most = 0;
        auto poll = [&](const std::function<bool()>& done) {
            return PollUntil([&] {
                most = std::max(most, Network_PacketBytesHeld());
                return done();
            });
        };
        std::vector<std::unique_ptr<ScriptedPeer>> attackers;
        std::vector<int32_t> attackerPorts;
        for (int i = 0; i < 5; ++i) {
            const Bytes& frame = i < 4 ? whole : longer;
            const size_t first = i < 4 ? frame.size() - 1 : fifthFirst;
            auto peer = std::make_unique<ScriptedPeer>();
            peer->Connect(PortOf(attacked), "127.0.0.2")
                .Expect(kNetGreetingSize)
                .Send(ScriptedPeer::Answer())
                .Expect(kServerReplySize)
                .Send(ScriptedPeer::Slice(frame, 0, first))
                .Gate()
                .Send(ScriptedPeer::Slice(frame, first, frame.size() - 1))
                .Gate();
            peer->Start();
            ASSERT_TRUE(poll([&] {
                const vvSocket* client = ClientOf(attacked, *peer);
                return client != nullptr && client->m_gathered == int32_t(first);
            })) << "attacker " << i;
            attackerPorts.push_back(peer->LocalPort());
            attackers.push_back(std::move(peer));
        }
        ASSERT_EQ(Network_PacketBytesHeld(), g_NetPacketBound) << "the attackers hold all of it";

        ScriptedPeer real;
        real.Connect(PortOf(other), "127.0.0.9");
        if (!c.raw) real.Expect(kNetGreetingSize).Send(ScriptedPeer::Answer()).Expect(kServerReplySize);
        real.Send(c.first).Gate().Send(c.rest).Gate();
        real.Start();
        ASSERT_TRUE(poll([&] { return ClientOf(other, real) != nullptr; }));
        const int32_t realId = ClientOf(other, real)->m_slot;
        auto realGone = [&] {
            for (const NetEventRecord& gone : m_events.OfType(2))
                if (gone.Number("socket") == realId) return true;
            return false;
        };
        auto delivered = [&] {
            int64_t bytes = 0;
            for (const NetEventRecord& data : m_events.OfType(3))
                if (data.Number("id") == realId) bytes += int64_t(data.Number("size"));
            return bytes;
        };
        ASSERT_TRUE(poll([&] {
            const vvSocket* client = ClientOf(other, real);
            return realGone() ||
                   (c.raw ? delivered() == int64_t(c.first.size())
                          : client != nullptr && client->m_gathered == int32_t(c.first.size()));
        }));
        ASSERT_FALSE(realGone()) << "the client of the other address is ended\n" << debug.Text();

        // The fifth asks for more room while the other client holds some.
        attackers[4]->Open();
        ASSERT_TRUE(poll([&] {
            const vvSocket* client = ClientOf(attacked, *attackers[4]);
            return client == nullptr || client->m_gathered == int32_t(longer.size() - 1);
        }));
        real.Open();
        const int64_t all = c.raw ? int64_t(c.first.size() + c.rest.size()) : kMiB;
        ASSERT_TRUE(poll([&] { return realGone() || delivered() == all; }));
        EXPECT_FALSE(realGone()) << debug.Text();
        EXPECT_EQ(delivered(), all);
        EXPECT_LE(most, g_NetPacketBound) << "what the packets held at the most";

        const std::vector<std::string> ended = LinesWith(debug.Text(), "bound");
        EXPECT_FALSE(ended.empty()) << debug.Text();
        for (const std::string& line : ended) {
            bool namesAttacker = false;
            for (int32_t port : attackerPorts)
                namesAttacker = namesAttacker || line.find("127.0.0.2:" + std::to_string(port) + ":") != std::string::npos;
            EXPECT_TRUE(namesAttacker) << line;
        }
        for (auto& peer : attackers) peer->Open();
        real.Open();
        Network_DestroyAll();
    }
}

// A client whose packet is in the game's hands (a handler of its event that
// makes the servers look again, as a blocking connect does) is not ended
// from under it to make room for another, though it holds the most.
TEST_F(NetTest, AClientWhosePacketTheGameHoldsIsNotEndedForRoom)
{
    SteppedTime time;
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(4)});
    const int32_t port = PortOf(server);
    const Bytes packet = ScriptedPeer::Frame(Bytes(60000, 'p'));
    g_NetPacketBound = int64_t(packet.size()) - kClientReceiveSize;
    ScriptedPeer holder, other;
    holder.Connect(port, "127.0.0.2")
        .Expect(kNetGreetingSize)
        .Send(ScriptedPeer::Answer())
        .Expect(kServerReplySize)
        .Send(ScriptedPeer::Slice(packet, 0, packet.size() - 1))
        .Gate()
        .Send(ScriptedPeer::Slice(packet, packet.size() - 1, packet.size()))
        .Gate();
    holder.Start();
    ASSERT_TRUE(PollUntil([&] { return Network_PacketBytesHeld() == g_NetPacketBound; }));
    other.Connect(port, "127.0.0.9")
        .Expect(kNetGreetingSize)
        .Send(ScriptedPeer::Answer())
        .Expect(kServerReplySize)
        .Gate()
        .Send(ScriptedPeer::Frame(Bytes(10000, 'o')))
        .Gate();
    other.Start();
    ASSERT_TRUE(PollUntil([&] { return m_events.OfType(1).size() == 2; }));
    ASSERT_TRUE(other.Settle());
    // The last byte and the other's packet wait together; the holder is
    // read first, and its event has the servers look again.
    other.Open();
    holder.Open();
    ASSERT_TRUE(WaitUntil([&] { return SentBytesArrived(other, port) && SentBytesArrived(holder, port); }));
    int nested = 0;
    m_events.onEvent = [&](const NetEventRecord& event) {
        if (event.Get("type") == "3" && nested++ == 0) Network_PollServers();
    };
    Network_PollAll();
    m_events.onEvent = nullptr;
    const std::string holderSocket = m_events.OfType(1).at(0).Get("socket");
    for (const NetEventRecord& gone : m_events.OfType(2)) EXPECT_NE(gone.Get("socket"), holderSocket);
    ASSERT_FALSE(m_events.OfType(3).empty());
    EXPECT_EQ(m_events.OfType(3)[0].Get("id"), holderSocket);
    EXPECT_EQ(m_events.OfType(3)[0].Number("size"), 60000);
    EXPECT_LE(Network_PacketBytesHeld(), g_NetPacketBound);
}

// After the login a header may announce up to the packet limit: the buffer
// grows only with the bytes that come. A packet begun has a deadline of its
// own, not the connect time-out: with the 240 ms the game sets for its
// connects, a packet that comes in two parts seconds apart is still taken,
// and one that stops coming ends its client once the packet deadline passes.
TEST_F(NetTest, APacketHasItsOwnDeadlineApartFromTheConnectTimeOut)
{
    SteppedTime time;
    ScopedConsoleCapture debug(g_pDebugConsole);
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(4)});
    EXPECT_EQ(Call("network_set_config", {MakeReal(0), MakeReal(240)}), 0);
    const Bytes hello = ScriptedPeer::Frame(TextBytes("hello"));
    Bytes header(12);
    Net_WriteFrameHeader(header.data(), uint32_t(kDefaultPacketLimit) - kFrameHeaderSize);
    ScriptedPeer peer;
    peer.Connect(PortOf(server))
        .Expect(kNetGreetingSize)
        .Send(ScriptedPeer::Answer())
        .Expect(kServerReplySize)
        .Send(ScriptedPeer::Slice(hello, 0, 8))
        .Gate()
        .Send(ScriptedPeer::Slice(hello, 8, hello.size()))
        .Gate()
        .Send(ScriptedPeer::Join({header, Bytes(6000, 'x')}))
        .Gate();
    peer.Start();
    ASSERT_TRUE(PollUntil([&] { return !m_events.OfType(1).empty(); }));
    const int32_t client = int32_t(m_events.OfType(1).at(0).Number("socket"));
    ASSERT_TRUE(peer.Settle());
    for (int i = 0; i < 3; ++i) Network_PollAll();
    time.AdvanceMs(5000);
    for (int i = 0; i < 3; ++i) Network_PollAll();
    ASSERT_NE(Network_Slot(client), nullptr) << "a packet's pause of 5 s is no connect time-out";
    peer.Open();
    ASSERT_TRUE(peer.Settle());
    ASSERT_TRUE(PollUntil([&] { return !m_events.OfType(3).empty(); }));
    EXPECT_EQ(m_events.OfType(3).at(0).PayloadText(), "hello");

    peer.Open();
    ASSERT_TRUE(peer.Settle());
    for (int i = 0; i < 5; ++i) Network_PollAll();
    ASSERT_NE(Network_Slot(client), nullptr);
    EXPECT_LE(Network_Slot(client)->socket->m_receiveCapacity, 16384);
    time.AdvanceMs(g_NetPacketTimeout - 10);
    for (int i = 0; i < 3; ++i) Network_PollAll();
    EXPECT_NE(Network_Slot(client), nullptr) << "not yet";
    time.AdvanceMs(20);
    Network_PollAll();
    EXPECT_EQ(Network_Slot(client), nullptr);
    EXPECT_EQ(m_events.OfType(2).size(), 1u) << "the game hears that its client went";
    EXPECT_NE(debug.Text().find("did not send its packet"), std::string::npos) << debug.Text();
    peer.Open();
}

// A client the server greeted but that never logged in has no place of its
// own in the game, nor an entry of the table: it closes with its server.
TEST_F(NetTest, DestroyingAServerClosesClientsThatNeverLoggedIn)
{
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(4)});
    ScriptedPeer silent;
    silent.Connect(PortOf(server)).Expect(kNetGreetingSize).Gate().Expect(1);
    silent.Start();
    ASSERT_TRUE(PollUntil([&] { return silent.Received().size() == size_t(kNetGreetingSize); }));
    EXPECT_EQ(Network_Slot(int32_t(server))->server->m_door.size(), 1u);
    for (int32_t id = 0; id < kNetworkSlots; ++id)
        EXPECT_FALSE(Network_Slot(id) != nullptr && Network_Slot(id)->serverClient) << "entry " << id;

    Call("network_destroy", {MakeReal(server)});
    silent.Open();
    ASSERT_TRUE(silent.Finish());
    EXPECT_TRUE(silent.PeerClosed());
    EXPECT_TRUE(m_events.events.empty());
}

TEST_F(NetTest, AFramedSendThatCannotGoWholeClosesTheConnection)
{
    ScopedConsoleCapture debug(g_pDebugConsole);
    int32_t port = 0;
    const int listener = UnreadListener(&port);
    ASSERT_GE(listener, 0);

    const double client = Call("network_create_socket", {MakeReal(0)});
    ASSERT_EQ(Connect(client, port, "network_connect_raw"), 0);
    Call("network_set_timeout", {MakeReal(client), MakeReal(120), MakeReal(20)});
    constexpr int32_t kSize = 64 << 20;  // far more than the loopback queues hold
    const int32_t payload = Buffer_Create(kSize, eBuffer_Fixed, 1);
    m_buffers.push_back(payload);
    const double sent = Call("network_send_packet", {MakeReal(client), MakeReal(payload), MakeReal(kSize)});
    EXPECT_EQ(sent, -1) << "never a part of a frame";
    const vvSocket* socket = Network_Slot(int32_t(client))->socket;
    EXPECT_LT(socket->m_socket, 0) << "the stream is out of step: it is closed";
    EXPECT_NE(debug.Text().find("could not be sent whole"), std::string::npos) << debug.Text();
    EXPECT_LT(Call("network_send_packet", {MakeReal(client), MakeReal(Payload("more")), MakeReal(4)}), 0);
    Sock_Close(listener);

    // A server's client that stops reading: the server lets it go as a client
    // that has gone, with its disconnect event.
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(4)});
    ScriptedPeer peer;
    peer.Connect(PortOf(server)).Expect(kNetGreetingSize).Send(ScriptedPeer::Answer()).Expect(kServerReplySize).Gate();
    peer.Start();
    ASSERT_TRUE(PollUntil([&] { return m_events.OfType(1).size() == 1; }));
    const double accepted = m_events.OfType(1)[0].Number("socket");
    EXPECT_EQ(Call("network_send_packet", {MakeReal(accepted), MakeReal(payload), MakeReal(kSize)}), -1);
    Network_PollAll();
    const auto gone = m_events.OfType(2);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].Number("socket"), accepted);
    EXPECT_EQ(Network_Slot(int32_t(accepted)), nullptr);
    peer.Open();
}

TEST_F(NetTest, ARefusedNonBlockingConnectFailsAtOnce)
{
    SteppedTime time;
    const double client = Call("network_create_socket", {MakeReal(0)});
    Call("network_set_config", {MakeReal(1), MakeReal(1)});
    const ClosedPort closed;
    ASSERT_EQ(Connect(client, closed.port, "network_connect_raw"), 0);
    ASSERT_TRUE(PollUntil([&] { return !m_events.OfType(4).empty(); })) << "no time-out needed";
    EXPECT_EQ(m_events.OfType(4)[0].Get("succeeded"), "0");
    for (int i = 0; i < 3; ++i) Network_PollAll();
    EXPECT_EQ(m_events.OfType(4).size(), 1u);
}

TEST_F(NetTest, RawServerAndClientSkipTheLogin)
{
    const double server = Call("network_create_server_raw", {MakeReal(0), MakeReal(0), MakeReal(4)});
    const double client = Call("network_create_socket", {MakeReal(0)});
    ASSERT_EQ(Connect(client, PortOf(server), "network_connect_raw"), 0);
    ASSERT_TRUE(PollUntil([&] { return m_events.OfType(1).size() == 1; }));
    EXPECT_EQ(Call("network_send_raw", {MakeReal(client), MakeReal(Payload("raw bytes")), MakeReal(9)}), 9);
    ASSERT_TRUE(PollUntil([&] { return m_events.OfType(3).size() == 1; }));
    EXPECT_EQ(m_events.OfType(3)[0].PayloadText(), "raw bytes");
}

// A raw server's client has no login to leave at once after: clients that
// connect, are answered and go within the grace, as a short exchange over a
// raw protocol does, weigh only as connections; and each of them weighs as
// one, so that an address that floods a raw server is known at every door.
TEST_F(NetTest, RawClientsThatGoSoonWeighOnlyAsConnections)
{
    // The clock stands still: nothing fades.
    SteppedTime time;
    const double server = Call("network_create_server_raw", {MakeReal(0), MakeReal(0), MakeReal(4)});
    const vvServer* listening = Network_Slot(int32_t(server))->server;
    for (int i = 0; i < 20; ++i) {
        {
            IdleClients brief(PortOf(server), {Bytes{'h', 'i'}}, "127.0.0.30");
            ASSERT_TRUE(PollUntil([&] { return listening->m_clientCount == 1; }));
        }
        ASSERT_TRUE(PollUntil([&] { return ServerHoldsNoClient(*listening); }));
    }
    uint32_t address = 0;
    ASSERT_TRUE(Sock_ParseDottedQuad("127.0.0.30", &address));
    EXPECT_NEAR(Admission_Weight(address, Timing_Time()), 20 * kConnectionWeight, 1e-9)
        << "each connection weighs, as at a login server's door";
}

TEST_F(NetTest, UdpServerEventsCarryTheSender)
{
    const double server = Call("network_create_server", {MakeReal(1), MakeReal(0), MakeReal(4)});
    const double client = Call("network_create_socket", {MakeReal(1)});
    const int32_t port = PortOf(server);
    const int32_t hello = Payload("hello");
    EXPECT_EQ(Call("network_send_udp", {MakeReal(client), MakeText("127.0.0.1"), MakeReal(port), MakeReal(hello),
                                        MakeReal(5)}),
              17);
    EXPECT_EQ(Call("network_send_udp_raw", {MakeReal(client), MakeText("localhost"), MakeReal(port),
                                            MakeReal(hello), MakeReal(5)}),
              5);
    ASSERT_TRUE(PollUntil([&] { return m_events.OfType(3).size() == 2; }));
    int32_t clientPort = 0;
    Sock_LocalAddress(Network_Slot(int32_t(client))->socket->m_socket, nullptr, &clientPort);
    for (const NetEventRecord& e : m_events.OfType(3)) {
        EXPECT_EQ(e.Number("id"), server);
        EXPECT_EQ(e.PayloadText(), "hello") << "the header is stripped on delivery";
        EXPECT_EQ(e.Get("ip"), "127.0.0.1");
        EXPECT_EQ(e.Number("port"), clientPort);
    }
}

TEST_F(NetTest, HandlesAbove1023Work)
{
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max < 1200) GTEST_SKIP() << "the process may not open 1200 files";
    const rlimit saved = limit;
    limit.rlim_cur = 1200;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    // Moves a handle to a number above the old select() limit.
    auto moveHigh = [](int& handle, int at) {
        const int high = fcntl(handle, F_DUPFD_CLOEXEC, at);
        ASSERT_GE(high, 1024);
        close(handle);
        handle = high;
    };
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(4)});
    const double client = Call("network_create_socket", {MakeReal(0)});
    moveHigh(Network_Slot(int32_t(server))->server->m_pListen->m_socket, 1100);
    Call("network_set_config", {MakeReal(1), MakeReal(1)});
    ASSERT_EQ(Connect(client, PortOf(server)), 0);
    moveHigh(Network_Slot(int32_t(client))->socket->m_socket, 1110);
    ASSERT_TRUE(PollUntil([&] { return !m_events.OfType(4).empty(); }));
    EXPECT_EQ(m_events.OfType(4)[0].Get("succeeded"), "1");
    EXPECT_EQ(Call("network_send_packet", {MakeReal(client), MakeReal(Payload("high")), MakeReal(4)}), 16);
    ASSERT_TRUE(PollUntil([&] { return !m_events.OfType(3).empty(); }));
    EXPECT_EQ(m_events.OfType(3)[0].PayloadText(), "high");
    Network_DestroyAll();
    setrlimit(RLIMIT_NOFILE, &saved);
}

TEST_F(NetTest, ABlockingSendToAPeerThatStopsReadingGivesUp)
{
    int32_t port = 0;
    const int listener = UnreadListener(&port);
    ASSERT_GE(listener, 0);

    const double client = Call("network_create_socket", {MakeReal(0)});
    ASSERT_EQ(Connect(client, port, "network_connect_raw"), 0);
    constexpr int32_t kSize = 64 << 20;  // far more than the loopback queues hold
    const int32_t payload = Buffer_Create(kSize, eBuffer_Fixed, 1);
    m_buffers.push_back(payload);
    const double sent = Call("network_send_raw", {MakeReal(client), MakeReal(payload), MakeReal(kSize)});
    EXPECT_LT(sent, double(kSize)) << "the send ends while the queue stays full";
    Sock_Close(listener);
}
