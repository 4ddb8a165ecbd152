#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AudioFixture.h"
#include "data/Buffer_Manager.h"
#include "data/IBuffer.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/DsMapRead.h"
#include "support/ErrorCapture.h"

namespace {

struct PostedEvent {
    int32_t subtype;
    double queueId, bufferId, shutdown;
};
std::vector<PostedEvent> s_events;

// Catches the engine's events for the test and frees what it was handed.
class EventScope {
public:
    EventScope()
    {
        s_events.clear();
        g_AudioServices.postEvent = [](int32_t map, int32_t subtype, int32_t buffer) {
            s_events.push_back({subtype, MapReal(map, "queue_id"), MapReal(map, "buffer_id"),
                                MapReal(map, "queue_shutdown")});
            DsMap_DestroyIndex(map);
            Buffer_FreeIndex(buffer);
        };
    }
    ~EventScope() { g_AudioServices.postEvent = nullptr; }
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;
};

// A game buffer of signed 16-bit samples, all of one value.
int32_t SampleBuffer(int16_t value, int32_t frames, int32_t kind = eBuffer_Fixed)
{
    const int32_t index = Buffer_Create(frames * 2, kind, 1);
    IBuffer* buffer = Buffer_FromIndex(index);
    for (int32_t i = 0; i < frames; ++i) buffer->WriteBytes(&value, 2, 1);
    return index;
}

void FreeBuffers(const std::vector<int32_t>& buffers)
{
    for (int32_t index : buffers) Buffer_FreeIndex(index);
}

// Frames mixed in one pass of the tests that play through growing buffers.
constexpr int32_t kBlock = 480;

void Call(const char* name, std::vector<RValue> args)
{
    RValue result = CallBuiltin(name, std::move(args));
    RValue_Release(&result);
}

int32_t SizeOf(int32_t buffer)
{
    return Buffer_FromIndex(buffer)->m_size;
}

// The buffer's holders; -1 once it is gone.
int32_t UseCount(int32_t buffer)
{
    const IBuffer* held = Buffer_FromIndex(buffer);
    return held != nullptr ? held->m_useCount : -1;
}

// Writes signed 16-bit samples at the buffer's position, as game code does.
void AppendSamples(int32_t buffer, int16_t value, int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i)
        Call("buffer_write", {MakeReal(buffer), MakeReal(eBuffer_S16), MakeReal(value)});
}

// Whether every sample mixed is the level: a constant sound heard throughout.
bool Steady(const std::vector<float>& out, float level)
{
    for (float v : out)
        if (std::fabs(v - level) > 1e-4f) return false;
    return true;
}

// An engine with one plain sound, ready to take made sounds.
struct MadeSoundScope {
    MadeSoundScope()
    {
        FormSound sound;
        sound.name = "snd_a";
        sound.block = 0;
        loaded = audio.Load({sound}, {AudioScope::ConstantWav(100)});
    }
    AudioScope audio;
    bool loaded = false;
};

} // namespace

TEST(AudioBufferSound, LengthFollowsLayoutAndClampedRate)
{
    MadeSoundScope scope;
    ASSERT_TRUE(scope.loaded);
    const int32_t buffer = SampleBuffer(7, 22050);  // 44100 bytes
    struct Case {
        int32_t rate, layout;
        float seconds;
    } cases[] = {{22050, 0, 1.0f}, {22050, 1, 0.5f}, {22050, 2, 1.0f}, {500, 0, 22.05f}, {96000, 0, 22050.0f / 48000}};
    for (const Case& c : cases) {
        const int32_t id = Audio_CreateBufferSound(buffer, 4, c.rate, 0, 0, c.layout);
        EXPECT_EQ(id, kAudioBufferSoundBase) << c.rate << " " << c.layout;
        EXPECT_NEAR(Audio_GetSoundLength(id), c.seconds, 1e-4f) << c.rate << " " << c.layout;
        EXPECT_FALSE(Audio_Exists(id));  // buffer sounds are never reported as existing
        EXPECT_EQ(Buffer_FromIndex(buffer)->m_useCount, 1);
        EXPECT_EQ(Audio_FreeBufferSound(id), 1);
        EXPECT_EQ(Buffer_FromIndex(buffer)->m_useCount, 0);
        EXPECT_EQ(Audio_FreeBufferSound(id), 0);
    }
    FreeBuffers({buffer});
}

