// Ogg Vorbis through the engine: sounds decoded whole when they load, and
// streamed ones played by the streaming threads into a mixer that the test
// mixes by hand. The files are encoded at test time, and oggdec's decode of
// the same file is the reference. The workers run in real time, so the test
// waits for them in bounded loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "AudioFixture.h"
#include "OggFiles.h"
#include "audio/Ogg_Audio.h"
#include "audio/Ogg_Channel.h"
#include "support/CaptureConsole.h"
#include "support/FileRulesScope.h"
#include "support/HangBound.h"

namespace {

constexpr int32_t kKindCompressed = 102;
constexpr int32_t kKindDecodeOnLoad = 103;
constexpr int32_t kKindStreamedFile = 100;

FormSound OggSound(int32_t kind, const std::string& file = "tone.ogg")
{
    FormSound sound;
    sound.name = "snd_tone";
    sound.kind = kind;
    sound.extension = ".ogg";
    sound.fileName = file;
    sound.block = kind == kKindStreamedFile ? -1 : 0;
    return sound;
}

// The damaged forms of a good file that the readers must survive.
std::vector<std::pair<const char*, std::vector<uint8_t>>> Damaged(const std::vector<uint8_t>& good)
{
    std::vector<std::pair<const char*, std::vector<uint8_t>>> cases;
    cases.push_back({"cut after the headers", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 3)});
    std::vector<uint8_t> header = good;
    for (size_t i = 30; i < 80 && i < header.size(); ++i) header[i] = uint8_t(i * 37);
    cases.push_back({"scrambled header", header});
    std::vector<uint8_t> middle = good;
    for (size_t i = good.size() / 2; i < good.size() / 2 + 600; ++i) middle[i] ^= 0x5A;
    cases.push_back({"scrambled audio pages", middle});
    cases.push_back({"capture pattern only", {'O', 'g', 'g', 'S'}});
    return cases;
}

// The worker closes the voice's channel and a frame of the engine then
// releases the voice.
bool VoiceEnds(int32_t voice)
{
    return WaitUntil([&] {
        Audio_Tick();
        return !Audio_IsPlaying(voice);
    });
}

// Mixes a source that a worker plays, block by block, until it stops or the
// frames are mixed. Before each block the worker has refilled the source:
// both buffers are queued again, unless `drained` says the data has run out.
// Waits first until the source plays, or `givenUp` says it never will.
// Answers the left output channel.
std::vector<float> MixSource(AudioScope& scope, ALuint id, size_t maxFrames, const std::function<bool()>& givenUp,
                             const std::function<bool()>& drained)
{
    std::vector<float> left;
    if (!WaitUntil([&] { return scope.mixer.State(id) == AL_PLAYING || givenUp(); })) return left;
    while (left.size() < maxFrames && scope.mixer.State(id) == AL_PLAYING) {
        WaitUntil([&] {
            ALint processed = 0, queued = 0;
            alGetSourcei(id, AL_BUFFERS_PROCESSED, &processed);
            alGetSourcei(id, AL_BUFFERS_QUEUED, &queued);
            return processed == 0 && (queued == 2 || drained());
        });
        const std::vector<float> out = scope.mixer.MixFloat(512);
        for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
    }
    return left;
}

// A streamed voice: its channel's source, until its data runs out.
std::vector<float> MixStream(AudioScope& scope, int32_t voiceId, size_t maxFrames)
{
    MixerSource* source = scope.SourceOf(voiceId);
    const CAudioVoice* voice = Audio_FindVoice(voiceId);
    const int32_t channel = voice != nullptr ? voice->sourceIndex : -1;
    const auto givenUp = [channel] { return !COggAudio_IsChannelActive(channel); };
    const auto drained = [channel] {
        const SOggChannel* stream = COggAudio_GetChannel(channel, -1);
        return stream == nullptr || (stream->streamState != kOggLooping && stream->streamState != kOggOnce);
    };
    return MixSource(scope, source != nullptr ? source->id : 0, maxFrames, givenUp, drained);
}

