/*
 * Streams Ogg sounds from a worker thread, one to a channel, each on a source of the pool. The
 * request functions write a bit mask and its arguments into the channel under messages.lock; a
 * pass copies the masks to snapshot, clears them, and then opens, closes, seeks and refills with
 * the lock released. The play request itself raises a channel's active flag and the worker drops
 * it when the voice ends, so callers see the channel as active from the moment they ask.
 * COggThread_Start must succeed before a request has effect.
 */
#include "audio/Ogg_Thread.h"

#include "audio/Audio_Main.h"
#include "foundation/Console.h"
#include "foundation/Timing.h"

namespace {


void LogAlError(COggThread* thread, const char* format)
{
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) OggMessages::Log(&thread->messages, format, error);
}

// Fills both halves from the stream's position and queues what they hold.
// False, with the channel closed and inactive, when the first holds nothing.
bool FillAndQueue(COggThread* thread, SOggChannel* channel, bool loop)
{
    channel->currentHalf = 0;
    if (SOggChannel_FillBuffer(channel, channel->buffers[0], loop) == 0) {
        SOggChannel_Close(channel);
        SOggChannel_Deactivate(channel);
        return false;
    }
    // A stream short enough for the first buffer leaves the second empty, and then only the first
    // is queued; queueing both would play whatever buffer 1 held before.
    const bool second = SOggChannel_FillBuffer(channel, channel->buffers[1], loop) > 0;
    alSourceQueueBuffers(channel->source, second ? 2 : 1, channel->buffers);
    return true;
}

void OpenAndStart(COggThread* thread, SOggChannel* channel, bool loop, bool startPaused, int32_t positionMs)
{
    // A stream that cannot be opened ends its voice at once: left active it
    // would hold its voice, silent and "playing", until the game played the
    // channel again.
    if (!SOggChannel_Open(channel, channel->sound, false)) {
        SOggChannel_Deactivate(channel);
        return;
    }
    channel->streamState = loop ? kOggLooping : kOggOnce;
    channel->refillCount = 0;
    // Queueing needs a source without a single attached buffer, and setting 0 also empties an old
    // queue.
    alSourcei(channel->source, AL_BUFFER, 0);
    LogAlError(thread, "AL Error %x detaching buffer");
    // Looping is done by the decoder. A looping source would repeat its queued buffers and not
    // report them as processed, so Refill would get nothing to do.
    alSourcei(channel->source, AL_LOOPING, 0);
    LogAlError(thread, "AL Error %x set looping to false");
    if (positionMs > 0) ov_time_seek(&channel->decoder, positionMs);
    if (!FillAndQueue(thread, channel, loop)) return;
    // Held to the end of the function so that play and pause reach the mixer as one step, and a
    // sound started paused is not heard for a moment.
    const MixerBatch batch;
    alListenerMask(channel->listenerMask);
    alSourcePlay(channel->source);
    if (startPaused) alSourcePause(channel->source);
}

void Seek(COggThread* thread, SOggChannel* channel, int32_t positionMs)
{
    if (!SOggChannel_IsOpen(channel)) return;
    ALint state = 0;
    // Read before the stop, which would hide that the source was paused; the last step uses it to
    // pause again.
    alGetSourcei(channel->source, AL_SOURCE_STATE, &state);
    alSourceStop(channel->source);
    Ogg_UnqueueAll(channel->source);
    channel->refillCount = 0;
    ov_time_seek(&channel->decoder, positionMs);
    if (!FillAndQueue(thread, channel, channel->streamState == kOggLooping)) return;
    const MixerBatch batch;
    alSourcePlay(channel->source);
    alSourcef(channel->source, AL_SAMPLE_OFFSET, 0.0f);
    if (state == AL_PAUSED) alSourcePause(channel->source);
}

