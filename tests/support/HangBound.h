// Waits on what another thread, a device or a peer brings about. The wait is
// on the condition itself; its bound is a count of looks that only a hang
// reaches, so a slow or loaded machine makes a test slower, never failing.
#pragma once

#include <chrono>
#include <thread>

// For waits on a condition variable, where the other side signals.
constexpr auto kHangBound = std::chrono::minutes(1);
// The same, in milliseconds, for a client's wait on a peer's reply.
constexpr int kHangBoundMs = int(std::chrono::milliseconds(kHangBound).count());

// Looks, with a pause between them, that only a hang runs through: a minute
// at the least, more when a loaded machine lengthens each pause.
constexpr int kHangLooks = 60000;

// Looks at `ready` (which may do a step of the test's own, a poll, a frame)
// until it holds, pausing `pause` between looks; false when it never did.
template <typename Ready>
bool WaitUntil(Ready&& ready, std::chrono::milliseconds pause = std::chrono::milliseconds(1))
{
    for (int look = 0; look < kHangLooks; ++look) {
        if (ready()) return true;
        std::this_thread::sleep_for(pause);
    }
    return ready();
}
