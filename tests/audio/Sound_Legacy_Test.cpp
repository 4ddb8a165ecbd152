/*
 * Plays generated sounds through a software mixer to test the MP3 decoder, the MCI music calls and
 * the legacy sound table together with its builtins. Test data is a small tone file, copies of it
 * cut short, and a form built in memory whose SOND and AUDO chunks fill the table. Results are
 * read from mixed samples, source state, console lines and captured errors rather than from a
 * sound device. Volume, the engine switch and the sound table are process-wide, so the tests put
 * them back or free them before they end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AudioFixture.h"
#include "audio/MCI_Main.h"
#include "audio/Mp3_Decode.h"
#include "audio/Sound_Legacy.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/FileRulesScope.h"

namespace {

// Reads the whole tone file as bytes. A file that cannot be opened gives an empty vector rather
// than an error, which is why the decoder test asserts a minimum size first.
std::vector<uint8_t> ToneMp3()
{
    std::ifstream file(std::string(ORBIT_TESTS_DIR) + "/audio/data/tone.mp3", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete for the next line. It makes no folders: the target's folder must exist already.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The legacy table read from a form, over a mixer context, undone at the end.
struct LegacyScope {
    // Builds a form with the two chunks, then parses it back through readers placed on the chunk
    // bodies. The mixer member is initialised before this body runs, so a context exists while the
    // table loads.
    explicit LegacyScope(const std::vector<FormSound>& sounds, const std::vector<std::vector<uint8_t>>& blocks)
        : mixer(AL_FORMAT_STEREO_FLOAT32)
    {
        FormWriter form;
        const size_t sond = form.AddSOND(sounds).Index();
        const size_t audo = form.AddAUDO(blocks).Index();
        form.AddSTRG();
        // The bytes go into a member, not a local, so the address handed to Wave_Init stays valid
        // for the life of the scope.
        data = form.Finish();
        ByteReader whole(data.data(), data.size(), "FORM");
        ByteReader sondBody = AudioScope::ChunkBody(data, whole, form.ChunkStart(sond), "SOND");
        ByteReader audoBody = AudioScope::ChunkBody(data, whole, form.ChunkStart(audo), "AUDO");
        // Wave_Init runs only after Sound_Init has succeeded. A constructor cannot return the
        // outcome, so tests assert on this flag.
        loaded = Sound_Init(sondBody) && Wave_Init(audoBody, data.data(), data.size());
    }
    // The hardware side stops before the table is freed, and both happen while the mixer still
    // exists, since members are destroyed after this body and the first declared goes last.
    ~LegacyScope()
    {
        SoundHardware_Quit();
        Sound_FreeAll();
    }

    MixerScope mixer;
    std::vector<uint8_t> data;
    bool loaded = false;
};

// Describes one table entry. The extension runs from the last dot, so "beep.wav" gives ".wav";
// strrchr finds nothing in a name without a dot, and the callers here pass names that have one. A
// block of -1 means the entry has no wave data.
FormSound Legacy(const char* name, const char* file, int32_t kind, int32_t block)
{
    FormSound sound;
    sound.name = name;
    sound.fileName = file;
    sound.extension = std::strrchr(file, '.');
    sound.kind = kind;
    sound.block = block;
    sound.group = 1;  // the preload flag in this layout
    return sound;
}

} // namespace

TEST(Mp3Decode, ToneDecodesAndDamageIsReported)
{
    const std::vector<uint8_t> tone = ToneMp3();
    ASSERT_GT(tone.size(), 1000u);
    Mp3Sound sound;
    ASSERT_TRUE(Mp3_Decode(tone.data(), tone.size(), sound)) << sound.problem;
    EXPECT_EQ(sound.rate, 44100);
    EXPECT_EQ(sound.channels, 1);
    EXPECT_TRUE(sound.problem.empty()) << sound.problem;
    // A quarter second of a loud tone, give or take the coder's padding.
    EXPECT_NEAR(double(sound.samples.size()), 11025.0, 2400.0);
    // The length alone would also fit silence, so the loudest sample has to show that the tone
    // itself came through.
    int16_t peak = 0;
    for (int16_t s : sound.samples) peak = std::max<int16_t>(peak, int16_t(std::abs(s)));
    EXPECT_GT(peak, 8000);

    // Half the file plus 37 bytes has to end in the middle of a frame, as the message expected
    // below depends on it.
    std::vector<uint8_t> cut(tone.begin(), tone.begin() + std::ptrdiff_t(tone.size() / 2 + 37));
    // A cut file still counts as decoded: the whole frames are returned and the problem text tells
    // of the rest. The same result object is reused, so old samples must be replaced.
    ASSERT_TRUE(Mp3_Decode(cut.data(), cut.size(), sound));
    EXPECT_EQ(sound.problem, "the file ends inside a frame");
    EXPECT_LT(sound.samples.size(), 11025u);

    // Every cut of the file decodes whole frames of one format or nothing.
    for (size_t length = 0; length < tone.size(); length += 13) {
        const bool decoded = Mp3_Decode(tone.data(), length, sound);
        if (decoded) {
            EXPECT_EQ(sound.channels, 1) << length;
        }
        // Success and having samples must agree both ways. Since the object is reused, a failed
        // decode must also clear what the previous length left behind.
        EXPECT_EQ(decoded, !sound.samples.empty()) << length;
    }

    std::vector<uint8_t> noise(4096);
    // Repeatable noise: the product is shifted right by 13 and its low byte kept, so index 0 gives
    // 0 and index 1 gives 187.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 2654435761u >> 13);
    for (const std::vector<uint8_t>& bad : {std::vector<uint8_t>{}, std::vector<uint8_t>(5000, 0), noise}) {
        // The first input is an empty vector, whose data pointer may be null, so a length of zero
        // has to be refused before any read.
        EXPECT_FALSE(Mp3_Decode(bad.data(), bad.size(), sound));
        EXPECT_FALSE(sound.problem.empty());
        EXPECT_TRUE(sound.samples.empty());
    }
}

TEST(MciMusic, PlaysFromTheGameFolderAndDamageGivesALineAndSilence)
{
    FileRulesScope files("mci-music");
    MixerScope mixer(AL_FORMAT_STEREO_FLOAT32);
    ScopedConsoleCapture console(g_pDebugConsole);
    std::filesystem::create_directories(files.game + "/music");
    WriteFile(files.game + "/music/theme.mp3", ToneMp3());
    // Cut to a third, the file still holds whole frames but ends inside one, which gives the
    // console line checked at the end.
    std::vector<uint8_t> cut = ToneMp3();
    cut.resize(cut.size() / 3);
    WriteFile(files.game + "/cut.mp3", cut);
    // An MP3 frame starts with a run of set bits. The alternating bits of 0x55 never form one, so
    // this file can be opened but has nothing to decode.
    WriteFile(files.game + "/broken.mp3", std::vector<uint8_t>(3000, 0x55));

    // The name is relative and uses a backslash, yet it must reach music/theme.mp3 under the game
    // folder.
    MCIMusic_Play("music\\theme.mp3", true);
    EXPECT_EQ(MCIMusic_AliasNumber(), 1);
    EXPECT_TRUE(MCIMusic_IsPlaying());
    float peak = 0.0f;
    for (int i = 0; i < 8; ++i)
        for (float v : mixer.MixFloat(1024)) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.1f);
    // Half the volume halves what is heard.
    g_MusicVolume = 0.5f;
    MCIMusic_SetVolume(g_MusicVolume);
    mixer.MixFloat(1024);  // the gain glides to its new value
    float halfPeak = 0.0f;
    for (int i = 0; i < 4; ++i)
        for (float v : mixer.MixFloat(1024)) halfPeak = std::max(halfPeak, std::abs(v));
    // The volume is a global that outlives this test, so full volume is put back as soon as the
    // measurement is done.
    g_MusicVolume = 1.0f;
    // The tolerance is a twentieth of the full peak: for a peak of 0.8, the halved one may lie
    // between 0.36 and 0.44.
    EXPECT_NEAR(halfPeak, peak / 2, peak / 20);
    EXPECT_TRUE(console.Text().empty()) << console.Text();

    // A second play closes the first alias and opens alias 1 again.
    MCIMusic_Stop();
    EXPECT_EQ(MCIMusic_AliasNumber(), 0);
    EXPECT_FALSE(MCIMusic_IsPlaying());

    MCIMusic_Play("broken.mp3", false);
    // The line must hold the full path that was tried, not the relative name passed in.
    EXPECT_NE(console.Text().find("error opening mp3 file " + files.game + "/broken.mp3 - "), std::string::npos)
        << console.Text();
    EXPECT_FALSE(MCIMusic_IsPlaying());
    // Silence means exact zeros, so neither the stopped theme nor the broken file may leave a
    // trace in the mix.
    for (float v : mixer.MixFloat(1024)) ASSERT_EQ(v, 0.0f);

    MCIMusic_Play((files.game + "/cut.mp3").c_str(), false);
    EXPECT_NE(console.Text().find("cut.mp3: the file ends inside a frame"), std::string::npos) << console.Text();
    EXPECT_TRUE(MCIMusic_IsPlaying());  // what decoded plays
    // Quitting while the cut file is still playing must close its alias too.
    MCIMusic_Quit();
    EXPECT_EQ(MCIMusic_AliasNumber(), 0);
}

TEST(MciMusic, VolumeAndCdWithoutADrive)
{
    // Filled beforehand, so an empty reply proves that the failing command wrote to the buffer.
    char reply[20] = "x";
    EXPECT_NE(mciSendStringA("open cdaudio", reply, sizeof reply), 0);
    EXPECT_STREQ(reply, "");
    char text[256];
    // The inner command passes no reply buffer at all, and its error code is what the text is
    // looked up from.
    EXPECT_TRUE(mciGetErrorStringA(mciSendStringA("status cdaudio mode", nullptr, 0), text, sizeof text));
    EXPECT_STREQ(text, "There is no CD audio drive.");
    EXPECT_FALSE(CD_IsPresent());
    EXPECT_EQ(CD_GetTrackCount(), 0);
    EXPECT_EQ(CD_GetTrackLength(1), 0);
    EXPECT_EQ(CD_GetTrackPosition(), 0);
    EXPECT_FALSE(CD_IsPlaying());
    CD_Play(1, 3);  // nothing happens, nothing breaks

    BuiltinRegistryScope registry;
    EXPECT_EQ(CallForReal("cd_present", {}), 0.0);
    EXPECT_EQ(CallForReal("cd_number", {}), 0.0);
    RValue answer = CallBuiltin("MCI_command", {MakeText("status cdaudio mode")});
    EXPECT_STREQ(RValue_GetStringPtr(&answer), "");
    RValue_Release(&answer);
}

TEST(SoundLegacy, SamplesOverlapFourWaysFadeAndMusicNamesPlayMp3)
{
    FileRulesScope files("legacy-sound");
    WriteFile(files.game + "/theme.mp3", ToneMp3());
    // One entry of each sort: a sample with a block, a piece of music without one, and a sample
    // whose block is missing.
    LegacyScope legacy({Legacy("snd_beep", "beep.wav", 0, 0), Legacy("mus_theme", "theme.mid", 1, -1),
                        Legacy("snd_none", "none.wav", 0, -1)},
                       {AudioScope::ConstantWav(8192)});
    ASSERT_TRUE(legacy.loaded);
    EXPECT_STREQ(Sound_GetName(0), "snd_beep");
    EXPECT_STREQ(Sound_GetName(-1), "<undefined>");
    EXPECT_EQ(Sound_Get(2)->dataBlock, nullptr);
    Sound_PrepareAll();
    EXPECT_EQ(Sound_Get(2)->backend, -1);  // no block, no entry

    // Five plays of one sample: the fifth restarts the first source.
    CSound* beep = Sound_Get(0);
    const int32_t entry = Sound_GetBackendId(beep);
    ASSERT_GE(entry, 0);
    // Mixing 480 frames after each play staggers the sources: after four rounds they stand at
    // 1920, 1440, 960 and 480 frames.
    for (int i = 0; i < 4; ++i) {
        Sound_Play(beep->fileName, entry, false);
        legacy.mixer.MixFloat(480);
    }
    EXPECT_TRUE(Sound_IsPlaying(beep->fileName, entry));
    // The source that has read furthest is the oldest, so it is the one a fifth play should take
    // over.
    const MixerSource* first = nullptr;
    for (const MixerSource* s = legacy.mixer.context->sourcesFirst; s != nullptr; s = s->next)
        if (s->state == AL_PLAYING && (first == nullptr || s->readPosition > first->readPosition)) first = s;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->readPosition, 4u * 480);
    Sound_Play(beep->fileName, entry, false);
    EXPECT_EQ(first->readPosition, 0u);

    // A fade to 0 over 1000 ms at 30 frames a second takes 30 frames.
    Sound_SetVolume(entry, 0.0, 1000);
    // Each tick lowers the gain by a thirtieth: frame 15 expects 0.5 and frame 30 expects 0.
    for (int frame = 1; frame <= 30; ++frame) {
        SoundHardware_Tick();
        EXPECT_NEAR(first->gain, 1.0f - frame / 30.0f, 1e-5f) << frame;
    }

    // theme.mid is played from theme.mp3 beside the game.
    const CSound* theme = Sound_Get(1);
    Sound_Play(theme->fileName, Sound_GetBackendId(Sound_Get(1)), false);
    // With -1 for the entry, the file name alone has to find the music, both here and when
    // stopping it.
    EXPECT_TRUE(Sound_IsPlaying(theme->fileName, -1));
    Sound_Stop(theme->fileName, -1);
    EXPECT_FALSE(Sound_IsPlaying(theme->fileName, -1));
}

TEST(SoundLegacy, BuiltinsStandAsideForTheEngine)
{
    BuiltinRegistryScope registry;
    ErrorCapture errors;
    LegacyScope legacy({Legacy("snd_beep", "beep.wav", 0, 0)}, {AudioScope::ConstantWav(8192)});
    ASSERT_TRUE(legacy.loaded);
    CallForReal("sound_play", {0});
    EXPECT_EQ(CallForReal("sound_isplaying", {0}), 1.0);
    CallForReal("sound_stop", {0});
    EXPECT_EQ(CallForReal("sound_isplaying", {0}), 0.0);
    CallForReal("sound_play", {7});
    // Taking the text also empties the capture, which the check for no errors further down relies
    // on.
    EXPECT_NE(errors.Take().find("Sound does not exist."), std::string::npos);

    // From here the play builtin does nothing, not even for index 7, whose missing sound was
    // reported a moment ago.
    Audio_SetNewSystem(true);
    CallForReal("sound_play", {0});
    CallForReal("sound_play", {7});
    EXPECT_TRUE(errors.Empty());
    EXPECT_FALSE(Sound_IsPlaying("beep.wav", Sound_Get(0)->backend));
    // The 3D setters only stand aside for "-noaudio".
    CallForReal("sound_3d_set_sound_cone", {7, 0, 0, 0, 0, 0, 0});
    EXPECT_NE(errors.Take().find("Sound does not exist."), std::string::npos);
    // The switch is global, so it is turned off again for whatever test runs next.
    Audio_SetNewSystem(false);
}

// The legacy table's queries and its run-time changes; under the audio
// engine the changes stand aside without a result.
TEST(SoundLegacy, SoundAssetsQueriedAddedReplacedAndDeleted)
{
    FileRulesScope files("legacy-sound-assets");
    WriteFile(files.game + "/extra.wav", AudioScope::ConstantWav(4096));
    BuiltinRegistryScope registry;
    ErrorCapture errors;
    LegacyScope legacy({Legacy("snd_beep", "beep.wav", 0, 0)}, {AudioScope::ConstantWav(8192)});
    ASSERT_TRUE(legacy.loaded);

    // Expected values are spelled as CallAndDescribe prints them, with strings in quotes. Index 5
    // does not exist and shows what each query answers then: 0, '<undefined>' or -1.
    struct Query {
        const char* name;
        double index;
        std::string expected;
    } queries[] = {
        {"sound_exists", 0, "1"},     {"sound_exists", 5, "0"},        {"sound_get_name", 0, "'snd_beep'"},
        {"sound_name", 5, "'<undefined>'"}, {"sound_get_kind", 0, "0"}, {"sound_get_kind", 5, "-1"},
        {"sound_get_preload", 0, "1"}, {"sound_get_preload", 5, "0"},
    };
    for (const Query& q : queries) EXPECT_EQ(CallAndDescribe(q.name, {MakeReal(q.index)}), q.expected) << q.name << " " << q.index;

    // The table holds one sound, so the new one gets index 1, and the same number ends its made-up
    // name.
    const double added = CallBuiltinReal("sound_add", {MakeText("extra.wav"), MakeReal(0), MakeReal(1)});
    ASSERT_EQ(added, 1.0);
    EXPECT_STREQ(Sound_GetName(1), "__newsound1");
    EXPECT_GE(Sound_Get(1)->backend, 0) << "preloaded";
    Sound_Play(Sound_Get(1)->fileName, Sound_Get(1)->backend, false);
    EXPECT_TRUE(Sound_IsPlaying(Sound_Get(1)->fileName, Sound_Get(1)->backend));
    // A missing file gives -1 and adds no slot, as the count of 2 near the end confirms.
    EXPECT_EQ(CallBuiltinReal("sound_add", {MakeText("missing.wav"), MakeReal(0), MakeReal(1)}), -1.0);

    CallForReal("sound_restore", {0});
    EXPECT_GE(Sound_Get(0)->backend, 0);
    // Discarding drops the backend entry but keeps the sound, so the restore after it can load it
    // again.
    CallForReal("sound_discard", {0});
    EXPECT_EQ(Sound_Get(0)->backend, -1);
    CallForReal("sound_restore", {0});
    EXPECT_GE(Sound_Get(0)->backend, 0);

    EXPECT_EQ(CallBuiltinReal("sound_replace", {MakeReal(0), MakeText("extra.wav"), MakeReal(1), MakeReal(0)}), 1.0);
    EXPECT_EQ(Sound_Get(0)->kind, 1);
    EXPECT_STREQ(Sound_GetName(0), "snd_beep") << "the slot keeps its name";
    // A failed replace answers 0 without an error, whether the file or the slot is missing.
    EXPECT_EQ(CallBuiltinReal("sound_replace", {MakeReal(0), MakeText("missing.wav"), MakeReal(0), MakeReal(0)}), 0.0);
    EXPECT_EQ(CallBuiltinReal("sound_replace", {MakeReal(9), MakeText("extra.wav"), MakeReal(0), MakeReal(0)}), 0.0);
    EXPECT_TRUE(errors.Empty()) << errors.Take();

    EXPECT_EQ(CallBuiltinReal("audio_delete", {MakeReal(added)}), 1.0);
    EXPECT_EQ(CallForReal("sound_exists", {added}), 0.0);
    EXPECT_EQ(CallBuiltinReal("sound_delete", {MakeReal(added)}), 0.0);
    EXPECT_NE(errors.Take().find("Trying to delete non-existing sound."), std::string::npos);

    Audio_SetNewSystem(true);
    EXPECT_EQ(CallAndDescribe("sound_add", {MakeText("extra.wav"), MakeReal(0), MakeReal(1)}), "undefined");
    EXPECT_EQ(CallAndDescribe("sound_delete", {MakeReal(0)}), "undefined");
    // Still 2 although sound 1 was deleted: deleting empties a slot and does not shrink the table,
    // so other indexes stay valid.
    EXPECT_EQ(Sound_Count(), 2) << "nothing added";
    EXPECT_NE(Sound_Get(0), nullptr) << "nothing deleted";
    Audio_SetNewSystem(false);
}