// The output against the expected samples: the mixer scales the sound by one
// factor, so after the start's gain ramp the two agree up to rounding, sample
// for sample.
void ExpectSameSignal(const std::vector<float>& out, const std::function<double(size_t)>& expected, size_t frames,
                      const char* label)
{
    ASSERT_GE(out.size(), frames) << label;
    const size_t skip = 1024;
    double dot = 0, norm = 0;
    for (size_t i = skip; i < frames; ++i) {
        dot += out[i] * expected(i);
        norm += expected(i) * expected(i);
    }
    const double k = dot / norm;
    ASSERT_GT(k, 0.0) << label;
    size_t worst = 0;
    double worstError = 0;
    for (size_t i = skip; i < frames; ++i) {
        const double error = std::fabs(out[i] / k - expected(i));
        if (error > worstError) worstError = error, worst = i;
    }
    EXPECT_LT(worstError, 8.0) << label << ": frame " << worst << " of " << frames;
}

// The first channel of a reference decode, repeated.
std::function<double(size_t)> Repeated(const std::vector<int16_t>& reference, size_t channels = 1)
{
    return [&reference, channels](size_t i) { return reference[(i % (reference.size() / channels)) * channels]; };
}

} // namespace

TEST(OggDecode, WholeSoundMatchesTheReferenceDecode)
{
    TempFolder folder("ogg_decode");
    struct Case { uint16_t channels; uint32_t rate; ALenum format; } cases[] = {
        {1, 48000, AL_FORMAT_MONO16},
        {2, 44100, AL_FORMAT_STEREO16},
    };
    for (const Case& c : cases) {
        const OggFile file = Ogg_Make(folder, "tone" + std::to_string(c.channels), 30000, c.channels, c.rate);
        ASSERT_TRUE(file.made) << "oggenc and oggdec (vorbis-tools) are needed";
        AudioScope scope;
        ASSERT_TRUE(scope.Load({OggSound(kKindDecodeOnLoad)}, {file.bytes}));
        const CAudioSound* sound = Audio_GetSound(0);
        ASSERT_GT(sound->mixerBuffer, 0) << c.channels;
        const MixerBuffer* buffer = Mixer_FindBuffer(scope.mixer.context, ALuint(sound->mixerBuffer));
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->format, uint32_t(c.format));
        EXPECT_EQ(buffer->sampleRate, int32_t(c.rate));
        ASSERT_EQ(buffer->size, file.reference.size() * 2) << c.channels;
        const int16_t* samples = reinterpret_cast<const int16_t*>(buffer->data);
        int worst = 0;
        for (size_t i = 0; i < file.reference.size(); ++i)
            worst = std::max(worst, std::abs(int(samples[i]) - int(file.reference[i])));
        EXPECT_LE(worst, 4) << c.channels << " channels";
    }
}

TEST(OggStream, PlaysWithoutGapsAcrossRefills)
{
    TempFolder folder("ogg_stream");
    struct Case { const char* label; uint32_t frames; int32_t loop; size_t mixed; } cases[] = {
        // Three seconds: eighteen 16 KB buffers, so the two on the source are
        // refilled many times over; played out, the voice ends by itself.
        {"once", 144000, 0, 144000},
        // A quarter second, shorter than one buffer: every fill wraps.
        {"looping", 12000, 1, 96000},
    };
    for (const Case& c : cases) {
        const OggFile file = Ogg_Make(folder, c.label, c.frames, 1, 48000);
        ASSERT_TRUE(file.made) << "oggenc and oggdec (vorbis-tools) are needed";
        AudioScope scope;
        ASSERT_TRUE(scope.Load({OggSound(kKindCompressed)}, {file.bytes}));
        const int32_t voice = Audio_PlaySound(0, 1.0f, c.loop);
        ASSERT_GE(voice, kAudioVoiceBase);
        const std::vector<float> out = MixStream(scope, voice, c.mixed + 50000);
        ExpectSameSignal(out, Repeated(file.reference), c.mixed, c.label);
        if (c.loop != 0) Audio_StopSound(voice);
        EXPECT_TRUE(VoiceEnds(voice)) << c.label;
    }
}

TEST(OggStream, FileBesideTheGamePlaysAndAMissingOneIsRefused)
{
    FileRulesScope files("ogg_file");
    TempFolder folder("ogg_file_src");
    const OggFile file = Ogg_Make(folder, "tone", 48000, 1, 48000);
    ASSERT_TRUE(file.made);
    std::filesystem::copy_file(file.path, files.game + "/music.ogg");
    ScopedConsoleCapture capture(g_pDebugConsole);
    AudioScope scope;
    ASSERT_TRUE(scope.Load({OggSound(kKindStreamedFile, "music.ogg"), OggSound(kKindStreamedFile, "none.ogg")}, {}));
    EXPECT_NEAR(Audio_GetSoundLength(0), 1.0f, 0.001f);  // 48,000 frames at 48 kHz, read from the stream
    const int32_t voice = Audio_PlaySound(0, 1.0f, 0);
    const std::vector<float> out = MixStream(scope, voice, 60000);
    ExpectSameSignal(out, Repeated(file.reference), file.reference.size(), "from file");
    Audio_PlaySound(1, 1.0f, 0);
    EXPECT_NE(capture.Text().find("could not find audio file for sound none.ogg"), std::string::npos)
        << capture.Text();
    EXPECT_FALSE(Audio_IsPlaying(1));
}

