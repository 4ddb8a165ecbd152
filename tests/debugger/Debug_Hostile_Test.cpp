// The remote debugger under requests that once hurt it: watches that fail or
// open a dialog while a larger request waits behind them, replies that would
// grow without end, clients that wait for each reply, idle connections that
// fill the server, connections that reset in the middle of the login, and a
// listening address other machines can reach.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "DebugClient.h"
#include "DebugServerFixture.h"
#include "code/Code_Error.h"
#include "data/Buffer_Manager.h"
#include "data/IBuffer.h"
#include "debugger/Debug_Main.h"
#include "debugger/Debug_Wire.h"
#include "foundation/Dialog_Message.h"
#include "foundation/Shell_Services.h"
#include "platform/Platform_Clock.h"
#include "platform/Platform_Socket.h"
#include "services/Network_ConnectionLog.h"
#include "services/Network_Main.h"
#include "services/vvServer.h"
#include "services/vvSocket.h"
#include "shell/Dialog_File.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/HangBound.h"
#include "support/LoginClients.h"
#include "support/ResettingClient.h"
#include "support/SteppedTime.h"
#include "support/VMRun.h"

namespace {

class DebugHostile : public DebugServerFixture {
protected:
    // A debugger that connects now logs in and is answered.
    bool ANewDebuggerIsAnswered()
    {
        std::atomic<bool> answered{false};
        StartClient([&] {
            DebugClient client;
            ASSERT_TRUE(client.Connect("127.0.0.1", port, kHangBoundMs)) << client.Error();
            std::vector<uint8_t> reply;
            answered = client.Send(15) && client.Receive(reply, kHangBoundMs);
        });
        ServeToEnd();
        return answered.load();
    }

