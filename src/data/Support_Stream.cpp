/*
 * Keeps a growable block of bytes with one position that typed and raw reads and writes share, and
 * builds on it conversion to and from hex, loading from files, zlib inflation and descrambling
 * through a byte table. Reads are bounded by BytesLeft, while typed and raw writes first call
 * MakeRoom, which grows the block or replaces a borrowed one with a copy. m_Borrowed decides
 * whether the stream frees its block. After growth m_Size includes zero-filled room, so during
 * writing the position, not the size, tells how much was written.
 */
#include "data/Support_Stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "data/LoadSave.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"

namespace {

// No stream of this system grows past what a signed 32-bit length holds.
constexpr int64_t kStreamMaxSize = INT32_MAX;
constexpr int32_t kInflateChunk = 16384;

// A negative position would give more than m_Size here, so ReadTyped and CStream_ReadBytes turn
// one away themselves.
int64_t BytesLeft(const CStream* stream)
{
    return stream->m_Position < stream->m_Size ? stream->m_Size - stream->m_Position : 0;
}

// Makes the block hold `needed` bytes past the position: it grows to
// max(2 x size, position + needed), the new part zero-filled.
bool MakeRoom(CStream* stream, int64_t needed)
{
    if (stream->m_Position < 0) return false;
    // A borrowed block is never written: the stream takes a copy of its own.
    if (stream->m_Borrowed == 0 && stream->m_Size - stream->m_Position >= needed) return true;
    // With size 8 and position 8, 4 more bytes give max(16, 12) = 16. With position 20 they give
    // max(16, 24) = 24, and the skipped bytes 8 to 19 read as zero.
    const int64_t newSize = std::max(2 * stream->m_Size, stream->m_Position + needed);
    // Refused before anything changes: block, size and position stay as they were.
    if (newSize > kStreamMaxSize) return false;
    auto* grown = static_cast<uint8_t*>(MEMORY_ALLOC_CLEAR(size_t(newSize)));
    if (stream->m_pData != nullptr && stream->m_Size > 0)
        std::memcpy(grown, stream->m_pData, size_t(stream->m_Size));
    // The old block goes only after its bytes are copied, and a borrowed one is left to its owner.
    // Clearing the flag makes the new block this stream's to free.
    if (stream->m_Borrowed == 0) MemoryManager_Free(stream->m_pData);
    stream->m_Borrowed = 0;
    stream->m_pData = grown;
    stream->m_Size = newSize;
    return true;
}

template <typename T>
T ReadTyped(CStream* stream)
{
    // A value that does not fit whole reads as zero and the position stays, so with 3 bytes left
    // an int32 takes none of them. The copy by memcpy allows positions that are not aligned.
    T value{};
    if (stream->m_Position < 0 || BytesLeft(stream) < int64_t(sizeof(T))) return value;
    std::memcpy(&value, stream->m_pData + stream->m_Position, sizeof(T));
    stream->m_Position += int64_t(sizeof(T));
    return value;
}

template <typename T>
void WriteTyped(CStream* stream, T value)
{
    if (!MakeRoom(stream, int64_t(sizeof(T)))) return;
    std::memcpy(stream->m_pData + stream->m_Position, &value, sizeof(T));
    stream->m_Position += int64_t(sizeof(T));
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void* InflateAlloc(void*, unsigned items, unsigned size)
{
    // The product is formed in size_t because two 32-bit factors could overflow. zlib's blocks
    // come from the memory manager, so InflateFree must return them there.
    return MEMORY_ALLOC_CLEAR(size_t(items) * size);
}

void InflateFree(void*, void* block)
{
    MemoryManager_Free(block);
}

} // namespace

CStream::CStream(int64_t initialSize)
{
    // A size outside the range leaves the stream without a block; the first write then allocates
    // one. A size within it counts as content at once, all zeros.
    if (initialSize > 0 && initialSize <= kStreamMaxSize) {
        m_pData = static_cast<uint8_t*>(MEMORY_ALLOC_CLEAR(size_t(initialSize)));
        m_Size = initialSize;
    }
}

CStream::~CStream()
{
    if (m_Borrowed == 0) MemoryManager_Free(m_pData);
}

void CStream_FreeBuffer(CStream* stream)
{
    // A view has nothing of its own to free, so its pointer and size stay. The position is left
    // alone in either case.
    if (stream->m_Borrowed != 0) return;
    MemoryManager_Free(stream->m_pData);
    stream->m_pData = nullptr;
    stream->m_Size = 0;
}

uint8_t* CStream_GetBuffer(const CStream* stream)
{
    return stream->m_pData;
}

int32_t CStream_GetSize(const CStream* stream)
{
    return int32_t(stream->m_Size);
}

int32_t CStream_GetPosition(const CStream* stream)
{
    return int32_t(stream->m_Position);
}

void CStream_SetPosition(CStream* stream, int32_t position)
{
    // Taken as unsigned, -1 becomes 4294967295: far past the end, where reads give nothing and
    // writes are refused for size. CStream_Seek, by contrast, can store a negative position.
    stream->m_Position = int64_t(uint32_t(position));
}

void CStream_Attach(CStream* stream, uint8_t* data, int64_t size)
{
    // The block held before is not freed and m_Borrowed is not touched, so that flag, as it
    // stands, decides whether this stream frees the new block.
    stream->m_pData = data;
    stream->m_Size = size;
    stream->m_Position = 0;
}

int32_t CStream_Seek(CStream* stream, int32_t offset, int32_t origin)
{
    switch (origin) {
    case 0: stream->m_Position = offset; break;
    case 1: stream->m_Position += offset; break;
    // The offset is added, so -4 at size 10 gives 6; LoadSaveF_Seek counts the other way. Nothing
    // is clamped: a position below zero is kept, and reads and writes there do nothing.
    case 2: stream->m_Position = stream->m_Size + offset; break;
    default: break;
    }
    return int32_t(stream->m_Position);
}

int32_t CStream_ReadBytes(CStream* stream, void* destination, int32_t count)
{
    if (destination == nullptr || stream->m_Position < 0) return 0;
    const int64_t n = std::min<int64_t>(count, BytesLeft(stream));
    if (n <= 0) return 0;
    std::memcpy(destination, stream->m_pData + stream->m_Position, size_t(n));
    stream->m_Position += n;
    return int32_t(n);
}

int32_t CStream_WriteBytes(CStream* stream, const void* source, int32_t count)
{
    if (count <= 0 || source == nullptr) return 0;
    // All or nothing, unlike a read, which may come up short: callers compare the result with the
    // count to notice a refusal.
    if (!MakeRoom(stream, count)) return 0;
    std::memmove(stream->m_pData + stream->m_Position, source, size_t(count));
    stream->m_Position += count;
    return count;
}

int32_t CStream_ReadInt32(CStream* stream)
{
    return ReadTyped<int32_t>(stream);
}

int64_t CStream_ReadInt64(CStream* stream)
{
    return ReadTyped<int64_t>(stream);
}

double CStream_ReadDouble(CStream* stream)
{
    return ReadTyped<double>(stream);
}

char* CStream_ReadString(CStream* stream)
{
    int32_t count = 0;
    if (CStream_ReadBytes(stream, &count, 4) != 4 || count <= 0) return nullptr;
    // The block is sized to the bytes that exist, not to the count claimed.
    const int32_t available = int32_t(std::min<int64_t>(count, BytesLeft(stream)));
    // The extra byte, already cleared, is the terminator, which the stream does not store. The
    // caller frees the text.
    auto* text = static_cast<char*>(MEMORY_ALLOC_CLEAR(size_t(available) + 1));
    CStream_ReadBytes(stream, text, available);
    return text;
}

void CStream_WriteInt32(CStream* stream, int32_t value)
{
    WriteTyped(stream, value);
}

void CStream_WriteInt64(CStream* stream, int64_t value)
{
    WriteTyped(stream, value);
}

void CStream_WriteDouble(CStream* stream, double value)
{
    WriteTyped(stream, value);
}

void CStream_WriteString(CStream* stream, const char* text)
{
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    // The count and the bytes must agree, so a null or overlong text goes out as 0 alone, which
    // reads back as null. "abc" takes 4 + 3 = 7 bytes.
    const int32_t count = length > size_t(INT32_MAX) ? 0 : int32_t(length);
    CStream_WriteInt32(stream, count);
    if (count > 0) CStream_WriteBytes(stream, text, count);
}

void CStream_ToHex(const CStream* stream, char** out)
{
    *out = nullptr;
    // Only bytes before the position are turned into text, since m_Size may include unwritten
    // room; a position past the end is cut back to the size.
    const int64_t length = std::min(stream->m_Position, stream->m_Size);
    if (length <= 0) return;
    static const char kDigits[] = "0123456789ABCDEF";
    auto* text = static_cast<char*>(MEMORY_ALLOC(size_t(2 * length + 1)));
    for (int64_t i = 0; i < length; ++i) {
        // High digit first: the byte 0x3F becomes "3F".
        text[2 * i] = kDigits[stream->m_pData[i] >> 4];
        text[2 * i + 1] = kDigits[stream->m_pData[i] & 0x0F];
    }
    text[2 * length] = '\0';
    *out = text;
}

void CStream_FromHex(CStream* stream, const char* text)
{
    if (text == nullptr || text[0] == '\0') return;
    const size_t length = std::strlen(text);
    int64_t pairs = 0;
    // Pairs start at even places and a last odd character is ignored: "4Ag17F" holds 4A, g1 and
    // 7F, so 2 bytes. The filling loop below has no bound of its own and must apply the same test.
    for (size_t i = 0; i + 1 < length; i += 2)
        if (HexDigit(text[i]) >= 0 && HexDigit(text[i + 1]) >= 0) ++pairs;

    CStream_FreeBuffer(stream);
    stream->m_Borrowed = 0;
    stream->m_Position = 0;
    if (pairs == 0 || pairs > kStreamMaxSize) return;
    stream->m_pData = static_cast<uint8_t*>(MEMORY_ALLOC(size_t(pairs)));
    stream->m_Size = pairs;
    // Exactly the pairs counted, in order: a pair that is not two digits
    // neither becomes a byte nor shifts the ones after it.
    int64_t k = 0;
    for (size_t i = 0; i + 1 < length; i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high >= 0 && low >= 0) stream->m_pData[k++] = uint8_t(high << 4 | low);
    }
}

