/*
 * Keeps the mixer's sample buffers in a doubly linked list on the current context and finds them
 * by id. A new buffer starts without data; alBufferData then points it at PCM bytes after checking
 * format and size, and sources read those bytes in place, with no copy made here. The entry points
 * that touch a buffer take the context's lock first, then use the lookup and held checks, which
 * take no lock themselves. The two Mixer_CreateBuffer functions build on these calls: the WAV one
 * parses the chunks and hands the sample bytes to the PCM one.
 */
#include <cstring>

#include "audio/mixer/Mixer_AL.h"
#include "foundation/ByteReader.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"

namespace {

// One known sample format. `bytes` is the size of one sample of one channel, so a frame takes
// channels * bytes: 2 * 2 = 4 for 16-bit stereo.
struct FormatInfo {
    uint32_t format;
    int channels;
    int bytes;
    // False for the formats with four or more channels: their sizes can be looked up, but
    // alBufferData refuses them with AL_INVALID_ENUM.
    bool bufferAccepts;
};

const FormatInfo kFormats[] = {
    {AL_FORMAT_MONO8, 1, 1, true},          {AL_FORMAT_MONO16, 1, 2, true},
    {AL_FORMAT_STEREO8, 2, 1, true},        {AL_FORMAT_STEREO16, 2, 2, true},
    {AL_FORMAT_MONO_FLOAT32, 1, 4, true},   {AL_FORMAT_STEREO_FLOAT32, 2, 4, true},
    {AL_FORMAT_MONO_DOUBLE_EXT, 1, 8, true}, {AL_FORMAT_STEREO_DOUBLE_EXT, 2, 8, true},
    {AL_FORMAT_QUAD8_LOKI, 4, 1, false},    {AL_FORMAT_QUAD16_LOKI, 4, 2, false},
    {AL_FORMAT_QUAD8, 4, 1, false},         {AL_FORMAT_QUAD16, 4, 2, false},
    {AL_FORMAT_QUAD32, 4, 4, false},        {AL_FORMAT_51CHN8, 6, 1, false},
    {AL_FORMAT_51CHN16, 6, 2, false},       {AL_FORMAT_51CHN32, 6, 4, false},
    {AL_FORMAT_61CHN8, 7, 1, false},        {AL_FORMAT_61CHN16, 7, 2, false},
    {AL_FORMAT_61CHN32, 7, 4, false},       {AL_FORMAT_71CHN8, 8, 1, false},
    {AL_FORMAT_71CHN16, 8, 2, false},       {AL_FORMAT_71CHN32, 8, 4, false},
};

const FormatInfo* FindFormat(uint32_t format)
{
    for (const FormatInfo& info : kFormats)
        if (info.format == format) return &info;
    return nullptr;
}

// The copy comes from the memory manager because labels are released with MemoryManager_Free.
char* CopyText(const char* text)
{
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(MEMORY_ALLOC(length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}

// A rate the buffer's signed rate holds and the mixer moves on by: 0 would
// never reach the end, and from 2^31 on the rate does not fit.
bool RateFits(float rate)
{
    return rate >= 1.0f && rate < 2147483648.0f;
}

} // namespace

// 0 for an unknown format, which includes the 0 of a buffer that has no data yet; check before
// dividing by a frame size built from it.
int Mixer_FormatChannels(uint32_t format)
{
    const FormatInfo* info = FindFormat(format);
    return info != nullptr ? info->channels : 0;
}

int Mixer_FormatBytes(uint32_t format)
{
    const FormatInfo* info = FindFormat(format);
    return info != nullptr ? info->bytes : 0;
}

// Walks the list, so the caller must hold the context's lock, and the pointer is good only while
// it does. Id 0 means no buffer.
MixerBuffer* Mixer_FindBuffer(ALCcontext* context, ALuint id)
{
    if (id == 0) return nullptr;
    for (MixerBuffer* buffer = context->buffersFirst; buffer != nullptr; buffer = buffer->next)
        if (buffer->id == id) return buffer;
    return nullptr;
}

// Looks at each source's current buffer as well as its queue, since either one means the bytes may
// still be read. The caller holds the context's lock.
bool Mixer_BufferHeld(ALCcontext* context, const MixerBuffer* buffer)
{
    for (const MixerSource* source = context->sourcesFirst; source != nullptr; source = source->next) {
        if (source->currentBuffer == buffer) return true;
        for (const MixerBuffer* entry = source->queueFirst; entry != nullptr; entry = entry->queueNext)
            if (entry == buffer) return true;
    }
    return false;
}

// Touches no list: the caller must have unlinked the buffer and made sure that no source refers to
// it.
void Mixer_FreeBuffer(MixerBuffer* buffer)
{
    if ((buffer->flags & kBufferOwnsData) != 0 && buffer->data != nullptr)
        MemoryManager_Free(const_cast<uint8_t*>(buffer->data));
    MemoryManager_Free(buffer->label);
    delete buffer;
}

void alGenBuffers(ALsizei n, ALuint* ids)
{
    ALCcontext* context = g_MixerContext.load();
    if (context == nullptr || ids == nullptr) return;
    MutexGuard guard(context->lock);
    for (ALsizei i = 0; i < n; ++i) {
        MixerBuffer* buffer = new MixerBuffer;
        // Ids start at 1 and count up; a deleted buffer's id is not handed out again, so a stale
        // id does not find a newer buffer.
        buffer->id = context->nextBufferId++;
        buffer->label = CopyText("test");
        buffer->previous = context->buffersLast;
        if (context->buffersLast != nullptr)
            context->buffersLast->next = buffer;
        else
            context->buffersFirst = buffer;
        context->buffersLast = buffer;
        ids[i] = buffer->id;
    }
}

void alDeleteBuffers(ALsizei n, const ALuint* ids)
{
    ALCcontext* context = g_MixerContext.load();
    if (context == nullptr || ids == nullptr) return;
    MutexGuard guard(context->lock);
    for (ALsizei i = 0; i < n; ++i) {
        MixerBuffer* buffer = Mixer_FindBuffer(context, ids[i]);
        // Unknown ids and buffers a source still holds are passed over without an error, and the
        // rest of the array is still handled.
        if (buffer == nullptr || Mixer_BufferHeld(context, buffer)) continue;
        if (buffer->previous != nullptr)
            buffer->previous->next = buffer->next;
        else
            context->buffersFirst = buffer->next;
        if (buffer->next != nullptr)
            buffer->next->previous = buffer->previous;
        else
            context->buffersLast = buffer->previous;
        Mixer_FreeBuffer(buffer);
    }
}

ALint alIsBuffer(ALuint id)
{
    ALCcontext* context = g_MixerContext.load();
    if (context == nullptr || id == 0) return 0;
    MutexGuard guard(context->lock);
    return Mixer_FindBuffer(context, id) != nullptr ? 1 : 0;
}

void alBufferData(ALuint id, ALenum format, const void* data, ALsizei size, ALsizei rate)
{
    ALCcontext* context = g_MixerContext.load();
    if (context == nullptr) return;
    MutexGuard guard(context->lock);
    MixerBuffer* buffer = Mixer_FindBuffer(context, id);
    if (buffer == nullptr) return Mixer_SetError(AL_INVALID_NAME);
    // A held buffer is refused because a source may be partway through the old data;
    // Mixer_MoveBufferData is the way to change the address then.
    if (size < 1 || Mixer_BufferHeld(context, buffer)) return Mixer_SetError(AL_INVALID_VALUE);
    const FormatInfo* info = FindFormat(uint32_t(format));
    if (info == nullptr || !info->bufferAccepts) return Mixer_SetError(AL_INVALID_ENUM);
    const uint32_t frameSize = uint32_t(info->channels * info->bytes);
    // Only whole frames are taken: 1000 bytes of 16-bit stereo make 250 frames, while 1002 bytes
    // are refused.
    if (uint32_t(size) % frameSize != 0) return Mixer_SetError(AL_INVALID_VALUE);
    // An owning buffer given other memory frees what it owned: the new memory
    // is the caller's again.
    if ((buffer->flags & kBufferOwnsData) != 0 && buffer->data != nullptr && buffer->data != data) {
        // Skipped when the same pointer is given again: freeing it would leave the buffer reading
        // released memory, so the buffer goes on owning it.
        MemoryManager_Free(const_cast<uint8_t*>(buffer->data));
        buffer->flags &= ~kBufferOwnsData;
    }
    buffer->data = static_cast<const uint8_t*>(data);
    buffer->size = uint32_t(size);
    buffer->format = uint32_t(format);
    buffer->sampleRate = rate;
    buffer->length = uint32_t(size) / frameSize;
    buffer->loopStart = 0;
}

// On an error `*out` is left as it was. AL_SIZE is in bytes, AL_BITS is per sample, and both are 0
// for a buffer without data.
void alGetBufferi(ALuint id, ALenum param, ALint* out)
{
    ALCcontext* context = g_MixerContext.load();
    if (context == nullptr) return;
    MutexGuard guard(context->lock);
    if (out == nullptr) return Mixer_SetError(AL_INVALID_VALUE);
    const MixerBuffer* buffer = Mixer_FindBuffer(context, id);
    if (buffer == nullptr) return Mixer_SetError(AL_INVALID_NAME);
    switch (param) {
    case AL_FREQUENCY: *out = buffer->sampleRate; return;
    case AL_BITS: *out = Mixer_FormatBytes(buffer->format) * 8; return;
    case AL_CHANNELS: *out = Mixer_FormatChannels(buffer->format); return;
    case AL_SIZE: *out = ALint(buffer->size); return;
    default: Mixer_SetError(AL_INVALID_ENUM);
    }
}

void alBufferLabel(ALuint id, const char* text)
{
    ALCcontext* context = g_MixerContext.load();
    if (context == nullptr || text == nullptr) return;
    MutexGuard guard(context->lock);
    MixerBuffer* buffer = Mixer_FindBuffer(context, id);
    if (buffer == nullptr) return;
    MemoryManager_Free(buffer->label);
    buffer->label = CopyText(text);
}

// The bytes must come from the memory manager, which later frees them. Call it after alBufferData,
// because giving an owning buffer different memory clears the flag.
void alBufferOwnsData(ALuint id)
{
    ALCcontext* context = g_MixerContext.load();
    if (context == nullptr) return;
    MutexGuard guard(context->lock);
    MixerBuffer* buffer = Mixer_FindBuffer(context, id);
    if (buffer != nullptr) buffer->flags |= kBufferOwnsData;
}

void Mixer_MoveBufferData(ALuint id, const void* data, ALsizei size)
{
    ALCcontext* context = g_MixerContext.load();
    if (context == nullptr) return;
    MutexGuard guard(context->lock);
    MixerBuffer* buffer = Mixer_FindBuffer(context, id);
    if (buffer == nullptr || buffer->data == nullptr || (buffer->flags & kBufferOwnsData) != 0) return;
    // Not 0 here: data is set only once alBufferData has accepted a format from the table, so the
    // division below is sound.
    const uint32_t frameSize = uint32_t(Mixer_FormatChannels(buffer->format) * Mixer_FormatBytes(buffer->format));
    // Rounds down where alBufferData would refuse: 103 bytes of 16-bit stereo become 25 frames and
    // a size of 100. A size of 0 or less leaves no frames.
    const uint32_t frames = size > 0 ? uint32_t(size) / frameSize : 0;
    buffer->data = static_cast<const uint8_t*>(data);
    buffer->size = frames * frameSize;
    buffer->length = frames;
}

// The answer can change once the lock is released; a caller that acts on it should hold a
// MixerBatch around both steps.
bool Mixer_BufferInUse(ALuint id)
{
    ALCcontext* context = g_MixerContext.load();
    if (context == nullptr) return false;
    MutexGuard guard(context->lock);
    const MixerBuffer* buffer = Mixer_FindBuffer(context, id);
    return buffer != nullptr && Mixer_BufferHeld(context, buffer);
}

// Takes 8 or 16 bits in one or two channels and gives 0 for anything else. The samples are not
// copied, so `data` must outlive the buffer's use of it.
ALuint Mixer_CreateBufferFromPcm(const void* data, uint32_t size, int channels, int bits, float rate)
{
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR || id == 0) return 0;
    ALenum format;
    if (channels == 1 && bits == 8) format = AL_FORMAT_MONO8;
    else if (channels == 1 && bits == 16) format = AL_FORMAT_MONO16;
    else if (channels == 2 && bits == 8) format = AL_FORMAT_STEREO8;
    else if (channels == 2 && bits == 16) format = AL_FORMAT_STEREO16;
    else return 0;
    // Both values are cast to signed 32-bit types below; a larger size would turn negative there.
    if (size > 0x7FFFFFFFu || !RateFits(rate)) return 0;
    alBufferData(id, format, data, ALsizei(size), ALsizei(rate));
    return alGetError() == AL_NO_ERROR ? id : 0;
}

// The new buffer points into `image`, so the caller keeps the image in place as long as the buffer
// uses it. The chunks are walked until "data" is found; running out of bytes first gives 0.
ALuint Mixer_CreateBufferFromWav(const void* image, uint32_t length)
{
    if (image == nullptr) return 0;
    ByteReader r(static_cast<const uint8_t*>(image), length, "WAV");
    uint32_t riff = 0, riffSize = 0, wave = 0;
    if (!r.u32(riff) || !r.u32(riffSize) || !r.u32(wave)) return 0;
    // The tags are compared as little-endian numbers: the bytes 52 49 46 46 of "RIFF" read as
    // 0x46464952. The RIFF size is read but not relied on.
    if (riff != 0x46464952u || wave != 0x45564157u) return 0;  // "RIFF", "WAVE"
    bool formatSeen = false;
    uint16_t audioFormat = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    for (;;) {
        uint32_t chunk = 0, chunkSize = 0;
        if (!r.u32(chunk) || !r.u32(chunkSize)) return 0;
        if (chunk == 0x20746D66u) {  // "fmt "
            formatSeen = true;
            if (chunkSize < 16) return 0;
            // The skipped 6 bytes are the byte rate and block align; the last skip passes whatever
            // follows the 16 basic bytes, such as 2 for a chunk of 18.
            if (!r.u16(audioFormat) || !r.u16(channels) || !r.u32(rate) || !r.skip(6) || !r.u16(bits) ||
                !r.skip(chunkSize - 16))
                return 0;
            // 1 is plain integer PCM; compressed and float data are refused.
            if (audioFormat != 1) return 0;
            if (!RateFits(float(rate))) {
                g_pDebugConsole->Output("WAV sample rate %u cannot be played\n", rate);
                return 0;
            }
        } else if (chunk == 0x61746164u) {  // "data"
            // The samples can't be described before "fmt " has been read, and a chunk claiming
            // more bytes than remain would make sources read past the image.
            if (!formatSeen || chunkSize > r.remaining()) return 0;
            return Mixer_CreateBufferFromPcm(r.block() + r.blockOffset(), chunkSize, channels, bits, float(rate));
        } else if (!r.skip(chunkSize)) {
            return 0;
        }
        // RIFF chunks are padded to an even length: a 5-byte chunk is followed by one byte outside
        // its size. A file ending without that byte is tolerated here.
        if ((chunkSize & 1) != 0 && r.remaining() > 0) r.skip(1);
    }
}
