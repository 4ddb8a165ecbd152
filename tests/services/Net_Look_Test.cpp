// What one look at a socket costs and keeps: a peer that always has more is
// read a bounded amount a look while the frames go on, and nothing is lost;
// a large packet's memory is given back once it has been handed on.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/Platform_Socket.h"
#include "services/vvSocket.h"
#include "NetFixture.h"
#include "PairedSocket.h"

namespace {

// Payloads of `count` frames of `size` bytes, each opening with its number.
std::vector<Bytes> NumberedPayloads(int count, size_t size)
{
    std::vector<Bytes> payloads;
    for (int i = 0; i < count; ++i) {
        Bytes payload(size, uint8_t(i * 7));
        Net_WriteWord(payload.data(), uint32_t(i));
        payloads.push_back(payload);
    }
    return payloads;
}

Bytes Concatenated(const std::vector<Bytes>& parts)
{
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A peer that writes its whole stream from a thread of its own, blocking
// whenever the pair's queue is full: it has more for as long as the socket
// has not read nearly all of it.
class Flood {
public:
    Flood(PairedSocket& paired, Bytes stream) : m_stream(std::move(stream))
    {
        m_thread = std::thread([this, &paired] {
            constexpr size_t kWrite = 16384;
            for (size_t at = 0; at < m_stream.size(); at += kWrite) {
                const size_t end = std::min(at + kWrite, m_stream.size());
                if (!paired.Write(Bytes(m_stream.begin() + long(at), m_stream.begin() + long(end)))) break;
            }
            writing = false;
        });
    }
    ~Flood() { m_thread.join(); }

    std::atomic<bool> writing{true};

private:
    Bytes m_stream;
    std::thread m_thread;
};

} // namespace

// Streams several times larger than the pair's queue: each look hands on at
// most the bound, in packets and in bytes (a packet gathered over looks is
// handed on whole), the frames go on while the peer still writes, and every
// byte arrives in order.
TEST(NetLook, APeerThatAlwaysHasMoreIsReadABoundedAmountALook)
{
    struct Case {
        const char* name;
        bool framed;
        int count;    // frames (0: one raw stream)
        size_t size;  // bytes of each frame's payload, or of the raw stream
    } cases[] = {
        {"one-row boards", true, 20000, 27},
        {"large boards", true, 48, 40000},
        {"raw bytes", false, 0, 1500000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Bytes> payloads = NumberedPayloads(c.framed ? c.count : 1, c.size);
        Bytes stream;
        for (const Bytes& payload : payloads) {
            const Bytes part = c.framed ? ScriptedPeer::Frame(payload) : payload;
            stream.insert(stream.end(), part.begin(), part.end());
        }
        NetEventRecorder recorder;
        PairedSocket paired(c.framed);
        int looks = 0, looksWhileWriting = 0;
        size_t mostPackets = 0, mostBytes = 0, received = 0;
        {
            Flood flood(paired, stream);
            const size_t expected = Concatenated(payloads).size();
            // A bound only a reader that stopped reading reaches.
            for (; received < expected && looks < 1000000; ++looks) {
                const bool writing = flood.writing.load();
                const size_t before = recorder.events.size();
                paired.socket.ReadPackets(nullptr);
                size_t bytes = 0;
                for (size_t i = before; i < recorder.events.size(); ++i) bytes += recorder.events[i].payload.size();
                received += bytes;
                mostPackets = std::max(mostPackets, recorder.events.size() - before);
                mostBytes = std::max(mostBytes, bytes);
                if (writing && flood.writing.load()) ++looksWhileWriting;
            }
            // A reader that stopped would leave the peer blocked: its end goes.
            Sock_Close(paired.socket.m_socket);
            paired.socket.m_socket = -1;
        }
        EXPECT_LE(mostPackets, size_t(kPacketsPerLook));
        EXPECT_LE(mostBytes, size_t(kBytesPerLook) + (c.framed ? c.size : 0));
        EXPECT_GT(looksWhileWriting, 0) << "no frame went on while the peer wrote";
        std::vector<Bytes> delivered;
        for (const NetEventRecord& event : recorder.events) delivered.push_back(event.payload);
        if (c.framed) {
            EXPECT_EQ(delivered.size(), payloads.size());
        }
        EXPECT_TRUE(Concatenated(delivered) == Concatenated(payloads)) << "lost or out of order, after " << looks
                                                                       << " looks";
    }
}

// Datagrams queued before a look: a UDP server and a UDP socket each hand on
// at most the bound a look, and the rest, in order, at the next looks.
TEST_F(NetTest, QueuedDatagramsAreHandedOnABoundedNumberALook)
{
    constexpr int kDatagrams = 3 * kPacketsPerLook + 5;
    uint32_t loopback = 0;
    Sock_ParseDottedQuad("127.0.0.1", &loopback);
    for (const bool server : {true, false}) {
        SCOPED_TRACE(server ? "a UDP server" : "a UDP socket");
        m_events.events.clear();
        int32_t port = 0;
        if (server) {
            port = PortOf(Call("network_create_server", {MakeReal(1), MakeReal(0), MakeReal(4)}));
        } else {
            // A port that was free a moment ago.
            const int probe = Sock_OpenUdp();
            Sock_Bind(probe, loopback, 0);
            Sock_LocalAddress(probe, nullptr, &port);
            Sock_Close(probe);
            ASSERT_GE(Call("network_create_socket_ext", {MakeReal(1), MakeReal(port)}), 0);
        }
        const int sender = Sock_OpenUdp();
        for (int i = 0; i < kDatagrams; ++i) {
            uint8_t number[4];
            Net_WriteWord(number, uint32_t(i));
            ASSERT_EQ(Sock_SendTo(sender, number, 4, loopback, port), 4);
        }
        Sock_Close(sender);
        size_t most = 0;
        // The datagrams are all sent already; the bound on idle looks is only for a hang.
        for (int look = 0; look < 60000 && m_events.events.size() < size_t(kDatagrams); ++look) {
            const size_t before = m_events.events.size();
            Network_PollAll();
            most = std::max(most, m_events.events.size() - before);
            if (m_events.events.size() == before) std::this_thread::yield();
        }
        ASSERT_EQ(m_events.events.size(), size_t(kDatagrams));
        EXPECT_LE(most, size_t(kPacketsPerLook));
        for (int i = 0; i < kDatagrams; ++i)
            EXPECT_EQ(Net_ReadWord(m_events.events[size_t(i)].payload.data()), uint32_t(i)) << "datagram " << i;
        Network_DestroyAll();
    }
}

// A large packet's buffers are given back once it has been handed on: the
// receive buffer shrinks to the socket's working size, and neither the copy
// it was delivered from nor a large answer sent during its event is kept.
TEST_F(NetTest, ALargePacketsMemoryIsGivenBackOnceHandedOn)
{
    constexpr size_t kLarge = 2u << 20;
    const Bytes large = NumberedPayloads(1, kLarge).front();
    const std::string answer(256 * 1024, 'a');
    struct Case {
        const char* name;
        bool raw;     // a raw server's client, sent unframed bytes
        bool server;  // a server's client (else a socket the game made)
    } cases[] = {
        {"a server's client", false, true},
        {"a raw server's client", true, true},
        {"the game's own socket", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_events.events.clear();
        ScriptedPeer peer;
        double table = -1;
        if (c.server) {
            table = Call(c.raw ? "network_create_server_raw" : "network_create_server",
                         {MakeReal(0), MakeReal(0), MakeReal(4)});
            peer.Connect(PortOf(table));
            if (!c.raw) peer.Expect(kNetGreetingSize).Send(ScriptedPeer::Answer()).Expect(kServerReplySize);
        } else {
            peer.Accept().Send(ScriptedPeer::Greeting()).Expect(kClientAnswerSize).Send(ScriptedPeer::Reply());
        }
        peer.Send(c.raw ? large : ScriptedPeer::Frame(large));
        peer.Expect(answer.size() + kFrameHeaderSize).Gate();
        peer.Start();
        if (!c.server) {
            table = Call("network_create_socket", {MakeReal(0)});
            ASSERT_EQ(Connect(table, peer.Port()), 0);
        }
        // Once all of it is in, the game answers with a packet of its own; the
        // peer reads it from then on, and a send that waits for room may wait
        // as long as only a hang would take.
        size_t received = 0;
        m_events.onEvent = [&](const NetEventRecord& event) {
            if (event.Get("type") != "3") return;
            received += event.payload.size();
            if (received < kLarge) return;
            const double id = event.Number("id");
            Call("network_set_timeout", {MakeReal(id), MakeReal(120), MakeReal(60000)});
            Call("network_send_packet", {MakeReal(id), MakeReal(Payload(answer)), MakeReal(double(answer.size()))});
        };
        ASSERT_TRUE(PollUntil([&] { return received >= kLarge; }));
        ASSERT_TRUE(peer.Settle()) << "the answer went out whole";
        for (int i = 0; i < 3; ++i) Network_PollAll();
        m_events.onEvent = nullptr;
        const vvSocket* socket = nullptr;
        int32_t working = kSocketReceiveSize;
        if (c.server) {
            for (int32_t id = 0; id < kNetworkSlots; ++id)
                if (Network_Slot(id) != nullptr && Network_Slot(id)->serverClient) socket = Network_Slot(id)->socket;
            working = kClientReceiveSize;
        } else {
            socket = Network_Slot(int32_t(table))->socket;
        }
        ASSERT_NE(socket, nullptr);
        EXPECT_EQ(socket->m_receiveCapacity, working);
        EXPECT_LE(socket->m_deliveryCapacity, working);
        EXPECT_LE(socket->m_sendSize, working);
        peer.Open();
        Network_DestroyAll();
    }
}
