// The reliable layer over UDP: packets delivered once through a link that
// drops, repeats and corrupts them, acknowledged, sent again while they are
// not, and the bounds on what the layer keeps.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "foundation/Console.h"
#include "foundation/Hashing.h"
#include "platform/Platform_Socket.h"
#include "services/Network_ConnectionLog.h"
#include "support/CaptureConsole.h"
#include "NetFixture.h"

namespace {

// What a mangled link does to the n-th datagram it carries.
enum class Fate { kPass, kDrop, kTwice, kCorrupt };

// Stands between the reliable layer and the real UDP send. While one exists, the layer's transmit
// hook leads to Transmit, which asks fate what to do with a datagram. The hook is a static
// function and finds its object through s_current, so two live Manglers would get in each other's
// way.
struct Mangler {
    // Numbers run from 0 and resends take new ones, so a datagram dropped once can pass when it is
    // sent again. An empty function lets everything pass.
    std::function<Fate(int n, uint8_t type)> fate;
    int carried = 0;
    // Counted before the fate is applied, so dropped datagrams are included and one sent twice
    // counts once.
    std::map<uint8_t, int> sentOfType;

    static int32_t Transmit(int32_t socketId, const char* host, int32_t port, int32_t buffer, int32_t size)
    {
        Mangler& m = *s_current;
        IBuffer* packet = Buffer_FromIndex(buffer);
        // A negative size stands for all the used bytes of the buffer.
        const int32_t length = size < 0 ? packet->GetUsedSize() : size;
        // Byte 4 follows the four checksum bytes and holds the packet type.
        const uint8_t type = packet->m_pData[4];
        ++m.sentOfType[type];
        switch (m.fate ? m.fate(m.carried++, type) : Fate::kPass) {
        case Fate::kDrop:
            // Answers the full length as a successful send would, so the layer cannot tell that
            // the datagram was lost.
            return length;
        case Fate::kTwice:
            Network_SendUDP(socketId, host, port, buffer, size, false);
            return Network_SendUDP(socketId, host, port, buffer, size, false);
        case Fate::kCorrupt: {
            // The damage is done to a copy: the layer may send the same buffer again, and that
            // resend has to carry the right bytes.
            const int32_t copy = Buffer_Create(length, eBuffer_Fixed, 1);
            std::memcpy(Buffer_FromIndex(copy)->m_pData, packet->m_pData, size_t(length));
            // One flipped bit in the last byte leaves the length and, in packets with a body, the
            // header as they were. CRC-32 detects any single flipped bit, so the receiver must
            // notice it.
            Buffer_FromIndex(copy)->m_pData[length - 1] ^= 0x40;
            const int32_t r = Network_SendUDP(socketId, host, port, copy, length, false);
            Buffer_FreeIndex(copy);
            return r;
        }
        case Fate::kPass:
            break;
        }
        return Network_SendUDP(socketId, host, port, buffer, size, false);
    }
    Mangler()
    {
        s_current = this;
        g_RelyServices.transmit = &Transmit;
    }
    ~Mangler()
    {
        g_RelyServices.transmit = nullptr;
        s_current = nullptr;
    }
    static inline Mangler* s_current = nullptr;
};

// Builds a packet by hand as the layer expects it: checksum in bytes 0 to 3, type in byte 4, three
// zero bytes, sequence in bytes 8 to 11, and the body from byte 12.
Bytes Datagram(uint8_t type, uint32_t sequence, const Bytes& body)
{
    Bytes bytes(12, 0);
    bytes[4] = type;
    Net_WriteWord(bytes.data() + 8, sequence);
    bytes.insert(bytes.end(), body.begin(), body.end());
    // Written last, since it covers everything behind itself. With the body "abc" the packet has
    // 15 bytes and the checksum covers 11 of them.
    Net_WriteWord(bytes.data(), Crc32_Bytes(bytes.data() + 4, int(bytes.size()) - 4));
    return bytes;
}

class RelyTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        // The layer's queue and peers are global. Without a reset before and after, a packet left
        // by one test would count in the next.
        Rely_Reset();
    }
    void TearDown() override
    {
        Rely_Reset();
        NetTest::TearDown();
    }
    // A UDP socket bound to a free loopback port, switched to the reliable layer.
    double ReliableSocket(int32_t* port)
    {
        const double id = Call("network_create_socket_ext", {MakeReal(1), MakeReal(0)});
        EXPECT_GE(id, 0);
        Call("network_set_config", {MakeReal(2), MakeReal(id)});
        // The socket was made with port 0, which lets the system choose, so the real port has to
        // be read back from the handle.
        Sock_LocalAddress(Network_Slot(int32_t(id))->socket->m_socket, nullptr, port);
        return id;
    }
    double SendUdp(double socket, int32_t port, const std::string& text)
    {
        return Call("network_send_udp", {MakeReal(socket), MakeText("127.0.0.1"), MakeReal(port),
                                         MakeReal(Payload(text)), MakeReal(double(text.size()))});
    }
};

} // namespace

