// The audio engine over a fake device: game data with sounds built by
// FormWriter, read by the engine's chunk readers, and a mixer context that
// the tests mix by hand. Undone at the end of the test.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "MixerFixture.h"
#include "WavWriter.h"
#include "audio/Audio_Main.h"
#include "foundation/ByteReader.h"
#include "support/FormWriter.h"

class AudioScope {
public:
    AudioScope() : mixer(AL_FORMAT_STEREO_FLOAT32)
    {
        Audio_SetNoAudio(false);
        Audio_SetNewSystem(true);
    }
    ~AudioScope()
    {
        Audio_Quit();
        Audio_FreeEmitters();
        Audio_SetNewSystem(false);
        Audio_SetNoAudio(false);
        g_AudioSettings = AudioSettings{};
    }
    AudioScope(const AudioScope&) = delete;
    AudioScope& operator=(const AudioScope&) = delete;

    // Reads SOND and AUDO from a form of the given sounds and blocks, then
    // starts the engine and prepares the sounds.
    // With group names, an AGRP chunk lists the audio groups too.
    bool Load(const std::vector<FormSound>& sounds, const std::vector<std::vector<uint8_t>>& blocks,
              const std::vector<std::string>& groups = {})
    {
        FormWriter form;
        const size_t sond = form.AddSOND(sounds).Index();
        const size_t agrp = form.AddAGRP(groups).Index();
        const size_t audo = form.AddAUDO(blocks).Index();
        form.AddSTRG();
        data = form.Finish();
        ByteReader whole(data.data(), data.size(), "FORM");
        ByteReader sondBody = Body(whole, form.ChunkStart(sond), "SOND");
        ByteReader agrpBody = Body(whole, form.ChunkStart(agrp), "AGRP");
        ByteReader audoBody = Body(whole, form.ChunkStart(audo), "AUDO");
        if (!Audio_Load(sondBody) || !AudioGroup_Load(agrpBody) ||
            !Audio_WAVs(audoBody, data.data(), data.size(), 0))
            return false;
        Audio_Init();
        Audio_PrepareSounds();
        return true;
    }
    ByteReader Body(const ByteReader& whole, size_t chunkStart, const char* what) const
    {
        return ChunkBody(data, whole, chunkStart, what);
    }
    // The body of the chunk that starts at chunkStart in a finished form.
    static ByteReader ChunkBody(const std::vector<uint8_t>& form, const ByteReader& whole, size_t chunkStart,
                                const char* what)
    {
        uint32_t size = 0;
        std::memcpy(&size, form.data() + chunkStart + 4, 4);
        return whole.Window(chunkStart + 8, size, what);
    }
    // A one-second mono sound of constant value at 48000 Hz.
    static std::vector<uint8_t> ConstantWav(int16_t value, uint32_t frames = 48000)
    {
        std::vector<uint8_t> samples;
        for (uint32_t i = 0; i < frames; ++i) {
            samples.push_back(uint8_t(uint16_t(value)));
            samples.push_back(uint8_t(uint16_t(value) >> 8));
        }
        return Wav_Image(samples, 1, 16, 48000);
    }
    MixerSource* SourceOf(int32_t voiceId)
    {
        CAudioVoice* voice = Audio_FindVoice(voiceId);
        return voice != nullptr ? Mixer_FindSource(mixer.context, Audio_VoiceSource(voice)) : nullptr;
    }

    MixerScope mixer;
    std::vector<uint8_t> data;
};
