/*
 * Checks the numbers that come out of the mixer: resampling steps, converted samples, gain ramps,
 * start delays, distance attenuation and speaker weights. Many tests play a small buffer of known
 * values through an unpanned source, so that samples arrive at their own level, and compare the
 * mixed block; others call the step, gain and spread functions directly. A block takes two calls
 * in order: Mixer_MixUpdate writes the frames, then Mixer_AdvanceSources moves the positions.
 * MixFloat makes both, while a test that calls Mixer_MixUpdate itself needs the second only to see
 * the position move.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MixerFixture.h"
#include "support/CaptureConsole.h"
#include "support/ManualClock.h"

TEST(MixerStep, FollowsBufferRateAndPitchOnly)
{
    struct Case {
        int32_t bufferRate;
        float pitch;
        // Buffer frames per output frame in fixed point with 14 fraction bits, so 16384 is 1.0.
        // For 22050 Hz this is 22050 / 48000 * 16384 = 7526.4, cut down to 7526; for 24000 Hz at
        // pitch 0.5 it is a quarter, 4096.
        uint32_t step;
    } cases[] = {{48000, 1.0f, 16384}, {48000, 2.0f, 32768}, {22050, 1.0f, 7526}, {24000, 0.5f, 4096}};
    for (const Case& c : cases) {
        MixerBuffer buffer;
        buffer.sampleRate = c.bufferRate;
        EXPECT_EQ(Mixer_SourceStep(&buffer, c.pitch, 48000), c.step) << c.bufferRate << " x" << c.pitch;
    }
}

TEST(MixerResample, EightBitMonoInterpolatesAtHalfRate)
{
    MixerScope mixer(AL_FORMAT_MONO_FLOAT32);
    // Unsigned 8-bit audio has its zero at 128, so 192 becomes (192 - 128) / 128 = 0.5. At half
    // the device rate the output reads positions 0, 0.5 and 1, and the middle one is the average
    // of 0 and 0.5.
    const uint8_t samples[3] = {128, 192, 192};
    const ALuint b = mixer.Buffer(AL_FORMAT_MONO8, samples, 3, 24000);
    mixer.PlayingSource(b, true);
    std::vector<float> out = mixer.MixFloat(3);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1], 0.25f);
    EXPECT_FLOAT_EQ(out[2], 0.5f);
}

TEST(MixerOutput, SixteenBitConversionClamps)
{
    struct Case {
        // The float is scaled by 32768, so 0.5 gives 16384. A mix of 1.5 would be 49152, which
        // doesn't fit in 16 bits and would wrap to a negative sample without the clamp.
        float mixed;
        int16_t out;
    } cases[] = {{1.5f, 32767}, {-1.5f, -32768}, {0.5f, 16384}, {-0.25f, -8192}};
    for (const Case& c : cases) {
        MixerScope mixer(AL_FORMAT_MONO16);
        const float samples[1] = {c.mixed};
        const ALuint b = mixer.Buffer(AL_FORMAT_MONO_FLOAT32, samples, 4, 48000);
        const ALuint s = mixer.Source();
        alSourcei(s, AL_SOURCE_UNPANNED, 1);
        alSourcei(s, AL_DISTANCE_MODEL, AL_NONE);
        alSourcei(s, AL_BUFFER, ALint(b));
        alSourcePlay(s);
        int16_t out[1] = {};
        Mixer_MixUpdate(&mixer.device, out, 1);
        EXPECT_EQ(out[0], c.out) << c.mixed;
    }
}

TEST(MixerOutput, EightBitOutputIsConvertedNotLeftSilent)
{
    MixerScope mixer(AL_FORMAT_MONO8);
    const float samples[2] = {0.5f, -1.0f};
    const ALuint b = mixer.Buffer(AL_FORMAT_MONO_FLOAT32, samples, 8, 48000);
    mixer.PlayingSource(b, true);
    // Filled with 7 so that a byte the mixer failed to write would show. The buffer has two frames
    // and three are asked for; the third must be 128, the silent level of unsigned 8-bit output,
    // not 0.
    uint8_t out[3] = {7, 7, 7};
    Mixer_MixUpdate(&mixer.device, out, 3);
    EXPECT_EQ(out[0], 192);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 128);  // past the end: silence, not stale bytes
}

TEST(MixerGain, ChangeRampsOverTheNextBlock)
{
    MixerScope mixer(AL_FORMAT_MONO_FLOAT32);
    std::vector<float> ones(64, 1.0f);
    const ALuint b = mixer.Buffer(AL_FORMAT_MONO_FLOAT32, ones.data(), ALsizei(ones.size() * 4), 48000);
    const ALuint s = mixer.PlayingSource(b, true);
    std::vector<float> first = mixer.MixFloat(8);
    for (float v : first) EXPECT_FLOAT_EQ(v, 1.0f);  // full gain from the first frame
    alSourcef(s, AL_GAIN, 0.0f);
    std::vector<float> ramp = mixer.MixFloat(8);
    // The ramp runs from the old gain at frame 0 in steps of 1/8, so the last frame is still at
    // 0.125 and the new gain of 0 is reached at the start of the following block. A jump straight
    // to 0 would be heard as a click.
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(ramp[i], 1.0f - i / 8.0f, 1e-6f) << i;
    std::vector<float> after = mixer.MixFloat(8);
    for (float v : after) EXPECT_EQ(v, 0.0f);
}

TEST(MixerTiming, LateStartBeginsInsideTheBlock)
{
    ManualClock clock;
    MixerScope mixer(AL_FORMAT_MONO_FLOAT32);
    std::vector<float> ones(4410 * 2, 1.0f);
    const ALuint b = mixer.Buffer(AL_FORMAT_MONO_FLOAT32, ones.data(), ALsizei(ones.size() * 4), 44100);
    const ALuint s = mixer.Source();
    alSourcei(s, AL_SOURCE_UNPANNED, 1);
    alSourcei(s, AL_BUFFER, ALint(b));
    // Both times are in microseconds. They are set after MixerScope is built, since its
    // constructor resets them to 0, and before alSourcePlay, so that the start falls 10 ms into
    // the block.
    g_MixerLastMixTime.store(1000000);
    g_AudioFrameTime.store(1010000);  // 10 ms after the last pass
    alSourcePlay(s);
    std::vector<float> out(1600);
    Mixer_MixUpdate(&mixer.device, out.data(), 1600);
    // The silent lead-in is 441 output frames, which is 10 ms counted at 44100 Hz, the buffer's
    // rate.
    EXPECT_EQ(out[440], 0.0f);
    EXPECT_EQ(out[441], 1.0f);
    Mixer_AdvanceSources(&mixer.device, 1600);
    ALint offset = 0;
    alGetSourcei(s, AL_SAMPLE_OFFSET, &offset);
    // 1600 - 441 device frames at 44100/48000.
    EXPECT_EQ(offset, int(uint64_t(1159) * Mixer_SourceStep(mixer.context->buffersFirst, 1.0f, 48000) >> 14));
}

TEST(MixerAdvance, LoopWrapsAndQueuePlaysThrough)
{
    MixerScope mixer(AL_FORMAT_MONO_FLOAT32);
    const float a[4] = {1, 2, 3, 4};
    const float c[2] = {5, 6};
    const ALuint ba = mixer.Buffer(AL_FORMAT_MONO_FLOAT32, a, sizeof a, 48000);
    const ALuint bc = mixer.Buffer(AL_FORMAT_MONO_FLOAT32, c, sizeof c, 48000);

    const ALuint looping = mixer.Source();
    alSourcei(looping, AL_SOURCE_UNPANNED, 1);
    alSourcei(looping, AL_BUFFER, ALint(ba));
    alSourcei(looping, AL_LOOPING, 1);
    alSourcePlay(looping);
    // Six frames from a buffer of four: the wrap happens inside the block and leaves no gap.
    std::vector<float> out = mixer.MixFloat(6);
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 4, 1, 2}));
    // Still looping, this source would otherwise be added into the blocks mixed below.
    alSourceStop(looping);

    const ALuint queued = mixer.Source();
    alSourcei(queued, AL_SOURCE_UNPANNED, 1);
    const ALuint ids[2] = {ba, bc};
    alSourceQueueBuffers(queued, 2, ids);
    alSourcePlay(queued);
    // The fifth frame already comes from the second buffer, so the first one counts as processed
    // while the source goes on playing.
    out = mixer.MixFloat(5);
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 4, 5}));
    ALint processed = 0;
    alGetSourcei(queued, AL_BUFFERS_PROCESSED, &processed);
    EXPECT_EQ(processed, 1);
    // One frame is left. The rest of the block is silence, and running out of queue stops the
    // source, marks both buffers processed and leaves it without a current buffer.
    out = mixer.MixFloat(4);
    EXPECT_EQ(out, (std::vector<float>{6, 0, 0, 0}));
    alGetSourcei(queued, AL_BUFFERS_PROCESSED, &processed);
    EXPECT_EQ(processed, 2);
    EXPECT_EQ(mixer.State(queued), AL_STOPPED);
    ALint hasBuffer = 1;
    alGetSourcei(queued, AL_BUFFER, &hasBuffer);
    EXPECT_EQ(hasBuffer, 0);
}

TEST(MixerMix, UnplayableFormatIsLoggedAndStillStops)
{
    ScopedConsoleCapture capture(g_pDebugConsole);
    MixerScope mixer;
    const double samples[4] = {};
    const ALuint b = mixer.Buffer(AL_FORMAT_MONO_DOUBLE_EXT, samples, sizeof samples, 48000);
    const ALuint s = mixer.PlayingSource(b);
    // The buffer holds four doubles, which can be uploaded but not mixed. Mixing 16 frames passes
    // its end, so the source must stop; if it did not advance, code waiting for the sound to
    // finish would wait forever.
    mixer.MixFloat(16);
    EXPECT_NE(capture.Text().find("no mixing function for 1 source channels 8 source bytes\n"), std::string::npos);
    EXPECT_EQ(mixer.State(s), AL_STOPPED);
}

TEST(MixerMix, MaskedSourceIsSilentButAdvances)
{
    MixerScope mixer(AL_FORMAT_MONO_FLOAT32);
    const float ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    const ALuint b = mixer.Buffer(AL_FORMAT_MONO_FLOAT32, ones, sizeof ones, 48000);
    const ALuint s = mixer.PlayingSource(b, true);
    // With mask 2 this listener doesn't hear the source, but its position still moves: 4 frames in
    // the first block, and the end at 8 in the second.
    alSourceListenerMask(s, 2);
    std::vector<float> out = mixer.MixFloat(4);
    for (float v : out) EXPECT_EQ(v, 0.0f);
    ALint offset = 0;
    alGetSourcei(s, AL_SAMPLE_OFFSET, &offset);
    EXPECT_EQ(offset, 4);
    mixer.MixFloat(4);
    EXPECT_EQ(mixer.State(s), AL_STOPPED);
}

TEST(MixerGains, AttenuationAndPanning)
{
    MixerScope mixer;
    MixerSource source;
    float gains[9];
    const float ahead = std::cos(3.14159265f / 4);
    source.position[2] = -2.0f;  // two units straight ahead (the listener looks down -z)
    Mixer_ComputeSourceGains(&source, mixer.context, &mixer.device, 1.0f, gains);
    // Distance 2 halves the level, and a sound dead ahead is shared at cos 45 degrees, so each
    // speaker gets about 0.354.
    EXPECT_NEAR(gains[0], 0.5f * ahead, 1e-4f);
    EXPECT_NEAR(gains[1], 0.5f * ahead, 1e-4f);

    source.position[2] = 0.0f;  // at the listener: ambient only
    Mixer_ComputeSourceGains(&source, mixer.context, &mixer.device, 1.0f, gains);
    EXPECT_NEAR(gains[0], 1.0f / std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(gains[1], 1.0f / std::sqrt(2.0f), 1e-5f);

    source.position[0] = 3.0f;  // to the right
    Mixer_ComputeSourceGains(&source, mixer.context, &mixer.device, 1.0f, gains);
    EXPECT_NEAR(gains[0], 0.0f, 1e-5f);
    EXPECT_NEAR(gains[1], 1.0f / 3.0f, 1e-5f);

    MixerSource unpanned;
    unpanned.unpanned = 1;
    unpanned.distanceModel = AL_NONE;
    unpanned.position[0] = 500.0f;
    // The gain passed in, 0.8, is first cut to this maximum of 0.6 and only then multiplied by the
    // listener's 0.5, giving 0.3. With the limit applied last, the result would be 0.4. The
    // distance of 500 plays no part under AL_NONE.
    unpanned.maxGain = 0.6f;
    mixer.context->listenerGain = 0.5f;
    Mixer_ComputeSourceGains(&unpanned, mixer.context, &mixer.device, 0.8f, gains);
    EXPECT_FLOAT_EQ(gains[0], 0.3f);
    EXPECT_FLOAT_EQ(gains[1], 0.3f);
    EXPECT_EQ(gains[2], 0.0f);
}

TEST(MixerGains, DistanceModels)
{
    MixerScope mixer;
    struct Case {
        ALenum model;
        float distance, reference, max, rolloff;
        // Clamped models first bring the distance into reference..max: inverse at 10 with max 4
        // gives 1/4, and linear at 500 gives 1 - 400 / 900 = 0.5556. Unclamped inverse can exceed
        // 1, as at 0.5, where it gives 2. An unknown model such as -1 attenuates nothing.
        float attenuation;
    } cases[] = {
        {AL_INVERSE_DISTANCE, 4, 1, 1000, 1, 0.25f},
        {AL_INVERSE_DISTANCE, 0.5f, 1, 1000, 1, 2.0f},
        {AL_INVERSE_DISTANCE_CLAMPED, 0.5f, 1, 1000, 1, 1.0f},
        {AL_INVERSE_DISTANCE_CLAMPED, 10, 1, 4, 1, 0.25f},
        {AL_LINEAR_DISTANCE, 50, 0, 100, 1, 0.5f},
        {AL_LINEAR_DISTANCE_CLAMPED, 500, 100, 1000, 1, 0.5555556f},
        {AL_LINEAR_DISTANCE_CLAMPED, 5000, 100, 1000, 1, 0.0f},
        {AL_EXPONENT_DISTANCE, 4, 1, 1000, 0.5f, 0.5f},
        {AL_EXPONENT_DISTANCE_CLAMPED, 16, 1, 4, 1, 0.25f},
        {AL_NONE, 10000, 1, 10, 1, 1.0f},
        {-1, 10000, 1, 10, 1, 1.0f},
    };
    for (const Case& c : cases) {
        MixerSource source;
        source.unpanned = 1;
        source.distanceModel = uint32_t(c.model);
        source.position[0] = c.distance;
        source.referenceDistance = c.reference;
        source.maxDistance = c.max;
        source.rolloffFactor = c.rolloff;
        // Raised so that the row expecting 2.0 is not cut off by the source's gain limit.
        source.maxGain = 10.0f;
        float gains[9];
        Mixer_ComputeSourceGains(&source, mixer.context, &mixer.device, 1.0f, gains);
        EXPECT_NEAR(gains[0], c.attenuation, 1e-5f) << std::hex << c.model << std::dec << " at " << c.distance;
    }
}

TEST(MixerAccumulate, StereoSpreadRows)
{
    struct Case {
        // Number of output channels. From six up, channels 2 and 3 take half of each side; a count
        // with no row of its own, such as 5, gets zero weights and so no sound from a stereo
        // source.
        int outputs;
        float left[8];
        float right[8];
    } cases[] = {
        {1, {0.5f}, {0.5f}},
        {2, {1, 0}, {0, 1}},
        {4, {1, 0, 1, 0}, {0, 1, 0, 1}},
        {6, {1, 0, 0.5f, 0.5f, 1, 0}, {0, 1, 0.5f, 0.5f, 0, 1}},
        {8, {1, 0, 0.5f, 0.5f, 1, 0, 1, 0}, {0, 1, 0.5f, 0.5f, 0, 1, 0, 1}},
        {5, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        for (int j = 0; j < c.outputs; ++j) {
            EXPECT_EQ(Mixer_StereoSpreadWeight(c.outputs, 0, j), c.left[j]) << c.outputs << " left " << j;
            EXPECT_EQ(Mixer_StereoSpreadWeight(c.outputs, 1, j), c.right[j]) << c.outputs << " right " << j;
        }
}
