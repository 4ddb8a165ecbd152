// The runtime's own mixer, offered through the al*/alc* calls its callers
// (the audio engine, the streaming threads, the legacy sound system) use. One
// current context over one output device; the context owns its sources and
// buffers and guards them with its "ALC" lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "foundation/Mutex.h"

using ALenum = int32_t;
using ALint = int32_t;
using ALuint = uint32_t;
using ALsizei = int32_t;
using ALfloat = float;

constexpr ALenum AL_NONE = 0;
constexpr ALenum AL_NO_ERROR = 0;
constexpr ALenum AL_SOURCE_RELATIVE = 0x202;
constexpr ALenum AL_CONE_INNER_ANGLE = 0x1001;
constexpr ALenum AL_CONE_OUTER_ANGLE = 0x1002;
constexpr ALenum AL_PITCH = 0x1003;
constexpr ALenum AL_POSITION = 0x1004;
constexpr ALenum AL_DIRECTION = 0x1005;
constexpr ALenum AL_VELOCITY = 0x1006;
constexpr ALenum AL_LOOPING = 0x1007;
constexpr ALenum AL_BUFFER = 0x1009;
constexpr ALenum AL_GAIN = 0x100A;
constexpr ALenum AL_MIN_GAIN = 0x100D;
constexpr ALenum AL_MAX_GAIN = 0x100E;
constexpr ALenum AL_ORIENTATION = 0x100F;
constexpr ALenum AL_SOURCE_STATE = 0x1010;
constexpr ALenum AL_INITIAL = 0x1011;
constexpr ALenum AL_PLAYING = 0x1012;
constexpr ALenum AL_PAUSED = 0x1013;
constexpr ALenum AL_STOPPED = 0x1014;
constexpr ALenum AL_BUFFERS_QUEUED = 0x1015;
constexpr ALenum AL_BUFFERS_PROCESSED = 0x1016;
constexpr ALenum AL_REFERENCE_DISTANCE = 0x1020;
constexpr ALenum AL_ROLLOFF_FACTOR = 0x1021;
constexpr ALenum AL_CONE_OUTER_GAIN = 0x1022;
constexpr ALenum AL_MAX_DISTANCE = 0x1023;
constexpr ALenum AL_SEC_OFFSET = 0x1024;
constexpr ALenum AL_SAMPLE_OFFSET = 0x1025;
constexpr ALenum AL_BYTE_OFFSET = 0x1026;
constexpr ALenum AL_SOURCE_TYPE = 0x1027;
constexpr ALenum AL_UNDETERMINED = 0x1030;
constexpr ALenum AL_FREQUENCY = 0x2001;
constexpr ALenum AL_BITS = 0x2002;
constexpr ALenum AL_CHANNELS = 0x2003;
constexpr ALenum AL_SIZE = 0x2004;
constexpr ALenum AL_INVALID_NAME = 0xA001;
constexpr ALenum AL_INVALID_ENUM = 0xA002;
constexpr ALenum AL_INVALID_VALUE = 0xA003;
constexpr ALenum AL_DOPPLER_FACTOR = 0xC000;
constexpr ALenum AL_DISTANCE_MODEL = 0xD000;
constexpr ALenum AL_INVERSE_DISTANCE = 0xD001;
constexpr ALenum AL_INVERSE_DISTANCE_CLAMPED = 0xD002;
constexpr ALenum AL_LINEAR_DISTANCE = 0xD003;
constexpr ALenum AL_LINEAR_DISTANCE_CLAMPED = 0xD004;
constexpr ALenum AL_EXPONENT_DISTANCE = 0xD005;
constexpr ALenum AL_EXPONENT_DISTANCE_CLAMPED = 0xD006;
constexpr ALenum AL_SOURCE_UNPANNED = 0xE000;

