#include <SDL.h>
#include <dlfcn.h>

#include <atomic>

#include "platform/Platform_Audio.h"

struct PlatformAudioOut {
    SDL_AudioDeviceID id = 0;
};

namespace {

using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format,
                                  ...);

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The ALSA library writes its own lines to standard error when it finds no
// card (one for every configuration step that fails); the mixer says what
// that means for the player instead. The library stays loaded from here on,
// so the setting outlives the audio driver's own loading and unloading of it.
void QuietenAlsa()
{
    static const bool s_quiet = [] {
        void* library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr) return false;
        auto set = reinterpret_cast<int (*)(AlsaErrorHandler)>(dlsym(library, "snd_lib_error_set_handler"));
        return set != nullptr && set(QuietAlsa) == 0;
    }();
    (void)s_quiet;
}

bool StartAudio()
{
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) return true;
    QuietenAlsa();
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

bool SdlListDevices(std::vector<std::string>& names)
{
    names.clear();
    if (!StartAudio()) return false;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        names.emplace_back(name != nullptr ? name : "");
    }
    // Drivers that cannot list their devices still open the default one.
    if (names.empty() && SDL_GetCurrentAudioDriver() != nullptr) names.emplace_back();
    return true;
}

PlatformAudioOut* SdlOpen(const std::string& name, int frequency, int channels, int bytesPerSample, int blockFrames,
                          std::string& error)
{
    if (!StartAudio()) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = frequency;
    want.channels = Uint8(channels);
    want.format = bytesPerSample == 1 ? AUDIO_U8 : bytesPerSample == 4 ? AUDIO_F32SYS : AUDIO_S16SYS;
    want.samples = Uint16(blockFrames > 0 && blockFrames < 65536 ? blockFrames : 1024);
    want.callback = nullptr;  // blocks are queued
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 0, &want, &have, 0);
    if (id == 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_PauseAudioDevice(id, 0);
    return new PlatformAudioOut{id};
}

uint32_t SdlQueuedBytes(PlatformAudioOut* out)
{
    return out != nullptr ? SDL_GetQueuedAudioSize(out->id) : 0;
}

bool SdlQueue(PlatformAudioOut* out, const void* data, uint32_t bytes)
{
    return out != nullptr && SDL_QueueAudio(out->id, data, bytes) == 0;
}

void SdlClose(PlatformAudioOut* out)
{
    if (out == nullptr) return;
    SDL_CloseAudioDevice(out->id);
    delete out;
}

const PlatformAudioBackend kSdlBackend = {SdlListDevices, SdlOpen, SdlQueuedBytes, SdlQueue, SdlClose};
// Read by the mixing thread as it queues blocks.
std::atomic<const PlatformAudioBackend*> s_backend{&kSdlBackend};

} // namespace

void Platform_AudioSetBackend(const PlatformAudioBackend* backend)
{
    s_backend.store(backend != nullptr ? backend : &kSdlBackend);
}

bool Platform_AudioListDevices(std::vector<std::string>& names)
{
    return s_backend.load()->listDevices(names);
}

PlatformAudioOut* Platform_AudioOpen(const std::string& name, int frequency, int channels, int bytesPerSample,
                                     int blockFrames, std::string& error)
{
    return s_backend.load()->open(name, frequency, channels, bytesPerSample, blockFrames, error);
}

uint32_t Platform_AudioQueuedBytes(PlatformAudioOut* out)
{
    return s_backend.load()->queuedBytes(out);
}

bool Platform_AudioQueue(PlatformAudioOut* out, const void* data, uint32_t bytes)
{
    return s_backend.load()->queue(out, data, bytes);
}

void Platform_AudioClose(PlatformAudioOut* out)
{
    s_backend.load()->close(out);
}