bool CStream_IsHexText(const char* text)
{
    if (text == nullptr) return false;
    size_t i = 0;
    for (; text[i] != '\0'; ++i)
        if (HexDigit(text[i]) < 0) return false;
    // An odd number of digits fails, so "ABC" is refused here although CStream_FromHex would take
    // its "AB".
    return i % 2 == 0;
}

void CStream_LoadFromFile(CStream* stream, const char* name, int32_t skip)
{
    CStream_FreeBuffer(stream);
    size_t size = 0;
    LoadSaveBlock file = LoadSave_ReadFound(name, &size);
    if (file == nullptr) return;
    const size_t from = skip > 0 ? size_t(skip) : 0;
    // The first test keeps the unsigned subtraction from wrapping. Skipping 4 of 10 bytes leaves
    // 6.
    if (from >= size || size - from > size_t(kStreamMaxSize)) return;
    stream->m_Borrowed = 0;
    stream->m_Size = int64_t(size - from);
    stream->m_pData = static_cast<uint8_t*>(MEMORY_ALLOC_CLEAR(size - from));
    std::memcpy(stream->m_pData, file.get() + from, size - from);
}

int64_t CStream_CopyFrom(CStream* stream, CStream* source, int64_t count, bool view)
{
    // Zero means the whole source from its first byte, wherever its position is; other counts
    // start at the position and stop at the bytes left.
    if (count == 0) {
        const int64_t whole = source->m_Size;
        int64_t done = 0;
        while (done < whole) {
            const int32_t piece = int32_t(std::min<int64_t>(whole - done, INT32_MAX));
            if (CStream_WriteBytes(stream, source->m_pData + done, piece) != piece) break;
            done += piece;
        }
        source->m_Position = source->m_Size;
        return done;
    }
    const int64_t n = std::min(count, BytesLeft(source));
    if (view) {
        if (stream->m_Borrowed == 0) MemoryManager_Free(stream->m_pData);
        // The view points into the source's block, so the source must neither free nor regrow it
        // while the view is in use.
        stream->m_Borrowed = 1;
        stream->m_pData = n > 0 ? source->m_pData + source->m_Position : nullptr;
        stream->m_Size = std::max<int64_t>(n, 0);
        // Left at the end, as after a copy: whoever reads the view must rewind it first.
        stream->m_Position = stream->m_Size;
        if (n > 0) source->m_Position += n;
        return std::max<int64_t>(n, 0);
    }
    if (n <= 0) return 0;
    const int32_t written = CStream_WriteBytes(stream, source->m_pData + source->m_Position, int32_t(n));
    source->m_Position += written;
    return written;
}

