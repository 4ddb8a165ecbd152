/*
 * Mixes a group of Ogg streams on a worker thread and plays the sum through one source. Sounds and
 * play, stop, pause and resume requests are posted under messages.lock; the worker copies and
 * clears them at the top of a pass and decodes with the lock released. mixPosition, in frames from
 * the group's start, is the common clock: a member's decoder is brought to it before a read, so
 * one that was silent for a while rejoins in step. COggSyncThread_Shutdown joins the worker before
 * freeing what the worker uses.
 */
#include "audio/Ogg_SyncThread.h"

#include <algorithm>
#include <cstring>

#include "audio/Audio_Main.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "foundation/Timing.h"

namespace {

constexpr float kSilentGain = 0.01f;
// The 127 spare bytes let COggSyncThread_Start round the address up to a multiple of 128, as from
// 1000 to 1024, and still fit both halves.
constexpr size_t kMixMemory = 2 * kOggHalfSize + 127;

// Decodes the member's next half and adds it into the current mix buffer.
// The bytes decoded.
int32_t MixRead(COggSyncThread* group, SOggChannel* member, bool loop)
{
    const int32_t decoded = SOggChannel_DecodeHalf(member, loop);
    const float gain = member->sound != nullptr ? member->sound->gain : 0.0f;
    if (decoded > 0) {
        COggSyncThread_Mix(group->mix[group->currentMix],
                           reinterpret_cast<const int16_t*>(member->halves[member->currentHalf]), decoded,
                           member->previousGain, gain);
        // Kept as the start of the next block's ramp, so a gain change is spread over one block
        // and does not click. Left alone when nothing was mixed.
        member->previousGain = gain;
    }
    member->currentHalf ^= 1;
    return std::max(decoded, 0);
}

void EndMember(COggSyncThread* group, SOggChannel* member)
{
    SOggChannel_ClearDecoder(member);
    SOggChannel_Deactivate(member);
}

bool OpenMembers(COggSyncThread* group, int32_t count, bool loop)
{
    for (int32_t k = 0; k < count; ++k) {
        SOggChannel* member = &group->members[k];
        CAudioSound* sound = member->sound;
        member->previousGain = sound != nullptr ? sound->gain : 0.0f;
        SOggChannel_ClearDecoder(member);
        if (!SOggChannel_Open(member, sound, true)) {
            OggMessages::Log(&group->messages, "failed to open stream file!");
            return false;
        }
        member->streamState = loop ? kOggLooping : kOggOnce;
        member->refillCount = 0;
        // Link -1 asks for the length of the whole stream. It is negative when the stream cannot
        // be seeked, and MixStep then passes the member over.
        member->totalSamples = int64_t(ov_pcm_total(&member->decoder, -1));
        member->currentHalf = 0;
        if (sound->gain < kSilentGain) continue;  // not read until it is heard
        if (MixRead(group, member, loop) == 0) EndMember(group, member);
    }
    return true;
}

void MixStep(COggSyncThread* group, int32_t count, bool loop)
{
    for (int32_t k = 0; k < count; ++k) {
        SOggChannel* member = &group->members[k];
        if (member->sound == nullptr || member->streamState == kOggClosed) continue;
        // A stream that tells no length of its own cannot be placed in the mix.
        if (member->totalSamples <= 0) continue;
        // A member shorter than the group's run wraps round its own length: at mixPosition 8192 a
        // member of 5000 frames is read from frame 3192.
        const int64_t target = group->mixPosition % member->totalSamples;
        // Both ends of the ramp must be silent to skip. A member turned from 0.5 to 0 is mixed
        // once more, ramping down, and is skipped from the next block on.
        if (member->previousGain < kSilentGain && member->sound->gain < kSilentGain) continue;
        {
            MutexGuard guard(group->messages.lock);
            if (!member->active) continue;
        }
        ++member->refillCount;
        // A member read for the previous block normally stands at the target already, and the seek
        // is spared. One that was skipped as silent lags behind and is moved up.
        if (ov_pcm_tell(&member->decoder) != target) ov_pcm_seek(&member->decoder, target);
        if (MixRead(group, member, loop) == 0) member->streamState = kOggEnded;
        if (member->streamState == kOggEnded) EndMember(group, member);
    }
}

// Frames in one block, by member 0's channel count.
int64_t BlockFrames(COggSyncThread* group)
{
    return int64_t(kOggHalfSize) / (Ogg_DecodedChannels(group->members[0].format) * 2);
}

void ClearMix(COggSyncThread* group, int32_t which)
{
    std::memset(group->mix[which], 0, kOggHalfSize);
}

// Starts the group from frame 0 with two blocks queued: OpenMembers mixes the first into mix 0
// while it opens the decoders, MixStep the second into mix 1. One can then be refilled while the
// other plays.
void Play(COggSyncThread* group)
{
    ClearMix(group, 0);
    ClearMix(group, 1);
    group->mixPosition = 0;
    group->memberCount = 0;
    for (int32_t k = 0; k < group->capacity; ++k)
        if (group->members[k].sound != nullptr) group->memberCount = k + 1;
    group->currentMix = 0;
    if (group->memberCount == 0) return;
    // A paused source still holds its queue: it is emptied first.
    alSourceStop(group->source);
    Ogg_UnqueueAll(group->source);
    if (!OpenMembers(group, group->memberCount, true)) {
        MutexGuard guard(group->messages.lock);
        group->failed = true;
        return;
    }
    // Member 0 sets the source's format and rate. The mix adds raw samples without converting
    // them, so the other members have to share its channel count and rate to sound right.
    const vorbis_info* info = group->members[0].format;
    group->format = Ogg_FormatOf(info);
    group->rate = ALsizei(info->rate);
    const int64_t frames = BlockFrames(group);
    alBufferData(group->buffers[0], group->format, group->mix[0], ALsizei(kOggHalfSize), group->rate);
    // Moved on before MixStep, which takes mixPosition as the first frame of the block it fills.
    group->mixPosition = frames;
    group->currentMix = 1;
    MixStep(group, group->memberCount, group->loop);
    alBufferData(group->buffers[1], group->format, group->mix[1], ALsizei(kOggHalfSize), group->rate);
    group->mixPosition += frames;
    alSourceQueueBuffers(group->source, 2, group->buffers);
    group->queuedEnd = group->mixPosition;
    alSourcePlay(group->source);
    alSourcef(group->source, AL_GAIN, 1.0f);
    group->currentMix = 0;
}

// Replaces the blocks the source has finished. A block is cleared, mixed and queued again even
// when no member adds to it, so the source plays silence and does not run dry.
void Refill(COggSyncThread* group)
{
    ALint processed = 0;
    alGetSourcei(group->source, AL_BUFFERS_PROCESSED, &processed);
    const int64_t frames = BlockFrames(group);
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(group->source, 1, &buffer);
        const int64_t end = group->mixPosition + frames;
        ClearMix(group, group->currentMix);
        MixStep(group, group->memberCount, group->loop);
        alBufferData(buffer, group->format, group->mix[group->currentMix], ALsizei(kOggHalfSize), group->rate);
        group->mixPosition = end;
        group->queuedEnd = end;
        group->currentMix ^= 1;
        alSourceQueueBuffers(group->source, 1, &buffer);
    }
}

