#include "audio/Sound_Hardware.h"

#include <cstdlib>

#include "audio/Audio_Main.h"
#include "audio/Sound_Legacy.h"
#include "audio/mixer/Mixer_Device.h"

namespace {

ALCdevice* s_device = nullptr;
ALCcontext* s_context = nullptr;
bool s_exitHookSet = false;

void QuitAtExit()
{
    Sound_QuitHardware();
}

} // namespace

void Sound_CreateHardware()
{
    if (Audio_NoAudio() || s_device != nullptr) return;
    s_device = alcOpenDevice(nullptr);
    s_context = alcCreateContext(s_device, nullptr);
    alcMakeContextCurrent(s_context);
    // A run that ends without the shutdown sequence must still stop the
    // mixing thread before the process's own state is torn down.
    if (!s_exitHookSet) {
        s_exitHookSet = true;
        std::atexit(QuitAtExit);
    }
    Audio_Init();
}

void Sound_Tick()
{
    if (Audio_NoAudio()) return;
    if (s_device != nullptr) SoundHardware_Tick();
    Audio_Tick();
}

void Sound_QuitHardware()
{
    Audio_Quit();
    if (s_device == nullptr) return;
    SoundHardware_Quit();
    alcMakeContextCurrent(nullptr);
    // The device's thread is joined before the context it mixes is freed.
    alcCloseDevice(s_device);
    alcDestroyContext(s_context);
    alGetError();
    s_device = nullptr;
    s_context = nullptr;
}

bool Sound_Prepare()
{
    Sound_CreateHardware();
    Audio_PrepareSounds();
    Sound_PrepareAll();
    return true;
}
