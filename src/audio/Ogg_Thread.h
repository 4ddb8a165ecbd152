// A streaming thread: serves a fixed set of channels (channel indexes first,
// first + stride, ...), each keeping two 16 KB buffers queued on its pool
// source and refilling whichever the source has played. The main thread posts
// requests under the thread's lock; the worker collects them once a pass.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/Ogg_Channel.h"
#include "foundation/Thread.h"

struct COggThread {
    OggMessages messages;
    bool quit = false;     // under the lock
    bool started = false;
    std::unique_ptr<SOggChannel[]> channels;
    int32_t channelCount = 0;
    int32_t firstChannel = -1;
    std::vector<uint8_t> snapshot;
    Thread thread;
};

// Makes the channels on the pool's sources and starts the worker. False when
// the channels do not fit the pool or the thread cannot be made.
bool COggThread_Start(COggThread* thread, int32_t first, int32_t stride, int32_t count);
// Stops the worker, waits for it and frees the channels. Pending text is dropped.
void COggThread_Shutdown(COggThread* thread);

// Requests, posted by the main thread; a slot outside the thread is ignored.
void COggThread_RequestPlay(COggThread* thread, int32_t slot, CAudioSound* sound, bool loop, float position,
                            uint32_t listenerMask);
void COggThread_RequestStop(COggThread* thread, int32_t slot);
void COggThread_RequestSeek(COggThread* thread, int32_t slot, float seconds);
void COggThread_SetStartPaused(COggThread* thread, int32_t slot, bool paused);
// The channel's active flag, read under the lock.
bool COggThread_IsActive(COggThread* thread, int32_t slot);