TEST_F(RelyTest, ThroughAManglingLinkEachPacketArrivesOnceAndIsAcknowledged)
{
    SteppedTime time;
    ScopedConsoleCapture debug(g_pDebugConsole);
    int32_t portA = 0;
    int32_t portB = 0;
    const double a = ReliableSocket(&portA);
    const double b = ReliableSocket(&portB);
    Mangler link;
    // The rules are tried in order, so n = 9 is dropped although 9 % 4 is 1. Data numbered 0 to 5
    // is dropped, doubled, corrupted, dropped, passed and doubled.
    link.fate = [](int n, uint8_t type) {
        if (type == kRelyAcks) return n % 2 == 0 ? Fate::kDrop : Fate::kPass;
        if (n % 3 == 0) return Fate::kDrop;
        if (n % 4 == 1) return Fate::kTwice;
        if (n % 5 == 2) return Fate::kCorrupt;
        return Fate::kPass;
    };
    constexpr int kPackets = 24;
    // "packet 0" has 8 characters and "packet 10" has 9: the answer counts the payload without its
    // 12-byte header, and a datagram dropped by the link answers the same.
    for (int i = 0; i < kPackets; ++i) EXPECT_EQ(SendUdp(a, portB, "packet " + std::to_string(i)), i < 10 ? 8 : 9);

    // Runs until nothing waits for an acknowledgement. The limit of 120 rounds, a minute of
    // stepped time, ends the test should that never happen.
    for (int round = 0; round < 120 && Rely_QueuedCount() > 0; ++round) {
        Network_PollAll();
        time.AdvanceMs(500);
    }
    // Counting by payload tells the two failures apart: a lost packet leaves too few keys, a
    // repeated one a count above 1.
    std::map<std::string, int> arrived;
    for (const NetEventRecord& e : m_events.OfType(3)) {
        EXPECT_EQ(e.Number("id"), b);
        ++arrived[e.PayloadText()];
    }
    EXPECT_EQ(arrived.size(), size_t(kPackets));
    for (const auto& [payload, count] : arrived) EXPECT_EQ(count, 1) << payload;
    EXPECT_EQ(Rely_QueuedCount(), 0) << "every packet was acknowledged";
    // These two lines show that damaged and repeated packets did reach the receiver, so the counts
    // above were not met by a quiet link.
    EXPECT_NE(debug.Text().find("does not match, discarding"), std::string::npos);
    EXPECT_NE(debug.Text().find("Already received packet"), std::string::npos);

    // Once all is acknowledged the link falls quiet: acknowledgements are not
    // acknowledged in turn.
    link.fate = nullptr;
    for (int round = 0; round < 6; ++round) {
        Network_PollAll();
        time.AdvanceMs(1000);
    }
    const int carried = link.carried;
    for (int round = 0; round < 10; ++round) {
        Network_PollAll();
        time.AdvanceMs(1000);
    }
    EXPECT_EQ(link.carried, carried);
    // Both ends run in this process and share one peer table, which is why there are two.
    EXPECT_EQ(Rely_PeerCount(), 2) << "b heard data, a acknowledgements of its data";
}

TEST_F(RelyTest, SendResults)
{
    SteppedTime time;
    int32_t port = 0;
    const double a = ReliableSocket(&port);
    EXPECT_EQ(Call("network_send_udp", {MakeReal(a), MakeText("127.0.0.1"), MakeReal(port), MakeReal(Payload("")),
                                        MakeReal(0)}),
              -4)
        << "an empty payload is a 12-byte packet";
    EXPECT_EQ(Rely_QueuedCount(), 1);

    // Serves here to put the hook back: its destructor clears transmit. The line that installs the
    // failing send must come after it, because the constructor sets the hook too.
    Mangler failing;
    failing.fate = nullptr;
    g_RelyServices.transmit = [](int32_t, const char*, int32_t, int32_t, int32_t) { return -2; };
    EXPECT_EQ(SendUdp(a, port, "lost"), -2) << "a failed send answers its own result";
    EXPECT_EQ(Rely_QueuedCount(), 2) << "and is queued all the same";
    // Long enough for a resend to fall due. Nothing is polled in this test, so the empty packet
    // has no acknowledgement either; both resends fail and both packets leave the queue.
    time.AdvanceMs(3100);
    Rely_Update();
    EXPECT_EQ(Rely_QueuedCount(), 0) << "its first failing resend removes it";
}

