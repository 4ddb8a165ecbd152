// Streamed Ogg Vorbis: 32 voices of the game's music, each decoded block by
// block into its pair of 16 KB buffers the way a streaming thread keeps them
// fed, and mixed to the 48000 Hz stereo device. Beside it, in the same run,
// oggdec decodes the same file to nothing. Both are timed by the wall clock;
// the counter "voice_seconds" is seconds of one voice's sound made per second,
// so the two compare as a ratio.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "audio/Audio_Main.h"
#include "audio/Ogg_Channel.h"
#include "audio/mixer/Mixer_AL.h"
#include "audio/mixer/Mixer_Device.h"

extern char** environ;

namespace {

constexpr int kVoices = 32;
constexpr double kMusicSeconds = 30.0;

struct BenchDevice : ALCdevice_struct {};

std::vector<uint8_t> MusicBlock()
{
    std::ifstream in(ORBIT_MUSIC_FILE, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> block(4 + bytes.size());
    const uint32_t size = uint32_t(bytes.size());
    std::memcpy(block.data(), &size, 4);
    std::memcpy(block.data() + 4, bytes.data(), bytes.size());
    return block;
}

void BM_Ogg32StreamedVoices(benchmark::State& state)
{
    BenchDevice device;
    Mixer_SetupPanning(&device);
    ALCcontext* context = alcCreateContext(&device, nullptr);
    alcMakeContextCurrent(context);
    const std::vector<uint8_t> block = MusicBlock();
    CAudioSound sound;
    sound.dataBlock = block.data();
    std::vector<ALuint> sources(kVoices);
    alGenSources(kVoices, sources.data());
    std::unique_ptr<SOggChannel[]> channels = std::make_unique<SOggChannel[]>(kVoices);
    for (int v = 0; v < kVoices; ++v) {
        SOggChannel_Init(&channels[v], sources[size_t(v)], nullptr);
        if (!SOggChannel_Open(&channels[v], &sound, false)) {
            state.SkipWithError("the music does not open");
            return;
        }
        // Each voice starts at its own place in the music.
        ov_time_seek(&channels[v].decoder, v * 900);
    }
    std::vector<int16_t> out(size_t(device.updateSize) * 2);
    // One pass: every voice decodes one half into a buffer and queues it, then
    // the device mixes what that half lasts (16 KB of 44.1 kHz stereo).
    const uint32_t passFrames = uint32_t(double(kOggHalfSize / 4) * device.frequency / 44100.0);
    double seconds = 0;
    for (auto _ : state) {
        for (int v = 0; v < kVoices; ++v) {
            SOggChannel& channel = channels[v];
            ALint processed = 0;
            alGetSourcei(channel.source, AL_BUFFERS_PROCESSED, &processed);
            ALuint buffer = channel.buffers[channel.currentHalf];
            if (processed > 0) alSourceUnqueueBuffers(channel.source, 1, &buffer);
            SOggChannel_FillBuffer(&channel, buffer, true);
            alSourceQueueBuffers(channel.source, 1, &buffer);
            ALint sourceState = 0;
            alGetSourcei(channel.source, AL_SOURCE_STATE, &sourceState);
            if (sourceState != AL_PLAYING) alSourcePlay(channel.source);
        }
        for (uint32_t done = 0; done < passFrames; done += device.updateSize) {
            Mixer_MixUpdate(&device, out.data(), device.updateSize);
            Mixer_AdvanceSources(&device, device.updateSize);
        }
        benchmark::DoNotOptimize(out.data());
        seconds += double(passFrames) / device.frequency;
    }
    state.counters["voice_seconds"] = benchmark::Counter(seconds * kVoices, benchmark::Counter::kIsRate);
    channels.reset();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
}
BENCHMARK(BM_Ogg32StreamedVoices)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OggdecSameFile(benchmark::State& state)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        char* argv[] = {const_cast<char*>("oggdec"), const_cast<char*>("-Q"), const_cast<char*>("-o"),
                        const_cast<char*>("/dev/null"), const_cast<char*>(ORBIT_MUSIC_FILE), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "oggdec", &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("oggdec (vorbis-tools) is not installed");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    state.counters["voice_seconds"] =
        benchmark::Counter(double(state.iterations()) * kMusicSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OggdecSameFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