constexpr ALenum AL_FORMAT_MONO8 = 0x1100;
constexpr ALenum AL_FORMAT_MONO16 = 0x1101;
constexpr ALenum AL_FORMAT_STEREO8 = 0x1102;
constexpr ALenum AL_FORMAT_STEREO16 = 0x1103;
constexpr ALenum AL_FORMAT_QUAD8_LOKI = 0x10004;
constexpr ALenum AL_FORMAT_QUAD16_LOKI = 0x10005;
constexpr ALenum AL_FORMAT_MONO_FLOAT32 = 0x10010;
constexpr ALenum AL_FORMAT_STEREO_FLOAT32 = 0x10011;
constexpr ALenum AL_FORMAT_MONO_DOUBLE_EXT = 0x10012;
constexpr ALenum AL_FORMAT_STEREO_DOUBLE_EXT = 0x10013;
constexpr ALenum AL_FORMAT_QUAD8 = 0x1204;
constexpr ALenum AL_FORMAT_QUAD16 = 0x1205;
constexpr ALenum AL_FORMAT_QUAD32 = 0x1206;
constexpr ALenum AL_FORMAT_51CHN8 = 0x120A;
constexpr ALenum AL_FORMAT_51CHN16 = 0x120B;
constexpr ALenum AL_FORMAT_51CHN32 = 0x120C;
constexpr ALenum AL_FORMAT_61CHN8 = 0x120D;
constexpr ALenum AL_FORMAT_61CHN16 = 0x120E;
constexpr ALenum AL_FORMAT_61CHN32 = 0x120F;
constexpr ALenum AL_FORMAT_71CHN8 = 0x1210;
constexpr ALenum AL_FORMAT_71CHN16 = 0x1211;
constexpr ALenum AL_FORMAT_71CHN32 = 0x1212;

constexpr ALenum ALC_NO_ERROR = 0;
constexpr ALenum ALC_DEVICE_SPECIFIER = 0x1005;
constexpr ALenum ALC_CAPTURE_DEVICE_SPECIFIER = 0x310;
constexpr ALenum ALC_CAPTURE_SAMPLES = 0x312;

struct ALCdevice_struct;
using ALCdevice = ALCdevice_struct;

// Sample data a source plays. The buffer refers to its caller's memory unless
// it was told to own it.
struct MixerBuffer {
    MixerBuffer* next = nullptr;
    MixerBuffer* previous = nullptr;
    MixerBuffer* queueNext = nullptr;
    MixerBuffer* queuePrevious = nullptr;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t format = 0;
    int32_t sampleRate = 0;
    uint32_t loopStart = 0;
    uint32_t length = 0;  // frames
    uint32_t flags = 0;   // kBufferOwnsData
    uint32_t id = 0;
    char* label = nullptr;
};
constexpr uint32_t kBufferOwnsData = 1;

struct MixerSource {
    MixerSource* next = nullptr;
    MixerSource* previous = nullptr;
    MixerBuffer* queueFirst = nullptr;
    MixerBuffer* queueLast = nullptr;
    int32_t buffersQueued = 0;
    int32_t buffersProcessed = 0;
    uint32_t listenerMask = 1;
    uint32_t id = 0;
    uint32_t state = AL_INITIAL;
    uint8_t justStarted = 0;
    uint8_t unpanned = 0;
    float appliedChannelGains[9] = {};
    uint64_t startStamp = 0;
    int32_t lateStartFrames = 0;
    float pitch = 1.0f;
    float appliedGain = 1.0f;
    float gain = 1.0f;
    float coneOuterGain = 0.0f;
    float minGain = 0.0f;
    float maxGain = 1.0f;
    float coneInnerAngle = 360.0f;
    float coneOuterAngle = 360.0f;
    float referenceDistance = 1.0f;
    float maxDistance = 3.4028235e38f;
    float rolloffFactor = 1.0f;
    float position[3] = {};
    float velocity[3] = {};
    float direction[3] = {};
    uint8_t relative = 0;
    uint8_t looping = 0;
    uint32_t distanceModel = AL_INVERSE_DISTANCE_CLAMPED;
    uint32_t readPosition = 0;
    uint32_t readFraction = 0;
    float dopplerFactor = 1.0f;
    MixerBuffer* currentBuffer = nullptr;
    uint32_t sourceType = AL_UNDETERMINED;
};

struct ALCcontext {
    float listenerPosition[3] = {};
    float listenerVelocity[3] = {};
    float listenerUp[3] = {0, 1, 0};
    float listenerAt[3] = {0, 0, -1};
    float listenerGain = 1.0f;
    uint32_t listenerMask = 1;
    Mutex lock{"ALC"};
    MixerSource* sourcesFirst = nullptr;
    MixerSource* sourcesLast = nullptr;
    uint32_t nextSourceId = 1;
    // By id: the live source with that id, null for a deleted one.
    std::vector<MixerSource*> sourceSlots;
    MixerSource* freeSources = nullptr;
    MixerBuffer* buffersFirst = nullptr;
    MixerBuffer* buffersLast = nullptr;
    uint32_t nextBufferId = 1;
    ALCdevice* device = nullptr;
    uint32_t distanceModel = AL_NONE;
};