TEST_F(RelyTest, APacketNeverAcknowledgedIsDroppedAfterItsResends)
{
    SteppedTime time;
    ScopedConsoleCapture debug(g_pDebugConsole);
    int32_t port = 0;
    const double a = ReliableSocket(&port);
    Mangler blackHole;
    // A dropped datagram still reports success, so the layer goes on resending, unlike after the
    // failing send in SendResults.
    blackHole.fate = [](int, uint8_t) { return Fate::kDrop; };
    SendUdp(a, port, "into the void");
    // Runs three rounds more than there are resends, so a layer that did not stop at its limit
    // would send too often and fail the count below.
    for (int round = 0; round < kRelyMaxResends + 3; ++round) {
        time.AdvanceMs(3100);
        Rely_Update();
    }
    // The first send and its resends.
    EXPECT_EQ(blackHole.sentOfType[kRelyData], 1 + kRelyMaxResends);
    EXPECT_EQ(Rely_QueuedCount(), 0);
    EXPECT_NE(debug.Text().find("was never acknowledged"), std::string::npos);
}

TEST_F(RelyTest, ReceivedDatagramsAreCheckedBeforeTheyAreRead)
{
    ScopedConsoleCapture debug(g_pDebugConsole);
    Bytes corrupt = Datagram(kRelyData, 7, TextBytes("abc"));
    // Byte 13 is the 'b' of the body, changed to 'c' after the checksum was written, so the
    // checksum no longer fits.
    corrupt[13] ^= 1;
    // An unreliable packet has the short header: checksum, type 0 and three zero bytes, with no
    // sequence. Its payload starts at byte 8, here the single byte 'u'.
    const Bytes unreliable = [] {
        Bytes bytes(8, 0);
        bytes.push_back('u');
        Net_WriteWord(bytes.data(), Crc32_Bytes(bytes.data() + 4, int(bytes.size()) - 4));
        return bytes;
    }();
    // The rows share one sender and run in order: "the same again" is dropped because the row
    // before it delivered sequence 5. The ten-byte row has the eight bytes of the smallest header
    // but not the twelve that its data type needs.
    struct Case {
        const char* name;
        Bytes datagram;
        const char* payload;  // null: dropped
        // Null: the log is not looked at.
        const char* log;
    } cases[] = {
        {"data", Datagram(kRelyData, 5, TextBytes("abc")), "abc", nullptr},
        {"the same again", Datagram(kRelyData, 5, TextBytes("abc")), nullptr, "Already received packet 5"},
        {"unreliable", unreliable, "u", nullptr},
        {"shorter than the smallest header", Bytes(7, 0), nullptr, "short packet"},
        {"data shorter than its header", Bytes{0, 0, 0, 0, kRelyData, 0, 0, 0, 1, 0}, nullptr, "short packet"},
        {"corrupt byte", corrupt, nullptr, "crc on incoming packet"},
        {"unknown type", Datagram(9, 8, {}), nullptr, "unknown type"},
        {"acknowledgements carry nothing", Datagram(kRelyAcks, 9, {1, 0, 0, 0}), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each row, so that a message left by an earlier row cannot satisfy this one.
        debug.console.text.clear();
        int32_t length = -1;
        const uint8_t* payload = Rely_Receive(3, c.datagram.data(), int32_t(c.datagram.size()), "127.0.0.1", 4000, &length);
        if (c.payload == nullptr) {
            EXPECT_EQ(payload, nullptr);
        } else {
            ASSERT_NE(payload, nullptr);
            // The length ends the text, since the payload is a run of bytes without a terminating
            // zero.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(payload), size_t(length)), c.payload);
        }
        if (c.log != nullptr) {
            EXPECT_NE(debug.Text().find(c.log), std::string::npos) << debug.Text();
        }
    }
}

// Any sender can send datagrams by the thousand: the lines they cause are
// written for the first of each second and summed up for the rest, once the
// second is over, as the servers' lines are.
TEST_F(RelyTest, LinesAboutAFloodOfBadDatagramsAreSummedUpOnceASecond)
{
    SteppedTime time;
    ScopedConsoleCapture debug(g_pDebugConsole);
    const Bytes shortPacket(7, 0);
    // Counts occurrences in the whole log so far; it reads the log anew at each call.
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = debug.Text().find(what); at != std::string::npos; at = debug.Text().find(what, at + 1)) ++n;
        return n;
    };
    // The stepped clock stands still during the loop, so all thousand packets fall into the same
    // second.
    for (int i = 0; i < 1000; ++i) {
        int32_t length = -1;
        EXPECT_EQ(Rely_Receive(3, shortPacket.data(), int32_t(shortPacket.size()), "127.0.0.7", 4000, &length),
                  nullptr);
    }
    EXPECT_EQ(count("short packet from 127.0.0.7"), size_t(kClientLinesPerSecond));
    time.AdvanceMs(1000);
    // The summary is written by the update, once the clock has passed the end of that second.
    Rely_Update();
    // The first four counts are about connections, and none were made here. The last is what
    // remains of the thousand after the lines written one by one.
    EXPECT_NE(debug.Text().find("Connections from 127.0.0.7 not written one by one in the last second: 0 taken, "
                                "0 refused, 0 gone before logging in, 0 gone after logging in, and " +
                                std::to_string(1000 - kClientLinesPerSecond) + " other lines about them"),
              std::string::npos)
        << debug.Text();
    // The next second tells its first lines again.
    int32_t length = -1;
    Rely_Receive(3, shortPacket.data(), int32_t(shortPacket.size()), "127.0.0.7", 4000, &length);
    // The log was not emptied, so the lines of the first second are still counted and one more is
    // added.
    EXPECT_EQ(count("short packet from 127.0.0.7"), size_t(kClientLinesPerSecond) + 1);
}