int32_t CStream_Inflate(CStream* source, CStream* destination)
{
    z_stream z{};
    z.zalloc = &InflateAlloc;
    z.zfree = &InflateFree;
    if (inflateInit(&z) != Z_OK) return Z_MEM_ERROR;
    static thread_local uint8_t in[kInflateChunk];
    static thread_local uint8_t out[kInflateChunk];
    int status = Z_OK;
    int32_t error = 0;
    while (status != Z_STREAM_END && error == 0) {
        const int32_t got = CStream_ReadBytes(source, in, kInflateChunk);
        if (got <= 0) break;
        z.next_in = in;
        z.avail_in = uInt(got);
        // A full output chunk may mean more is waiting for the same input, so inflate runs again
        // until it leaves room. If nothing was waiting, it answers Z_BUF_ERROR, which is not
        // treated as a failure.
        do {
            z.next_out = out;
            z.avail_out = kInflateChunk;
            status = inflate(&z, Z_NO_FLUSH);
            // No preset dictionary is ever supplied, so a stream that asks for one cannot go on.
            if (status == Z_NEED_DICT) status = Z_DATA_ERROR;
            if (status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR) {
                error = status;
                break;
            }
            const int32_t produced = kInflateChunk - int32_t(z.avail_out);
            if (produced > 0 && CStream_WriteBytes(destination, out, produced) != produced) {
                error = -1;
                break;
            }
        } while (z.avail_out == 0 && status != Z_STREAM_END);
    }
    inflateEnd(&z);
    if (error != 0) return error;
    // Input that runs out before zlib's end mark is an error, and so is an empty source.
    return status == Z_STREAM_END ? 0 : Z_DATA_ERROR;
}

