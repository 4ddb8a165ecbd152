// Clients of a server of the framed login whose answer once hurt it: an
// answer that comes in two parts while the server reads the first alone, and
// answers that are wrong. Each is played by a scripted peer on 127.0.0.1
// while the test's thread gives the server its looks (`look`).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "support/CaptureConsole.h"
#include "support/ScriptedPeer.h"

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

// Plays the wrong answer against 127.0.0.1:port. `log` is the console the
// server logs to, emptied first. Succeeds once the server has let the client
// go without a reply.
testing::AssertionResult ServerLetsGoOf(const WrongAnswer& answer, int32_t port, CaptureConsole& log,
                                        const std::function<void()>& look);
