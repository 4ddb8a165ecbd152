// A WAV file image of integer PCM, for sounds in test game data and mixer
// buffers made from WAV images.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "support/ByteBuilder.h"

inline std::vector<uint8_t> Wav_Image(const std::vector<uint8_t>& samples, uint16_t channels, uint16_t bits,
                                      uint32_t rate)
{
    ByteBuilder b;
    b.u32(0x46464952u);  // "RIFF"
    b.u32(uint32_t(36 + samples.size()));
    b.u32(0x45564157u);  // "WAVE"
    b.u32(0x20746D66u);  // "fmt "
    b.u32(16);
    b.u16(1);
    b.u16(channels);
    b.u32(rate);
    b.u32(rate * channels * bits / 8);
    b.u16(uint16_t(channels * bits / 8));
    b.u16(bits);
    b.u32(0x61746164u);  // "data"
    b.u32(uint32_t(samples.size()));
    b.data.insert(b.data.end(), samples.begin(), samples.end());
    return b.data;
}

// Mono 16-bit samples of a sine wave.
inline std::vector<uint8_t> Wav_SineSamples(double frequency, uint32_t rate, uint32_t frames, double amplitude = 0.5)
{
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < frames; ++i) {
        const auto v = int16_t(std::lround(amplitude * 32767.0 * std::sin(2.0 * 3.14159265358979 * frequency * i / rate)));
        bytes.push_back(uint8_t(uint16_t(v)));
        bytes.push_back(uint8_t(uint16_t(v) >> 8));
    }
    return bytes;
}
