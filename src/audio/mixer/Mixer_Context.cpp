/*
 * Keeps the state behind the AL calls: the current context, its listener, its sources and their
 * buffer queues. Calls on the listener or a source start from the current context and do nothing
 * when there is none. A live source stands both in a doubly linked list and in a slot table
 * indexed by id; deleting it moves it to a free list, from which it is later reused under the same
 * id. Buffers join a source's queue at the tail and leave it at the head once they count as
 * processed. Rejected arguments leave a code in one shared error variable, which alGetError reads
 * and clears.
 */
#include "audio/mixer/Mixer_AL.h"

#include <cmath>
#include <cstdint>

// Atomic because the lock lives inside the context: the pointer has to be read before there is a
// lock to take, by API callers and by the output device's mixing thread alike.
std::atomic<ALCcontext*> g_MixerContext{nullptr};
std::atomic<ALenum> g_MixerError{AL_NO_ERROR};
std::atomic<uint64_t> g_AudioFrameTime{0};

// A later error overwrites an earlier one that nobody has fetched, so alGetError reports the most
// recent failure. The code is shared by all contexts and threads.
void Mixer_SetError(ALenum code)
{
    g_MixerError.store(code);
}

// The attribute list is ignored. The new context is not made current; that takes a separate
// alcMakeContextCurrent, and the caller owns the context until alcDestroyContext.
ALCcontext* alcCreateContext(ALCdevice* device, const ALint*)
{
    ALCcontext* context = new ALCcontext;
    context->device = device;
    return context;
}

// Null is accepted: listener and source calls then become no-ops, and the output device queues
// silence instead of a mix.
bool alcMakeContextCurrent(ALCcontext* context)
{
    g_MixerContext.store(context);
    return true;
}

ALCcontext* alcGetCurrentContext()
{
    return g_MixerContext.load();
}

ALCdevice* alcGetContextsDevice(ALCcontext* context)
{
    return context != nullptr ? context->device : nullptr;
}

void alcDestroyContext(ALCcontext* context)
{
    if (context == nullptr) return;
    // Unset before anything is deleted, so that calls starting from here on find no context
    // instead of one being taken apart.
    if (g_MixerContext.load() == context) g_MixerContext.store(nullptr);
    // Live and recycled sources are separate lists linked through the same next field, so both
    // have to be walked to free every source. The link is read before the delete, since it lies in
    // the memory being released.
    for (MixerSource* list : {context->sourcesFirst, context->freeSources}) {
        while (list != nullptr) {
            MixerSource* next = list->next;
            delete list;
            list = next;
        }
    }
    for (MixerBuffer* buffer = context->buffersFirst; buffer != nullptr;) {
        MixerBuffer* next = buffer->next;
        Mixer_FreeBuffer(buffer);
        buffer = next;
    }
    delete context;
}

// Reading and clearing are one atomic step, so an error stored by another thread at the same
// moment is either returned here or kept for the next call, not lost between a load and a store.
ALenum alGetError()
{
    return g_MixerError.exchange(AL_NO_ERROR);
}

// ---- listener -------------------------------------------------------------

void alListenerf(ALenum param, ALfloat value)
{
    ALCcontext* context = g_MixerContext.load();
    if (context == nullptr) return;
    MutexGuard guard(context->lock);
    if (param != AL_GAIN) return Mixer_SetError(AL_INVALID_ENUM);
    // Written as a negated comparison so that NaN is refused along with negative values: NaN >= 0
    // is false, whereas a test for value < 0 would let it through.
    if (!(value >= 0.0f)) return Mixer_SetError(AL_INVALID_VALUE);
    context->listenerGain = value;
}

