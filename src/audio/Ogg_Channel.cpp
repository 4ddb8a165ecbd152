/*
 * Turns Ogg Vorbis data, from a disk file or a sound's memory block, into 16-bit PCM for the
 * mixer. A channel goes through Init once, then Open, any number of fills, and Close or
 * ClearDecoder before the next Open; streamState tells whether the decoder holds anything to
 * clear. A fill passes from FillBuffer to DecodeHalf to Read, which mixes more than two channels
 * down to stereo. Sounds in memory reach the decoder through four callbacks that take the channel
 * itself as data source and move its readOffset. A worker's errors collect in OggMessages, whose
 * lock also guards the active flag.
 */
#include "audio/Ogg_Channel.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "audio/Audio_Main.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "foundation/Timing.h"
#include "platform/Platform_Clock.h"

namespace {

// The Ogg bytes of a sound held in memory: its block is a 32-bit byte count
// and then the bytes.
bool MemoryBytes(const SOggChannel* channel, const uint8_t*& bytes, uint32_t& length)
{
    const CAudioSound* sound = channel->sound;
    if (sound == nullptr || sound->dataBlock == nullptr) return false;
    // Copied rather than read through a cast, so the block needs no particular alignment.
    std::memcpy(&length, sound->dataBlock, 4);
    bytes = sound->dataBlock + 4;
    return true;
}

// Hands over what is left when less than the request remains: at offset 9000 of 10000 bytes, a
// request for 4096 gets 1000 and the next gets 0, which the decoder takes as the end of the data.
// The result counts bytes, which equals fread's item count for items of size 1.
size_t OggMem_Read(void* destination, size_t size, size_t count, void* source)
{
    SOggChannel* channel = static_cast<SOggChannel*>(source);
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    if (!MemoryBytes(channel, bytes, length) || channel->readOffset >= length) return 0;
    const uint64_t wanted = uint64_t(size) * uint64_t(count);
    const uint32_t copied = uint32_t(std::min<uint64_t>(wanted, length - channel->readOffset));
    std::memcpy(destination, bytes + channel->readOffset, copied);
    channel->readOffset += copied;
    return copied;
}

int OggMem_Seek(void* source, ogg_int64_t offset, int whence)
{
    SOggChannel* channel = static_cast<SOggChannel*>(source);
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    if (!MemoryBytes(channel, bytes, length)) return -1;
    int64_t target = 0;
    switch (whence) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = int64_t(channel->readOffset) + offset; break;
    case SEEK_END: target = int64_t(length) + offset; break;
    default: return -1;
    }
    // Before the start is no place either: the decoder's own checks stop at
    // the file's length, so a negative offset is held at 0.
    if (target < 0) target = 0;
    // The end itself is a valid place, since the decoder seeks there to learn the length. Beyond
    // it the offset stops at the end and the seek fails, so readOffset never exceeds the length.
    if (target > int64_t(length)) {
        channel->readOffset = length;
        return -1;
    }
    channel->readOffset = uint32_t(target);
    return 0;
}

// The bytes belong to the sound, so ov_clear has nothing to release here.
int OggMem_Close(void*)
{
    return 0;
}

long OggMem_Tell(void* source)
{
    return long(static_cast<SOggChannel*>(source)->readOffset);
}

} // namespace

const ov_callbacks kOggMemoryCallbacks = {OggMem_Read, OggMem_Seek, OggMem_Close, OggMem_Tell};

void OggMessages::Log(OggMessages* messages, const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (messages == nullptr) {
        g_pDebugConsole->Output("%s", line);
        return;
    }
    MutexGuard guard(messages->lock);
    const size_t used = std::strlen(messages->text);
    // The text is at most 2047 characters long, so there is room for the terminator at least; a
    // line that does not fit is cut at the end of the buffer.
    std::snprintf(messages->text + used, sizeof messages->text - used, "%s", line);
    messages->pending = true;
}

