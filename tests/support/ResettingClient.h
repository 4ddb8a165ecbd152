// A client that ends its connection to a server of the framed login with a
// reset (SO_LINGER 0, no shutdown before it) at a chosen point of the login,
// played by a scripted peer while the test's thread runs the server.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

class vvServer;

enum class ResetPoint {
    kBeforeGreeting,  // connected, and reset before the server first looks
    kAfterGreeting,   // the greeting read, reset in place of the answer
    kAfterLogin,      // logged in (the server's reply read), then reset
};
constexpr ResetPoint kResetPoints[] = {ResetPoint::kBeforeGreeting, ResetPoint::kAfterGreeting,
                                       ResetPoint::kAfterLogin};

// Plays one such client against the server, which holds no client yet.
// `look` gives the server one look. Succeeds once the client read what the
// login gives up to its point and the server has let it go; fails when the
// client read anything else (a refusal, say).
testing::AssertionResult ClientResetsAt(ResetPoint point, const vvServer& server, const std::function<void()>& look);