TEST(AudioBufferSound, SlotsAreReusedAndTheTableGrows)
{
    MadeSoundScope scope;
    ASSERT_TRUE(scope.loaded);
    const int32_t buffer = SampleBuffer(7, 64);
    for (int32_t i = 0; i < 17; ++i) EXPECT_EQ(Audio_CreateBufferSound(buffer, 4, 48000, 0, 0, 0), kAudioBufferSoundBase + i);
    EXPECT_EQ(Audio_BufferSoundSlots(), 32);
    EXPECT_EQ(Audio_FreeBufferSound(kAudioBufferSoundBase + 3), 1);
    EXPECT_EQ(Audio_CreateBufferSound(buffer, 4, 48000, 0, 0, 0), kAudioBufferSoundBase + 3);
    EXPECT_EQ(Buffer_FromIndex(buffer)->m_useCount, 17);
    // The engine's end lets go of every buffer it held.
    Audio_Quit();
    EXPECT_EQ(Buffer_FromIndex(buffer)->m_useCount, 0);
    FreeBuffers({buffer});
}

TEST(AudioBufferSound, BadArgumentsAreRefusedWithTheirMessage)
{
    MadeSoundScope scope;
    ASSERT_TRUE(scope.loaded);
    ErrorCapture errors;
    ScopedConsoleCapture console(g_pDebugConsole);
    const int32_t buffer = SampleBuffer(7, 100);  // 200 bytes
    const int32_t empty = Buffer_Create(0, 1, 1);
    struct Case {
        int32_t buffer, type, offset, length, layout;
        const char* message;
    } cases[] = {
        {buffer, 2, 0, 0, 0, "unsupported format (use buffer_u8,buffer_s16)"},
        {buffer, 4, 0, 0, 3, "channels should be audio_mono, audio_stereo, or audio_3d"},
        {buffer + 100, 4, 0, 0, 0, "Invalid buffer id"},
        {empty, 4, 0, 0, 0, "is empty"},
        {buffer, 4, 100, 101, 0, "not enough data in buffer to create sound with offset 100 length 101"},
        {buffer, 4, 201, 0, 0, "offset 201 length 0"},
        {buffer, 4, 0, -2, 0, "offset 0 length -2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Audio_CreateBufferSound(c.buffer, c.type, 48000, c.offset, c.length, c.layout), -1) << c.message;
        const std::string text = errors.Take() + console.Text();
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
    EXPECT_EQ(Buffer_FromIndex(buffer)->m_useCount, 0);
    // A negative offset starts at the buffer's beginning.
    EXPECT_NEAR(Audio_GetSoundLength(Audio_CreateBufferSound(buffer, 4, 1000, -5, 0, 0)), 0.1f, 1e-6f);
    EXPECT_EQ(Audio_CreatePlayQueue(4, 48000, 5), -1);
    EXPECT_EQ(Audio_CreatePlayQueue(0, 48000, 0), -1);
    EXPECT_EQ(Audio_QueueSound(kAudioPlayQueueBase + 9, buffer, 0, 0), -1);
    EXPECT_NE(console.Text().find("audio_queue_buffer_sound : Invalid queue id: 200009"), std::string::npos);
    Audio_Quit();
    FreeBuffers({buffer, empty});
}

TEST(AudioPlayQueue, PlaysItsBuffersInOrderAndGivesEachBack)
{
    MadeSoundScope scope;
    ASSERT_TRUE(scope.loaded);
    EventScope events;
    const std::vector<int32_t> buffers = {SampleBuffer(4000, 480), SampleBuffer(8000, 480), SampleBuffer(12000, 480)};
    const int32_t queue = Audio_CreatePlayQueue(4, 48000, 0);
    EXPECT_EQ(queue, kAudioPlayQueueBase);
    int32_t voice = -1;
    for (int32_t buffer : buffers) voice = Audio_QueueSound(queue, buffer, 0, 0);
    EXPECT_GE(voice, kAudioVoiceBase);
    EXPECT_FALSE(Audio_IsPlaying(queue));  // queued, not started
    const int32_t played = Audio_PlaySound(queue, 1.0f, 0);
    EXPECT_GE(played, kAudioVoiceBase);
    EXPECT_EQ(Audio_PlaySound(queue, 1.0f, 0), -1);  // already playing

    // The levels heard, one per 160 frames, and the events of each frame.
    std::vector<float> levels;
    for (int frame = 0; frame < 12; ++frame) {
        const std::vector<float> out = scope.audio.mixer.MixFloat(160);
        levels.push_back(std::round(out[out.size() - 2] * 1000.0f));
        Audio_Tick();
    }
    const float unit = levels[0];
    ASSERT_GT(unit, 0.0f);
    const std::vector<float> expected = {unit, unit, unit, 2 * unit, 2 * unit, 2 * unit,
                                         3 * unit, 3 * unit, 3 * unit, 0, 0, 0};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(levels[i], expected[i], 1.0f) << i;

    ASSERT_EQ(s_events.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s_events[i].subtype, 74);
        EXPECT_EQ(s_events[i].queueId, queue);
        EXPECT_EQ(s_events[i].bufferId, buffers[i]);
        EXPECT_EQ(s_events[i].shutdown, 0.0);
        EXPECT_EQ(Buffer_FromIndex(buffers[i])->m_useCount, 0);  // its buffer sound is gone
    }
    EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
    EXPECT_EQ(s_events.size(), 3u);
    FreeBuffers(buffers);
}

TEST(AudioPlayQueue, FreeingGivesBackWhatWasStillQueued)
{
    MadeSoundScope scope;
    ASSERT_TRUE(scope.loaded);
    EventScope events;
    const std::vector<int32_t> buffers = {SampleBuffer(4000, 480), SampleBuffer(8000, 480)};
    const int32_t queue = Audio_CreatePlayQueue(4, 48000, 0);
    for (int32_t buffer : buffers) Audio_QueueSound(queue, buffer, 0, 0);
    // Queued buffers keep their source from every other sound.
    for (int i = 0; i < 200; ++i) Audio_PlaySound(0, 5.0f, 0);
    EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
    ASSERT_EQ(s_events.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(s_events[i].queueId, queue);
        EXPECT_EQ(s_events[i].bufferId, buffers[i]);
        EXPECT_EQ(s_events[i].shutdown, 1.0);
        EXPECT_EQ(Buffer_FromIndex(buffers[i])->m_useCount, 0);
    }
    EXPECT_EQ(Audio_FreePlayQueue(queue), 0);
    EXPECT_EQ(Audio_CreatePlayQueue(1, 100, 1), queue);  // the slot serves again
    FreeBuffers(buffers);
}

// A game that appends to, resizes or copies into the buffer a sound plays
// moves the bytes to a new block, and the game goes on without a report. The
// mixer reads them in their new place, never the freed block: what the game
// writes there afterwards is what it hears.
TEST(AudioBufferSound, PlaysOnWhileTheGameGrowsItsBuffer)
{
    BuiltinRegistryScope registry;
    MadeSoundScope scope;
    ASSERT_TRUE(scope.loaded);
    ErrorCapture errors;
    const int32_t samples = SampleBuffer(8000, kBlock);
    struct Case {
        const char* label;
        std::function<void(int32_t buffer)> grow;  // by one block's bytes
    } cases[] = {
        {"buffer_write past the end", [](int32_t buffer) { AppendSamples(buffer, 8000, kBlock); }},
        {"buffer_resize",
         [](int32_t buffer) { Call("buffer_resize", {MakeReal(buffer), MakeReal(SizeOf(buffer) + 2 * kBlock)}); }},
        {"a growing buffer_copy",
         [samples](int32_t buffer) {
             Call("buffer_copy", {MakeReal(samples), MakeReal(0), MakeReal(2 * kBlock), MakeReal(buffer),
                                  MakeReal(SizeOf(buffer))});
         }},
    };
    for (const Case& c : cases) {
        const int32_t buffer = SampleBuffer(8000, 10 * kBlock, eBuffer_Grow);
        const int32_t sound = Audio_CreateBufferSound(buffer, 4, 48000, 0, 0, 0);
        ASSERT_GE(Audio_PlaySound(sound, 1.0f, 1), kAudioVoiceBase) << c.label;
        const float level = scope.audio.mixer.MixFloat(kBlock)[0];
        ASSERT_GT(level, 0.0f) << c.label;
        // A second of mixing, the buffer grown before every block.
        int32_t moves = 0;
        for (int32_t mixed = kBlock; mixed < 48000; mixed += kBlock) {
            const uint8_t* before = Buffer_FromIndex(buffer)->m_pData;
            c.grow(buffer);
            moves += Buffer_FromIndex(buffer)->m_pData != before ? 1 : 0;
            ASSERT_EQ(errors.Take(), "") << c.label << ", frame " << mixed;
            ASSERT_TRUE(Steady(scope.audio.mixer.MixFloat(kBlock), level)) << c.label << ", frame " << mixed;
        }
        EXPECT_GE(moves, 3) << c.label;
        Call("buffer_fill", {MakeReal(buffer), MakeReal(0), MakeReal(eBuffer_S16), MakeReal(16000),
                             MakeReal(20 * kBlock)});
        EXPECT_TRUE(Steady(scope.audio.mixer.MixFloat(kBlock), 2 * level)) << c.label;
        // The engine deletes the buffer an asynchronous event handed to the
        // game once the event is over; one that a sound was made from stays.
        Buffer_FreeIndex(buffer);
        ASSERT_NE(Buffer_FromIndex(buffer), nullptr) << c.label;
        EXPECT_EQ(Audio_FreeBufferSound(sound), 1);
        FreeBuffers({buffer});
    }
    FreeBuffers({samples});
}

// Cut below the end of what its sound plays, a buffer leaves the sound only
// the bytes that are still there: it ends at the new end, or at once when it
// had already played past it.
TEST(AudioBufferSound, ACutBufferEndsItsSoundAtTheNewEnd)
{
    BuiltinRegistryScope registry;
    MadeSoundScope scope;
    ASSERT_TRUE(scope.loaded);
    ErrorCapture errors;
    struct Case {
        int32_t cutTo;  // bytes
        int32_t heard;  // frames heard after the cut
    } cases[] = {{4 * kBlock, kBlock}, {kBlock, 0}, {0, 0}};
    for (const Case& c : cases) {
        const int32_t buffer = SampleBuffer(8000, 10 * kBlock);
        const int32_t sound = Audio_CreateBufferSound(buffer, 4, 48000, 0, 0, 0);
        const int32_t voice = Audio_PlaySound(sound, 1.0f, 0);
        const MixerSource* source = scope.audio.SourceOf(voice);
        ASSERT_NE(source, nullptr);
        scope.audio.mixer.MixFloat(kBlock);
        Call("buffer_resize", {MakeReal(buffer), MakeReal(c.cutTo)});
        EXPECT_EQ(errors.Take(), "") << c.cutTo;
        int32_t heard = 0;
        for (int32_t block = 0; block < 10 && source->state == AL_PLAYING; ++block) {
            const std::vector<float> out = scope.audio.mixer.MixFloat(kBlock);
            for (size_t i = 0; i < out.size(); i += 2) heard += out[i] != 0.0f ? 1 : 0;
        }
        EXPECT_EQ(source->state, AL_STOPPED) << c.cutTo;
        EXPECT_LE(heard, c.heard + 1) << c.cutTo;  // the frame at the end may still sound
        EXPECT_GE(heard, c.heard) << c.cutTo;
        EXPECT_EQ(Audio_FreeBufferSound(sound), 1);
        FreeBuffers({buffer});
    }
}

// A play queue holds its buffers the same way: grown while one plays and
// while the next waits, each plays its own samples and comes back to the game.
TEST(AudioPlayQueue, PlaysOnWhileTheGameGrowsItsBuffers)
{
    BuiltinRegistryScope registry;
    MadeSoundScope scope;
    ASSERT_TRUE(scope.loaded);
    EventScope events;
    ErrorCapture errors;
    const std::vector<int32_t> buffers = {SampleBuffer(4000, kBlock, eBuffer_Grow),
                                          SampleBuffer(8000, kBlock, eBuffer_Grow)};
    const int32_t queue = Audio_CreatePlayQueue(4, 48000, 0);
    for (int32_t buffer : buffers) ASSERT_GE(Audio_QueueSound(queue, buffer, 0, 0), kAudioVoiceBase);
    ASSERT_GE(Audio_PlaySound(queue, 1.0f, 0), kAudioVoiceBase);
    std::vector<float> levels;
    for (int block = 0; block < 8; ++block) {
        for (int32_t buffer : buffers) AppendSamples(buffer, 30000, kBlock / 4);
        ASSERT_EQ(errors.Take(), "") << block;
        const std::vector<float> out = scope.audio.mixer.MixFloat(kBlock / 4);
        ASSERT_TRUE(Steady(out, out[0])) << block;
        levels.push_back(std::round(out[0] * 1000.0f));
        Audio_Tick();
    }
    const float unit = levels[0];
    ASSERT_GT(unit, 0.0f);
    const std::vector<float> expected = {unit, unit, unit, unit, 2 * unit, 2 * unit, 2 * unit, 2 * unit};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(levels[i], expected[i], 1.0f) << i;
    ASSERT_EQ(s_events.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(s_events[i].bufferId, buffers[i]);
        EXPECT_EQ(SizeOf(buffers[i]), 8 * kBlock);  // doubled twice while held
    }
    EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
    FreeBuffers(buffers);
}

// A buffer sound that the game frees while a play queue still holds it, the
// one playing or one waiting: the queue plays it on, so its game buffer stays
// held until the queue gives it back. The game may resize the buffer meanwhile
// (the queue hears the bytes in their new place) but not delete it; the freed
// id serves a new sound at once, and the queue's event still names the buffer.
TEST(AudioPlayQueue, ASoundFreedWhileQueuedKeepsItsBufferUntilPlayed)
{
    BuiltinRegistryScope registry;
    MadeSoundScope scope;
    ASSERT_TRUE(scope.loaded);
    EventScope events;
    ErrorCapture errors;
    for (int32_t freedIndex : {0, 1}) {
        SCOPED_TRACE(freedIndex == 0 ? "the playing sound freed" : "the waiting sound freed");
        s_events.clear();
        const std::vector<int32_t> buffers = {SampleBuffer(4000, kBlock), SampleBuffer(8000, kBlock)};
        const int32_t queue = Audio_CreatePlayQueue(4, 48000, 0);
        for (int32_t buffer : buffers) ASSERT_GE(Audio_QueueSound(queue, buffer, 0, 0), kAudioVoiceBase);
        ASSERT_GE(Audio_PlaySound(queue, 1.0f, 0), kAudioVoiceBase);
        std::vector<float> levels;
        const auto mixQuarter = [&] {
            const std::vector<float> out = scope.audio.mixer.MixFloat(kBlock / 4);
            EXPECT_TRUE(Steady(out, out[0])) << levels.size();
            levels.push_back(std::round(out[0] * 1000.0f));
            Audio_Tick();
        };
        mixQuarter();

        // The queue's sounds took the first slots, in the order queued.
        const int32_t sound = kAudioBufferSoundBase + freedIndex;
        const int32_t freed = buffers[size_t(freedIndex)];
        EXPECT_EQ(Audio_FreeBufferSound(sound), 1);
        EXPECT_EQ(Audio_FreeBufferSound(sound), 0);
        EXPECT_EQ(UseCount(freed), 1);
        Call("buffer_resize", {MakeReal(freed), MakeReal(8 * kBlock)});
        Call("buffer_delete", {MakeReal(freed)});
        EXPECT_NE(errors.Take().find("in use"), std::string::npos);
        EXPECT_EQ(UseCount(freed), 1);
        const int32_t other = SampleBuffer(100, kBlock);
        EXPECT_EQ(Audio_CreateBufferSound(other, 4, 48000, 0, 0, 0), sound);

        for (int quarter = 1; quarter < 10; ++quarter) mixQuarter();
        const float unit = levels[0];
        ASSERT_GT(unit, 0.0f);
        const std::vector<float> expected = {unit,     unit,     unit,     unit, 2 * unit,
                                             2 * unit, 2 * unit, 2 * unit, 0,    0};
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(levels[i], expected[i], 1.0f) << i;
        ASSERT_EQ(s_events.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(s_events[i].bufferId, buffers[i]) << i;
            EXPECT_EQ(s_events[i].shutdown, 0.0) << i;
            EXPECT_EQ(UseCount(buffers[i]), 0) << i;
        }
        // The new sound in the freed slot is the game's, untouched by the queue.
        EXPECT_EQ(UseCount(other), 1);
        EXPECT_EQ(Audio_FreeBufferSound(sound), 1);
        EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
        FreeBuffers({buffers[0], buffers[1], other});
    }
}

// The device mixes on a thread of its own, so a pass may fall anywhere in a
// move. A second of mixed frames while the game keeps growing the playing
// buffer and cutting it back, each step a move: the mixer only ever hears
// the samples, and the address checker sees no read of a freed block.
TEST(AudioBufferSound, AMixingThreadNeverReadsAFreedBlock)
{
    BuiltinRegistryScope registry;
    MadeSoundScope scope;
    ASSERT_TRUE(scope.loaded);
    ErrorCapture errors;
    const int32_t buffer = SampleBuffer(8000, 10 * kBlock, eBuffer_Grow);
    const int32_t sound = Audio_CreateBufferSound(buffer, 4, 48000, 0, 0, 0);
    ASSERT_GE(Audio_PlaySound(sound, 1.0f, 1), kAudioVoiceBase);
    const float level = scope.audio.mixer.MixFloat(kBlock)[0];
    ASSERT_GT(level, 0.0f);

    std::atomic<int32_t> mixed{0};
    std::atomic<bool> done{false}, steady{true};
    std::thread mixer([&] {
        std::vector<float> out(size_t(kBlock) * 2);
        while (!done.load()) {
            Mixer_MixUpdate(&scope.audio.mixer.device, out.data(), kBlock);
            Mixer_AdvanceSources(&scope.audio.mixer.device, kBlock);
            if (!Steady(out, level)) steady.store(false);
            mixed.fetch_add(kBlock);
        }
    });
    int32_t moves = 0;
    for (int32_t i = 0; i < 1000000 && (mixed.load() < 48000 || moves < 200); ++i) {
        const uint8_t* before = Buffer_FromIndex(buffer)->m_pData;
        Call("buffer_seek", {MakeReal(buffer), MakeReal(eBuffer_SeekStart), MakeReal(SizeOf(buffer))});
        AppendSamples(buffer, 8000, 1);
        const uint8_t* grown = Buffer_FromIndex(buffer)->m_pData;
        Call("buffer_resize", {MakeReal(buffer), MakeReal(20 * kBlock)});
        moves += (grown != before ? 1 : 0) + (Buffer_FromIndex(buffer)->m_pData != grown ? 1 : 0);
        if (!errors.Empty()) break;
    }
    done.store(true);
    mixer.join();
    EXPECT_EQ(errors.Take(), "");
    EXPECT_GE(mixed.load(), 48000);
    EXPECT_GE(moves, 200);
    EXPECT_TRUE(steady.load());
    EXPECT_EQ(Audio_FreeBufferSound(sound), 1);
    FreeBuffers({buffer});
}

TEST(AudioRecorder, WithoutCaptureDevicesEveryCallAnswersItsLine)
{
    MadeSoundScope scope;
    ASSERT_TRUE(scope.loaded);
    ScopedConsoleCapture console(g_pDebugConsole);
    EXPECT_EQ(Audio_GetRecorderCount(), 0);
    EXPECT_EQ(Audio_StartRecording(0), -1);
    EXPECT_EQ(Audio_StartRecording(1), -1);
    EXPECT_EQ(Audio_GetRecorderInfo(0), -1);
    EXPECT_EQ(Audio_StopRecording(0), -1);
    const std::string text = console.Text();
    for (const char* line : {"audio_start_recording: device 0 not available\n",
                             "audio_start_recording: device 1 out of range\n",
                             "audio_get_recorder_info: device 0 no longer attached\n",
                             "audio_stop_recording : recorder 0 is not currently recording\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}