void CloseMembers(COggSyncThread* group)
{
    MutexGuard guard(group->messages.lock);
    // Goes over the capacity, not memberCount: a stop sets memberCount to 0 with decoders still
    // open, and added sounds may not have been played yet.
    for (int32_t k = 0; k < group->capacity; ++k) {
        SOggChannel_ClearDecoder(&group->members[k]);
        group->members[k].active = false;
    }
}

uint32_t COggSyncThread_ThreadMain(Thread* native)
{
    COggSyncThread* group = static_cast<COggSyncThread*>(native->m_pArgument);
    for (;;) {
        const int64_t start = Timing_Time();
        bool play = false, stop = false, pause = false, resume = false, leave = false;
        {
            MutexGuard guard(group->messages.lock);
            play = group->playRequest;
            stop = group->stopRequest;
            pause = group->pauseRequest;
            resume = group->resumeRequest;
            // Cleared in the same locked step that read them, so a request posted later in the
            // pass is kept for the next one.
            group->playRequest = group->stopRequest = group->pauseRequest = group->resumeRequest = false;
            leave = group->failed || group->quit;
            for (int32_t k = 0; k < group->capacity; ++k) {
                SOggChannel& member = group->members[k];
                // The worker switches sounds only here, so a member's sound does not change during
                // a mix. An add posted before a play is collected no later than that play.
                if (member.request != 0) member.sound = member.requestedSound;
                member.request = 0;
            }
        }
        if (leave) break;
        ALint state = AL_INITIAL;
        alGetSourcei(group->source, AL_SOURCE_STATE, &state);
        if (play) {
            if (state == AL_PLAYING) {
                OggMessages::Log(&group->messages, "OggSyncThread already playing, ignoring new play request\n");
                continue;
            }
            Play(group);
            bool failed = false;
            {
                MutexGuard guard(group->messages.lock);
                failed = group->failed;
            }
            if (failed) continue;
        }
        if (stop) {
            alSourceStop(group->source);
            Ogg_UnqueueAll(group->source);
            // With no members left, the stopped source is not mistaken below for one that ran dry.
            group->memberCount = 0;
        }
        // Stopped while there are members means that the queued blocks ran out before this pass. A
        // refill alone does not start the source again.
        if (group->memberCount > 0 && state == AL_STOPPED) {
            Refill(group);
            alSourcePlay(group->source);
            ++group->restarts;
        } else if (state == AL_PLAYING) {
            Refill(group);
        }
        // Both tests use the state read earlier in the pass. If a pause and a resume are collected
        // together, a playing source is paused and a paused one resumed.
        if (pause && state == AL_PLAYING) alSourcePause(group->source);
        if (resume && state == AL_PAUSED) alSourcePlay(group->source);
        Ogg_SleepRestOfPass(start);
    }
    alSourceStop(group->source);
    Ogg_UnqueueAll(group->source);
    CloseMembers(group);
    return 0;
}