// Process-wide mixer state.
extern std::atomic<ALCcontext*> g_MixerContext;
extern std::atomic<ALenum> g_MixerError;
extern std::atomic<uint64_t> g_AudioFrameTime;  // microseconds, stamped by alSourcePlay
void Mixer_SetError(ALenum code);

// Holds the current context's lock for a scope (it is re-entrant): the calls
// made meanwhile reach the mixing thread as one change.
class MixerBatch {
public:
    MixerBatch() : m_context(g_MixerContext.load())
    {
        if (m_context != nullptr) m_context->lock.Lock();
    }
    ~MixerBatch()
    {
        if (m_context != nullptr) m_context->lock.Unlock();
    }
    MixerBatch(const MixerBatch&) = delete;
    MixerBatch& operator=(const MixerBatch&) = delete;
    ALCcontext* Context() const { return m_context; }

private:
    ALCcontext* m_context;
};

// Contexts and errors.
ALCcontext* alcCreateContext(ALCdevice* device, const ALint* attributes);
bool alcMakeContextCurrent(ALCcontext* context);
ALCcontext* alcGetCurrentContext();
ALCdevice* alcGetContextsDevice(ALCcontext* context);
// Frees the context with its sources and buffers (owned sample data too).
void alcDestroyContext(ALCcontext* context);
ALenum alGetError();

// Listener.
void alListenerf(ALenum param, ALfloat value);
void alListener3f(ALenum param, ALfloat x, ALfloat y, ALfloat z);
void alListenerfv(ALenum param, const ALfloat* values);
void alListenerMask(ALuint mask);
void alDistanceModel(ALenum model);

// Sources.
void alGenSources(ALsizei n, ALuint* ids);
void alDeleteSources(ALsizei n, const ALuint* ids);
void alSourcePlay(ALuint id);
void alSourcePause(ALuint id);
void alSourceStop(ALuint id);
void alSourceListenerMask(ALuint id, ALuint mask);
void alSourcei(ALuint id, ALenum param, ALint value);
void alSourcef(ALuint id, ALenum param, ALfloat value);
void alSource3f(ALuint id, ALenum param, ALfloat x, ALfloat y, ALfloat z);
void alGetSourcei(ALuint id, ALenum param, ALint* out);
void alGetSourcef(ALuint id, ALenum param, ALfloat* out);
void alSourceQueueBuffers(ALuint id, ALsizei n, const ALuint* ids);
void alSourceUnqueueBuffers(ALuint id, ALsizei n, ALuint* ids);

// Buffers and formats.
int Mixer_FormatChannels(uint32_t format);
int Mixer_FormatBytes(uint32_t format);
void alGenBuffers(ALsizei n, ALuint* ids);
void alDeleteBuffers(ALsizei n, const ALuint* ids);
ALint alIsBuffer(ALuint id);
void alBufferData(ALuint id, ALenum format, const void* data, ALsizei size, ALsizei rate);
void alGetBufferi(ALuint id, ALenum param, ALint* out);
void alBufferLabel(ALuint id, const char* text);
void alBufferOwnsData(ALuint id);
// Points a buffer at the new place of the caller's bytes it reads, even while
// sources play it (alBufferData refuses that); the caller moved them under
// the context's lock. Format and rate stay; the length becomes the whole
// frames of `size`, and a source past the new end goes on as at its end.
// Nothing for a buffer without data or one that owns its data.
void Mixer_MoveBufferData(ALuint id, const void* data, ALsizei size);
// True while a source plays the buffer or holds it in its queue: it still
// reads the caller's bytes, and deleting it is refused.
bool Mixer_BufferInUse(ALuint id);
ALuint Mixer_CreateBufferFromPcm(const void* data, uint32_t size, int channels, int bits, float rate);
ALuint Mixer_CreateBufferFromWav(const void* image, uint32_t length);

// Within the mixer: lookups under the context's lock.
MixerSource* Mixer_FindSource(ALCcontext* context, ALuint id);
MixerBuffer* Mixer_FindBuffer(ALCcontext* context, ALuint id);
// True while a live source plays the buffer or holds it in its queue.
bool Mixer_BufferHeld(ALCcontext* context, const MixerBuffer* buffer);
void Mixer_FreeBuffer(MixerBuffer* buffer);