// Refills what the source has played, then looks at the source itself. When the stream gives no
// more, the channel is marked ended but stays open until the buffer still queued has played out
// and the source stops; only then is it closed and deactivated.
void Refill(COggThread* thread, SOggChannel* channel, bool loop)
{
    ALint processed = 0;
    alGetSourcei(channel->source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        {
            // One step under the mixer's lock, so that a track position read
            // never sees the buffer gone from the source but not yet counted.
            const MixerBatch batch;
            alSourceUnqueueBuffers(channel->source, 1, &buffer);
            ++channel->refillCount;
        }
        if (channel->streamState != kOggEnded && SOggChannel_FillBuffer(channel, buffer, loop) > 0)
            alSourceQueueBuffers(channel->source, 1, &buffer);
        else
            channel->streamState = kOggEnded;
    }
    ALint state = 0;
    alGetSourcei(channel->source, AL_SOURCE_STATE, &state);
    if (state != AL_STOPPED) return;
    if (channel->streamState == kOggEnded) {
        SOggChannel_Close(channel);
        SOggChannel_Deactivate(channel);
    } else {
        alSourcePlay(channel->source);  // ran dry before this pass refilled it
    }
}

void CloseAllChannels(COggThread* thread)
{
    MutexGuard guard(thread->messages.lock);
    for (int32_t k = 0; k < thread->channelCount; ++k) {
        SOggChannel_Close(&thread->channels[k]);
        thread->channels[k].active = false;
    }
}

uint32_t COggThread_ThreadMain(Thread* native)
{
    COggThread* thread = static_cast<COggThread*>(native->m_pArgument);
    for (;;) {
        const int64_t start = Timing_Time();
        bool quit = false;
        {
            MutexGuard guard(thread->messages.lock);
            quit = thread->quit;
            for (int32_t k = 0; k < thread->channelCount; ++k) {
                SOggChannel& channel = thread->channels[k];
                // The copy lets the pass work without the lock; a request posted meanwhile waits
                // in channel.request for the next pass.
                thread->snapshot[size_t(k)] = channel.request;
                if (channel.request != 0) {
                    channel.sound = channel.requestedSound;
                    // Seconds to milliseconds: 2.5 becomes 2500.
                    channel.seekTarget = int32_t(channel.requestedPosition * 1000.0f);
                }
                channel.request = 0;
            }
        }
        if (quit) {
            CloseAllChannels(thread);
            return 0;
        }
        for (int32_t k = 0; k < thread->channelCount; ++k) {
            SOggChannel* channel = &thread->channels[k];
            const uint8_t s = thread->snapshot[size_t(k)];
            if (s == 0 && !SOggChannel_IsOpen(channel)) continue;
            const bool play = (s & kOggRequestPlay) != 0;
            // A play on an open channel closes the old stream but does not deactivate the channel,
            // since it is about to start again.
            if ((play || s == kOggRequestStop) && SOggChannel_IsOpen(channel)) {
                SOggChannel_Close(channel);
                if (s == kOggRequestStop) SOggChannel_Deactivate(channel);
            }
            // With a play, the seek bit gives the position to start from; without one it moves the
            // stream already open.
            if (play)
                OpenAndStart(thread, channel, (s & kOggRequestLoop) != 0, (s & kOggRequestStartPaused) != 0,
                             (s & kOggRequestSeek) != 0 ? channel->seekTarget : 0);
            else if ((s & kOggRequestSeek) != 0)
                Seek(thread, channel, channel->seekTarget);
            // Asked again because the steps above may have closed the channel.
            if (SOggChannel_IsOpen(channel)) Refill(thread, channel, channel->streamState == kOggLooping);
        }
        Ogg_SleepRestOfPass(start);
    }
}

SOggChannel* SlotOf(COggThread* thread, int32_t slot)
{
    if (thread == nullptr || !thread->started || slot < 0 || slot >= thread->channelCount) return nullptr;
    return &thread->channels[slot];
}

} // namespace