TEST(OggDamaged, GivesALineAndASilentVoice)
{
    TempFolder folder("ogg_damaged");
    const OggFile file = Ogg_Make(folder, "tone", 96000, 1, 48000);
    ASSERT_TRUE(file.made);
    for (const int32_t kind : {kKindDecodeOnLoad, kKindCompressed}) {
        for (const auto& [label, bytes] : Damaged(file.bytes)) {
            ScopedConsoleCapture capture(g_pDebugConsole);
            AudioScope scope;
            ASSERT_TRUE(scope.Load({OggSound(kind)}, {bytes})) << label;
            if (kind == kKindCompressed) {
                // Looping, so that only the damage can end it: whatever could
                // be decoded plays, then the voice ends by itself.
                const int32_t voice = Audio_PlaySound(0, 1.0f, 1);
                MixStream(scope, voice, 400000);
                EXPECT_TRUE(VoiceEnds(voice)) << label;
            }
            const std::string& text = capture.Text();
            const bool complained = text.find("rror") != std::string::npos ||
                                    text.find("damaged") != std::string::npos ||
                                    text.find("unexpected decompressed size") != std::string::npos;
            EXPECT_TRUE(complained) << kind << ", " << label << ": " << text;
        }
    }
}

TEST(OggStream, LoopingFillWrapsToTheFirstSample)
{
    TempFolder folder("ogg_wrap");
    const OggFile file = Ogg_Make(folder, "tone", 12000, 1, 48000);
    ASSERT_TRUE(file.made);
    std::vector<uint8_t> block(4 + file.bytes.size());
    const uint32_t size = uint32_t(file.bytes.size());
    std::memcpy(block.data(), &size, 4);
    std::memcpy(block.data() + 4, file.bytes.data(), size);
    CAudioSound sound;
    sound.dataBlock = block.data();
    MixerScope mixer;
    SOggChannel channel;
    SOggChannel_Init(&channel, 0, nullptr);
    ASSERT_TRUE(SOggChannel_Open(&channel, &sound, false));
    // Both halves are filled whole, wrapping around three times.
    for (int half = 0; half < 2; ++half) {
        channel.currentHalf = half;
        ASSERT_EQ(SOggChannel_DecodeHalf(&channel, true), int32_t(kOggHalfSize));
    }
    const int16_t* pcm = reinterpret_cast<const int16_t*>(channel.block);
    int worst = 0;
    size_t at = 0;
    for (size_t i = 0; i < kOggBlockSize / 2; ++i) {
        const int error = std::abs(int(pcm[i]) - int(file.reference[i % file.reference.size()]));
        if (error > worst) worst = error, at = i;
    }
    EXPECT_LE(worst, 4) << "sample " << at;
}

