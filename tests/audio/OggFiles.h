// Ogg Vorbis files made at test time with the vorbis-tools programs: oggenc
// encodes a WAV image, and oggdec decodes the result into the reference
// samples that our decoder must reproduce. Both run from an argument vector.
#pragma once

#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "WavWriter.h"
#include "support/QuietChild.h"
#include "support/TempFolder.h"

inline bool Ogg_RunTool(std::vector<std::string> arguments)
{
    const pid_t pid = QuietChild_Start(std::move(arguments), environ, true);
    if (pid < 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A tone of two partials with a slow swell, never a run of zero samples; each
// channel has its own upper partial, and `pitch` raises all of them.
inline std::vector<uint8_t> Ogg_TonePcm(uint32_t frames, uint16_t channels, uint32_t rate, double pitch = 1.0)
{
    std::vector<uint8_t> pcm;
    for (uint32_t i = 0; i < frames; ++i)
        for (uint16_t c = 0; c < channels; ++c) {
            const double t = double(i) / rate * pitch;
            const double v = 0.45 * std::sin(2 * M_PI * (330 + 110 * c) * t) + 0.2 * std::sin(2 * M_PI * 97 * t) +
                             0.15 * std::sin(2 * M_PI * 0.7 * t) + 0.05;
            const int16_t s = int16_t(std::lround(v * 20000));
            pcm.push_back(uint8_t(uint16_t(s)));
            pcm.push_back(uint8_t(uint16_t(s) >> 8));
        }
    return pcm;
}

struct OggFile {
    std::string path;
    std::vector<uint8_t> bytes;      // the whole Ogg file
    std::vector<int16_t> reference;  // oggdec's decode, interleaved
    uint32_t serial = 0;             // of its stream; 0 for a chain
    bool made = false;
};

// The stream serial a file is encoded with, fixed by its name: oggenc picks
// one at random otherwise, and two links of a chain that happen to share one
// are not a chain. A positive int, as oggenc reads it.
inline uint32_t Ogg_Serial(const std::string& name)
{
    uint32_t hash = 2166136261u;
    for (const char c : name) hash = (hash ^ uint8_t(c)) * 16777619u;
    return hash % 0x7fffffffu + 1;
}

// Encodes the tone and decodes it again with oggdec, in the folder given.
inline OggFile Ogg_Make(const TempFolder& folder, const std::string& name, uint32_t frames, uint16_t channels,
                        uint32_t rate, double pitch = 1.0)
{
    OggFile file;
    const std::string wav =
        folder.Write(name + ".wav", Wav_Image(Ogg_TonePcm(frames, channels, rate, pitch), channels, 16, rate));
    file.path = folder.Join(name + ".ogg");
    const std::string raw = folder.Join(name + ".raw");
    file.serial = Ogg_Serial(name);
    if (!Ogg_RunTool({"oggenc", "-Q", "-q", "3", "-s", std::to_string(file.serial), "-o", file.path, wav}))
        return file;
    if (!Ogg_RunTool({"oggdec", "-Q", "-R", "-o", raw, file.path})) return file;
    const std::string ogg = TempFolder::Read(file.path);
    const std::string pcm = TempFolder::Read(raw);
    file.bytes.assign(ogg.begin(), ogg.end());
    file.reference.resize(pcm.size() / 2);
    std::memcpy(file.reference.data(), pcm.data(), file.reference.size() * 2);
    file.made = !file.bytes.empty() && !file.reference.empty();
    return file;
}

// A chained file: the links one after another, as `cat` joins them; its
// reference is the links' references in turn. Each link must have a serial
// of its own: the chain is not made otherwise.
inline OggFile Ogg_Chain(const TempFolder& folder, const std::string& name, const std::vector<OggFile>& links)
{
    OggFile chain;
    chain.made = !links.empty();
    for (size_t i = 0; i < links.size(); ++i) {
        const OggFile& link = links[i];
        chain.bytes.insert(chain.bytes.end(), link.bytes.begin(), link.bytes.end());
        chain.reference.insert(chain.reference.end(), link.reference.begin(), link.reference.end());
        chain.made = chain.made && link.made;
        for (size_t j = 0; j < i; ++j) chain.made = chain.made && link.serial != links[j].serial;
    }
    chain.path = folder.Write(name + ".ogg", chain.bytes);
    return chain;
}
