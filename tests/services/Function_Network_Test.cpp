// The network_* builtins' checks of what the game passes them, and the id
// space that sockets, servers and accepted clients share.
#include <gtest/gtest.h>

#include "NetFixture.h"

// Each row makes one mistake in a call and checks both what the builtin returns and what it
// reports. The server, socket and buffer made first are real, so a row can be wrong in just the
// argument it is about. Failure is -1 here, except for network_set_timeout, which answers 0.
TEST_F(NetTest, MisuseIsReportedAndFails)
{
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(2)});
    const double socket = Call("network_create_socket", {MakeReal(0)});
    // The row that sends 13 asks for one byte past the end of this buffer, the smallest size that
    // is too large.
    const double small = Payload("four");  // 12 bytes
    // Empties whatever the setup calls reported, so the first row is judged by its own error
    // alone.
    m_errors.Take();
    struct Case {
        const char* name;
        const char* builtin;
        std::vector<RValue> args;
        double result;
        const char* error;  // null: none reported
    } cases[] = {
        {"connect with two arguments", "network_connect", {MakeReal(socket), MakeText("127.0.0.1")}, -1,
         "Illegal argument count"},
        {"connect a negative id", "network_connect", {MakeReal(-1), MakeText("127.0.0.1"), MakeReal(1)}, -1,
         "Illegal socket index"},
        {"connect an unused id", "network_connect", {MakeReal(900), MakeText("127.0.0.1"), MakeReal(1)}, -1,
         "Illegal socket index"},
        {"connect an id past the table", "network_connect_raw", {MakeReal(5000), MakeText("127.0.0.1"), MakeReal(1)},
         -1, "Illegal socket index"},
        {"connect a server", "network_connect", {MakeReal(server), MakeText("127.0.0.1"), MakeReal(1)}, -1,
         "Illegal socket index"},
        {"send more than the buffer holds", "network_send_packet", {MakeReal(socket), MakeReal(small), MakeReal(13)},
         -1, "size 13 is outside the buffer of 12 bytes"},
        {"send a negative size", "network_send_raw", {MakeReal(socket), MakeReal(small), MakeReal(-1)}, -1,
         "size -1 is outside"},
        {"send from no buffer", "network_send_packet", {MakeReal(socket), MakeReal(4000), MakeReal(4)}, -1, nullptr},
        {"send on an unused id", "network_send_packet", {MakeReal(77), MakeReal(small), MakeReal(4)}, -1, nullptr},
        {"udp more than the buffer holds", "network_send_udp_raw",
         {MakeReal(socket), MakeText("127.0.0.1"), MakeReal(9), MakeReal(small), MakeReal(100)}, -1, "size 100"},
        {"broadcast from no buffer", "network_send_broadcast",
         {MakeReal(socket), MakeReal(9), MakeReal(4000), MakeReal(4)}, -1, "Illegal Buffer ID"},
        {"unknown option", "network_set_config", {MakeReal(5), MakeReal(1)}, -1,
         "network_set_config : unknown parameter"},
        {"too many clients", "network_create_server", {MakeReal(0), MakeReal(0), MakeReal(1015)}, -1,
         "Maximum number of clients for server must be less than 1014 on this platform"},
        {"no clients", "network_create_server", {MakeReal(0), MakeReal(0), MakeReal(0)}, -1,
         "Maximum number of clients for server cannot be less than 1"},
        {"an unknown server type", "network_create_server", {MakeReal(7), MakeReal(0), MakeReal(4)}, -1, nullptr},
        {"timeout of an unused id", "network_set_timeout", {MakeReal(300), MakeReal(5), MakeReal(5)}, 0, nullptr},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Call(c.builtin, std::move(c.args)), c.result);
        // Take hands over the text and clears it, so one row's error can't turn up again in the
        // next.
        const std::string reported = m_errors.Take();
        // A null error demands silence; otherwise the row's text has to occur somewhere in the
        // report, so a fragment such as "size 100" is enough.
        if (c.error == nullptr) EXPECT_EQ(reported, "");
        else EXPECT_NE(reported.find(c.error), std::string::npos) << reported;
    }
    EXPECT_TRUE(m_events.events.empty());
}