TEST(OggSyncGroup, MembersPlayInLockStepAndWrapAtTheirOwnLength)
{
    TempFolder folder("ogg_sync");
    // Half a second and a quarter: the shorter one starts again every quarter
    // second, in step with the longer.
    const OggFile longer = Ogg_Make(folder, "longer", 24000, 1, 48000);
    const OggFile shorter = Ogg_Make(folder, "shorter", 12000, 1, 48000);
    ASSERT_TRUE(longer.made && shorter.made);
    FormSound a = OggSound(kKindCompressed, "longer.ogg"), b = OggSound(kKindCompressed, "shorter.ogg");
    a.volume = b.volume = 0.5f;  // their sum stays inside 16 bits
    b.block = 1;
    FormSound wav;
    wav.name = "snd_wav";
    wav.block = 2;
    ScopedConsoleCapture capture(g_pDebugConsole);
    AudioScope scope;
    ASSERT_TRUE(scope.Load({a, b, wav}, {longer.bytes, shorter.bytes, AudioScope::ConstantWav(100, 480)}));
    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_GE(group, 0);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 0), 0);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 1), 1);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 2), -1);
    EXPECT_NE(capture.Text().find("Error: cannot play uncompressed sounds in a sync group"), std::string::npos);
    EXPECT_FALSE(Audio_IsSyncGroupPlaying(group));
    Audio_StartSyncGroup(group);
    EXPECT_TRUE(Audio_IsSyncGroupPlaying(group));
    // The group's own source is the one the mixer feeds every speaker alike.
    ALuint id = 0;
    ASSERT_TRUE(WaitUntil([&] {
        for (MixerSource* s = scope.mixer.context->sourcesFirst; s != nullptr; s = s->next)
            if (s->unpanned != 0 && s->state == AL_PLAYING) id = s->id;
        return id != 0;
    }));
    const auto never = [] { return false; };
    const std::vector<float> out = MixSource(scope, id, 72000, never, never);
    const auto sum = [&](size_t i) {
        return std::trunc(0.5 * longer.reference[i % longer.reference.size()] +
                          0.5 * shorter.reference[i % shorter.reference.size()]);
    };
    ExpectSameSignal(out, sum, 72000, "two members");
    EXPECT_GT(Audio_GetSyncGroupTrackPos(group), 1.0f);
    Audio_StopSyncGroup(group);
    EXPECT_FALSE(Audio_IsSyncGroupPlaying(group));
    Audio_DestroySyncGroup(group);
    EXPECT_EQ(Audio_GetSyncGroupTrackPos(group), -1.0f);
}

TEST(OggStream, StreamsAreMadeFromFilesAndDeletedOnceSilent)
{
    FileRulesScope files("ogg_streams");
    TempFolder folder("ogg_streams_src");
    const OggFile file = Ogg_Make(folder, "tone", 96000, 1, 48000);
    ASSERT_TRUE(file.made);
    std::filesystem::copy_file(file.path, files.game + "/tone.ogg");
    ScopedConsoleCapture capture(g_pDebugConsole);
    AudioScope scope;
    ASSERT_TRUE(scope.Load({}, {}));
    EXPECT_EQ(Audio_CreateStream("none.ogg"), -1);
    EXPECT_NE(capture.Text().find("audio_create_stream : could not find file 'none.ogg'"), std::string::npos);
    const int32_t stream = Audio_CreateStream("tone.ogg");
    ASSERT_EQ(stream, kAudioStreamBase);
    EXPECT_TRUE(Audio_Exists(stream));
    EXPECT_EQ(Audio_GetType(stream), 1);
    const int32_t voice = Audio_PlaySound(stream, 1.0f, 1);
    const std::vector<float> out = MixStream(scope, voice, 24000);
    ExpectSameSignal(out, Repeated(file.reference), 24000, "stream");
    // Destroyed twice in one frame: 1 both times; its voice stops at once.
    EXPECT_EQ(Audio_DestroyStream(stream), 1);
    EXPECT_EQ(Audio_DestroyStream(stream), 1);
    EXPECT_FALSE(Audio_IsPlaying(voice));
    EXPECT_EQ(Audio_PlaySound(stream, 1.0f, 0), -1);
    // Once no channel plays it, a frame deletes it, and its id serves again.
    EXPECT_TRUE(WaitUntil([&] {
        Audio_Tick();
        return Audio_DestroyStream(stream) == -1;
    }));
    EXPECT_EQ(Audio_CreateStream("tone.ogg"), stream);
    EXPECT_EQ(Audio_DestroyStream(kAudioStreamBase - 1), -1);
    EXPECT_NE(capture.Text().find("audio_destroy_stream : Invalid stream id: 299999"), std::string::npos);
}

TEST(OggStream, TrackPositionFollowsRefillsAndSeeks)
{
    TempFolder folder("ogg_position");
    const OggFile file = Ogg_Make(folder, "tone", 144000, 1, 48000);
    ASSERT_TRUE(file.made);
    AudioScope scope;
    ASSERT_TRUE(scope.Load({OggSound(kKindCompressed)}, {file.bytes}));
    const int32_t voice = Audio_PlaySound(0, 1.0f, 0);
    ASSERT_GE(voice, kAudioVoiceBase);
    // Well past the first refills of the channel's two blocks.
    const size_t mixed = MixStream(scope, voice, 72000).size();
    ASSERT_GE(mixed, 72000u);
    EXPECT_NEAR(Audio_GetTrackPos(voice), double(mixed) / 48000, 0.01);

    // A seek restarts the count from the position asked for.
    Audio_SetTrackPos(voice, 2.5f);
    ASSERT_TRUE(WaitUntil([&] { return COggAudio_GetChannel(Audio_FindVoice(voice)->sourceIndex, -1)->refillCount == 0; }));
    EXPECT_NEAR(Audio_GetTrackPos(voice), 2.5, 0.05);
    Audio_StopSound(voice);
    EXPECT_TRUE(VoiceEnds(voice));
}

