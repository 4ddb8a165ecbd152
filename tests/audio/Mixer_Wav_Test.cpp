/*
 * Builds WAV images in memory and checks which ones the mixer accepts as buffers, which it refuses
 * with id 0, and how an accepted buffer refers to its bytes. Riff joins chunks made by Chunk, and
 * Fmt supplies the format body, so a case can reorder, cut or falsify one part while the rest
 * stays well formed. Plain images come from Wav_Image instead. Each test opens its own MixerScope
 * before it creates buffers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MixerFixture.h"
#include "WavWriter.h"
#include "support/ByteBuilder.h"
#include "support/CaptureConsole.h"

namespace {

// A WAV image of chunks written as given, after "RIFF" size "WAVE".
std::vector<uint8_t> Riff(const std::vector<std::vector<uint8_t>>& chunks)
{
    ByteBuilder b;
    b.u32(0x46464952u);
    // The RIFF size stays 0 in every image built here, so the cases that must load also require a
    // loader that does not rely on it.
    b.u32(0);
    b.u32(0x45564157u);
    for (const std::vector<uint8_t>& chunk : chunks) b.data.insert(b.data.end(), chunk.begin(), chunk.end());
    return b.data;
}

std::vector<uint8_t> Chunk(uint32_t id, const std::vector<uint8_t>& body, bool pad = true)
{
    ByteBuilder b;
    b.u32(id);
    b.u32(uint32_t(body.size()));
    b.data.insert(b.data.end(), body.begin(), body.end());
    // The pad byte is not counted in the size field: a body of 3 bytes is stored with size 3 but
    // takes 4, and a reader has to skip the fourth to find the next chunk.
    if (pad && body.size() % 2 != 0) b.u8(0);
    return b.data;
}

std::vector<uint8_t> Fmt(uint16_t format, uint16_t channels, uint16_t bits)
{
    ByteBuilder b;
    b.u16(format);
    b.u16(channels);
    b.u32(22050);
    // The derived fields agree with the arguments, so a refusal comes from the format itself: 6
    // channels of 16 bits give 12 bytes a frame and 264600 a second.
    b.u32(22050u * channels * bits / 8);
    b.u16(uint16_t(channels * bits / 8));
    b.u16(bits);
    return b.data;
}

constexpr uint32_t kFmt = 0x20746D66u;
constexpr uint32_t kData = 0x61746164u;
constexpr uint32_t kList = 0x5453494Cu;

} // namespace

TEST(MixerWav, ImagesThatLoadAndImagesThatDoNot)
{
    MixerScope mixer;
    const std::vector<uint8_t> samples(8, 0x10);
    std::vector<uint8_t> cut = Riff({Chunk(kFmt, Fmt(1, 1, 16))});
    // 12 bytes of RIFF header, 8 of chunk header and 16 of body make 36; 30 remain, so the body
    // stops after 10 of its 16 bytes.
    cut.resize(cut.size() - 6);
    std::vector<uint8_t> longer = Riff({Chunk(kFmt, Fmt(1, 1, 8)), Chunk(kData, samples)});
    // This is the low byte of the size field, just before the 8 samples: it now claims 64 bytes.
    // The sample count must stay even, or a pad byte would shift the offset.
    longer[longer.size() - samples.size() - 4] = 0x40;  // the data size runs past the end
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        bool loads;
    } cases[] = {
        {"plain", Wav_Image(samples, 2, 16, 22050), true},
        {"LIST before fmt", Riff({Chunk(kList, {1, 2, 3, 4}), Chunk(kFmt, Fmt(1, 1, 8)), Chunk(kData, samples)}), true},
        {"odd chunk and its pad", Riff({Chunk(kList, {1, 2, 3}), Chunk(kFmt, Fmt(1, 1, 8)), Chunk(kData, samples)}), true},
        {"data before fmt", Riff({Chunk(kData, samples), Chunk(kFmt, Fmt(1, 1, 8))}), false},
        {"24-bit", Riff({Chunk(kFmt, Fmt(1, 1, 24)), Chunk(kData, std::vector<uint8_t>(9))}), false},
        {"6 channels", Riff({Chunk(kFmt, Fmt(1, 6, 16)), Chunk(kData, std::vector<uint8_t>(12))}), false},
        {"float format", Riff({Chunk(kFmt, Fmt(3, 1, 16)), Chunk(kData, samples)}), false},
        {"cut inside fmt", cut, false},
        {"data longer than the image", longer, false},
        {"not RIFF", std::vector<uint8_t>(44, 0), false},
    };
    for (const Case& c : cases) {
        const ALuint id = Mixer_CreateBufferFromWav(c.image.data(), uint32_t(c.image.size()));
        EXPECT_EQ(id != 0, c.loads) << c.what;
    }
}

TEST(MixerWav, RatesThatCannotPlayAreRefusedAndLogged)
{
    MixerScope mixer;
    const std::vector<uint8_t> samples(8, 0x10);
    // 0 would never move on; from 2^31 on the rate does not fit the buffer's
    // signed rate, nor the seek arithmetic that uses it.
    for (uint32_t rate : {0u, 0x80000000u, 0xFFFFFFFFu}) {
        // A new capture for each rate keeps the line logged for one rate from satisfying the check
        // for the next.
        ScopedConsoleCapture debug(g_pDebugConsole);
        const std::vector<uint8_t> image = Wav_Image(samples, 1, 16, rate);
        EXPECT_EQ(Mixer_CreateBufferFromWav(image.data(), uint32_t(image.size())), 0u) << rate;
        EXPECT_NE(debug.Text().find("WAV sample rate " + std::to_string(rate)), std::string::npos)
            << rate << ": " << debug.Text();
    }
    // Floats just below 2^31 lie 128 apart, so this is 2^31 - 128; 0x7FFFFFFF would round up to
    // 2^31.
    const std::vector<uint8_t> highest = Wav_Image(samples, 1, 16, 0x7FFFFF80u);  // the last below 2^31 a float holds
    EXPECT_NE(Mixer_CreateBufferFromWav(highest.data(), uint32_t(highest.size())), 0u);
}

TEST(MixerWav, BufferPlaysTheImageInPlace)
{
    MixerScope mixer;
    std::vector<uint8_t> image = Wav_Image({0x00, 0x40}, 1, 16, 48000);
    const ALuint id = Mixer_CreateBufferFromWav(image.data(), uint32_t(image.size()));
    ASSERT_NE(id, 0u);
    ALint rate = 0;
    alGetBufferi(id, AL_FREQUENCY, &rate);
    EXPECT_EQ(rate, 48000);
    // The last byte is the high half of the only sample, which turns from 0x4000 into 0x2000.
    // Since the buffer reads the caller's memory, the image must outlive it.
    image[image.size() - 1] = 0x20;  // the buffer refers to the image, it keeps no copy
    EXPECT_EQ(mixer.context->buffersLast->data[1], 0x20);
}