// Follows the ids as they are handed out: the server takes 0, the sockets 1 and 2, and once 1 is
// freed the next socket gets 1 again and the one after it 3. Separate tables would have started
// the sockets at 0. The id table has to be empty at the start.
TEST_F(NetTest, SocketsServersAndClientsShareOneIdSpace)
{
    EXPECT_EQ(Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(kServerMaxClients)}), 0)
        << "the largest maximum is accepted";
    EXPECT_EQ(Call("network_create_socket", {MakeReal(0)}), 1);
    EXPECT_EQ(Call("network_create_socket", {MakeReal(1)}), 2);
    Call("network_destroy", {MakeReal(1)});
    Call("network_destroy", {MakeReal(1)});  // twice is harmless
    EXPECT_EQ(Call("network_create_socket", {MakeReal(0)}), 1) << "the lowest free id is reused";

    // Bluetooth is reported, but the socket is made.
    EXPECT_EQ(Call("network_create_socket", {MakeReal(kSocketBluetooth)}), 3);
    EXPECT_NE(m_errors.Take().find("Error: Bluetooth not yet implemented"), std::string::npos);
}

TEST_F(NetTest, ResolveGivesDottedQuads)
{
    struct Case {
        const char* host;
        const char* text;
    } cases[] = {
        {"localhost", "127.0.0.1"},
        {"127.0.0.1", "127.0.0.1"},
        {"10.1.2.3", "10.1.2.3"},
        {"no-such-host.invalid", ""},
    };
    for (const Case& c : cases) {
        // The answer is a text and Call gives a number, so CallBuiltin is used directly and the
        // value has to be released here.
        RValue result = CallBuiltin("network_resolve", {MakeText(c.host)});
        EXPECT_EQ(DescribeValue(result), std::string(1, '\'').append(c.text).append(1, '\'')) << c.host;
        RValue_Release(&result);
    }
}

TEST_F(NetTest, DestroyingAServerLeavesItsClientsAsSockets)
{
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(4)});
    const double client = Call("network_create_socket", {MakeReal(0)});
    ASSERT_EQ(Connect(client, PortOf(server)), 0);
    // The type 1 event carries the accepted client's id under "socket"; at(0) throws if none was
    // recorded by the time Connect returned.
    const double accepted = m_events.OfType(1).at(0).Number("socket");
    Call("network_destroy", {MakeReal(server)});
    // The slot outlives its server under the same id, with serverClient now false.
    EXPECT_FALSE(Network_Slot(int32_t(accepted))->serverClient);

    // The accepted client is read by the poll now, under its own id.
    EXPECT_EQ(Call("network_send_packet", {MakeReal(client), MakeReal(Payload("still here")), MakeReal(10)}), 22);
    ASSERT_TRUE(PollUntil([&] { return !m_events.OfType(3).empty(); }));
    EXPECT_EQ(m_events.OfType(3)[0].Number("id"), accepted);
    // The send returned 22 for 10 bytes of payload; the 12 extra bytes of the packet form don't
    // appear in what the event delivers.
    EXPECT_EQ(m_events.OfType(3)[0].PayloadText(), "still here");
}

TEST_F(NetTest, AnEventHandlerMayDestroyTheSocketThatRaisedIt)
{
    const double server = Call("network_create_server", {MakeReal(0), MakeReal(0), MakeReal(4)});
    const double client = Call("network_create_socket", {MakeReal(0)});
    ASSERT_EQ(Connect(client, PortOf(server)), 0);
    const double accepted = m_events.OfType(1).at(0).Number("socket");
    // Runs while the poll is still busy with the socket, and destroys both that accepted client
    // and the server it came through, so the poll can't go on using either afterwards.
    m_events.onEvent = [&](const NetEventRecord& e) {
        if (e.Get("type") == "3") {
            Call("network_destroy", {MakeReal(e.Number("id"))});
            Call("network_destroy", {MakeReal(server)});
        }
    };
    Call("network_send_packet", {MakeReal(client), MakeReal(Payload("a")), MakeReal(1)});
    // Both packets go out before the test polls for data, so "b" can already be waiting when the
    // handler for "a" destroys the socket.
    Call("network_send_packet", {MakeReal(client), MakeReal(Payload("b")), MakeReal(1)});
    ASSERT_TRUE(PollUntil([&] { return !m_events.OfType(3).empty(); }));
    // Three more rounds give "b" the chance to be read; a second type 3 event would show that it
    // was.
    for (int i = 0; i < 3; ++i) Network_PollAll();
    EXPECT_EQ(m_events.OfType(3).size(), 1u) << "nothing is read from a destroyed socket";
    EXPECT_EQ(Network_Slot(int32_t(accepted)), nullptr);
    EXPECT_EQ(Network_Slot(int32_t(server)), nullptr);
}