void alListener3f(ALenum param, ALfloat x, ALfloat y, ALfloat z)
{
    ALCcontext* context = g_MixerContext.load();
    if (context == nullptr) return;
    MutexGuard guard(context->lock);
    float* target = param == AL_POSITION   ? context->listenerPosition
                    : param == AL_VELOCITY ? context->listenerVelocity
                                           : nullptr;
    if (target == nullptr) return Mixer_SetError(AL_INVALID_ENUM);
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

// The array form forwards to the scalar calls, which take context->lock again while this guard
// still holds it, so the lock has to allow re-entry by the same thread.
void alListenerfv(ALenum param, const ALfloat* values)
{
    ALCcontext* context = g_MixerContext.load();
    if (context == nullptr || values == nullptr) return;
    MutexGuard guard(context->lock);
    switch (param) {
    case AL_POSITION:
    case AL_VELOCITY:
        alListener3f(param, values[0], values[1], values[2]);
        return;
    case AL_GAIN:
        alListenerf(param, values[0]);
        return;
    case AL_ORIENTATION:
        // Orientation takes six floats, the "at" vector first and then "up": values[0..2] and
        // values[3..5]. The caller's array must be that long, while position and velocity read
        // three and gain reads one.
        for (int i = 0; i < 3; ++i) {
            context->listenerAt[i] = values[i];
            context->listenerUp[i] = values[3 + i];
        }
        return;
    default:
        Mixer_SetError(AL_INVALID_ENUM);
    }
}

void alListenerMask(ALuint mask)
{
    ALCcontext* context = g_MixerContext.load();
    if (context != nullptr) context->listenerMask = mask;
}

void alDistanceModel(ALenum model)
{
    ALCcontext* context = g_MixerContext.load();
    if (context == nullptr) return;
    MutexGuard guard(context->lock);
    // AL_NONE lies outside the run of model constants and is tested apart; the range check relies
    // on the distance models being numbered consecutively.
    if (model != AL_NONE && (model < AL_INVERSE_DISTANCE || model > AL_EXPONENT_DISTANCE_CLAMPED))
        return Mixer_SetError(AL_INVALID_VALUE);
    context->distanceModel = uint32_t(model);
}

// ---- sources --------------------------------------------------------------

MixerSource* Mixer_FindSource(ALCcontext* context, ALuint id)
{
    return id < context->sourceSlots.size() ? context->sourceSlots[id] : nullptr;
}

namespace {

// Assigning a fresh MixerSource also wipes the list links and the id. The id is passed by value,
// so a caller may hand in source->id and have it survive the reset; links that are still needed
// must be saved beforehand.
void ResetSource(MixerSource* source, uint32_t id)
{
    *source = MixerSource{};
    source->id = id;
}

// Empties the source's queue, unlinking every entry so that it can stand in
// another queue and be deleted.
void ClearQueue(MixerSource* source)
{
    for (MixerBuffer* buffer = source->queueFirst; buffer != nullptr;) {
        MixerBuffer* next = buffer->queueNext;
        buffer->queueNext = nullptr;
        buffer->queuePrevious = nullptr;
        buffer = next;
    }
    source->queueFirst = source->queueLast = nullptr;
    source->buffersQueued = 0;
    source->buffersProcessed = 0;
}

bool InAnyQueue(const ALCcontext* context, const MixerBuffer* buffer)
{
    // A buffer alone in a queue has no neighbours, so both its links are null, just like those of
    // an unqueued one. Only the second test, against each live source's queueFirst, tells these
    // two apart.
    if (buffer->queuePrevious != nullptr || buffer->queueNext != nullptr) return true;
    for (const MixerSource* source = context->sourcesFirst; source != nullptr; source = source->next)
        if (source->queueFirst == buffer) return true;
    return false;
}

// The source a call acts on, looked up under the context's lock, which is
// held until the call returns; none (and nothing reported) for an unknown id.
class LockedSource : public MixerBatch {
public:
    // The base class is constructed before the member, so Context() can already be used in this
    // initializer. Keep the object in a named local: a temporary would be destroyed at the end of
    // its statement, and the lock with it.
    explicit LockedSource(ALuint id)
        : source(Context() != nullptr ? Mixer_FindSource(Context(), id) : nullptr)
    {
    }
    MixerSource* const source;
};

} // namespace

void alGenSources(ALsizei n, ALuint* ids)
{
    ALCcontext* context = g_MixerContext.load();
    if (context == nullptr || ids == nullptr) return;
    MutexGuard guard(context->lock);
    for (ALsizei i = 0; i < n; ++i) {
        MixerSource* source = context->freeSources;
        if (source != nullptr) {
            // The free list's head moves on before the reset, which clears source->next. The other
            // order would lose the rest of the free list.
            context->freeSources = source->next;
            ResetSource(source, source->id);
        } else {
            source = new MixerSource;
            source->id = context->nextSourceId++;
            // The table grows until the id is a valid index: id 5 with a table of 5 slots makes it
            // 6. Slots added on the way are null and read as unknown ids.
            if (context->sourceSlots.size() <= source->id) context->sourceSlots.resize(source->id + 1);
        }
        context->sourceSlots[source->id] = source;
        source->previous = context->sourcesLast;
        source->next = nullptr;
        if (context->sourcesLast != nullptr)
            context->sourcesLast->next = source;
        else
            context->sourcesFirst = source;
        context->sourcesLast = source;
        ids[i] = source->id;
    }
}

void alDeleteSources(ALsizei n, const ALuint* ids)
{
    ALCcontext* context = g_MixerContext.load();
    if (context == nullptr || ids == nullptr) return;
    MutexGuard guard(context->lock);
    for (ALsizei i = 0; i < n; ++i) {
        MixerSource* source = Mixer_FindSource(context, ids[i]);
        // Unknown ids are skipped without an error. An id listed twice in one call is harmless
        // too, as the first pass nulls its slot and the second finds nothing.
        if (source == nullptr) continue;
        // A deleted source lets go of everything it held, so that its buffers
        // can be deleted and its queue entries queued elsewhere.
        source->state = AL_STOPPED;
        source->currentBuffer = nullptr;
        ClearQueue(source);
        if (source->previous != nullptr)
            source->previous->next = source->next;
        else
            context->sourcesFirst = source->next;
        if (source->next != nullptr)
            source->next->previous = source->previous;
        else
            context->sourcesLast = source->previous;
        context->sourceSlots[source->id] = nullptr;
        source->previous = nullptr;
        // The free list is singly linked through next, so previous is cleared. The slot was
        // emptied above, which keeps the old id unknown until alGenSources hands the source out
        // again.
        source->next = context->freeSources;
        context->freeSources = source;
    }
}

// Only a paused source resumes where it was. From any other state, playing included, it starts
// again at frame 0, so an offset set on a stopped source does not outlast this call.
void alSourcePlay(ALuint id)
{
    const LockedSource found(id);
    MixerSource* source = found.source;
    if (source == nullptr) return;
    // Has to be read before the state is overwritten, since it decides below whether the read
    // position is kept.
    const bool wasPaused = source->state == AL_PAUSED;
    source->state = AL_PLAYING;
    // Each play copies the context's current mask, replacing what alSourceListenerMask set
    // earlier. A mask meant for one source alone must therefore be set after the play call.
    source->listenerMask = found.Context()->listenerMask;
    source->startStamp = g_AudioFrameTime.load();
    source->justStarted = 1;
    source->lateStartFrames = 0;
    if (!wasPaused) {
        source->readPosition = 0;
        source->readFraction = 0;
    }
}

void alSourcePause(ALuint id)
{
    const LockedSource found(id);
    MixerSource* source = found.source;
    if (source == nullptr) return;
    source->state = AL_PAUSED;
}

void alSourceStop(ALuint id)
{
    const LockedSource found(id);
    MixerSource* source = found.source;
    if (source == nullptr) return;
    source->state = AL_STOPPED;
    // Stopping counts the whole queue as processed, so that alSourceUnqueueBuffers may then take
    // back every entry. Without this, buffers not yet played would be refused.
    source->buffersProcessed = source->buffersQueued;
}

void alSourceListenerMask(ALuint id, ALuint mask)
{
    const LockedSource found(id);
    MixerSource* source = found.source;
    if (source == nullptr) return;
    source->listenerMask = mask;
}

void alSourcei(ALuint id, ALenum param, ALint value)
{
    const LockedSource found(id);
    MixerSource* source = found.source;
    if (source == nullptr) return;
    switch (param) {
    case AL_SOURCE_RELATIVE:
    case AL_LOOPING:
        if (value != 0 && value != 1) return Mixer_SetError(AL_INVALID_VALUE);
        (param == AL_LOOPING ? source->looping : source->relative) = uint8_t(value);
        return;
    case AL_BUFFER: {
        // The buffer can be changed only while the source is stopped or was never started; a
        // playing or paused one reports an error and keeps its buffer.
        if (source->state != AL_STOPPED && source->state != AL_INITIAL)
            return Mixer_SetError(AL_INVALID_VALUE);
        MixerBuffer* buffer = value == 0 ? nullptr : Mixer_FindBuffer(found.Context(), ALuint(value));
        source->currentBuffer = buffer;
        source->readFraction = 0;
        if (buffer != nullptr) {
            source->readPosition = buffer->loopStart;
        } else {
            source->readPosition = 0;
            source->buffersProcessed = 0;
        }
        return;
    }
    case AL_DISTANCE_MODEL:
        source->distanceModel = uint32_t(value);
        return;
    case AL_SOURCE_UNPANNED:
        source->unpanned = value != 0 ? 1 : 0;
        return;
    default:
        Mixer_SetError(AL_INVALID_ENUM);
    }
}

// Each case picks the field to write and its upper bound, and one shared check and store follow.
// The offset cases leave field null and are handled after the check.
void alSourcef(ALuint id, ALenum param, ALfloat value)
{
    const LockedSource found(id);
    MixerSource* source = found.source;
    if (source == nullptr) return;
    // The largest finite float: parameters without a bound of their own still refuse infinity, and
    // the negated range test below refuses NaN.
    float upper = 3.4028235e38f;
    float* field = nullptr;
    switch (param) {
    case AL_CONE_INNER_ANGLE: field = &source->coneInnerAngle; upper = 360.0f; break;
    case AL_CONE_OUTER_ANGLE: field = &source->coneOuterAngle; upper = 360.0f; break;
    case AL_PITCH: field = &source->pitch; break;
    case AL_GAIN: field = &source->gain; break;
    case AL_MIN_GAIN: field = &source->minGain; upper = 1.0f; break;
    case AL_MAX_GAIN: field = &source->maxGain; upper = 1.0f; break;
    case AL_REFERENCE_DISTANCE: field = &source->referenceDistance; break;
    case AL_ROLLOFF_FACTOR: field = &source->rolloffFactor; break;
    case AL_CONE_OUTER_GAIN: field = &source->coneOuterGain; upper = 1.0f; break;
    case AL_MAX_DISTANCE: field = &source->maxDistance; break;
    case AL_DOPPLER_FACTOR: field = &source->dopplerFactor; upper = 1.0f; break;
    case AL_SEC_OFFSET:
    case AL_SAMPLE_OFFSET:
    case AL_BYTE_OFFSET: break;
    default: return Mixer_SetError(AL_INVALID_ENUM);
    }
    if (!(value >= 0.0f && value <= upper)) return Mixer_SetError(AL_INVALID_VALUE);
    if (field != nullptr) {
        *field = (param == AL_PITCH && value < 0.001f) ? 0.001f : value;
        return;
    }
    if (param == AL_BYTE_OFFSET) return;
    MixerBuffer* buffer = source->currentBuffer;
    // Seconds become frames through the buffer's rate: 0.5 s at 48000 Hz is frame 24000. In a
    // buffer of 10000 frames that is held to 9999. Without a buffer the position becomes 0.
    double frames = param == AL_SEC_OFFSET ? (buffer != nullptr ? double(buffer->sampleRate) * value : 0.0)
                                           : double(value);
    // A position at or past the end would make the mixer read outside the
    // buffer: it is held to the last frame (the start for an empty buffer).
    uint32_t last = buffer != nullptr && buffer->length > 0 ? buffer->length - 1 : 0;
    source->readPosition = frames >= double(last) ? last : uint32_t(frames);
}

void alSource3f(ALuint id, ALenum param, ALfloat x, ALfloat y, ALfloat z)
{
    const LockedSource found(id);
    MixerSource* source = found.source;
    if (source == nullptr) return;
    float* target = param == AL_POSITION    ? source->position
                    : param == AL_VELOCITY  ? source->velocity
                    : param == AL_DIRECTION ? source->direction
                                            : nullptr;
    if (target == nullptr) return Mixer_SetError(AL_INVALID_ENUM);
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

namespace {

// What a query reads: an integer, a float, or an enum error for the form.
struct SourceValue {
    bool asInt = false;
    bool asFloat = false;
    int32_t i = 0;
    float f = 0.0f;
};

int32_t TruncateToInt(float value)
{
    // Converting an out-of-range float to int is undefined in C++, so it is caught first and gives
    // INT32_MIN, as does NaN. The upper bound is exclusive because 2147483647 has no exact float;
    // 2147483648 is the nearest.
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
    return int32_t(value);
}

SourceValue QuerySource(const MixerSource* source, ALenum param)
{
    SourceValue v;
    // alsoInt marks parameters that can be read in both forms. Pitch and the gains are float only,
    // so alGetSourcei on them reports AL_INVALID_ENUM rather than a truncated number.
    auto flt = [&](float f, bool alsoInt) {
        v.asFloat = true;
        v.f = f;
        if (alsoInt) {
            v.asInt = true;
            v.i = TruncateToInt(f);
        }
    };
    auto integer = [&](int32_t i) {
        v.asInt = true;
        v.i = i;
    };
    // A read position counts only while playing or paused; in other states the offset queries
    // report 0 whatever the field still holds.
    const bool positioned = source->state == AL_PLAYING || source->state == AL_PAUSED;
    switch (param) {
    case AL_SOURCE_RELATIVE: integer(source->relative); break;
    case AL_CONE_INNER_ANGLE: flt(source->coneInnerAngle, true); break;
    case AL_CONE_OUTER_ANGLE: flt(source->coneOuterAngle, true); break;
    case AL_PITCH: flt(source->pitch, false); break;
    case AL_LOOPING: integer(source->looping); break;
    // Tells only whether a buffer is attached, as 1 or 0, and not the buffer's id.
    case AL_BUFFER: integer(source->currentBuffer != nullptr ? 1 : 0); break;
    // Reads appliedGain, a different field from the one alSourcef writes, so the result need not
    // equal the value last set.
    case AL_GAIN: flt(source->appliedGain, false); break;
    case AL_MIN_GAIN: flt(source->minGain, false); break;
    case AL_MAX_GAIN: flt(source->maxGain, false); break;
    case AL_SOURCE_STATE: integer(int32_t(source->state)); break;
    case AL_BUFFERS_QUEUED: integer(source->buffersQueued); break;
    case AL_BUFFERS_PROCESSED: integer(source->buffersProcessed); break;
    case AL_REFERENCE_DISTANCE: flt(source->referenceDistance, true); break;
    case AL_ROLLOFF_FACTOR: flt(source->rolloffFactor, true); break;
    case AL_MAX_DISTANCE: flt(source->maxDistance, true); break;
    case AL_CONE_OUTER_GAIN: flt(source->coneOuterGain, false); break;
    case AL_SEC_OFFSET: {
        const MixerBuffer* buffer = source->currentBuffer;
        float seconds = positioned && buffer != nullptr && buffer->sampleRate > 0
                            ? float(source->readPosition) / float(buffer->sampleRate)
                            : 0.0f;
        flt(seconds, true);
        break;
    }
    case AL_SAMPLE_OFFSET: {
        uint32_t position = positioned ? source->readPosition : 0;
        v.asInt = v.asFloat = true;
        v.i = int32_t(position);
        v.f = float(position);
        break;
    }
    case AL_BYTE_OFFSET: v.asInt = v.asFloat = true; break;
    case AL_SOURCE_TYPE: integer(int32_t(source->sourceType)); break;
    case AL_DOPPLER_FACTOR: flt(source->dopplerFactor, true); break;
    case AL_DISTANCE_MODEL: integer(int32_t(source->distanceModel)); break;
    default: break;
    }
    return v;
}

// Common front of the two queries: the value, or false with the error set.
bool QueryFront(ALuint id, ALenum param, const void* out, SourceValue& value)
{
    ALCcontext* context = g_MixerContext.load();
    if (context == nullptr) return false;
    MutexGuard guard(context->lock);
    if (out == nullptr) {
        Mixer_SetError(AL_INVALID_VALUE);
        return false;
    }
    const MixerSource* source = Mixer_FindSource(context, id);
    if (source == nullptr) {
        Mixer_SetError(AL_INVALID_NAME);
        return false;
    }
    value = QuerySource(source, param);
    return true;
}

} // namespace

void alGetSourcei(ALuint id, ALenum param, ALint* out)
{
    SourceValue value;
    if (!QueryFront(id, param, out, value)) return;
    if (!value.asInt) return Mixer_SetError(AL_INVALID_ENUM);
    *out = value.i;
}

void alGetSourcef(ALuint id, ALenum param, ALfloat* out)
{
    SourceValue value;
    if (!QueryFront(id, param, out, value)) return;
    if (!value.asFloat) return Mixer_SetError(AL_INVALID_ENUM);
    *out = value.f;
}

void alSourceQueueBuffers(ALuint id, ALsizei n, const ALuint* ids)
{
    const LockedSource found(id);
    MixerSource* source = found.source;
    if (source == nullptr || ids == nullptr) return;
    ALCcontext* context = found.Context();
    for (ALsizei i = 0; i < n; ++i) {
        MixerBuffer* buffer = ids[i] == 0 ? nullptr : Mixer_FindBuffer(context, ids[i]);
        if (buffer == nullptr) continue;
        // A buffer stands in one queue once: queueing it again would tie its
        // links into a loop.
        if (InAnyQueue(context, buffer)) continue;
        buffer->queueNext = nullptr;
        buffer->queuePrevious = source->queueLast;
        if (source->queueLast != nullptr)
            source->queueLast->queueNext = buffer;
        else
            source->queueFirst = buffer;
        source->queueLast = buffer;
        ++source->buffersQueued;
    }
    // A source without a current buffer starts at the head of its queue; one that already has a
    // buffer keeps it.
    if (source->currentBuffer == nullptr) source->currentBuffer = source->queueFirst;
}

void alSourceUnqueueBuffers(ALuint id, ALsizei n, ALuint* ids)
{
    const LockedSource found(id);
    MixerSource* source = found.source;
    if (source == nullptr) return;
    // The request is refused as a whole before anything is removed. With 3 queued and 2 processed,
    // n = 3 is an error, while n = 2 returns the two oldest ids and leaves 1 queued and 0
    // processed.
    if (n > source->buffersProcessed || n < 0 || (n > 0 && ids == nullptr))
        return Mixer_SetError(AL_INVALID_VALUE);
    for (ALsizei i = 0; i < n; ++i) {
        MixerBuffer* buffer = source->queueFirst;
        if (buffer == nullptr) break;
        ids[i] = buffer->id;
        source->queueFirst = buffer->queueNext;
        if (source->queueFirst != nullptr)
            source->queueFirst->queuePrevious = nullptr;
        else
            source->queueLast = nullptr;
        buffer->queueNext = buffer->queuePrevious = nullptr;
        // The source must not keep pointing at a buffer the caller is now free to delete.
        if (source->currentBuffer == buffer) source->currentBuffer = nullptr;
        --source->buffersQueued;
        --source->buffersProcessed;
    }
}