void OggMessages::Print(int32_t id)
{
    // Held from the print to the clearing, so a worker cannot append a line in between and have it
    // wiped unprinted.
    MutexGuard guard(lock);
    if (!pending) return;
    g_pDebugConsole->Output("(%d): ", id);
    g_pDebugConsole->Output("%s", text);
    text[0] = '\0';
    pending = false;
}

// OpenAL gives back only buffers the source has finished with, and stopping a source finishes them
// all, so stop it before calling this.
void Ogg_UnqueueAll(ALuint source)
{
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    for (ALint i = 0; i < queued; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
    }
}

void SOggChannel_Deactivate(SOggChannel* channel)
{
    if (channel->messages == nullptr) {
        channel->active = false;
        return;
    }
    MutexGuard guard(channel->messages->lock);
    channel->active = false;
}

void Ogg_SleepRestOfPass(int64_t start)
{
    constexpr int64_t kPassMicroseconds = 16000;
    // Whole milliseconds, rounded down: a pass that took 5300 microseconds leaves 10700 and sleeps
    // 10 ms. A pass that overran gives a negative rest, which must not reach the unsigned cast
    // below.
    const int64_t rest = (kPassMicroseconds - (Timing_Time() - start)) / 1000;
    if (rest > 0) Platform_Sleep(uint32_t(rest));
}

int32_t Ogg_DecodedChannels(const vorbis_info* info)
{
    return info != nullptr && info->channels == 1 ? 1 : 2;
}

ALenum Ogg_FormatOf(const vorbis_info* info)
{
    return Ogg_DecodedChannels(info) == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
}

// The format stays null unless the result is 0. It points into the decoder's own data, so it is
// good only until ov_clear.
int Ogg_SettleOpened(OggVorbis_File* decoder, const vorbis_info*& format, char (&problem)[kOggProblemSize])
{
    problem[0] = '\0';
    format = nullptr;
    const long links = ov_streams(decoder);
    if (links > 1 && ov_seekable(decoder) != 0) {
        const int result = ov_raw_seek(decoder, 0);
        if (result != 0) {
            std::snprintf(problem, sizeof problem, "ov_raw_seek error %d", result);
            return result;
        }
    }
    const vorbis_info* first = ov_info(decoder, 0);
    if (first == nullptr || first->channels < 1 || first->rate < 1) return OV_EBADHEADER;
    for (int link = 1; link < links; ++link) {
        const vorbis_info* info = ov_info(decoder, link);
        if (info != nullptr && info->channels == first->channels && info->rate == first->rate) continue;
        std::snprintf(problem, sizeof problem,
                      "link %d has %d channels at %ld Hz where link 0 has %d at %ld Hz; the links of a chained "
                      "Ogg file must share one format",
                      link, info != nullptr ? info->channels : 0, info != nullptr ? info->rate : 0L, first->channels,
                      first->rate);
        return OV_EBADLINK;
    }
    format = first;
    return 0;
}

namespace {

// The weight of each channel on the left and on the right of a stereo
// down-mix, in the channel order Vorbis gives layouts of three to eight
// channels: front speakers on their own side, centres on both at -3 dB,
// surrounds on their side at -3 dB, the low-frequency channel left out. More
// channels have no defined order, and each goes to both sides. Each side's
// weights add up to 1, so no mix of full-scale channels can clip.
void DownMixWeights(int channels, float* left, float* right)
{
    static const char* const kLayouts[] = {"LCR", "LRlr", "LCRlr", "LCRlrX", "LCRlrcX", "LCRlrlrX"};
    constexpr float kHalfPower = 0.70710678f;
    const char* layout = channels >= 3 && channels <= 8 ? kLayouts[channels - 3] : nullptr;
    float leftSum = 0.0f, rightSum = 0.0f;
    for (int k = 0; k < channels; ++k) {
        const char place = layout != nullptr ? layout[k] : 'C';
        const bool centre = place == 'C' || place == 'c';
        // For the six-channel layout LCRlrX the left side gets 1, 0.707 and 0.707 from L, C and l,
        // a sum of 2.414, so the final weights are about 0.414, 0.293 and 0.293. Every layout has
        // an L and an R, so neither sum is 0.
        left[k] = place == 'L' ? 1.0f : centre || place == 'l' ? kHalfPower : 0.0f;
        right[k] = place == 'R' ? 1.0f : centre || place == 'r' ? kHalfPower : 0.0f;
        leftSum += left[k];
        rightSum += right[k];
    }
    for (int k = 0; k < channels; ++k) {
        left[k] /= leftSum;
        right[k] /= rightSum;
    }
}

int16_t ToSample(float value)
{
    return int16_t(std::clamp(std::lround(value), -32768L, 32767L));
}

} // namespace

