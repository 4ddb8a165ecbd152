#include "support/ResettingClient.h"

#include <string>

#include "support/HangBound.h"
#include "support/ScriptedPeer.h"

namespace {

const char* NameOf(ResetPoint point)
{
    switch (point) {
    case ResetPoint::kBeforeGreeting: return "before the greeting";
    case ResetPoint::kAfterGreeting: return "after the greeting";
    case ResetPoint::kAfterLogin: return "after the login";
    }
    return "?";
}

std::string Printable(const Bytes& bytes)
{
    std::string text;
    for (uint8_t b : bytes) text += b >= 32 && b < 127 ? char(b) : '.';
    return text;
}

} // namespace

testing::AssertionResult ClientResetsAt(ResetPoint point, int32_t port, CaptureConsole& log,
                                        const std::function<void()>& look)
{
    log.text.clear();
    Bytes expected;
    ScriptedPeer peer;
    peer.Connect(port);
    if (point != ResetPoint::kBeforeGreeting) {
        expected = ScriptedPeer::Greeting();
        peer.Expect(expected.size());
    }
    if (point == ResetPoint::kAfterLogin) {
        const Bytes reply = ScriptedPeer::Reply();
        peer.Send(ScriptedPeer::Answer()).Expect(reply.size());
        expected.insert(expected.end(), reply.begin(), reply.end());
    }
    peer.Reset();
    peer.Start();
    const bool read = WaitUntil([&] {
        if (peer.Received().size() >= expected.size() || peer.PeerClosed()) return true;
        look();
        return false;
    });
    if (!read || !peer.Finish()) return testing::AssertionFailure() << "the client " << NameOf(point) << " hung";
    if (peer.Received() != expected) {
        return testing::AssertionFailure() << "the client " << NameOf(point) << " read \"" << Printable(peer.Received())
                                           << "\" (" << peer.Received().size() << " bytes), not \""
                                           << Printable(expected) << "\"";
    }
    const bool gone = WaitUntil([&] {
        look();
        return log.text.find(") Disconnected: ") != std::string::npos ||
               log.text.find("send error") != std::string::npos;
    });
    if (!gone) return testing::AssertionFailure() << "the server never let the client " << NameOf(point) << " go";
    return testing::AssertionSuccess();
}
