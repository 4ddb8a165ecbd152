// Waits on what another thread, a device or a peer brings about. The wait is
// on the condition itself; its bound is one only a hang reaches, so a slow or
// loaded machine makes a test slower, never failing.
#pragma once

#include <chrono>
#include <thread>

constexpr auto kHangBound = std::chrono::minutes(1);

// Looks at `ready` (which may do a step of the test's own, a poll, a frame)
// every `pause` until it holds; false when it never did within the bound.
template <typename Ready>
bool WaitUntil(Ready&& ready, std::chrono::milliseconds pause = std::chrono::milliseconds(1))
{
    const auto hang = std::chrono::steady_clock::now() + kHangBound;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > hang) return false;
        std::this_thread::sleep_for(pause);
    }
    return true;
}