CStream* ZDecompressStream(CStream* stream)
{
    auto* result = new CStream(0);
    const int32_t length = CStream_ReadInt32(stream);
    CStream compressed(0);
    if (length != 0) {
        CStream_CopyFrom(&compressed, stream, length, true);
        // A count the stream does not hold is refused, not inflated in part.
        if (length < 0 || compressed.m_Size != length) {
            delete result;
            result = nullptr;
        }
    } else {
        CStream_CopyFrom(&compressed, stream, 0, false);
    }
    g_pDebugConsole->Output("ZDecompressStream %d\n", length);
    if (result != nullptr) {
        // Both ways of filling `compressed` leave its position at the end, where inflation would
        // find no input.
        compressed.m_Position = 0;
        if (CStream_Inflate(&compressed, result) != 0) {
            delete result;
            result = nullptr;
        }
    }
    g_pDebugConsole->Output("Done ZDecompressStream\n");
    // The caller owns the result and reads it from the start. Its size is room: 20000 inflated
    // bytes arrive as 16384 and 3616, growing the block to 16384 and then 32768.
    if (result != nullptr) result->m_Position = 0;
    return result;
}

void CStream_Descramble(CStream* stream, int32_t seed, int32_t start, int32_t length)
{
    // A permutation reached by swaps of neighbours at places drawn from a
    // generator seeded with the seed alone, then inverted.
    static uint8_t s_Table[256];
    uint8_t forward[256];
    for (int i = 0; i < 256; ++i) forward[i] = uint8_t(i);
    uint32_t state = uint32_t(seed);
    for (int swap = 0; swap < 10000; ++swap) {
        state = state * 1103515245u + 12345u;
        // The remainder is 0 to 254, so the neighbour at + 1 stays within the table.
        const int at = int((state >> 16) % 255u);
        std::swap(forward[at], forward[at + 1]);
    }
    // Inverting undoes the mapping: if forward[5] is 9, then s_Table[9] is 5.
    for (int i = 0; i < 256; ++i) s_Table[forward[i]] = uint8_t(i);

    if (start < 0 || start >= stream->m_Size) return;
    // A length below 1 means up to the end. The sum is 64 bits wide so it cannot overflow; start
    // 10 and length 5 in 12 bytes stop at 12.
    const int64_t end = length < 1 ? stream->m_Size : std::min<int64_t>(stream->m_Size, int64_t(start) + length);
    for (int64_t i = start; i < end; ++i) stream->m_pData[i] = s_Table[stream->m_pData[i]];
}