namespace {

// Records the sequences each acknowledgement packet names.
struct AckRecorder {
    // One list for each acknowledgement packet, holding the data sequences it names.
    std::vector<std::vector<uint32_t>> acks;
    // The acknowledgement packets' own sequences, kept to recognise a resend. They are not the
    // sequences named inside.
    std::set<uint32_t> sent;
    AckRecorder()
    {
        s_current = this;
        g_RelyServices.transmit = [](int32_t, const char*, int32_t, int32_t buffer, int32_t size) {
            IBuffer* packet = Buffer_FromIndex(buffer);
            const int32_t length = size < 0 ? packet->GetUsedSize() : size;
            // Acknowledgements of data are sent again until answered: each is
            // taken once.
            const uint32_t sequence = Net_ReadWord(packet->m_pData + 8);
            // insert reports true just for a sequence it had not seen, so a resent acknowledgement
            // is not recorded twice.
            if (packet->m_pData[4] == kRelyAcks && s_current->sent.insert(sequence).second) {
                std::vector<uint32_t> named;
                // The names follow the 12-byte header, four bytes each. A packet of 20 bytes gives
                // two, at 12 and 16, and the bound keeps a partial word from being read.
                for (int32_t at = 12; at + 4 <= length; at += 4) named.push_back(Net_ReadWord(packet->m_pData + at));
                s_current->acks.push_back(named);
            }
            // Reports success although nothing is sent.
            return length;
        };
    }
    ~AckRecorder()
    {
        g_RelyServices.transmit = nullptr;
        s_current = nullptr;
    }
    // The sequences acknowledged since the last look.
    std::vector<uint32_t> Take()
    {
        std::vector<uint32_t> all;
        for (const auto& named : acks) all.insert(all.end(), named.begin(), named.end());
        // The packets are forgotten but the set of sent sequences stays, so a later resend of one
        // already taken does not show up as new.
        acks.clear();
        return all;
    }
    static inline AckRecorder* s_current = nullptr;
};

// Hands one datagram from 127.0.0.1 to the layer: the payload delivered, or
// "-" when it was dropped.
std::string Receive(int32_t port, uint8_t type, uint32_t sequence, const std::string& body)
{
    const Bytes datagram = Datagram(type, sequence, TextBytes(body));
    int32_t length = 0;
    const uint8_t* payload = Rely_Receive(1, datagram.data(), int32_t(datagram.size()), "127.0.0.1", port, &length);
    // An empty payload gives "", which differs from the "-" of a dropped packet.
    return payload == nullptr ? "-" : std::string(reinterpret_cast<const char*>(payload), size_t(length));
}

} // namespace