namespace {

// The PCM of a sound decoded whole, and the format the mixer was given.
struct WholeDecode {
    uint32_t format = 0;
    int32_t rate = 0;
    std::vector<int16_t> samples;
};

WholeDecode DecodeWhole(AudioScope& scope)
{
    WholeDecode whole;
    const CAudioSound* sound = Audio_GetSound(0);
    const MixerBuffer* buffer =
        sound->mixerBuffer > 0 ? Mixer_FindBuffer(scope.mixer.context, ALuint(sound->mixerBuffer)) : nullptr;
    if (buffer == nullptr) return whole;
    whole.format = buffer->format;
    whole.rate = buffer->sampleRate;
    const int16_t* pcm = reinterpret_cast<const int16_t*>(buffer->data);
    whole.samples.assign(pcm, pcm + buffer->size / 2);
    return whole;
}

// The largest difference, sample by sample; the count must agree.
int WorstDifference(const std::vector<int16_t>& decoded, const std::vector<double>& expected)
{
    if (decoded.size() != expected.size()) return 1 << 20;
    int worst = 0;
    for (size_t i = 0; i < decoded.size(); ++i)
        worst = std::max(worst, int(std::lround(std::fabs(decoded[i] - expected[i]))));
    return worst;
}

std::vector<double> AsDoubles(const std::vector<int16_t>& samples)
{
    return std::vector<double>(samples.begin(), samples.end());
}

} // namespace

TEST(OggChain, EveryLinkDecodesInTurnWholeAndStreamed)
{
    TempFolder folder("ogg_chain");
    struct Case { uint16_t channels; uint32_t rate; } cases[] = {{1, 48000}, {2, 44100}};
    for (const Case& c : cases) {
        const std::string tag = std::to_string(c.channels);
        const OggFile chain = Ogg_Chain(folder, "chain" + tag,
                                        {Ogg_Make(folder, "a" + tag, 33600, c.channels, c.rate),
                                         Ogg_Make(folder, "b" + tag, 24000, c.channels, c.rate, 1.5)});
        ASSERT_TRUE(chain.made) << "oggenc and oggdec (vorbis-tools) are needed, and links of serials of their own";
        ScopedConsoleCapture capture(g_pDebugConsole);
        AudioScope scope;
        ASSERT_TRUE(scope.Load({OggSound(kKindDecodeOnLoad)}, {chain.bytes}));
        const WholeDecode whole = DecodeWhole(scope);
        EXPECT_EQ(whole.rate, int32_t(c.rate));
        EXPECT_LE(WorstDifference(whole.samples, AsDoubles(chain.reference)), 4) << c.channels << " channels";
        EXPECT_EQ(capture.Text().find("unexpected decompressed size"), std::string::npos) << capture.Text();
    }

    // Streamed from memory and from a file beside the game, once through and
    // looping: a loop starts again at the first link.
    FileRulesScope files("ogg_chain_files");
    const OggFile chain = Ogg_Chain(folder, "mono", {Ogg_Make(folder, "ma", 33600, 1, 48000),
                                                     Ogg_Make(folder, "mb", 24000, 1, 48000, 1.5)});
    ASSERT_TRUE(chain.made);
    std::filesystem::copy_file(chain.path, files.game + "/chain.ogg");
    for (const int32_t kind : {kKindCompressed, kKindStreamedFile}) {
        for (const int32_t loop : {0, 1}) {
            AudioScope scope;
            ASSERT_TRUE(scope.Load({OggSound(kind, "chain.ogg")}, {chain.bytes}));
            EXPECT_NEAR(Audio_GetSoundLength(0), 1.2f, 0.001f);  // 57,600 frames at 48 kHz
            const int32_t voice = Audio_PlaySound(0, 1.0f, loop);
            const size_t frames = chain.reference.size() * (loop != 0 ? 3 : 2) / 2;
            const std::vector<float> out = MixStream(scope, voice, loop != 0 ? frames : frames + 20000);
            ExpectSameSignal(out, Repeated(chain.reference), frames, loop != 0 ? "looping chain" : "chain");
            if (loop != 0) Audio_StopSound(voice);
            EXPECT_TRUE(VoiceEnds(voice));
        }
    }
}