long SOggChannel_Read(SOggChannel* channel, char* out, int bytes)
{
    int link = 0;
    const int channels = channel->format->channels;
    if (channels <= 2) return ov_read(&channel->decoder, out, bytes, &link);
    // The decoder gives every channel; they are read a block of frames at a
    // time and mixed down into the stereo frames asked for.
    int16_t scratch[4096];
    // Limited by the room in the output, at 4 bytes a stereo frame, and by the scratch block: six
    // channels allow 682 frames a call, so a caller must loop to fill a half.
    const int frames = std::min(bytes / 4, int(std::size(scratch)) / channels);
    if (frames < 1) return 0;
    const long got = ov_read(&channel->decoder, reinterpret_cast<char*>(scratch), frames * 2 * channels, &link);
    if (got <= 0) return got;
    float left[256], right[256];  // the header gives the channel count in one byte
    DownMixWeights(channels, left, right);
    const int read = int(got / (2 * channels));
    int16_t* stereo = reinterpret_cast<int16_t*>(out);
    for (int f = 0; f < read; ++f) {
        const int16_t* frame = scratch + f * channels;
        float l = 0.0f, r = 0.0f;
        for (int k = 0; k < channels; ++k) {
            l += left[k] * frame[k];
            r += right[k] * frame[k];
        }
        stereo[2 * f] = ToSample(l);
        stereo[2 * f + 1] = ToSample(r);
    }
    return long(read) * 4;
}

void SOggChannel_Init(SOggChannel* channel, ALuint source, OggMessages* messages)
{
    channel->source = source;
    channel->messages = messages;
    // Checked beforehand so that an error left by earlier calls is not put down to alGenBuffers.
    Audio_CheckError("SOggChannel before alGenBuffers");
    alGenBuffers(2, channel->buffers);
    Audio_CheckError("SOggChannel alGenBuffers");
    channel->buffersMade = true;
    channel->block = static_cast<uint8_t*>(MemoryManager_Alloc(kOggBlockSize, __FILE__, __LINE__, true));
    channel->halves[0] = channel->block;
    channel->halves[1] = channel->block + kOggHalfSize;
}

// The source is not touched here. Close the channel first, because OpenAL refuses to delete
// buffers that are still queued.
SOggChannel::~SOggChannel()
{
    if (buffersMade) alDeleteBuffers(2, buffers);
    MemoryManager_Free(block);
    if (streamState != kOggClosed) ov_clear(&decoder);
}

bool SOggChannel_IsOpen(const SOggChannel* channel)
{
    return channel->streamState != kOggClosed;
}

