// One open Ogg Vorbis stream and what feeds it to a mixer source: the decoder,
// a 32 KB block split into two halves, and two mixer buffers that take turns
// on the source. A streaming thread or a sync group owns its channels; the
// main thread only posts requests into them under the owner's lock. Messages
// of a worker collect in its OggMessages and are printed by the main thread.
#pragma once

#include <tremor/ivorbisfile.h>

#include <atomic>
#include <cstdint>
#include <limits>

#include "audio/mixer/Mixer_AL.h"
#include "foundation/Mutex.h"

struct CAudioSound;

constexpr uint32_t kOggBlockSize = 32768;
constexpr uint32_t kOggHalfSize = kOggBlockSize / 2;

// Request bits posted by the main thread; the whole value 8 means stop.
constexpr uint8_t kOggRequestPlay = 1;
constexpr uint8_t kOggRequestLoop = 2;
constexpr uint8_t kOggRequestStartPaused = 4;
constexpr uint8_t kOggRequestStop = 8;
constexpr uint8_t kOggRequestSeek = 16;

// Stream states.
constexpr int32_t kOggClosed = 0;
constexpr int32_t kOggOnce = 1;
constexpr int32_t kOggLooping = 2;
constexpr int32_t kOggEnded = 3;  // no more data; the queued buffers still play

// The text a worker leaves for the main thread, and the lock of its owner.
struct OggMessages {
    Mutex lock{"OggMutex"};
    char text[2048] = {};
    bool pending = false;
    // Appends one formatted line (at most 255 characters) under the lock;
    // without an owner thread (null) the line goes to the debug console.
    static void Log(OggMessages* messages, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // On the main thread: "(<id>): " and the text to the debug console.
    void Print(int32_t id);
};

struct SOggChannel {
    SOggChannel() = default;
    ~SOggChannel();
    SOggChannel(const SOggChannel&) = delete;
    SOggChannel& operator=(const SOggChannel&) = delete;

    OggVorbis_File decoder{};
    const vorbis_info* format = nullptr;
    uint8_t* block = nullptr;
    uint8_t* halves[2] = {};
    int32_t currentHalf = 0;
    ALuint buffers[2] = {};
    ALuint source = 0;           // 0: a sync-group member, which has no source
    int32_t channelIndex = -1;
    CAudioSound* sound = nullptr;
    uint32_t readOffset = 0;
    int32_t streamState = kOggClosed;
    bool buffersMade = false;
    bool active = false;         // under the owner's lock
    uint8_t request = 0;         // under the owner's lock
    CAudioSound* requestedSound = nullptr;
    uint32_t listenerMask = 1;
    std::atomic<int32_t> refillCount{0};
    int32_t seekTarget = 0;      // milliseconds
    float requestedPosition = 0.0f;
    float previousGain = 1.0f;
    int64_t totalSamples = std::numeric_limits<int64_t>::max();
    OggMessages* messages = nullptr;  // the owner's; null on the main thread
};

// Makes the two mixer buffers and the PCM block of a channel that plays on the
// given source (0 for none).
void SOggChannel_Init(SOggChannel* channel, ALuint source, OggMessages* messages);

// Opens the sound's stream: its file for a streamed sound, else its bytes in
// memory. False (with a message unless quiet) when the decoder refuses it.
bool SOggChannel_Open(SOggChannel* channel, CAudioSound* sound, bool quiet);
bool SOggChannel_IsOpen(const SOggChannel* channel);
// Stops the source, unqueues its buffers and clears the decoder.
void SOggChannel_Close(SOggChannel* channel);
// Clears the decoder alone: state closed, refill count 0.
void SOggChannel_ClearDecoder(SOggChannel* channel);

// Decodes into the current half until it is full, wrapping to the start when
// loop is set. The bytes decoded, or -1 after a read error. Does not switch
// the half.
int32_t SOggChannel_DecodeHalf(SOggChannel* channel, bool loop);
// Decodes the current half and loads it into the mixer buffer; switches the
// half. The bytes loaded; 0 at the end of the data or after an error.
int32_t SOggChannel_FillBuffer(SOggChannel* channel, ALuint buffer, bool loop);
// Unqueues every buffer queued on the source.
void Ogg_UnqueueAll(ALuint source);
// Clears the channel's active flag under its owner's lock.
void SOggChannel_Deactivate(SOggChannel* channel);
// A worker's pass lasts 16 ms: sleeps what is left of it after `start`
// (microseconds of the runtime's clock).
void Ogg_SleepRestOfPass(int64_t start);
// What a stream decodes to: mono for one channel, stereo for any other count
// (more than two are mixed down), as a channel count and as a mixer format.
int32_t Ogg_DecodedChannels(const vorbis_info* info);
ALenum Ogg_FormatOf(const vorbis_info* info);

constexpr size_t kOggProblemSize = 192;
// After a successful open, the stream's format, or the error that refuses the
// stream: OV_EBADHEADER without a usable format, OV_EBADLINK when a link of a
// chained stream (files joined one after another) differs from the first in
// channel count or rate, which one mixer format cannot play, or a failed
// seek. A chained stream is put back on its first link, where the decoder
// leaves it on its last. `problem` gets a line for the last two, else is empty.
int Ogg_SettleOpened(OggVorbis_File* decoder, const vorbis_info*& format, char (&problem)[kOggProblemSize]);
// ov_read into 16-bit frames of the decoded layout: the bytes given, 0 at the
// end of the data, or the decoder's error.
long SOggChannel_Read(SOggChannel* channel, char* out, int bytes);

// The memory callbacks: the data source is the channel, whose sound holds the
// bytes of a whole Ogg file.
extern const ov_callbacks kOggMemoryCallbacks;
