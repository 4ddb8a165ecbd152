/*
 * Drives the mixer's AL calls for sources, buffers, queues and errors, and pins down what they
 * accept, refuse or leave alone. Apart from the one test without a context, each test builds its
 * own MixerScope, so source ids start at 1 and no sound thread runs: playback moves only when the
 * test calls MixFloat. An error stays pending until alGetError reads it, which is why that call
 * follows the step being checked.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MixerFixture.h"

TEST(MixerErrors, PendingErrorIsReadOnce)
{
    MixerScope mixer;
    alListenerf(AL_GAIN, -1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST(MixerSources, GenerationWithoutContextDoesNothing)
{
    // No MixerScope here, so no context is current. The 77 is a marker: it must survive, because
    // the call may not write an id it did not create.
    ALuint id = 77;
    alGenSources(1, &id);
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST(MixerSources, DeletedRecordIsReusedWithItsIdAndDefaults)
{
    MixerScope mixer;
    ALuint ids[4];
    alGenSources(4, ids);
    EXPECT_EQ(ids[2], 3u);
    alSourcef(3, AL_GAIN, 0.25f);
    alSourcePlay(3);
    // Id 3 is freed while playing and with a changed gain. The next source must take over the id
    // but none of that state: it starts as AL_INITIAL with pitch 1. After that 1 to 4 are all in
    // use, so the following source gets 5.
    alDeleteSources(1, &ids[2]);
    const ALuint again = mixer.Source();
    EXPECT_EQ(again, 3u);
    EXPECT_EQ(mixer.State(again), AL_INITIAL);
    ALfloat pitch = 0;
    alGetSourcef(again, AL_PITCH, &pitch);
    EXPECT_EQ(pitch, 1.0f);
    EXPECT_EQ(mixer.Source(), 5u);
}

TEST(MixerSources, DeletingReleasesCurrentBufferAndQueue)
{
    MixerScope mixer;
    int16_t samples[4] = {};
    const ALuint a = mixer.Buffer(AL_FORMAT_MONO16, samples, sizeof samples, 48000);
    const ALuint b = mixer.Buffer(AL_FORMAT_MONO16, samples, sizeof samples, 48000);
    const ALuint source = mixer.Source();
    const ALuint queued[2] = {a, b};
    alSourceQueueBuffers(source, 2, queued);
    alSourcePlay(source);
    // The source is deleted in mid-play with both buffers queued. If it kept its hold on them,
    // deleting buffer a below would be refused and alIsBuffer would still answer 1.
    alDeleteSources(1, &source);
    // Neither buffer is held any more, and each can stand in a new queue.
    const ALuint other = mixer.Source();
    alSourceQueueBuffers(other, 1, &b);
    ALint count = 0;
    alGetSourcei(other, AL_BUFFERS_QUEUED, &count);
    EXPECT_EQ(count, 1);
    alDeleteBuffers(1, &a);
    EXPECT_EQ(alIsBuffer(a), 0);
}

TEST(MixerSources, FloatParameterRanges)
{
    MixerScope mixer;
    const ALuint s = mixer.Source();
    struct Case {
        ALenum param;
        float value;
        ALenum error;
        // The value read back afterwards. A refused value leaves the default in place, such as 360
        // for the outer cone angle, while a pitch of 0 is accepted but raised to 0.001, so a
        // playing source still moves forward.
        float stored;
    } cases[] = {
        {AL_PITCH, 0.0f, AL_NO_ERROR, 0.001f},
        {AL_PITCH, 2.0f, AL_NO_ERROR, 2.0f},
        {AL_MIN_GAIN, 1.5f, AL_INVALID_VALUE, 0.0f},
        {AL_MAX_GAIN, 0.5f, AL_NO_ERROR, 0.5f},
        {AL_CONE_OUTER_ANGLE, 361.0f, AL_INVALID_VALUE, 360.0f},
        {AL_REFERENCE_DISTANCE, std::nanf(""), AL_INVALID_VALUE, 1.0f},
        {AL_ROLLOFF_FACTOR, -0.5f, AL_INVALID_VALUE, 1.0f},
    };
    for (const Case& c : cases) {
        alSourcef(s, c.param, c.value);
        EXPECT_EQ(alGetError(), c.error) << std::hex << c.param << " " << c.value;
        float out = -1;
        alGetSourcef(s, c.param, &out);
        EXPECT_FLOAT_EQ(out, c.stored) << std::hex << c.param;
    }
    alSourcef(s, AL_GAIN, -1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alSourcef(s, 0x1234, 1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
}

TEST(MixerSources, IntegerParametersAndQueries)
{
    MixerScope mixer;
    const ALuint s = mixer.Source();
    // Looping is a flag: 1 is accepted elsewhere in these tests, 2 is refused rather than taken as
    // true.
    alSourcei(s, AL_LOOPING, 2);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    ALint value = 0;
    alGetSourcei(s, AL_MAX_DISTANCE, &value);
    // Read as an integer, the untouched maximum distance comes back as INT32_MIN, so callers can't
    // use this query to learn the distance.
    EXPECT_EQ(value, INT32_MIN);
    alGetSourcei(s, AL_PITCH, &value);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    alGetSourcei(s, AL_SOURCE_STATE, nullptr);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alGetSourcei(999, AL_SOURCE_STATE, &value);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);
    alSourcePlay(999);  // unknown ids are ignored by setters
    EXPECT_EQ(alGetError(), AL_NO_ERROR);

    int16_t samples[8] = {};
    const ALuint b = mixer.Buffer(AL_FORMAT_MONO16, samples, sizeof samples, 48000);
    alSourcei(s, AL_BUFFER, ALint(b));
    alGetSourcei(s, AL_BUFFER, &value);
    EXPECT_EQ(value, 1);  // presence, not the id
    alSourcePlay(s);
    // A playing source keeps its buffer: detaching it is an error until the source is stopped.
    alSourcei(s, AL_BUFFER, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
}

TEST(MixerSources, AppliedGainFollowsTheMix)
{
    MixerScope mixer;
    int16_t samples[4800] = {};
    const ALuint b = mixer.Buffer(AL_FORMAT_MONO16, samples, sizeof samples, 48000);
    const ALuint s = mixer.PlayingSource(b);
    // Reading AL_GAIN gives the gain last applied, not the one last set. The 0.5 set after the
    // start therefore shows up only once a block has been mixed.
    alSourcef(s, AL_GAIN, 0.5f);
    float gain = 0;
    alGetSourcef(s, AL_GAIN, &gain);
    EXPECT_EQ(gain, 1.0f);
    mixer.MixFloat(16);
    alGetSourcef(s, AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.5f);
}

TEST(MixerSources, PauseKeepsPositionStopRestarts)
{
    MixerScope mixer;
    int16_t samples[4800] = {};
    const ALuint b = mixer.Buffer(AL_FORMAT_MONO16, samples, sizeof samples, 48000);
    const ALuint s = mixer.PlayingSource(b);
    // Buffer and device both run at 48000 Hz, so 100 mixed frames move the position by exactly 100
    // samples.
    mixer.MixFloat(100);
    alSourceStop(s);
    // Stopping does not rewind by itself. Pausing the stopped source makes the next play resume at
    // 100, whereas playing straight from the stopped state, as below, starts again at 0.
    alSourcePause(s);
    alSourcePlay(s);
    ALint offset = 0;
    alGetSourcei(s, AL_SAMPLE_OFFSET, &offset);
    EXPECT_EQ(offset, 100);
    alSourceStop(s);
    alSourcePlay(s);
    alGetSourcei(s, AL_SAMPLE_OFFSET, &offset);
    EXPECT_EQ(offset, 0);
}

TEST(MixerSources, OffsetsPastTheEndAreClamped)
{
    MixerScope mixer;
    int16_t samples[100] = {};
    const ALuint b = mixer.Buffer(AL_FORMAT_MONO16, samples, sizeof samples, 1000);
    const ALuint s = mixer.PlayingSource(b);
    alSourcePause(s);
    // 5 s at 1000 Hz would be frame 5000 of a buffer with 100, so the offset lands on the last
    // frame, 99. The sample offset of 1e9 is clamped the same way.
    alSourcef(s, AL_SEC_OFFSET, 5.0f);
    ALint offset = 0;
    alGetSourcei(s, AL_SAMPLE_OFFSET, &offset);
    EXPECT_EQ(offset, 99);
    alSourcef(s, AL_SAMPLE_OFFSET, 1e9f);
    alGetSourcei(s, AL_SAMPLE_OFFSET, &offset);
    EXPECT_EQ(offset, 99);
    alSourcePlay(s);
    mixer.MixFloat(64);  // reads only the last frame, then stops
    EXPECT_EQ(mixer.State(s), AL_STOPPED);
}

TEST(MixerQueue, StopMarksAllProcessedAndUnqueueChecksCount)
{
    MixerScope mixer;
    int16_t samples[16] = {};
    ALuint b[3];
    for (ALuint& id : b) id = mixer.Buffer(AL_FORMAT_MONO16, samples, sizeof samples, 48000);
    const ALuint s = mixer.Source();
    // Id 0 and the unknown 9999 are skipped without an error, which leaves three buffers queued in
    // their given order.
    const ALuint withUnknown[5] = {0, b[0], 9999, b[1], b[2]};
    alSourceQueueBuffers(s, 5, withUnknown);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    // Only processed buffers can be taken off the queue. The source never played, so it is the
    // stop that makes all three count as processed.
    alSourceStop(s);
    ALuint out[4] = {};
    // Asking for four when three are ready fails as a whole: nothing is removed, and the queue
    // still holds three for the next call.
    alSourceUnqueueBuffers(s, 4, out);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    ALint queued = 0;
    alGetSourcei(s, AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, 3);
    alSourceUnqueueBuffers(s, 3, out);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(out[0], b[0]);
    EXPECT_EQ(out[2], b[2]);
}

TEST(MixerBuffers, DataChecksAndQueries)
{
    MixerScope mixer;
    uint8_t bytes[64] = {};
    ALuint id = 0;
    alGenBuffers(1, &id);
    struct Case {
        ALenum format;
        ALsizei size;
        ALenum error;
    } cases[] = {
        {AL_FORMAT_STEREO16, 6, AL_INVALID_VALUE},
        {AL_FORMAT_STEREO16, 0, AL_INVALID_VALUE},
        {AL_FORMAT_QUAD16, 8, AL_INVALID_ENUM},
        {AL_FORMAT_STEREO_DOUBLE_EXT, 32, AL_NO_ERROR},
    };
    for (const Case& c : cases) {
        alBufferData(id, c.format, bytes, c.size, 44100);
        EXPECT_EQ(alGetError(), c.error) << std::hex << c.format << " " << c.size;
    }
    ALint bits = 0;
    alGetBufferi(id, AL_BITS, &bits);
    // The last row is the only upload that succeeded, so the buffer reports the 64 bits of a
    // double.
    EXPECT_EQ(bits, 64);
    alBufferData(0, AL_FORMAT_MONO8, bytes, 1, 1);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);
    EXPECT_EQ(alIsBuffer(0), 0);
    alDeleteBuffers(1, &id);
    ALuint next = 0;
    alGenBuffers(1, &next);
    EXPECT_EQ(next, id + 1);  // ids are never reused
}

TEST(MixerBuffers, HeldBufferIsNotDeleted)
{
    MixerScope mixer;
    int16_t samples[4] = {};
    const ALuint b = mixer.Buffer(AL_FORMAT_MONO16, samples, sizeof samples, 48000);
    const ALuint s = mixer.Source();
    alSourcei(s, AL_BUFFER, ALint(b));
    // The source still holds the buffer, so this delete has no effect. Once buffer 0 detaches it,
    // the same call works.
    alDeleteBuffers(1, &b);
    EXPECT_EQ(alIsBuffer(b), 1);
    alSourcei(s, AL_BUFFER, 0);
    alDeleteBuffers(1, &b);
    EXPECT_EQ(alIsBuffer(b), 0);
}
