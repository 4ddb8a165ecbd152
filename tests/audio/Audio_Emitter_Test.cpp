/*
 * Exercises emitters, distance falloff and the listener by playing a constant sample through a
 * mixer that renders on demand, then checking ids, console text, emitter slots and output samples.
 * Each test loads its own AudioScope before anything plays. Mixing moves playback on, while
 * Audio_Tick lets the engine notice ended voices and send the listener, so the order of the two
 * decides what a check sees.
 */
#include <gtest/gtest.h>

#include <string>

#include "AudioFixture.h"
#include "data/Ds_Map.h"
#include "support/CaptureConsole.h"

namespace {

std::vector<FormSound> OneSound()
{
    FormSound s;
    s.name = "snd_engine";
    s.fileName = "engine.wav";
    s.block = 0;
    return {s};
}

// The mixed output is interleaved, so index 0 is the left sample of the first frame; index 1 would
// be the right.
float LeftOut(AudioScope& audio)
{
    return audio.mixer.MixFloat(4)[0];
}

} // namespace

TEST(AudioEmitters, NumberingGrowthAndReuse)
{
    AudioScope audio;
    ASSERT_TRUE(audio.Load(OneSound(), {AudioScope::ConstantWav(16384)}));
    // Ids count up from 0, so 3 is in use when it is freed below, and the next create must fill
    // that gap rather than answer 9.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Audio_CreateEmitter(), i);
    Audio_FreeEmitter(3);
    EXPECT_FALSE(Audio_EmitterExists(3));
    EXPECT_EQ(Audio_CreateEmitter(), 3);

    Audio_SetEmitterGain(3, -1.0f);
    Audio_SetEmitterPitch(3, -1.0f);
    EXPECT_EQ(Audio_GetEmitterGain(3), 1.0f);
    EXPECT_EQ(Audio_GetEmitterPitch(3), 1.0f);
}

TEST(AudioEmitters, PlayOnInactiveOrUnknownEmitter)
{
    ScopedConsoleCapture capture(g_pDebugConsole);
    AudioScope audio;
    ASSERT_TRUE(audio.Load(OneSound(), {AudioScope::ConstantWav(16384)}));
    const int32_t e = Audio_CreateEmitter();
    Audio_FreeEmitter(e);
    EXPECT_EQ(Audio_PlaySoundOn(e, 0, 0, 1.0f), -1);
    EXPECT_NE(capture.Text().find("Attempting to play sound on inactive emitter 0"), std::string::npos);
    // The size is kept because an id that was never created must fail without adding console text,
    // unlike the freed emitter above.
    const size_t before = capture.Text().size();
    EXPECT_EQ(Audio_PlaySoundOn(50, 0, 0, 1.0f), -1);
    EXPECT_EQ(capture.Text().size(), before);
}

TEST(AudioEmitters, FreedEmitterVoiceIsDroppedAndSlotReused)
{
    AudioScope audio;
    // The sound is 480 frames long, so one pass of 480 frames plays it to its end.
    ASSERT_TRUE(audio.Load(OneSound(), {AudioScope::ConstantWav(16384, 480)}));
    const int32_t e = Audio_CreateEmitter();
    const int32_t first = Audio_PlaySoundOn(e, 0, 0, 1.0f);
    ASSERT_GT(first, 0);
    audio.mixer.MixFloat(480);  // the sound ends
    // Without this tick the emitter would not yet have let go of the ended voice. The slot is set
    // to null rather than erased, so the next play fills index 0 and the list stays at one entry.
    Audio_Tick();
    EXPECT_EQ(Audio_GetEmitter(e)->voices[0], nullptr);
    const int32_t second = Audio_PlaySoundOn(e, 0, 0, 1.0f);
    EXPECT_EQ(Audio_GetEmitter(e)->voices.size(), 1u);
    EXPECT_EQ(Audio_GetEmitter(e)->voices[0], Audio_FindVoice(second));
}

