/*
 * Runs the engine's sound, voice, gain, pitch and track calls against game data built in memory,
 * and compares the results with the mixer's own state and output. A sound id names the asset and
 * can reach the voices playing it, while a play answers with a voice id that names one playing
 * instance. Most tests load two sounds first, then step time by hand: MixFloat advances playback,
 * and Audio_Tick advances fades and the release of stopped voices. One test mixes on a second
 * thread instead, to catch ordering faults between engine calls.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>

#include "AudioFixture.h"
#include "support/CaptureConsole.h"

namespace {

// The second sound is a copy of the first, so it differs in name, file, volume and block alone.
// Its volume of 0.5 shows up in the gain and mix checks.
std::vector<FormSound> TwoSounds()
{
    FormSound a;
    a.name = "snd_thrust";
    a.fileName = "thrust.wav";
    a.block = 0;
    FormSound b = a;
    b.name = "snd_beep";
    b.fileName = "beep.wav";
    b.volume = 0.5f;
    b.block = 1;
    return {a, b};
}

// The samples are 0.5 and 0.25 of full scale, since 16384 / 32768 = 0.5. The second block has 4800
// frames, which is 0.1 seconds at 48000 per second.
std::vector<std::vector<uint8_t>> TwoBlocks()
{
    return {AudioScope::ConstantWav(16384), AudioScope::ConstantWav(8192, 4800)};
}

} // namespace

TEST(AudioEngine, ReadsSoundsAndPlaysThem)
{
    AudioScope audio;
    ASSERT_TRUE(audio.Load(TwoSounds(), TwoBlocks()));
    EXPECT_EQ(Audio_FindByName("snd_beep"), 1);
    EXPECT_STREQ(Audio_GetName(0), "snd_thrust");
    EXPECT_FLOAT_EQ(Audio_GetGain(1), 0.5f);
    EXPECT_NEAR(Audio_GetSoundLength(1), 0.1f, 1e-6f);

    const int32_t first = Audio_PlaySound(0, 1.0f, 0);
    EXPECT_EQ(first, kAudioVoiceBase + 1);
    EXPECT_EQ(Audio_PlaySound(1, 1.0f, 0), kAudioVoiceBase + 2);
    EXPECT_TRUE(Audio_IsPlaying(first));
    EXPECT_TRUE(Audio_IsPlaying(0));
    EXPECT_TRUE(Audio_Exists(first));

    // A plain play sits at the listener: both speakers get the ambient share.
    std::vector<float> out = audio.mixer.MixFloat(4);
    // Both voices add up: 0.5 at full volume plus 0.25 at volume 0.5 gives 0.625, and the division
    // by the square root of two leaves about 0.442 in each speaker.
    const float expected = (0.5f + 0.25f * 0.5f) / std::sqrt(2.0f);
    EXPECT_NEAR(out[0], expected, 1e-4f);
    EXPECT_NEAR(out[1], expected, 1e-4f);
}

TEST(AudioEngine, MissingSoundsAndNoAudio)
{
    ScopedConsoleCapture capture(g_pDebugConsole);
    AudioScope audio;
    ASSERT_TRUE(audio.Load(TwoSounds(), TwoBlocks()));
    // A failed play answers -1, never an id that names sound 0.
    EXPECT_EQ(Audio_PlaySound(7, 1.0f, 0), -1);
    EXPECT_EQ(Audio_PlaySoundAt(7, 0, 0, 0, 1, 10, 1, 0, 1.0f), -1);
    EXPECT_NE(capture.Text().find("Error: no sound exists for soundid 7\n"), std::string::npos);
    // Two sounds are loaded, so 0 exists and 2 does not. The ids listed from 200000 to 399999
    // count as existing although the test created nothing there, while a voice id has to belong to
    // a voice that was really handed out.
    struct Case {
        int32_t id;
        bool exists;
    } cases[] = {{0, true},       {2, false},      {-1, false},     {100000, false},
                 {199999, false}, {200000, true},  {250000, true},  {300005, true},
                 {399999, true},  {kAudioVoiceBase + 50, false}};
    for (const Case& c : cases) EXPECT_EQ(Audio_Exists(c.id), c.exists) << c.id;
    EXPECT_EQ(Audio_GetType(kAudioVoiceBase + 1), -1);

    // With audio switched off even a loaded sound stops existing, so callers see the same answer
    // as for a bad id.
    Audio_SetNoAudio(true);
    EXPECT_EQ(Audio_PlaySound(0, 1.0f, 0), -1);
    EXPECT_FALSE(Audio_Exists(0));
}

TEST(AudioEngine, SoftStopSilencesAtOnceAndFreesTwoFramesLater)
{
    AudioScope audio;
    ASSERT_TRUE(audio.Load(TwoSounds(), TwoBlocks()));
    const int32_t voice = Audio_PlaySound(0, 1.0f, 1);
    // The record is fetched while the voice can still be looked up. After the stop the id finds
    // nothing, and the pointer is the one way left to watch the slot being released.
    CAudioVoice* record = Audio_FindVoice(voice);
    ASSERT_NE(record, nullptr);
    Audio_StopSound(0);
    EXPECT_FALSE(Audio_IsPlaying(voice));
    EXPECT_EQ(audio.SourceOf(voice), nullptr);  // no longer found as a live voice
    const uint32_t source = Audio_VoiceSource(record);
    // The first tick leaves the record active and the second frees it. A slot reused sooner would
    // cut off this two-frame delay.
    Audio_Tick();
    EXPECT_TRUE(record->active);
    Audio_Tick();
    EXPECT_FALSE(record->active);
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
}

TEST(AudioEngine, StealsTheLowestPriorityBelowTheRequest)
{
    AudioScope audio;
    ASSERT_TRUE(audio.Load(TwoSounds(), TwoBlocks()));
    Audio_SetChannelCount(4);
    EXPECT_EQ(g_AudioSettings.sourceCount, 4);
    // These four voices fill the four sources, so a further play must steal one or fail. A request
    // at 2 is refused because a tie does not steal; a request at 3 takes the earlier voice at 2.
    const float priorities[4] = {5, 2, 2, 7};
    int32_t ids[4];
    for (int i = 0; i < 4; ++i) ids[i] = Audio_PlaySound(0, priorities[i], 1);
    EXPECT_EQ(Audio_PlaySound(0, 2.0f, 1), -1);  // nothing strictly below 2
    const int32_t stolen = Audio_PlaySound(0, 3.0f, 1);
    EXPECT_GT(stolen, ids[3]);
    EXPECT_FALSE(Audio_IsPlaying(ids[1]));  // the earlier of the two at 2
    EXPECT_TRUE(Audio_IsPlaying(ids[2]));
    // This voice has priority 7, the highest here, yet once it is stopped even a request at 0.5
    // can take its source.
    Audio_StopSound(ids[3]);  // soft-stopped voices go first
    EXPECT_NE(Audio_PlaySound(0, 0.5f, 1), -1);
}

TEST(AudioEngine, ChannelCountAddsItsRemainderByFourAndIsBounded)
{
    AudioScope audio;
    ASSERT_TRUE(audio.Load(TwoSounds(), TwoBlocks()));
    // The count becomes n + n % 4, held between 4 and kAudioMaxSources. So 7 gives 7 + 3 = 10, 5
    // gives 5 + 1 = 6, and 1 gives 2, which is raised to 4.
    struct Case {
        int32_t asked, sources;
    } cases[] = {{1, 4},  {2, 4}, {3, 6},  {4, 4},
                 {5, 6},  {6, 8}, {7, 10}, {8, 8},
                 {1023, kAudioMaxSources}, {1000000, kAudioMaxSources}, {-5, 4}};
    for (const Case& c : cases) {
        Audio_SetChannelCount(c.asked);
        EXPECT_EQ(g_AudioSettings.sourceCount, c.sources) << c.asked;
    }
    const int32_t voice = Audio_PlaySound(0, 1.0f, 1);
    Audio_SetChannelCount(4);  // the current count changes nothing and stops nothing
    EXPECT_TRUE(Audio_IsPlaying(voice));
}

TEST(AudioEngine, PauseAndResume)
{
    AudioScope audio;
    ASSERT_TRUE(audio.Load(TwoSounds(), TwoBlocks()));
    const int32_t voice = Audio_PlaySound(0, 1.0f, 0);
    // Pausing by sound id reaches the voice that plays it, and the same id later reports whether a
    // voice is still paused.
    Audio_PauseSound(0);
    EXPECT_TRUE(Audio_IsPaused(voice));
    EXPECT_TRUE(Audio_IsPlaying(voice));  // a paused voice counts as playing
    audio.mixer.MixFloat(100);
    Audio_ResumeAll();
    EXPECT_FALSE(Audio_IsPaused(0));
}

TEST(AudioChunks, OffsetsAndIndicesAreChecked)
{
    ScopedConsoleCapture capture(g_pDebugConsole);
    AudioScope audio;
    std::vector<FormSound> sounds = TwoSounds();
    sounds[1].block = 9;  // past the block list
    ASSERT_TRUE(audio.Load(sounds, TwoBlocks()));
    EXPECT_NE(capture.Text().find("AUDO: sound block 9 is not in the chunk"), std::string::npos);
    EXPECT_EQ(Audio_GetSoundLength(1), -1.0f);
    EXPECT_NE(Audio_PlaySound(1, 1.0f, 0), -1);  // a voice id, but nothing starts
    EXPECT_FALSE(Audio_IsPlaying(1));

    // A block whose length runs past the file is refused; so is an entry
    // table that does not fit the chunk.
    AudioScope again;
    std::vector<std::vector<uint8_t>> blocks = TwoBlocks();
    ASSERT_TRUE(again.Load(TwoSounds(), blocks));
    FormWriter form;
    const size_t audo = form.AddAUDO(blocks).Index();
    std::vector<uint8_t> data = form.Finish();
    // The chunk has 8 bytes of header, then a 4-byte count and two 4-byte offsets. Adding 8 + 12
    // therefore lands on the length field of the first block.
    const size_t firstBlock = form.ChunkStart(audo) + 8 + 12;
    // The value is still positive as a signed 32-bit number, so a check for negative lengths alone
    // would let it through.
    const uint32_t huge = 0x7FFFFFF0u;
    std::memcpy(data.data() + firstBlock, &huge, 4);
    // The readers below point into this buffer, so the changed bytes have to be in place before
    // they are made.
    again.data = data;
    ByteReader whole(again.data.data(), again.data.size(), "FORM");
    ByteReader body = again.Body(whole, form.ChunkStart(audo), "AUDO");
    // One refused block does not fail the chunk: the call still succeeds and reports the bad block
    // on the console.
    EXPECT_TRUE(Audio_WAVs(body, again.data.data(), again.data.size(), 0));
    EXPECT_NE(capture.Text().find("AUDO: sound block 0 lies outside its file"), std::string::npos);

    // The count says 200 entries, but four bytes follow it, so the table cannot fit and loading
    // must fail before reading past the end.
    const uint8_t truncated[8] = {200, 0, 0, 0, 4, 0, 0, 0};
    ByteReader shortBody(truncated, sizeof truncated, "SOND");
    EXPECT_FALSE(Audio_Load(shortBody));
}

TEST(AudioGain, FadeFrames)
{
    // The expected counts match whole milliseconds per frame: at 60 per second 1000 / 60 is 16,
    // and 1000 / 16 gives 62 frames, not 60. At 2000 per second the frame time would round to 0
    // and counts as 1 ms, giving 500. A zero rate, a zero time or a fade shorter than a frame
    // gives one frame.
    struct Case {
        int32_t ms, fps, frames;
    } cases[] = {{1000, 60, 62}, {10, 60, 1}, {1000, 30, 30}, {500, 2000, 500}, {1000, 0, 1}, {0, 60, 1}};
    for (const Case& c : cases) EXPECT_EQ(Audio_FadeFrames(c.ms, c.fps), c.frames) << c.ms << "ms at " << c.fps;
}

TEST(AudioGain, SoundFadeStopsAtOneAndInstantGainMayExceedIt)
{
    AudioScope audio;
    ASSERT_TRUE(audio.Load(TwoSounds(), TwoBlocks()));
    Audio_SetGain(0, 2.0f, 0);
    EXPECT_EQ(Audio_GetGain(0), 2.0f);
    Audio_SetGain(0, -1.0f, 0);
    EXPECT_EQ(Audio_GetGain(0), 0.0f);

    Audio_SetGain(1, 2.0f, 1000);  // 30 frames without a room
    const int32_t voice = Audio_PlaySound(1, 1.0f, 1);
    // Forty ticks run well past the 30-frame fade, so a fade that did not stop at its end would
    // show here. The target of 2 is held at 1, and the voice's source receives that same gain.
    for (int i = 0; i < 40; ++i) Audio_Tick();
    EXPECT_EQ(Audio_GetGain(1), 1.0f);
    audio.mixer.MixFloat(8);
    float sent = 0;
    alGetSourcef(Audio_VoiceSource(Audio_FindVoice(voice)), AL_GAIN, &sent);
    EXPECT_EQ(sent, 1.0f);
}

TEST(AudioGain, VoiceFadeTouchesOnlyThatVoice)
{
    AudioScope audio;
    ASSERT_TRUE(audio.Load(TwoSounds(), TwoBlocks()));
    const int32_t a = Audio_PlaySound(0, 1.0f, 1);
    const int32_t b = Audio_PlaySound(0, 1.0f, 1);
    Audio_SetGain(a, 0.0f, 100);  // 3 frames at 30 per second
    for (int i = 0; i < 3; ++i) Audio_Tick();
    EXPECT_NEAR(Audio_GetGain(a), 0.0f, 1e-6f);
    EXPECT_EQ(Audio_GetGain(b), 1.0f);
}

TEST(AudioPitch, ClampsAndEmitterPitch)
{
    AudioScope audio;
    ASSERT_TRUE(audio.Load(TwoSounds(), TwoBlocks()));
    // The order of the rows matters: the last one asks for a value that is not a number and
    // expects the 1.5 stored by the row before it. The 1.5 also carries over to the emitter checks
    // below.
    struct Case {
        float asked, stored;
    } cases[] = {{0.0f, 0.0039f}, {1000.0f, 256.0f}, {1.5f, 1.5f}, {std::nanf(""), 1.5f}};
    for (const Case& c : cases) {
        Audio_SetPitch(0, c.asked);
        EXPECT_FLOAT_EQ(Audio_GetPitch(0), c.stored) << c.asked;
    }
    const int32_t emitter = Audio_CreateEmitter();
    Audio_SetEmitterPitch(emitter, 2.0f);
    // The source gets the sound's pitch times the emitter's, 1.5 * 2 = 3. Changing the sound to
    // 1.25 updates the voice already playing to 2.5.
    const int32_t voice = Audio_PlaySoundOn(emitter, 0, 1, 1.0f);
    const uint32_t source = Audio_VoiceSource(Audio_FindVoice(voice));
    float pitch = 0;
    alGetSourcef(source, AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 3.0f);
    Audio_SetPitch(0, 1.25f);
    alGetSourcef(source, AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 2.5f);
    Audio_SetPitch(voice, 0.75f);  // a voice's own pitch leaves out the emitter's
    alGetSourcef(source, AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 0.75f);
    Audio_SetPitch(voice, std::nanf(""));  // not a pitch: the voice keeps its own
    alGetSourcef(source, AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 0.75f);
    EXPECT_FLOAT_EQ(Audio_GetPitch(voice), 0.75f);
}

TEST(AudioTrack, StartPositionAndLength)
{
    AudioScope audio;
    ASSERT_TRUE(audio.Load(TwoSounds(), TwoBlocks()));
    // A start position past the end is ignored rather than clamped, so the position stays at 0.
    Audio_SetTrackPos(0, 5.0f);  // past the one-second sound
    EXPECT_EQ(Audio_GetTrackPos(0), 0.0f);
    Audio_SetTrackPos(0, 0.5f);
    EXPECT_EQ(Audio_GetTrackPos(0), 0.5f);
    const int32_t voice = Audio_PlaySound(0, 1.0f, 0);
    EXPECT_NEAR(Audio_GetTrackPos(voice), 0.5f, 1e-4f);  // the next plays start there
    Audio_SetTrackPos(voice, 0.25f);
    EXPECT_NEAR(Audio_GetTrackPos(voice), 0.25f, 1e-4f);
    EXPECT_EQ(Audio_GetTrackPos(0), 0.5f);  // a sound id gives the start position

    ScopedConsoleCapture capture(g_pDebugConsole);
    Audio_SetTrackPos(kAudioPlayQueueBase, 1.0f);
    EXPECT_NE(capture.Text().find("not supported on sound queues."), std::string::npos);
}

TEST(AudioTrack, AMixingThreadNeverHearsWhatLiesBeforeTheStartPosition)
{
    AudioScope audio;
    // Loud for its first half second, silent after it.
    std::vector<uint8_t> samples(48000 * 2, 0);
    // Setting the high byte of each little-endian 16-bit sample to 0x70 gives 28672, about 0.875
    // of full scale. The loop covers 48000 bytes, which is 24000 frames or half a second.
    for (size_t i = 0; i < samples.size() / 2; i += 2) samples[i + 1] = 0x70;
    ASSERT_TRUE(audio.Load(TwoSounds(), {Wav_Image(samples, 1, 16, 48000), TwoBlocks()[1]}));
    Audio_SetTrackPos(0, 0.5f);

    // A mixing thread as the device runs one: any pass may fall between two
    // of the engine's calls.
    std::atomic<bool> done{false}, heard{false};
    // If a play started its source before moving it to the start position, a pass falling between
    // the two steps would mix the loud half. The samples after 0.5 seconds are zero, so anything
    // above 0.01 proves that happened.
    std::thread mixer([&] {
        std::vector<float> out(64 * 2);
        while (!done.load()) {
            Mixer_MixUpdate(&audio.mixer.device, out.data(), 64);
            Mixer_AdvanceSources(&audio.mixer.device, 64);
            for (float v : out)
                if (std::fabs(v) > 0.01f) heard.store(true);
        }
    });
    // The gap between two calls is tiny, so the play is repeated many times to give the mixer a
    // chance to hit it. The loop ends early once something was heard.
    for (int i = 0; i < 20000 && !heard.load(); ++i) {
        Audio_PlaySound(0, 1.0f, 0);
        Audio_StopAll(true);
    }
    // The thread uses the mixer and the locals above, so it must be told to end and be joined
    // before they go out of scope.
    done.store(true);
    mixer.join();
    EXPECT_FALSE(heard.load());
}

TEST(AudioMaster, OnlyListenerZero)
{
    AudioScope audio;
    ASSERT_TRUE(audio.Load(TwoSounds(), TwoBlocks()));
    // Index 1 is not a listener: setting it changes nothing and reading it gives 0. For index 0 a
    // negative gain becomes 0 and reaches the mixer context without a tick.
    Audio_SetMasterGain(1, 0.5f);
    EXPECT_EQ(Audio_GetMasterGain(1), 0.0f);
    EXPECT_EQ(Audio_GetMasterGain(0), 1.0f);
    Audio_SetMasterGain(0, -2.0f);
    EXPECT_EQ(Audio_GetMasterGain(0), 0.0f);
    EXPECT_EQ(audio.mixer.context->listenerGain, 0.0f);
}