    VMScope vm;
    BuiltinRegistryScope builtins;
    ErrorCapture errors;
};

// One watch of a batch: command 10 with one code block and its texts.
void AddWatch(DebugBytes& batch, uint32_t id, const char* source, const std::vector<std::string>& strings)
{
    const std::vector<uint8_t> code = VM_Assemble(source);
    batch.U32(10).U32(1).U32(id).Text(source).U32(uint32_t(code.size())).Raw(code.data(), code.size());
    batch.U32(0).U32(0).U32(uint32_t(strings.size()));
    for (const std::string& text : strings) batch.Text(text);
    batch.U32(0);
}

// Instance records of an instance that does not exist: eight bytes each.
std::vector<uint8_t> ManyMissingInstances(uint32_t count)
{
    DebugBytes request;
    request.U32(count);
    for (uint32_t i = 0; i < count; ++i) request.U32(999);
    return request.Bytes();
}

std::atomic<bool> s_dialogOpened{false};

bool DialogThatWaits(const std::vector<std::string>&, std::string&, int&)
{
    s_dialogOpened = true;
    // Long enough for a request sent behind the watch to arrive and be read.
    for (int i = 0; i < 300; ++i) Platform_Sleep(1);
    return false;
}

// A watch whose builtin reports an error, and one that asks for a dialog,
// each in a windowed game with a larger request sent right behind it: the
// watch answers "Unable to evaluate", the game neither pauses nor opens
// anything, the next watch of the batch is still read from its own request,
// and each request gets its own reply, in order.
TEST_F(DebugHostile, AWatchThatFailsOrOpensADialogAnswersInPlace)
{
    struct Case {
        const char* what;
        const char* source;
        std::vector<std::string> strings;
    };
    const Case cases[] = {
        {"a builtin's runtime error", "push.ds 0\nconv.s.v\ncall.i url_open 1\nret.v", {"-foo"}},
        {"a modal dialog", "push.ds 0\nconv.s.v\npush.ds 1\nconv.s.v\ncall.i get_string 2\nret.v", {"name?", "pilot"}},
    };
    const bool headless = g_Headless, dialogs = g_ErrorDialogEnabled;
    g_Headless = false;
    g_ErrorDialogEnabled = true;
    g_ModalDialogHooks = {Debug_StartPollThread, Debug_StopPollThread};
    Dialog_SetFileDialogRunner(DialogThatWaits);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s_dialogOpened = false;
        std::vector<uint8_t> first, second;
        StartClient([&] {
            DebugClient client;
            ASSERT_TRUE(client.Connect("127.0.0.1", port, kHangBoundMs)) << client.Error();
            DebugBytes batch;
            batch.U32(2);
            AddWatch(batch, 1, c.source, c.strings);
            AddWatch(batch, 2, "push.int 5\nconv.i.v\nret.v", {});
            ASSERT_TRUE(client.Send(19, batch.Bytes()));
            ASSERT_TRUE(client.Send(7, ManyMissingInstances(60000)));
            // Lets a game that paused on the error go on (a stray resume otherwise).
            ASSERT_TRUE(client.Resume());
            EXPECT_TRUE(client.Receive(first, kHangBoundMs)) << client.Error();
            EXPECT_TRUE(client.Receive(second, kHangBoundMs)) << client.Error();
        });
        ServeToEnd();
        EXPECT_FALSE(s_dialogOpened.load());
        EXPECT_FALSE(Debug_IsPaused());
        ASSERT_GE(first.size(), 12u);
        DebugBytes in(first, 8);
        EXPECT_EQ(in.ReadU32(), 19u);
        EXPECT_EQ(in.ReadU32(), 2u);
        EXPECT_EQ(in.ReadU32(), 10u);
        EXPECT_EQ(in.ReadU32(), 1u);
        EXPECT_EQ(in.ReadU32(), 1u);
        DebugValue failed, five;
        ASSERT_TRUE(DebugReadValue(in, failed));
        EXPECT_EQ(failed.text, "Unable to evaluate");
        EXPECT_EQ(in.ReadU32(), 10u);
        EXPECT_EQ(in.ReadU32(), 1u);
        EXPECT_EQ(in.ReadU32(), 2u);
        ASSERT_TRUE(DebugReadValue(in, five));
        EXPECT_EQ(five.real, 5.0);
        ASSERT_GE(second.size(), 12u);
        EXPECT_EQ(DebugBytes(second, 8).ReadU32(), 7u);
        EXPECT_EQ(second.size(), 16u + 60000u * 8u);
    }
    Dialog_SetFileDialogRunner(nullptr);
    g_ModalDialogHooks = {};
    g_Headless = headless;
    g_ErrorDialogEnabled = dialogs;
    errors.Take();
}

// A request whose reply would pass the bound is answered by its head alone,
// with a line that says why, and the connection goes on; the game stops
// building the reply at the bound.
TEST_F(DebugHostile, AReplyThatWouldPassTheBoundIsAnsweredByItsHeadAlone)
{
    const int32_t buffer = Buffer_Create(1024, 0, 1);
    // A page of 1024 bytes for each 8 bytes asked: enough pages to pass the bound.
    const uint32_t pages = uint32_t(kDebugReplyLimit / 1024 + 16);
    DebugBytes many;
    many.U32(pages);
    for (uint32_t i = 0; i < pages; ++i) many.U32(uint32_t(buffer)).U32(0);
    std::vector<uint8_t> refused, next;
    StartClient([&] {
        DebugClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port, kHangBoundMs)) << client.Error();
        ASSERT_TRUE(client.Send(16, many.Bytes()));
        EXPECT_TRUE(client.Receive(refused, kHangBoundMs)) << client.Error();
        ASSERT_TRUE(client.Send(15));
        EXPECT_TRUE(client.Receive(next, kHangBoundMs)) << client.Error();
    });
    ServeToEnd();
    Buffer_FreeIndex(buffer);
    ASSERT_EQ(refused.size(), 12u);
    EXPECT_EQ(DebugBytes(refused, 8).ReadU32(), 16u);
    EXPECT_EQ(next.size(), 16u);
    EXPECT_NE(errors.Take().find("would pass"), std::string::npos);
}