void FreeParts(COggSyncThread* group)
{
    if (group->source != 0) {
        alDeleteBuffers(2, group->buffers);
        alDeleteSources(1, &group->source);
    }
    group->source = 0;
    group->members.reset();
    MemoryManager_Free(group->mixMemory);
    group->mixMemory = nullptr;
}

} // namespace

void COggSyncThread_Mix(int16_t* destination, const int16_t* source, int32_t bytes, float g0, float g1)
{
    const int32_t n = bytes / 2;
    for (int32_t i = 0; i < n; ++i) {
        // The ramp ends one step short of g1, where the next block starts: 4 samples from 0 to 1
        // get 0, 0.25, 0.5 and 0.75. With no bytes the loop does not run, so there is no division
        // by 0.
        const float gain = g0 + (float(i) / float(n)) * (g1 - g0);
        const int32_t value = int32_t(gain * float(source[i]) + float(destination[i]));
        destination[i] = int16_t(std::clamp(value, -32767, 32767));
    }
}

bool COggSyncThread_Start(COggSyncThread* group, int32_t index, int32_t capacity)
{
    group->members = std::make_unique<SOggChannel[]>(size_t(std::max(capacity, 1)));
    group->capacity = capacity;
    group->groupIndex = index;
    group->mixMemory = static_cast<uint8_t*>(MemoryManager_Alloc(kMixMemory, __FILE__, __LINE__, true));
    uint8_t* aligned = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(group->mixMemory) + 127) & ~uintptr_t(127));
    group->mix[0] = reinterpret_cast<int16_t*>(aligned);
    group->mix[1] = reinterpret_cast<int16_t*>(aligned + kOggHalfSize);
    alGenSources(1, &group->source);
    alSourcef(group->source, AL_GAIN, 0.0f);
    alSourcei(group->source, AL_DISTANCE_MODEL, AL_NONE);
    alSourcei(group->source, AL_SOURCE_UNPANNED, 1);
    alGenBuffers(2, group->buffers);
    group->currentMix = 0;
    for (int32_t k = 0; k < capacity; ++k) SOggChannel_Init(&group->members[k], 0, &group->messages);
    // Started last, because the worker uses the source, the buffers and the members from its first
    // pass on.
    if (!Thread_Start(group->thread, COggSyncThread_ThreadMain, group, 0)) {
        g_pDebugConsole->Output("Error %d creating ogg thread\n", group->thread.m_lastError);
        FreeParts(group);
        return false;
    }
    group->started = true;
    return true;
}

void COggSyncThread_Shutdown(COggSyncThread* group)
{
    if (!group->started) return;
    {
        MutexGuard guard(group->messages.lock);
        group->quit = true;
    }
    Thread_Wait(group->thread);
    {
        MutexGuard guard(group->messages.lock);
        if (group->messages.pending) g_pDebugConsole->Output("%s", group->messages.text);
        group->messages.pending = false;
    }
    FreeParts(group);
    group->started = false;
}

int32_t COggSyncThread_AddSound(COggSyncThread* group, CAudioSound* sound)
{
    // Counts past the capacity too: with a capacity of 2 the third call returns 2, which names no
    // member.
    const int32_t index = group->added++;
    if (group->added > group->capacity) {
        g_pDebugConsole->Output("Too many sounds added to sync group, not adding this one.\n");
        return index;
    }
    MutexGuard guard(group->messages.lock);
    SOggChannel& member = group->members[index];
    member.request = kOggRequestPlay;
    member.requestedSound = sound;
    member.active = true;
    member.refillCount = 0;
    return index;
}

void COggSyncThread_PlayGroup(COggSyncThread* group)
{
    MutexGuard guard(group->messages.lock);
    if (group->added <= 0) return;
    group->playRequest = true;
    // Follows the requests, not the source: it stays true while the group is paused, until
    // COggSyncThread_StopGroup.
    group->playing = true;
}

void COggSyncThread_StopGroup(COggSyncThread* group)
{
    MutexGuard guard(group->messages.lock);
    group->stopRequest = true;
    group->playing = false;
}

void COggSyncThread_PauseGroup(COggSyncThread* group)
{
    MutexGuard guard(group->messages.lock);
    group->pauseRequest = true;
}

void COggSyncThread_ResumeGroup(COggSyncThread* group)
{
    MutexGuard guard(group->messages.lock);
    group->resumeRequest = true;
}

bool COggSyncThread_IsPlaying(COggSyncThread* group)
{
    MutexGuard guard(group->messages.lock);
    return group->playing;
}

bool COggSyncThread_HasFailed(COggSyncThread* group)
{
    MutexGuard guard(group->messages.lock);
    return group->failed;
}
