#include "support/LoginClients.h"

#include <sys/ioctl.h>

#include <string>

#include "platform/Platform_Socket.h"
#include "services/vvSocket.h"
#include "support/HangBound.h"

namespace {

// Both ends, in this process, of the loopback connection from clientPort to
// serverPort.
struct LoopbackLink {
    int client = -1;
    int server = -1;
};

LoopbackLink FindLink(int32_t serverPort, int32_t clientPort)
{
    LoopbackLink link;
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
    return link.client >= 0 && ioctl(link.client, TIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0;
}

// Everything the client's end sent has arrived and the server has read it
// (none waits unread), or the server has closed its end.
bool ServerReadAll(const LoopbackLink& link)
{
    int32_t local = 0;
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
    return WaitUntil([&] {
        if (peer.Received().size() >= count || peer.PeerClosed()) return true;
        look();
        return false;
    });
}

} // namespace

bool SentBytesArrived(ScriptedPeer& peer, int32_t serverPort)
{
    return Arrived(FindLink(serverPort, peer.LocalPort()));
}

testing::AssertionResult ClientAnswersInTwoParts(int32_t port, size_t split, const std::function<void()>& look)
{
    const Bytes answer = ScriptedPeer::Answer();
    ScriptedPeer peer;
    peer.Connect(port)
        .Expect(kNetGreetingSize)
        .Send(ScriptedPeer::Slice(answer, 0, split))
        .Gate()
        .Send(ScriptedPeer::Slice(answer, split, answer.size()))
        .Expect(kServerReplySize);
    peer.Start();
    if (!ReadOrClosed(peer, kNetGreetingSize, look) || !peer.Settle())
        return testing::AssertionFailure() << "the client hung before its answer";
    const LoopbackLink link = FindLink(port, peer.LocalPort());
    if (link.client < 0 || link.server < 0) return testing::AssertionFailure() << "no connection to the server";
    if (!WaitUntil([&] {
            look();
            return ServerReadAll(link);
        }))
        return testing::AssertionFailure() << "the server never read the first " << split << " bytes";
    peer.Open();
    const Bytes expected = ScriptedPeer::Join({ScriptedPeer::Greeting(), ScriptedPeer::Reply()});
    if (!ReadOrClosed(peer, expected.size(), look) || !peer.Finish())
        return testing::AssertionFailure() << "the client hung after its answer";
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

testing::AssertionResult ServerLetsGoOf(const WrongAnswer& answer, int32_t port, CaptureConsole& log,
                                        const std::function<void()>& look)
{
    log.text.clear();
    ScriptedPeer peer;
    peer.Connect(port).Expect(kNetGreetingSize).Send(answer.bytes);
    // A client that waits reads on until the server closes its end.
    if (answer.thenCloses) peer.Close();
    else peer.Expect(1);
    peer.Start();
    const bool gone = WaitUntil([&] {
        look();
        return log.text.find(") Disconnected: ") != std::string::npos ||
               log.text.find("login failed") != std::string::npos;
    });
    if (!gone) return testing::AssertionFailure() << answer.name << ": the server never let the client go";
    const bool done = answer.thenCloses ? peer.Finish() : ReadOrClosed(peer, kNetGreetingSize + 1, look) && peer.Finish();
    if (!done)
        return testing::AssertionFailure() << answer.name << ": the client hung";
    if (peer.Received() != ScriptedPeer::Greeting()) {
        return testing::AssertionFailure() << answer.name << ": the client read \"" << Printable(peer.Received())
                                           << "\", not the greeting alone";
    }
    return testing::AssertionSuccess();
}