TEST(AudioFalloff, NoneUntilSetThenLinearClamped)
{
    AudioScope audio;
    ASSERT_TRUE(audio.Load(OneSound(), {AudioScope::ConstantWav(16384)}));
    // The source is at 10000, far past the maximum distance of 1000, yet 16384 / 32768 = 0.5
    // arrives in full because no falloff model has been set.
    const int32_t far = Audio_PlaySoundAt(0, 10000, 0, 0, 100, 1000, 1, 1, 1.0f);
    ASSERT_GT(far, 0);
    Audio_Tick();  // sends the listener, which looks down +z: +x is on its left
    EXPECT_NEAR(LeftOut(audio), 0.5f, 1e-4f);
    // The first voice must be gone, or its 0.5 would still be in the mix checked for silence
    // below.
    Audio_StopAll(true);

    // Model 4 is the clamped linear one. Distance 1500 is clamped to 1000, so the gain is 1 -
    // (1000 - 100) / (1000 - 100) = 0.
    Audio_SetFalloffModel(4);
    const int32_t silent = Audio_PlaySoundAt(0, 1500, 0, 0, 100, 1000, 1, 1, 1.0f);
    ASSERT_GT(silent, 0);
    Audio_Tick();
    std::vector<float> out = audio.mixer.MixFloat(4);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
}

TEST(AudioFalloff, UnknownModelIsLoggedAndUsedAsNone)
{
    ScopedConsoleCapture capture(g_pDebugConsole);
    AudioScope audio;
    ASSERT_TRUE(audio.Load(OneSound(), {AudioScope::ConstantWav(16384)}));
    Audio_SetFalloffModel(7);
    EXPECT_NE(capture.Text().find("Attempting to set audio falloff to unknown model"), std::string::npos);
    // The unknown model is reported a second time when a positioned sound is played, with a
    // different message from the one given when it was set.
    Audio_PlaySoundAt(0, 5000, 0, 0, 1, 10, 1, 1, 1.0f);
    EXPECT_NE(capture.Text().find("Audio falloff is an unknown model"), std::string::npos);
    struct Case {
        int32_t model, mixer;
    } cases[] = {{0, AL_NONE}, {1, AL_INVERSE_DISTANCE}, {4, AL_LINEAR_DISTANCE_CLAMPED},
                 {6, AL_EXPONENT_DISTANCE_CLAMPED}, {-1, -1}};
    for (const Case& c : cases) {
        Audio_SetFalloffModel(c.model);
        EXPECT_EQ(Audio_GetFalloffModel(), c.mixer) << c.model;
    }
}

TEST(AudioListener, OnlyIndexZeroAndItsMaps)
{
    AudioScope audio;
    ASSERT_TRUE(audio.Load(OneSound(), {AudioScope::ConstantWav(16384)}));
    EXPECT_EQ(Audio_GetListenerData(1), -1);
    Audio_SetListenerPosition(1, 5, 5, 5);
    Audio_SetListenerPosition(0, 1, 2, 3);
    const int32_t data = Audio_GetListenerData(0);
    ASSERT_GE(data, 0);
    EXPECT_NE(DsMap_FromIndex(data), nullptr);
    const int32_t info = Audio_GetListenerInfo(0);
    EXPECT_NE(DsMap_FromIndex(info), nullptr);
    // Both calls hand over a map that the caller has to destroy.
    DsMap_DestroyIndex(data);
    DsMap_DestroyIndex(info);
    Audio_Tick();
    EXPECT_EQ(audio.mixer.context->listenerPosition[2], 3.0f);
    EXPECT_EQ(audio.mixer.context->listenerAt[2], 1.0f);
}

TEST(AudioListener, VoiceMaskSilencesButKeepsItMoving)
{
    AudioScope audio;
    ASSERT_TRUE(audio.Load(OneSound(), {AudioScope::ConstantWav(16384)}));
    const int32_t voice = Audio_PlaySound(0, 1.0f, 0);
    // The mask is set on the voice alone: sound id 0 still reads 1 afterwards. The voice goes
    // silent but keeps its place in time, so its track position has moved after eight frames.
    Audio_SetVoiceListenerMask(voice, 2);
    EXPECT_EQ(Audio_GetVoiceListenerMask(voice), 2u);
    EXPECT_EQ(Audio_GetVoiceListenerMask(0), 1u);
    std::vector<float> out = audio.mixer.MixFloat(8);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_GT(Audio_GetTrackPos(voice), 0.0f);
}
