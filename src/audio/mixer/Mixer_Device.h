// The mixer's output devices: each owns the output format, the speaker layout
// with its panning table, and a thread that mixes block after block. The null
// device mixes on the clock and discards the blocks; the output device hands
// them to the platform's audio output through a ring of blocks.
#pragma once

#include <cstdint>
#include <string>

#include "audio/mixer/Mixer_AL.h"

struct Thread;

constexpr int kPanRows = 512;
constexpr int kChannelFrontLeft = 0;
constexpr int kChannelFrontRight = 1;
constexpr int kChannelFrontCenter = 2;
constexpr int kChannelLowFrequency = 3;
constexpr int kChannelBackLeft = 4;
constexpr int kChannelBackRight = 5;
constexpr int kChannelBackCenter = 6;
constexpr int kChannelSideLeft = 7;
constexpr int kChannelSideRight = 8;

struct ALCdevice_struct {
    ALCdevice_struct();
    virtual ~ALCdevice_struct();
    ALCdevice_struct(const ALCdevice_struct&) = delete;
    ALCdevice_struct& operator=(const ALCdevice_struct&) = delete;

    virtual void Open(const char*) {}
    virtual void Close() {}
    virtual void Reset() {}
    virtual void Start() {}
    virtual void Stop() {}
    virtual void CaptureOpen(const char*, int) {}
    virtual void CaptureClose() {}
    virtual void CaptureStart() {}
    virtual void CaptureStop() {}
    virtual void CaptureRead(void*, int) {}
    virtual int CaptureAvailable() { return 0; }

    uint32_t format = AL_FORMAT_STEREO16;
    uint32_t frequency = 48000;
    uint32_t updateSize = 1600;
    uint32_t updateCount = 1;
    uint32_t listenerMask = 1;
    int32_t speakerCount = 2;
    int32_t speakerChannels[9] = {0, 1, 0, 0, 0, 0, 0, 0, 0};
    float panning[kPanRows][9] = {};
    Thread* thread = nullptr;
    void* blockMemory = nullptr;

protected:
    // Sets the quit flag and joins the mixing thread; safe to call twice.
    void JoinThread();
};

// Mixes on the clock and discards the result, so that sources still move on
// in real time on a machine without audio output.
struct ALCdevice_null : ALCdevice_struct {
    ~ALCdevice_null() override;
    void Start() override;
    void Stop() override;
};

// Opens the mixer's device: the platform's audio output, else the null device.
ALCdevice* alcOpenDevice(const char* name);
bool alcCloseDevice(ALCdevice* device);
ALenum alcGetError(ALCdevice* device);
const char* alcGetString(ALCdevice* device, ALenum param);
void alcGetIntegerv(ALCdevice* device, ALenum param, ALsizei size, ALint* values);
ALCdevice* alcCaptureOpenDevice(const char* name, ALuint frequency, ALenum format, ALsizei size);
bool alcCaptureCloseDevice(ALCdevice* device);
void alcCaptureStart(ALCdevice* device);
void alcCaptureStop(ALCdevice* device);
void alcCaptureSamples(ALCdevice* device, void* buffer, ALsizei frames);
// Where the legacy music start and stop end; they do nothing.
void Mixer_MusicStart();
void Mixer_MusicStop();

// When set, alcOpenDevice does not try the platform output and takes the
// null device at once (the "-noaudio" runs and tests).
void Mixer_SetOutputDisabled(bool disabled);
// Where no output opens, standard error is told once per process that the
// game plays silent; this makes the next fallback tell it again (tests).
void Mixer_ResetSilenceNoticeForTests();

// Speaker layout and panning table.
void Mixer_SetupPanning(ALCdevice_struct* device);
void Mixer_ApplySpeakerLayout(float* angles, int* channels, const char* optionName, int count);
float Mixer_PanIndexToAngle(int index);
int Mixer_DirectionToPanRow(float x, float z);
// The mixer's option lookup; without one every option has its default.
using MixerConfigLookup = bool (*)(const char* name, std::string& value);
void Mixer_SetConfigLookup(MixerConfigLookup lookup);
std::string Mixer_GetConfigString(const char* name, const char* defaultValue);

// Mixing (device thread, under the context's lock).
void Mixer_MixUpdate(ALCdevice* device, void* out, uint32_t frames);
void Mixer_AdvanceSources(ALCdevice* device, uint32_t frames);
void Mixer_ComputeSourceGains(const MixerSource* source, const ALCcontext* context, const ALCdevice* device,
                              float gain, float* gains);
void Mixer_AccumulateChannels(int sourceChannels, const float* samples, int outputChannels, float* destination,
                              float* current, const float* target, int rampFrames, int start, int frames);
float Mixer_StereoSpreadWeight(int outputChannels, int sourceChannel, int outputChannel);
// Step of a source in 1/16384 frames per output frame.
uint32_t Mixer_SourceStep(const MixerBuffer* buffer, float pitch, uint32_t deviceRate);
// Microseconds at the end of the last mixing pass; 0 before the first.
extern std::atomic<uint64_t> g_MixerLastMixTime;