// A debugger that waits for its replies is never taken for a flood, however
// many round trips it makes: here it keeps a few requests ahead of the reply
// it waits for, and each takes the game a while to answer, so the next
// request is always there when the game reads.
TEST_F(DebugHostile, AClientThatWaitsForItsRepliesIsNeverDropped)
{
    constexpr int kRoundTrips = 600, kAhead = 4;
    DebugBytes records;
    records.U32(100);
    for (int i = 0; i < 100; ++i) records.U32(100001);
    std::atomic<int> answered{0};
    StartClient([&] {
        DebugClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port, kHangBoundMs)) << client.Error();
        std::vector<uint8_t> reply;
        for (int i = 0; i < kAhead; ++i) ASSERT_TRUE(client.Send(7, records.Bytes()));
        for (int i = 0; i < kRoundTrips; ++i) {
            if (!client.Receive(reply, kHangBoundMs)) break;
            ++answered;
            if (i + kAhead < kRoundTrips && !client.Send(7, records.Bytes())) break;
        }
    });
    ServeToEnd();
    EXPECT_EQ(answered.load(), kRoundTrips);
}

// A debugger that asks for several large replies at once and reads at full
// speed gets each of them whole, in order: while more than the limit of its
// replies is unsent the game leaves the requests it has read for later looks
// instead of letting the debugger go.
TEST_F(DebugHostile, PipelinedRequestsWithLargeRepliesAreAllAnsweredInOrder)
{
    constexpr int kRequests = 3;
    // A page of 1024 bytes for each 8 bytes asked: some 20 MiB a reply.
    constexpr uint32_t kPages = 20000;
    std::vector<int32_t> buffers;
    std::vector<DebugBytes> requests(kRequests);
    for (int i = 0; i < kRequests; ++i) {
        buffers.push_back(Buffer_Create(1024, 0, 1));
        std::memset(Buffer_FromIndex(buffers.back())->m_pData, i + 1, 1024);
        requests[size_t(i)].U32(kPages);
        for (uint32_t p = 0; p < kPages; ++p) requests[size_t(i)].U32(uint32_t(buffers.back())).U32(0);
    }
    std::vector<std::vector<uint8_t>> replies(kRequests);
    StartClient([&] {
        DebugClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port, kHangBoundMs)) << client.Error();
        for (const DebugBytes& request : requests) ASSERT_TRUE(client.Send(16, request.Bytes()));
        for (std::vector<uint8_t>& reply : replies)
            ASSERT_TRUE(client.Receive(reply, 60000)) << client.Error();
    });
    ServeToEnd();
    for (int i = 0; i < kRequests; ++i) {
        SCOPED_TRACE(testing::Message() << "reply " << i);
        DebugBytes in(replies[size_t(i)], 8);
        EXPECT_EQ(in.ReadU32(), 16u);
        EXPECT_EQ(in.ReadU32(), kPages);
        bool ours = true;
        for (uint32_t p = 0; p < kPages && ours; ++p) {
            ours = in.ReadS32() == buffers[size_t(i)];
            in.Skip(20);  // size, kind, alignment, position, offset
            ours = ours && in.ReadU32() == 1024u;
            for (int b = 0; b < 1024 && ours; ++b) ours = in.ReadU8() == uint8_t(i + 1);
        }
        EXPECT_TRUE(ours && in.Ok());
    }
    for (int32_t buffer : buffers) Buffer_FreeIndex(buffer);
    EXPECT_EQ(errors.Take().find("too slow"), std::string::npos);
}

// Connections that never log in crowd the server's door; they hold no
// place, and a debugger that comes after them has the seat.
TEST_F(DebugHostile, IdleConnectionsGiveWayToANewDebugger)
{
    std::vector<int> idle;
    for (int i = 0; i < 6; ++i) {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(uint16_t(port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&at), sizeof(at)), 0);
        idle.push_back(s);
        for (int k = 0; k < 5; ++k) {
            Debug_Update();
            Platform_Sleep(1);
        }
    }
    EXPECT_TRUE(ANewDebuggerIsAnswered());
    for (int s : idle) close(s);
}

