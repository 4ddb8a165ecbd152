/*
 * Checks the audio builtins that need no playing sound: deprecated music calls, the debug overlay
 * switch, audio group queries and recording. One test calls them by name within a single audio
 * session and checks either the answer or the debug console, whose captured text keeps growing as
 * the test goes on.
 */
#include <gtest/gtest.h>

#include <string>

#include "AudioFixture.h"
#include "foundation/Shell_Services.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"

TEST(AudioBuiltins, DeprecatedMusicDebugAndRecordingWithoutAudio)
{
    BuiltinRegistryScope registry;
    AudioScope audio;
    FormSound sound;
    sound.name = "snd_a";
    sound.block = 0;
    ASSERT_TRUE(audio.Load({sound}, {AudioScope::ConstantWav(100)}));
    ScopedConsoleCapture console(g_pDebugConsole);

    // Every call logs its line; the one that answers answers 0.
    EXPECT_EQ(CallForReal("audio_music_is_playing", {}), 0.0);
    EXPECT_EQ(CallForReal("audio_music_is_playing", {}), 0.0);
    CallForReal("audio_play_music", {0, 1});
    const std::string text = console.Text();
    // The line is 46 characters long with its newline, so a first match exactly 46 before the last
    // one means two copies back to back. Had only one been logged, both searches would give the
    // same position and this would fail.
    EXPECT_EQ(text.find("audio_music_is_playing :: deprecated function\n"),
              text.rfind("audio_music_is_playing :: deprecated function\n") - 46);
    EXPECT_NE(text.find("audio_play_music :: deprecated function\n"), std::string::npos);

    // The overlay word is replaced whole: the frame-rate line goes too.
    const int32_t saved = g_DebugOverlayFlags;
    g_DebugOverlayFlags = kDebugOverlayShown;
    CallForReal("audio_debug", {1});
    EXPECT_EQ(g_DebugOverlayFlags, kDebugOverlayAudio);
    CallForReal("audio_debug", {0});
    EXPECT_EQ(g_DebugOverlayFlags, 0);
    // The flags are global, so the word found at the start goes back for later tests.
    g_DebugOverlayFlags = saved;

    EXPECT_EQ(CallForReal("audio_group_is_loaded", {0}), 1.0);
    RValue name = CallBuiltin("audio_group_name", {MakeReal(1)});
    EXPECT_STREQ(RValue_GetStringPtr(&name), "<undefined>");
    RValue_Release(&name);

    // With "-noaudio" only audio_stop_recording still speaks.
    Audio_SetNoAudio(true);
    CallForReal("audio_get_recorder_count", {});  // returns at once
    EXPECT_EQ(CallForReal("audio_stop_recording", {2}), -1.0);
    EXPECT_NE(console.Text().find("audio_stop_recording : recorder 2 is not currently recording\n"),
              std::string::npos);
}
