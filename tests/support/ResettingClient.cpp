/*
 * Plays a scripted client that breaks off a login at a chosen point, and judges the outcome. The
 * whole script is laid down before the peer starts; the test's thread then gives the server looks
 * until the expected bytes have come, compares them, and looks on until the server holds no
 * client.
 */
#include "support/ResettingClient.h"

#include <string>

#include "services/vvServer.h"
#include "services/vvSocket.h"
#include "support/HangBound.h"
#include "support/LoginClients.h"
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

// Gives one character for each byte, so the text keeps the length: 0x41 0x00 becomes "A.".
std::string Printable(const Bytes& bytes)
{
    std::string text;
    for (uint8_t b : bytes) text += b >= 32 && b < 127 ? char(b) : '.';
    return text;
}

} // namespace

testing::AssertionResult ClientResetsAt(ResetPoint point, const vvServer& server, const std::function<void()>& look)
{
    Bytes expected;
    ScriptedPeer peer;
    peer.Connect(server.m_pListen->m_port);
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
    // For a reset before the greeting nothing is expected, so 0 >= 0 ends this wait before any
    // look is given.
    const bool read = WaitUntil([&] {
        if (peer.Received().size() >= expected.size() || peer.PeerClosed()) return true;
        look();
        return false;
    });
    if (!read || !peer.Finish()) return testing::AssertionFailure() << "the client " << NameOf(point) << " hung";
    // The wait also ends on a close or on too many bytes, so this exact comparison is what catches
    // a short, different or overlong answer.
    if (peer.Received() != expected) {
        return testing::AssertionFailure() << "the client " << NameOf(point) << " read \"" << Printable(peer.Received())
                                           << "\" (" << peer.Received().size() << " bytes), not \""
                                           << Printable(expected) << "\"";
    }
    // A connection reset before the server first looked still waits in its
    // queue, to be taken and let go.
    const bool gone = WaitUntil([&] {
        look();
        return ServerHoldsNoClient(server);
    });
    if (!gone) return testing::AssertionFailure() << "the server never let the client " << NameOf(point) << " go";
    return testing::AssertionSuccess();
}