// However a connection leaves, it gives its place back: after a thousand
// that reset before the greeting, after it or after their login, a debugger
// still connects and is answered.
TEST_F(DebugHostile, ConnectionsThatResetAtAnyPointOfTheLoginGiveTheirPlacesBack)
{
    ScopedConsoleCapture debug(g_pDebugConsole);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(ClientResetsAt(kResetPoints[i % 3], *Debug_Server(), [] { Debug_Update(); }))
            << "client " << i << ": " << debug.Text();
    }
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_TRUE(ANewDebuggerIsAnswered());
}

// A client whose login answer is wrong leaves the way every client leaves,
// after the server's read of it is over (it was once freed inside that read),
// and the next debugger gets in.
TEST_F(DebugHostile, ClientsWithAWrongLoginAnswerLeaveAndADebuggerStillGetsIn)
{
    ScopedConsoleCapture debug(g_pDebugConsole);
    for (const WrongAnswer& answer : WrongAnswers())
        EXPECT_TRUE(ServerLetsGoOf(answer, *Debug_Server(), [] { Debug_Update(); }));
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_TRUE(ANewDebuggerIsAnswered());
}

// An answer that comes in two parts, the first read alone, is gathered until
// it is whole.
TEST_F(DebugHostile, AnAnswerInTwoPartsLogsIn)
{
    for (size_t split : {1, 8, 12, 15}) {
        EXPECT_TRUE(ClientAnswersInTwoParts(port, split, [] { Debug_Update(); }));
        EXPECT_TRUE(Debug_IsConnected()) << "split after " << split;
        ServeUntil([] { return !Debug_IsConnected(); });
    }
}

// Connections from one address that never log in, however many come, cannot
// keep a debugger of another address out: they hold no place, and a
// debugger that answers some looks after its greeting logs in and stays
// while they are refused at the login bound and come again.
TEST_F(DebugHostile, AStormFromOneAddressLetsADebuggerOfAnotherLogIn)
{
    IdleClients storm(port, std::vector<Bytes>(6), "127.0.0.2");
    ServeUntil([&] {
        storm.Look();
        return storm.reconnects >= 6;
    });
    ASSERT_GE(storm.reconnects, 6) << "the storm's connections go on coming";
    // More looks late than the server has places.
    LateClient real(port, "127.0.0.9", 8);
    ServeUntil([&] {
        storm.Look();
        real.Look();
        return real.Done();
    });
    EXPECT_TRUE(real.LoggedIn()) << "the debugger read " << real.Read();
    EXPECT_TRUE(Debug_IsConnected());
    const int before = storm.reconnects;
    ServeUntil([&] {
        storm.Look();
        real.Look();
        return storm.reconnects >= before + 18;
    });
    EXPECT_GE(storm.reconnects, before + 18);
    EXPECT_FALSE(real.Closed());
    EXPECT_TRUE(Debug_IsConnected());
}