// Links that disagree in rate or channel count cannot share one mixer format:
// the file is refused with a line that says so, whole and streamed.
TEST(OggChain, LinksOfAnotherFormatAreRefused)
{
    TempFolder folder("ogg_chain_mixed");
    struct Case { const char* label; uint16_t channels; uint32_t rate; } cases[] = {
        {"a stereo link after a mono one", 2, 48000},
        {"a link of another rate", 1, 44100},
    };
    const OggFile first = Ogg_Make(folder, "first", 24000, 1, 48000);
    for (const Case& c : cases) {
        const OggFile chain = Ogg_Chain(folder, "chain", {first, Ogg_Make(folder, "second", 24000, c.channels, c.rate)});
        ASSERT_TRUE(chain.made);
        for (const int32_t kind : {kKindDecodeOnLoad, kKindCompressed}) {
            ScopedConsoleCapture capture(g_pDebugConsole);
            AudioScope scope;
            ASSERT_TRUE(scope.Load({OggSound(kind)}, {chain.bytes}));
            if (kind == kKindDecodeOnLoad) {
                EXPECT_TRUE(DecodeWhole(scope).samples.empty()) << c.label;
            } else {
                const int32_t voice = Audio_PlaySound(0, 1.0f, 1);
                EXPECT_TRUE(VoiceEnds(voice)) << c.label;
            }
            EXPECT_NE(capture.Text().find("link 1 has"), std::string::npos) << c.label << ": " << capture.Text();
        }
    }
}

// More than two channels are mixed down to stereo, each speaker on its own
// side and the centre on both, with nothing lost: every frame is there.
TEST(OggManyChannels, AreMixedDownToStereo)
{
    TempFolder folder("ogg_many");
    constexpr double h = 0.70710678;
    struct Case {
        uint16_t channels;
        // Weights of each channel (in the decoder's order) on the left and
        // the right.
        std::vector<std::pair<double, double>> weights;
    } cases[] = {
        {3, {{1, 0}, {h, h}, {0, 1}}},                                  // left, centre, right
        {6, {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}, {0, 0}}},          // and rear left, rear right, LFE
    };
    for (const Case& c : cases) {
        const OggFile file = Ogg_Make(folder, "many" + std::to_string(c.channels), 30000, c.channels, 48000);
        ASSERT_TRUE(file.made);
        double leftSum = 0, rightSum = 0;
        for (const auto& [l, r] : c.weights) leftSum += l, rightSum += r;
        std::vector<double> expected;
        for (size_t f = 0; f < file.reference.size() / c.channels; ++f) {
            double left = 0, right = 0;
            for (size_t k = 0; k < c.channels; ++k) {
                left += c.weights[k].first * file.reference[f * c.channels + k];
                right += c.weights[k].second * file.reference[f * c.channels + k];
            }
            expected.push_back(left / leftSum);
            expected.push_back(right / rightSum);
        }
        {
            AudioScope scope;
            ASSERT_TRUE(scope.Load({OggSound(kKindDecodeOnLoad)}, {file.bytes}));
            const WholeDecode whole = DecodeWhole(scope);
            EXPECT_EQ(whole.format, uint32_t(AL_FORMAT_STEREO16));
            EXPECT_LE(WorstDifference(whole.samples, expected), 2) << c.channels << " channels";
        }
        AudioScope scope;
        ASSERT_TRUE(scope.Load({OggSound(kKindCompressed)}, {file.bytes}));
        const int32_t voice = Audio_PlaySound(0, 1.0f, 0);
        std::vector<float> out = MixStream(scope, voice, 16000);
        // The position counts the stereo frames that play.
        EXPECT_NEAR(Audio_GetTrackPos(voice), double(out.size()) / 48000, 0.01) << c.channels << " channels";
        const std::vector<float> rest = MixStream(scope, voice, 40000);
        out.insert(out.end(), rest.begin(), rest.end());
        ExpectSameSignal(out, [&](size_t i) { return expected[2 * i]; }, 30000, "streamed left");
        EXPECT_TRUE(VoiceEnds(voice));
    }
}
