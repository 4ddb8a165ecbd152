#include "audio/Ogg_Channel.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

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
    std::memcpy(&length, sound->dataBlock, 4);
    bytes = sound->dataBlock + 4;
    return true;
}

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
    if (target > int64_t(length)) {
        channel->readOffset = length;
        return -1;
    }
    channel->readOffset = uint32_t(target);
    return 0;
}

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
    std::snprintf(messages->text + used, sizeof messages->text - used, "%s", line);
    messages->pending = true;
}

void OggMessages::Print(int32_t id)
{
    MutexGuard guard(lock);
    if (!pending) return;
    g_pDebugConsole->Output("(%d): ", id);
    g_pDebugConsole->Output("%s", text);
    text[0] = '\0';
    pending = false;
}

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
    const int64_t rest = (kPassMicroseconds - (Timing_Time() - start)) / 1000;
    if (rest > 0) Platform_Sleep(uint32_t(rest));
}

ALenum Ogg_FormatOf(const vorbis_info* info)
{
    return info != nullptr && info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
}

void SOggChannel_Init(SOggChannel* channel, ALuint source, OggMessages* messages)
{
    channel->source = source;
    channel->messages = messages;
    Audio_CheckError("SOggChannel before alGenBuffers");
    alGenBuffers(2, channel->buffers);
    Audio_CheckError("SOggChannel alGenBuffers");
    channel->buffersMade = true;
    channel->block = static_cast<uint8_t*>(MemoryManager_Alloc(kOggBlockSize, __FILE__, __LINE__, true));
    channel->halves[0] = channel->block;
    channel->halves[1] = channel->block + kOggHalfSize;
}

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

bool SOggChannel_Open(SOggChannel* channel, CAudioSound* sound, bool quiet)
{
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
    channel->format = ov_info(&channel->decoder, -1);
    if (channel->format == nullptr || channel->format->channels < 1 || channel->format->rate < 1) {
        ov_clear(&channel->decoder);
        if (!quiet) OggMessages::Log(channel->messages, "ov_open error %d\n", OV_EBADHEADER);
        return false;
    }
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
    while (filled < int32_t(kOggHalfSize)) {
        int bitstream = 0;
        const long got = ov_read(&channel->decoder, half + filled, int(kOggHalfSize) - filled, &bitstream);
        if (got > 0) {
            filled += int32_t(got);
            wrappedEmpty = false;
            continue;
        }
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

int32_t SOggChannel_FillBuffer(SOggChannel* channel, ALuint buffer, bool loop)
{
    const int32_t filled = SOggChannel_DecodeHalf(channel, loop);
    if (filled > 0)
        alBufferData(buffer, Ogg_FormatOf(channel->format), channel->halves[channel->currentHalf], filled,
                     ALsizei(channel->format->rate));
    channel->currentHalf ^= 1;
    return filled > 0 ? filled : 0;
}