bool COggThread_Start(COggThread* thread, int32_t first, int32_t stride, int32_t count)
{
    // The last channel has to lie in the pool: first 2, stride 4 and count 3 use channels 2, 6 and
    // 10, so at least 11 sources are needed.
    if (count < 1 || first + stride * (count - 1) >= Audio_SourceCount()) return false;
    thread->channels = std::make_unique<SOggChannel[]>(size_t(count));
    thread->channelCount = count;
    for (int32_t k = 0; k < count; ++k) {
        SOggChannel_Init(&thread->channels[k], Audio_SourceAt(first + k * stride), &thread->messages);
        thread->channels[k].channelIndex = first + k * stride;
    }
    thread->quit = false;
    thread->firstChannel = first;
    // Sized before the thread starts, because the worker writes to it by index.
    thread->snapshot.assign(size_t(count), 0);
    if (!Thread_Start(thread->thread, COggThread_ThreadMain, thread, 2)) {
        g_pDebugConsole->Output("Error %d creating ogg thread\n", thread->thread.m_lastError);
        thread->channels.reset();
        thread->channelCount = 0;
        thread->snapshot.clear();
        return false;
    }
    thread->started = true;
    return true;
}

void COggThread_Shutdown(COggThread* thread)
{
    if (!thread->started) return;
    {
        MutexGuard guard(thread->messages.lock);
        thread->quit = true;
    }
    Thread_Wait(thread->thread);
    thread->channels.reset();
    thread->channelCount = 0;
    thread->snapshot.clear();
    thread->messages.text[0] = '\0';
    thread->messages.pending = false;
    thread->started = false;
}

void COggThread_RequestPlay(COggThread* thread, int32_t slot, CAudioSound* sound, bool loop, float position,
                            uint32_t listenerMask)
{
    SOggChannel* channel = SlotOf(thread, slot);
    if (channel == nullptr) return;
    MutexGuard guard(thread->messages.lock);
    // Assigned, not added to: a stop or seek not yet collected is replaced by this play.
    channel->request = loop ? kOggRequestPlay | kOggRequestLoop : kOggRequestPlay;
    channel->listenerMask = listenerMask;
    channel->requestedPosition = 0.0f;
    if (position > 0.0f) {
        channel->request |= kOggRequestSeek;
        channel->requestedPosition = position;
    }
    channel->requestedSound = sound;
    channel->active = true;
    channel->refillCount = 0;
}

void COggThread_RequestStop(COggThread* thread, int32_t slot)
{
    SOggChannel* channel = SlotOf(thread, slot);
    if (channel == nullptr) return;
    MutexGuard guard(thread->messages.lock);
    channel->request = kOggRequestStop;
}

void COggThread_RequestSeek(COggThread* thread, int32_t slot, float seconds)
{
    SOggChannel* channel = SlotOf(thread, slot);
    if (channel == nullptr) return;
    MutexGuard guard(thread->messages.lock);
    // Added to the waiting bits: after a play that is still waiting, this becomes its start
    // position.
    channel->request |= kOggRequestSeek;
    channel->requestedPosition = seconds;
}

void COggThread_SetStartPaused(COggThread* thread, int32_t slot, bool paused)
{
    SOggChannel* channel = SlotOf(thread, slot);
    if (channel == nullptr) return;
    MutexGuard guard(thread->messages.lock);
    // Works only while the play is still waiting; once the worker has collected it, the call
    // changes nothing.
    if ((channel->request & kOggRequestPlay) == 0) return;
    if (paused)
        channel->request |= kOggRequestStartPaused;
    else
        channel->request &= uint8_t(~kOggRequestStartPaused);
}

bool COggThread_IsActive(COggThread* thread, int32_t slot)
{
    SOggChannel* channel = SlotOf(thread, slot);
    if (channel == nullptr) return false;
    MutexGuard guard(thread->messages.lock);
    return channel->active;
}
