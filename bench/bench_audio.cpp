// Mixing throughput: 64 voices of 44100 Hz mono 16-bit sound resampled to the
// 48000 Hz stereo device, in blocks of the device's update size. The counter
// "audio_seconds" per second of CPU is how many seconds of sound one second
// of mixing makes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/mixer/Mixer_AL.h"
#include "audio/mixer/Mixer_Device.h"

namespace {

struct BenchDevice : ALCdevice_struct {};

void BM_Mix64Voices(benchmark::State& state)
{
    BenchDevice device;
    Mixer_SetupPanning(&device);
    ALCcontext* context = alcCreateContext(&device, nullptr);
    alcMakeContextCurrent(context);
    std::vector<int16_t> samples(44100);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(8000 * std::sin(double(i) * 0.05));
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), ALsizei(samples.size() * 2), 44100);
    std::vector<ALuint> sources(64);
    alGenSources(64, sources.data());
    for (size_t i = 0; i < sources.size(); ++i) {
        alSourcei(sources[i], AL_BUFFER, ALint(buffer));
        alSourcei(sources[i], AL_LOOPING, 1);
        alSource3f(sources[i], AL_POSITION, float(i) - 32.0f, 0.0f, -4.0f);
        alSourcef(sources[i], AL_PITCH, 0.75f + 0.01f * float(i));
        alSourcePlay(sources[i]);
    }
    std::vector<int16_t> out(size_t(device.updateSize) * 2);
    for (auto _ : state) {
        Mixer_MixUpdate(&device, out.data(), device.updateSize);
        Mixer_AdvanceSources(&device, device.updateSize);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["audio_seconds"] = benchmark::Counter(
        double(state.iterations()) * device.updateSize / device.frequency, benchmark::Counter::kIsRate);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
}
BENCHMARK(BM_Mix64Voices);

} // namespace
