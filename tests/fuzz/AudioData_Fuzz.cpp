// Fuzz target of the audio readers: arbitrary bytes as a WAV image made into
// a mixer buffer and mixed, and as SOND and AUDO chunk bodies read by the
// engine. Nothing may read outside the bytes given.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/Audio_Main.h"
#include "audio/mixer/Mixer_AL.h"
#include "audio/mixer/Mixer_Device.h"
#include "foundation/ByteReader.h"

namespace {

struct FuzzDevice : ALCdevice_struct {};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    FuzzDevice device;
    Mixer_SetupPanning(&device);
    ALCcontext* context = alcCreateContext(&device, nullptr);
    alcMakeContextCurrent(context);
    const ALuint buffer = Mixer_CreateBufferFromWav(data, uint32_t(size));
    if (buffer != 0) {
        ALuint source = 0;
        alGenSources(1, &source);
        alSourcei(source, AL_BUFFER, ALint(buffer));
        alSourcef(source, AL_PITCH, size > 0 ? float(data[0]) / 16.0f : 1.0f);
        alSourcePlay(source);
        std::vector<int16_t> out(256 * 2);
        for (int i = 0; i < 4; ++i) {
            Mixer_MixUpdate(&device, out.data(), 256);
            Mixer_AdvanceSources(&device, 256);
        }
    }
    ByteReader sond(data, size, "SOND");
    ByteReader audo(data, size, "AUDO");
    if (Audio_Load(sond)) Audio_WAVs(audo, data, size, 0);
    Audio_Quit();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alGetError();
    return 0;
}
