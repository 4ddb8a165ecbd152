// Fuzz target of the audio readers: arbitrary bytes as a WAV image made into
// a mixer buffer and mixed, as SOND, AGRP and AUDO chunk bodies read by the
// engine and by the legacy sound system (its sounds prepared),
// and as an Ogg Vorbis file decoded whole and streamed half by half with
// looping on. Nothing may read outside the bytes given, allocate without
// bound or loop for ever.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/Audio_Main.h"
#include "audio/Ogg_Audio.h"
#include "audio/Ogg_Channel.h"
#include "audio/Sound_Legacy.h"
#include "audio/mixer/Mixer_AL.h"
#include "audio/mixer/Mixer_Device.h"
#include "foundation/ByteReader.h"

namespace {

struct FuzzDevice : ALCdevice_struct {};

void ReadOgg(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> block(4 + size);
    const uint32_t length = uint32_t(size);
    std::memcpy(block.data(), &length, 4);
    if (size > 0) std::memcpy(block.data() + 4, data, size);
    CAudioSound sound;
    sound.dataBlock = block.data();
    const ALuint buffer = DecompressOgg(&sound);
    if (buffer != 0) alDeleteBuffers(1, &buffer);
    SOggChannel channel;
    SOggChannel_Init(&channel, 0, nullptr);
    if (SOggChannel_Open(&channel, &sound, true))
        for (int i = 0; i < 8; ++i) SOggChannel_FillBuffer(&channel, channel.buffers[i % 2], true);
}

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
    ByteReader agrp(data, size, "AGRP");
    ByteReader audo(data, size, "AUDO");
    if (Audio_Load(sond) && AudioGroup_Load(agrp)) Audio_WAVs(audo, data, size, 0);
    Audio_Quit();
    ByteReader legacySond(data, size, "SOND");
    ByteReader legacyAudo(data, size, "AUDO");
    if (Sound_Init(legacySond) && Wave_Init(legacyAudo, data, size)) Sound_PrepareAll();
    SoundHardware_Quit();
    Sound_FreeAll();
    ReadOgg(data, size);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alGetError();
    return 0;
}