TEST_F(RelyTest, OnlyDeliveredPacketsAreAcknowledgedAndARestartedPeerIsHeard)
{
    SteppedTime time;
    ScopedConsoleCapture debug(g_pDebugConsole);
    AckRecorder recorder;
    using Seqs = std::vector<uint32_t>;
    struct Step {
        const char* name;
        uint32_t sequence;
        const char* body;
        const char* delivered;  // "-": dropped
        Seqs acknowledged;      // named by the acknowledgement that follows
    };
    // The steps build on each other. Sequence 1 is accepted again because its bytes differ from
    // the first time, while the copy of sequence 2 matches in both number and bytes and is
    // dropped.
    const std::vector<Step> steps = {
        {"first", 1, "a", "a", {1}},
        {"second", 2, "b", "b", {2}},
        {"a copy of the second", 2, "b", "-", {}},
        {"restarted: the same number with other bytes", 1, "join", "join", {1}},
        {"the restarted peer goes on", 2, "more", "more", {2}},
    };
    // Each packet, then the acknowledgement that falls due after it.
    auto play = [&](int32_t port, const std::vector<Step>& played) {
        for (const Step& step : played) {
            SCOPED_TRACE(step.name);
            EXPECT_EQ(Receive(port, kRelyData, step.sequence, step.body), step.delivered);
            // Long enough for the acknowledgement to fall due, so the update sends it before the
            // recorder is read.
            time.AdvanceMs(1100);
            Rely_Update();
            EXPECT_EQ(recorder.Take(), step.acknowledged);
        }
    };
    play(4000, steps);
    EXPECT_NE(debug.Text().find("Already received packet 2"), std::string::npos);

    // A peer whose numbers jump back behind all the filter remembers has
    // started over: what it sends is heard, even bytes seen before.
    for (uint32_t sequence = 1000; sequence < 1000 + kRelyRingSize; ++sequence)
        ASSERT_EQ(Receive(4001, kRelyData, sequence, "x"), "x");
    // Sequence 5 lies far behind the window filled from 1000 on, so it counts as a restart and
    // clears the filter; that is why 1100 is new again. Then 1050 is just 50 behind 1100, which is
    // no restart, so the second 1100 is still recognised.
    const std::vector<Step> after = {
        {"a late copy inside the window", 1100, "x", "-", {}},
        {"restarted, far behind the window", 5, "again", "again", {5}},
        {"bytes the filter saw before the restart are new now", 1100, "x", "x", {1100}},
        {"a resend of a packet lost just before is no restart", 1050, "y", "y", {1050}},
        {"and the filter still holds", 1100, "x", "-", {}},
    };
    time.AdvanceMs(1100);
    Rely_Update();
    // Throws away the acknowledgements of the packets that filled the window, so that the first
    // step sees its own result.
    recorder.Take();
    play(4001, after);
}

TEST_F(RelyTest, PeersAreBoundedAndTheLongestIdleMakesRoom)
{
    SteppedTime time;
    ScopedConsoleCapture debug(g_pDebugConsole);
    // The ports tell the peers apart. All speak at the same moment, so none is idle enough to give
    // way and the last five find no place.
    for (int i = 0; i < kRelyMaxPeers + 5; ++i) Receive(5000 + i, kRelyData, 1, "x");
    EXPECT_EQ(Rely_PeerCount(), kRelyMaxPeers);
    EXPECT_NE(debug.Text().find("too many peers"), std::string::npos);

    // Made after the flood, so that its counts begin with the acknowledgements.
    Mangler link;
    const uint32_t before = Rely_NextSequence();
    time.AdvanceMs(1100);
    Rely_Update();
    EXPECT_EQ(link.sentOfType[kRelyAcks], kRelyMaxPeers) << "each peer's acknowledgement is due";
    EXPECT_EQ(Rely_NextSequence(), before + uint32_t(kRelyMaxPeers)) << "acknowledgements take sequence numbers";

    // Once they have been quiet past every resend, peers make room for new
    // ones, the one quiet longest first.
    time.AdvanceMs(kRelyPeerIdleUs / 1000);
    // This makes 5001 recent again. The place for 6000 is then taken from 5000 and the place for
    // 6001 from 5002, and the next lines check it.
    EXPECT_EQ(Receive(5001, kRelyData, 2, "y"), "y") << "peer 5001 speaks again";
    EXPECT_EQ(Receive(6000, kRelyData, 1, "new"), "new") << "a new peer is heard";
    EXPECT_EQ(Receive(6001, kRelyData, 1, "new"), "new");
    EXPECT_EQ(Rely_PeerCount(), kRelyMaxPeers);
    // The same number and bytes as in the flood: dropped for 5001, whose filter remains, but
    // delivered for 5002, which is known no longer.
    EXPECT_EQ(Receive(5001, kRelyData, 1, "x"), "-") << "the active peer kept its filter";
    EXPECT_EQ(Receive(5002, kRelyData, 1, "x"), "x") << "peer 5002, quiet longest after 5000, was forgotten";
}