// The channel must be closed on entry: the decoder is zeroed without being cleared, so an open
// stream would be lost.
bool SOggChannel_Open(SOggChannel* channel, CAudioSound* sound, bool quiet)
{
    // Set before the open, because the memory callbacks find the bytes through it.
    channel->sound = sound;
    std::memset(&channel->decoder, 0, sizeof channel->decoder);
    if (sound == nullptr) return false;
    if (sound->streamed) {
        std::FILE* file = std::fopen(sound->streamPath.c_str(), "rb");
        if (file == nullptr) {
            if (!quiet) OggMessages::Log(channel->messages, "Could not open Ogg file %s\n", sound->streamPath.c_str());
            return false;
        }
        const int result = ov_open(file, &channel->decoder, nullptr, 0);
        if (result != 0) {
            // After a failed ov_open the file is still the caller's to close; after a successful
            // one the decoder owns it and ov_clear closes it.
            std::fclose(file);
            if (!quiet) OggMessages::Log(channel->messages, "ov_open error %d\n", result);
            return false;
        }
    } else {
        channel->readOffset = 0;
        const int result = ov_open_callbacks(channel, &channel->decoder, nullptr, 0, kOggMemoryCallbacks);
        if (result != 0) {
            // A failed open leaves part of the decoder made; clearing frees it.
            ov_clear(&channel->decoder);
            if (!quiet) OggMessages::Log(channel->messages, "ov_open_callbacks error %d\n", result);
            return false;
        }
    }
    char problem[kOggProblemSize];
    const int settled = Ogg_SettleOpened(&channel->decoder, channel->format, problem);
    if (settled != 0) {
        ov_clear(&channel->decoder);
        if (quiet) return false;
        if (problem[0] != '\0')
            OggMessages::Log(channel->messages, "Ogg %s: %s\n", sound->fileName.c_str(), problem);
        else
            OggMessages::Log(channel->messages, "ov_open error %d\n", settled);
        return false;
    }
    // Set only once everything has succeeded. ClearDecoder and the destructor go by this state,
    // which is why the failures above clear the decoder themselves.
    channel->streamState = kOggOnce;
    return true;
}

void SOggChannel_ClearDecoder(SOggChannel* channel)
{
    if (channel->streamState == kOggClosed) return;
    ov_clear(&channel->decoder);
    channel->streamState = kOggClosed;
    channel->refillCount = 0;
}

void SOggChannel_Close(SOggChannel* channel)
{
    // A channel already cleared by ClearDecoder returns here, with its source still playing and
    // its buffers still queued.
    if (channel->streamState == kOggClosed) return;
    if (channel->source != 0) {
        alSourceStop(channel->source);
        Ogg_UnqueueAll(channel->source);
    }
    SOggChannel_ClearDecoder(channel);
}

int32_t SOggChannel_DecodeHalf(SOggChannel* channel, bool loop)
{
    char* half = reinterpret_cast<char*>(channel->halves[channel->currentHalf]);
    int32_t filled = 0;
    // A looping stream that yields nothing from its start would spin for
    // ever; one wrap without a byte ends the fill.
    bool wrappedEmpty = false;
    // One fill may wrap several times: a loop of 6000 decoded bytes goes in as 6000, 6000 and
    // 4384. Reads give whole frames and the half is a multiple of 4 bytes, so a down-mix never
    // meets room for less than one frame.
    while (filled < int32_t(kOggHalfSize)) {
        const long got = SOggChannel_Read(channel, half + filled, int(kOggHalfSize) - filled);
        if (got > 0) {
            filled += int32_t(got);
            wrappedEmpty = false;
            continue;
        }
        // An error drops what this call has already decoded, whereas a failed rewind below keeps
        // it.
        if (got < 0) {
            OggMessages::Log(channel->messages, "ov_read error: %ld\n", got);
            return -1;
        }
        if (!loop) break;
        if (wrappedEmpty) {
            OggMessages::Log(channel->messages, "Ogg stream has no data after rewinding: it is damaged\n");
            break;
        }
        const int result = ov_raw_seek(&channel->decoder, 0);
        if (result != 0) {
            OggMessages::Log(channel->messages, "ov_raw_seek error %d\n", result);
            break;
        }
        wrappedEmpty = true;
    }
    return filled;
}

// The end of the data and a read error both come back as 0; a caller that must tell them apart
// uses DecodeHalf and switches the half itself.
int32_t SOggChannel_FillBuffer(SOggChannel* channel, ALuint buffer, bool loop)
{
    const int32_t filled = SOggChannel_DecodeHalf(channel, loop);
    if (filled > 0)
        alBufferData(buffer, Ogg_FormatOf(channel->format), channel->halves[channel->currentHalf], filled,
                     ALsizei(channel->format->rate));
    // Switches between 0 and 1 even when nothing was loaded.
    channel->currentHalf ^= 1;
    return filled > 0 ? filled : 0;
}
