// Cutting a TCP stream into packets: frames cut at their length however they
// arrive, raw data handed on as it comes, and announced lengths that close
// the connection instead of reaching an allocation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Console.h"
#include "platform/Platform_Socket.h"
#include "services/vvSocket.h"
#include "support/CaptureConsole.h"
#include "NetEvents.h"
#include "PairedSocket.h"

namespace {

// Writes bytes into one end of a paired socket, has ReadPackets take them from the other, and
// compares the packet events a recorder collects and the state the socket is left in. Tables drive
// the reassembly cases and the refused lengths; shorter tests cover the peer's closing and the
// text of a hex dump. The recorder has to exist before the read whose events it should hear.
// Header builds just the three words that start a packet, so a test can announce a length that no
// payload backs.
Bytes Header(uint32_t magic, uint32_t second, uint32_t length)
{
    Bytes bytes(12);
    Net_WriteWord(bytes.data(), magic);
    Net_WriteWord(bytes.data() + 4, second);
    Net_WriteWord(bytes.data() + 8, length);
    return bytes;
}

} // namespace

TEST(NetFraming, ReassemblyTable)
{
    const Bytes hello = ScriptedPeer::Frame(TextBytes("hello"));
    // The byte 0x5a is the letter Z, hence the expected text of 70,000 Z's.
    const Bytes big = ScriptedPeer::Frame(Bytes(70000, 0x5a));
    using P = ScriptedPeer;
    struct Case {
        const char* name;
        bool framed;
        std::vector<std::vector<Bytes>> steps;  // the writes before each read
        // The counts are cumulative, as one recorder serves all steps of a case. With "hello"
        // behind a 12-byte header the frame is 17 bytes: a first write of 14 leaves three missing,
        // so the count stays 0, and the second write makes it 1.
        std::vector<size_t> deliveredAfter;     // events after each step
        std::vector<std::string> payloads;
    } cases[] = {
        {"empty frame", true, {{P::Frame({})}}, {1}, {""}},
        {"two frames in one write", true, {{P::Join({hello, P::Frame(TextBytes("world"))})}}, {2}, {"hello", "world"}},
        {"two frames in two writes", true, {{hello, P::Frame(TextBytes("!"))}}, {2}, {"hello", "!"}},
        {"frame split over steps", true, {{P::Slice(hello, 0, 14)}, {P::Slice(hello, 14, 99)}}, {0, 1}, {"hello"}},
        {"header in pieces", true,
         {{P::Slice(hello, 0, 3)}, {P::Slice(hello, 3, 9)}, {P::Slice(hello, 9, 99)}}, {0, 0, 1}, {"hello"}},
        {"frame then the start of the next", true,
         {{P::Join({hello, P::Slice(hello, 0, 6)})}, {P::Slice(hello, 6, 99)}}, {1, 2}, {"hello", "hello"}},
        {"raw chunk per step", false, {{TextBytes("abc"), TextBytes("def")}, {TextBytes("gh")}}, {1, 2}, {"abcdef", "gh"}},
        {"raw data on a framed connection", true, {{TextBytes("plain text, no header")}}, {1},
         {"plain text, no header"}},
        {"header in pieces on a raw connection", false, {{P::Slice(hello, 0, 5)}, {P::Slice(hello, 5, 99)}}, {1, 2},
         {std::string(hello.begin(), hello.begin() + 5), std::string(hello.begin() + 5, hello.end())}},
        {"frame on a raw connection is stripped", false, {{hello}}, {1}, {"hello"}},
        {"frame larger than the buffer", true, {{P::Slice(big, 0, 30000)}, {P::Slice(big, 30000, big.size())}},
         {0, 1}, {std::string(70000, 'Z')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetEventRecorder recorder;
        PairedSocket paired(c.framed);
        for (size_t step = 0; step < c.steps.size(); ++step) {
            // All writes of a step come before its single read. That is why two frames written
            // apart must both be delivered by one call, and why raw "abc" and "def" arrive as one
            // packet, "abcdef".
            for (const Bytes& write : c.steps[step]) ASSERT_TRUE(paired.Write(write));
            paired.socket.ReadPackets(nullptr);
            EXPECT_EQ(recorder.events.size(), c.deliveredAfter[step]) << "after step " << step;
        }
        ASSERT_EQ(recorder.events.size(), c.payloads.size());
        for (size_t i = 0; i < c.payloads.size(); ++i) {
            EXPECT_EQ(recorder.events[i].PayloadText(), c.payloads[i]) << "packet " << i;
            // The reported size counts the payload without its header: 5 for "hello", 0 for the
            // empty frame.
            EXPECT_EQ(recorder.events[i].Number("size"), double(c.payloads[i].size()));
        }
        EXPECT_FALSE(paired.socket.m_peerGone);
    }
}

TEST(NetFraming, BadAnnouncedLengthsCloseTheConnectionWithoutAllocating)
{
    // The values sit where careless arithmetic would let them through. In 32 bits 0xfffffff8 plus
    // a 12-byte header wraps to 4, and 0x80000000 is negative when read as a signed number. A
    // debugger total of 4 is less than the header's own 12 bytes, so taking the header off it
    // would go below zero.
    struct Case {
        const char* name;
        Bytes header;
        int64_t limit;
    } cases[] = {
        {"frame near 4 GiB", Header(kFrameMagic, 12, 0xfffffff8u), kDefaultPacketLimit},
        {"frame over the socket's limit", Header(kFrameMagic, 12, 1000), 512},
        {"debugger total shorter than its header", Header(kDebugMagic, 44, 4), kDefaultPacketLimit},
        {"debugger total over the limit", Header(kDebugMagic, 44, 0x80000000u), kDefaultPacketLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetEventRecorder recorder;
        ScopedConsoleCapture debug(g_pDebugConsole);
        PairedSocket paired(true);
        paired.socket.m_packetLimit = c.limit;
        // A few bytes follow the header, far fewer than most cases announce, so the refusal has to
        // come from the header alone and not from waiting for the rest.
        ASSERT_TRUE(paired.Write(ScriptedPeer::Join({c.header, TextBytes("tail")})));
        EXPECT_FALSE(paired.socket.ReadPackets(nullptr));
        EXPECT_TRUE(paired.socket.m_peerGone);
        EXPECT_TRUE(paired.socket.PeerGone());
        // The capacity still at its starting size shows that the buffer was not grown to the
        // announced length.
        EXPECT_EQ(paired.socket.m_receiveCapacity, kSocketReceiveSize);
        EXPECT_TRUE(recorder.events.empty());
        EXPECT_NE(debug.Text().find("Closing connection from"), std::string::npos) << debug.Text();
    }
}

TEST(NetFraming, PeerGoneOnlyOnceThePeerHasClosed)
{
    PairedSocket paired(true);
    EXPECT_FALSE(paired.socket.PeerGone());
    ASSERT_TRUE(paired.Write(TextBytes("x")));
    EXPECT_FALSE(paired.socket.PeerGone()) << "bytes pending are not an end";
    Sock_Close(paired.other);
    // The system may give a closed handle's number to another socket, so the field must not keep
    // it.
    paired.other = -1;
    NetEventRecorder recorder;
    // The "x" written earlier is still unread when the peer closes, so this read takes it before
    // the end is asked about.
    paired.socket.ReadPackets(nullptr);
    EXPECT_TRUE(paired.socket.PeerGone());
}

TEST(NetFraming, HexDumpLines)
{
    // A line holds 16 bytes, so 17 of them spill into a second line whose offset is 00000010. In
    // the text column the control byte and the space both show as a dot, and no bytes give no text
    // at all.
    struct Case {
        Bytes bytes;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{0x01, 'A', '7', ' '}, "00000000 ::  01 41 37 20\t . A 7 .\n"},
        {Bytes(17, 'z'), "00000000 ::  7a 7a 7a 7a 7a 7a 7a 7a 7a 7a 7a 7a 7a 7a 7a 7a\t z z z z z z z z z z z z z z z z\n"
                         "00000010 ::  7a\t z\n"},
    };
    for (const Case& c : cases) {
        CaptureConsole console;
        // For the empty case data() may be null, so a length of 0 must be enough to keep the dump
        // from reading.
        Net_HexDump(&console, c.bytes.data(), int32_t(c.bytes.size()));
        EXPECT_EQ(console.text, c.text);
    }
}
