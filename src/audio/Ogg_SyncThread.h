// A sync group: one thread that decodes several streamed sounds (the members)
// and adds them sample by sample into two 16 KB mix buffers played on a
// mixer source of its own, so the members start, pause and stop together.
// The main thread posts requests under the group's lock; the worker collects
// them once a pass.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/Ogg_Channel.h"
#include "foundation/Thread.h"

struct COggSyncThread {
    OggMessages messages;
    bool failed = false;  // under the lock: a member failed to open
    bool quit = false;    // under the lock
    bool started = false;
    std::unique_ptr<SOggChannel[]> members;
    int32_t capacity = 0;
    int32_t added = 0;
    int32_t groupIndex = -1;
    std::atomic<int64_t> queuedEnd{0};  // frames mixed into every block queued so far
    int64_t mixPosition = 0;
    int32_t restarts = 0;
    Thread thread;
    // Requests, under the lock.
    bool stopRequest = false, playRequest = false, pauseRequest = false, resumeRequest = false;
    bool loop = false;
    bool playing = false;  // under the lock
    uint8_t* mixMemory = nullptr;
    int16_t* mix[2] = {};
    ALuint buffers[2] = {};
    ALuint source = 0;
    int32_t currentMix = 0;
    int32_t memberCount = 0;
    ALenum format = AL_FORMAT_STEREO16;
    ALsizei rate = 44100;
};

bool COggSyncThread_Start(COggSyncThread* group, int32_t index, int32_t capacity);
void COggSyncThread_Shutdown(COggSyncThread* group);
// The member index handed out; past the capacity nothing is posted.
int32_t COggSyncThread_AddSound(COggSyncThread* group, CAudioSound* sound);
void COggSyncThread_PlayGroup(COggSyncThread* group);
void COggSyncThread_StopGroup(COggSyncThread* group);
void COggSyncThread_PauseGroup(COggSyncThread* group);
void COggSyncThread_ResumeGroup(COggSyncThread* group);
bool COggSyncThread_IsPlaying(COggSyncThread* group);
bool COggSyncThread_HasFailed(COggSyncThread* group);

// Adds samples scaled by a gain that ramps from g0 to g1 over the block,
// clamped to -32767..32767.
void COggSyncThread_Mix(int16_t* destination, const int16_t* source, int32_t bytes, float g0, float g1);
