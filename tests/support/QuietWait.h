// A scripted peer's wait on the other end, on the peer's thread. A wait that
// finds nothing is counted under the peer's lock, so that a test can hold the
// game's steps until the peer has waited twice since it asked: by then the
// peer has read what the game sent before and sent what it had to.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/Platform_Socket.h"

// One wait of `pollMs` for `handle` to become readable (or writable) or hung
// up; false, and one more of `quietWaits`, when it found nothing.
inline bool ReadyOrQuiet(int handle, bool write, int32_t pollMs, std::mutex& mutex,
                         std::condition_variable& changed, uint64_t& quietWaits)
{
    const uint32_t wanted = (write ? kSockWritable : kSockReadable) | kSockHungUp;
    if ((Sock_Wait(handle, !write, write, pollMs) & wanted) != 0) return true;
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++quietWaits;
    }
    changed.notify_all();
    return false;
}
