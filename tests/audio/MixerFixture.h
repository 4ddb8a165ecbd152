// A current mixer context over a fake device that has no thread: tests mix
// blocks themselves and read what came out.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/mixer/Mixer_AL.h"
#include "audio/mixer/Mixer_Device.h"

struct FakeDevice : ALCdevice_struct {};

class MixerScope {
public:
    explicit MixerScope(uint32_t format = AL_FORMAT_STEREO16, uint32_t frequency = 48000)
    {
        device.format = format;
        device.frequency = frequency;
        Mixer_SetupPanning(&device);
        context = alcCreateContext(&device, nullptr);
        alcMakeContextCurrent(context);
        alGetError();
        g_MixerLastMixTime.store(0);
        g_AudioFrameTime.store(0);
    }
    ~MixerScope()
    {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alGetError();
        g_MixerLastMixTime.store(0);
    }
    MixerScope(const MixerScope&) = delete;
    MixerScope& operator=(const MixerScope&) = delete;

    ALuint Source()
    {
        ALuint id = 0;
        alGenSources(1, &id);
        return id;
    }
    // A new source playing the buffer; an unpanned one feeds every speaker alike.
    ALuint PlayingSource(ALuint buffer, bool unpanned = false)
    {
        const ALuint id = Source();
        if (unpanned) alSourcei(id, AL_SOURCE_UNPANNED, 1);
        alSourcei(id, AL_BUFFER, ALint(buffer));
        alSourcePlay(id);
        return id;
    }
    ALuint Buffer(ALenum format, const void* data, ALsizei size, ALsizei rate)
    {
        ALuint id = 0;
        alGenBuffers(1, &id);
        alBufferData(id, format, data, size, rate);
        return id;
    }
    // One pass of the device thread, in float output.
    std::vector<float> MixFloat(uint32_t frames)
    {
        std::vector<float> out(size_t(frames) * Mixer_FormatChannels(device.format));
        Mixer_MixUpdate(&device, out.data(), frames);
        Mixer_AdvanceSources(&device, frames);
        return out;
    }
    ALint State(ALuint source)
    {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }

    FakeDevice device;
    ALCcontext* context = nullptr;
};