// Connections from one address that each answer their greeting late, leave
// as soon as they have logged in and come again at once never fail a login,
// and hold the debugger's seat by turns.
// They cost the game as often as they come: a debugger of another address
// that answers within 50 ms gets in beside them on every try, and the seat
// is its own. A look is 10 ms.
TEST_F(DebugHostile, ConnectionsThatLogInAndLeaveKeepNoDebuggerOfAnotherAddressOut)
{
    SteppedTime time;
    ScopedConsoleCapture output(g_pOutputConsole);
    ScopedConsoleCapture debug(g_pDebugConsole);
    constexpr int kTries = 10;
    struct Case {
        int answerLooks;  // the server reads the answer a look later
        const char* churnFrom;
        const char* realFrom;
    } cases[] = {
        {8, "127.0.2.11", "127.0.9.11"},
        {4, "127.0.2.12", "127.0.9.12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "answers read " << 10 * (c.answerLooks + 1) << " ms after the greeting");
        LogInAndLeaveClients churn(port, 4, c.churnFrom, c.answerLooks);
        const auto look = [&] {
            time.AdvanceMs(10);
            Debug_Update();
            churn.Look();
        };
        // A second of it first.
        ASSERT_TRUE(WaitUntil([&] {
            look();
            return churn.logins >= 40;
        }));
        // It answers 10 to 50 ms after its greeting, keeps the seat a few
        // looks, then leaves.
        std::string failed;
        EXPECT_EQ(RealClientTries(port, c.realFrom, kTries, 5, look, &failed), kTries)
            << "a debugger that did not keep the seat read " << failed;
    }
}

// One debugger drives the game at a time, and the one seated is never ended
// for another: a debugger that comes while another is seated is turned away
// at once with a bye, whether it comes from the seated one's address or from
// another, and however heavy the seated one's address (it opened two units'
// worth of connections, as a flood does, or a script of one-shot commands).
// Only while the seat turns over (the one before left within the login bound
// of its coming) does it wait for the seat, greeted, and is turned away
// once that bound is over, which the output console tells. A look is 10 ms.
TEST_F(DebugHostile, ADebuggerThatAnswersBesideTheSeatedOneIsTurnedAway)
{
    SteppedTime time;
    ScopedConsoleCapture output(g_pOutputConsole);
    const auto look = [&](std::initializer_list<LateClient*> clients) {
        time.AdvanceMs(10);
        Debug_Update();
        for (LateClient* client : clients) client->Look();
    };
    struct Case {
        const char* name;
        const char* seatedFrom;
        const char* newcomerFrom;
        bool heavy;  // the seated one's address, before
        bool waits;  // the seat turns over: the last before left just now
    } cases[] = {
        {"a newcomer of the seated one's address", "127.0.9.31", "127.0.9.31", false, false},
        {"a newcomer of another address", "127.0.9.32", "127.0.9.33", false, false},
        {"a newcomer of another address, the seated one's weighing as a flood's", "127.0.9.34", "127.0.9.35",
         true, false},
        {"a newcomer of another address, the seat turning over", "127.0.9.36", "127.0.9.37", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.heavy) {
            uint32_t address = 0;
            ASSERT_TRUE(Sock_ParseDottedQuad(c.seatedFrom, &address));
            for (int i = 0; i < 512; ++i) Admission_NoteConnection(address, Timing_Time());
        }
        for (int i = 0; i < 5; ++i) {
            LateClient before(port, c.seatedFrom, 1);
            ASSERT_TRUE(WaitUntil([&] {
                look({&before});
                return before.Done();
            }));
            ASSERT_TRUE(before.LoggedIn()) << before.Read();
            for (int k = 0; k < 20; ++k) look({&before});
        }
        ServeUntil([] { return !Debug_IsConnected() && ServerHoldsNoClient(*Debug_Server()); });
        // Unless it turns over, the seat then stands still: none of those
        // before left within the login bound of the newcomer's coming.
        if (!c.waits) time.AdvanceMs(kLoginBoundMicros / 1000 + 1);
        LateClient seated(port, c.seatedFrom, 1);
        ASSERT_TRUE(WaitUntil([&] {
            look({&seated});
            return seated.Done();
        }));
        ASSERT_TRUE(seated.LoggedIn()) << seated.Read();
        LateClient newcomer(port, c.newcomerFrom, 1);
        ASSERT_TRUE(WaitUntil([&] {
            look({&seated, &newcomer});
            return newcomer.Done();
        }));
        EXPECT_EQ(newcomer.Read(), c.waits ? "FG:Dozodi-Connect.FG:BYE (24 bytes, then the end of the connection)"
                                           : "FG:BYE (6 bytes, then the end of the connection)");
        for (int k = 0; k < 5; ++k) look({&seated});
        EXPECT_FALSE(seated.Closed());
        EXPECT_TRUE(Debug_IsConnected());
        EXPECT_EQ(output.Text().find("turned away: another debugger is connected") != std::string::npos, c.waits)
            << output.Text();
    }
}

// Sessions of a debugger that logs in and leaves at once, as fast as it
// goes, are told on the output console as the connections are on the debug
// console: the first of each second line by line, the rest summed up with
// the connections of their address once the second is over.
TEST_F(DebugHostile, ConnectionsThatLogInAndLeaveAreSummedUpOnceASecond)
{
    // A second an earlier test began, on another clock, is over.
    ConnectionLog_End();
    SteppedTime time;
    ScopedConsoleCapture output(g_pOutputConsole);
    ScopedConsoleCapture debug(g_pDebugConsole);
    {
        LogInAndLeaveClients churn(port, 4, "127.0.2.13", 0);
        ServeUntil([&] {
            churn.Look();
            return churn.logins >= 200;
        });
        ASSERT_GE(churn.logins, 200);
    }
    ServeUntil([] { return ServerHoldsNoClient(*Debug_Server()); });
    const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
    // A session's story: its seat taken or refused, its end.
    EXPECT_LE(lines(output.Text()), 2 * kConnectionsToldPerSecond) << "lines on the output console";
    time.AdvanceMs(1000);
    Debug_Update();
    ConnectionCounts summed;
    ASSERT_TRUE(ReadConnectionCounts(debug.Text(), "127.0.2.13", &summed));
    EXPECT_GT(summed.left, 0);
    EXPECT_EQ(summed.gone + summed.left, summed.taken);
}

// Every line a debugger connection causes is summed up under a flood as its
// connection's are: of connections that log in and send sixteen bytes that
// are no request, a hundred in a second, the first of the second have the
// line about it written; the lines of the rest are counted with their
// address once the second is over, every one of them.
TEST_F(DebugHostile, LinesAboutBytesThatAreNoRequestAreSummedUpOnceASecond)
{
    // A second an earlier test began, on another clock, is over.
    ConnectionLog_End();
    SteppedTime time;
    ScopedConsoleCapture output(g_pOutputConsole);
    ScopedConsoleCapture debug(g_pDebugConsole);
    int logins = 0;
    {
        LogInAndLeaveClients churn(port, 4, "127.0.2.15", 0, Bytes(16, 'x'));
        ServeUntil([&] {
            churn.Look();
            return churn.logins >= 100;
        });
        ASSERT_GE(churn.logins, 100);
        logins = churn.logins;
    }
    ServeUntil([] { return ServerHoldsNoClient(*Debug_Server()); });
    const int written = Occurrences(debug.Text(), "that are no request");
    EXPECT_LE(written, kClientLinesPerSecond);
    time.AdvanceMs(1000);
    Debug_Update();
    ConnectionCounts summed;
    ASSERT_TRUE(ReadConnectionCounts(debug.Text(), "127.0.2.15", &summed));
    EXPECT_EQ(written + summed.lines, logins) << "every line about bytes that are no request is written or counted";
}

// A request sent in the same segment as the login answer is answered: the
// answer is read alone.
TEST_F(DebugHostile, ARequestSentWithTheAnswerIsAnswered)
{
    DebugBytes request;
    request.U32(kDebugMagic).U32(kDebugHeaderWord).U32(16).U32(15);
    constexpr size_t kHovered = 16;  // the reply to command 15
    ScriptedPeer peer;
    peer.Connect(port)
        .Expect(kNetGreetingSize)
        .Send(ScriptedPeer::Join({ScriptedPeer::Answer(), request.Bytes()}))
        .Expect(kServerReplySize + kHovered)
        .Gate();
    peer.Start();
    const size_t all = kNetGreetingSize + kServerReplySize + kHovered;
    ServeUntil([&] { return peer.Received().size() >= all; });
    ASSERT_TRUE(peer.Settle());
    const Bytes received = peer.Received();
    ASSERT_EQ(received.size(), all);
    DebugBytes reply(Bytes(received.begin() + kNetGreetingSize + kServerReplySize, received.end()));
    EXPECT_EQ(reply.ReadU32(), kDebugMagic);
    EXPECT_EQ(reply.ReadU32(), kHovered);
    EXPECT_EQ(reply.ReadU32(), 15u);
    peer.Open();
}

// While clients of one address that speak the game's public login hold all
// of the bound of the packets of all servers' clients, the debugger still
// answers a watch request larger than a client's buffer: room is made by the
// address that holds the most.
TEST_F(DebugHostile, AWatchIsAnsweredWhileClientsOfAnotherAddressFillThePacketBound)
{
    // The attackers' packets are not overdue however slow the run.
    struct Restore {
        int64_t bound = g_NetPacketBound;
        int32_t timeout = g_NetPacketTimeout;
        ~Restore()
        {
            Network_DestroyAll();
            Network_SetServerAddress("0.0.0.0");
            g_NetPacketBound = bound;
            g_NetPacketTimeout = timeout;
        }
    } restore;
    g_NetPacketTimeout = INT32_MAX;
    ASSERT_TRUE(Network_SetServerAddress("127.0.0.1"));
    const Bytes frame = ScriptedPeer::Frame(Bytes(65536 - kFrameHeaderSize, 'a'));
    g_NetPacketBound = 5 * int64_t(frame.size() - kClientReceiveSize);
    const int32_t server = Network_CreateServer(kSocketTCP, 0, 8, false);
    ASSERT_GE(server, 0);
    std::vector<std::unique_ptr<ScriptedPeer>> attackers;
    for (int i = 0; i < 5; ++i) {
        attackers.push_back(std::make_unique<ScriptedPeer>());
        attackers.back()
            ->Connect(Network_Slot(server)->server->m_pListen->m_port, "127.0.0.2")
            .Expect(kNetGreetingSize)
            .Send(ScriptedPeer::Answer())
            .Expect(kServerReplySize)
            .Send(ScriptedPeer::Slice(frame, 0, frame.size() - 1))
            .Gate();
        attackers.back()->Start();
    }
    EXPECT_TRUE(WaitUntil([&] {
        Network_PollAll();
        return Network_PacketBytesHeld() == g_NetPacketBound;
    })) << "the attackers hold all of it";

    DebugBytes batch;
    batch.U32(1);
    AddWatch(batch, 1, "push.int 5\nconv.i.v\nret.v", {std::string(6000, 'w')});
    ASSERT_GT(batch.Bytes().size(), size_t(6000));
    std::vector<uint8_t> reply;
    StartClient([&] {
        DebugClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port, kHangBoundMs)) << client.Error();
        ASSERT_TRUE(client.Send(19, batch.Bytes()));
        EXPECT_TRUE(client.Receive(reply, kHangBoundMs)) << client.Error();
    });
    ServeToEnd();
    EXPECT_LE(Network_PacketBytesHeld(), g_NetPacketBound);
    DebugBytes in(reply, 8);
    EXPECT_EQ(in.ReadU32(), 19u);
    EXPECT_EQ(in.ReadU32(), 1u);
    EXPECT_EQ(in.ReadU32(), 10u);
    EXPECT_EQ(in.ReadU32(), 1u);
    EXPECT_EQ(in.ReadU32(), 1u);
    DebugValue five;
    ASSERT_TRUE(DebugReadValue(in, five));
    EXPECT_EQ(five.real, 5.0);

    for (auto& attacker : attackers) attacker->Open();
}

// Anyone who reaches the debugger can run programs as this user: listening
// where other machines can reach it says so on standard error.
TEST_F(DebugHostile, ListeningBeyondThisMachineWarnsOnStandardError)
{
    Debug_StopServer();
    struct Case {
        const char* address;
        bool warns;
    };
    for (const Case& c : {Case{"127.0.0.1", false}, Case{"127.3.0.9", false}, Case{"0.0.0.0", true}}) {
        SCOPED_TRACE(c.address);
        testing::internal::CaptureStderr();
        const bool started = Debug_StartServer(c.address, 0);
        const std::string said = testing::internal::GetCapturedStderr();
        Debug_StopServer();
        if (!started) continue;  // an address this machine cannot listen on
        EXPECT_EQ(said.find("can run programs") != std::string::npos, c.warns) << said;
    }
    ASSERT_TRUE(Debug_StartServer("127.0.0.1", 0));
}

} // namespace
