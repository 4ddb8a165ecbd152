/*
 * Stores typed values, raw bytes and pixels in a resizable memory block with a moving position.
 * Write and Read align the position, then convert between an RValue and little-endian bytes; Peek,
 * Poke and Fill take an offset and leave the position alone. The kind decides what happens at the
 * block's end: a grow buffer moves to a larger block through Resize, a wrap buffer goes on at
 * offset 0, others refuse or cut. m_wrapOffset carries the alignment shift of past laps and
 * m_usedSize the furthest used byte. Encoding, compressing and saving work on a CopyRegion copy;
 * region copies between buffers meet in Buffer_CopyIntoBuffer.
 */
#include "data/IBuffer.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <vector>

#include "data/Digest.h"
#include "data/LoadSave.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "foundation/RefString.h"
#include "gpu/GR_Surface.h"
#include "gpu/GR_Texture.h"

static_assert(std::endian::native == std::endian::little,
              "buffer items are copied as they lie in memory, which must be little-endian");

// Texts and unknown types give 0, which Read and Peek take as "no fixed bytes to fetch". The
// 16-bit float has a size although the converters below refuse it, so a Read of one still passes
// over its 2 bytes.
int32_t IBuffer_TypeSize(int32_t type)
{
    switch (type) {
    case eBuffer_U8:
    case eBuffer_S8:
    case eBuffer_Bool:
        return 1;
    case eBuffer_U16:
    case eBuffer_S16:
    case eBuffer_F16:
        return 2;
    case eBuffer_U32:
    case eBuffer_S32:
    case eBuffer_F32:
        return 4;
    case eBuffer_F64:
    case eBuffer_U64:
        return 8;
    default:
        return 0;
    }
}

// Rounds up to a power of two, so a request of 5 gives 8. Zero and negative requests give 1; the
// result is therefore never 0 and can be used as a divisor throughout.
int32_t IBuffer_AlignmentFor(int32_t requested)
{
    int32_t alignment = 1;
    while (alignment < requested && alignment < kBufferMaxAlignment) alignment <<= 1;
    return alignment;
}

namespace {

// The non-negative remainder, for offsets that may lie before 0.
int64_t Modulo(int64_t x, int64_t m)
{
    // C++ division truncates towards zero, so -3 % 8 is -3 and the next line turns it into 5.
    int64_t r = x % m;
    return r < 0 ? r + m : r;
}

// Positions are computed in 64 bits and saturate here, so a huge seek stays huge instead of
// turning negative.
int32_t ClampToInt32(int64_t x)
{
    return int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
}

// A value converted for storing: fixed-size types in `bytes`, the texts
// pointing at the value's own text.
struct ItemBytes {
    uint8_t bytes[8];
    // The pointer refers to this object's own array by default, so an ItemBytes has to be passed
    // by reference: a copy would still point into the original.
    const uint8_t* data = bytes;
    int64_t length = 0;
};

// False for a type that cannot be stored or a text value without text.
bool ConvertForWrite(int32_t type, RValue* value, ItemBytes& item)
{
    const BuiltinArgs arg(value);
    auto put = [&](const void* from, int64_t n) {
        std::memcpy(item.bytes, from, size_t(n));
        item.length = n;
    };
    switch (type) {
    case eBuffer_U8:
    case eBuffer_S8: {
        // Both 8-bit types keep the low byte of the integer: 300 is stored as 44 and -1 as 255.
        // The signedness matters again when ConvertRead interprets the byte.
        uint8_t n = uint8_t(VVGetInt32(arg, 0));
        put(&n, 1);
        return true;
    }
    case eBuffer_U16: {
        uint16_t n = uint16_t(VVGetUint32(arg, 0));
        put(&n, 2);
        return true;
    }
    case eBuffer_S16: {
        uint16_t n = uint16_t(VVGetInt32(arg, 0));
        put(&n, 2);
        return true;
    }
    case eBuffer_U32: {
        uint32_t n = VVGetUint32(arg, 0);
        put(&n, 4);
        return true;
    }
    case eBuffer_S32: {
        int32_t n = VVGetInt32(arg, 0);
        put(&n, 4);
        return true;
    }
    case eBuffer_F32: {
        float x = VVGetFloat(arg, 0);
        put(&x, 4);
        return true;
    }
    case eBuffer_F64: {
        double x = VVGetReal(arg, 0);
        put(&x, 8);
        return true;
    }
    case eBuffer_Bool: {
        uint8_t b = VVGetBool(arg, 0) ? 1 : 0;
        put(&b, 1);
        return true;
    }
    case eBuffer_U64: {
        int64_t n = VVGetInt64(arg, 0);
        put(&n, 8);
        return true;
    }
    case eBuffer_String:
    case eBuffer_Text: {
        const char* text = VVGetString(arg, 0);
        if (text == nullptr) return false;
        // The text is borrowed, not copied, so the item must be used up before the value's text is
        // changed or released.
        item.data = reinterpret_cast<const uint8_t*>(text);
        // A string stores its terminating zero and a text does not: "abc" takes 4 bytes as
        // eBuffer_String and 3 as eBuffer_Text.
        item.length = int64_t(std::strlen(text)) + (type == eBuffer_String ? 1 : 0);
        return true;
    }
    default:
        return false;
    }
}

// Sets `value` from the bytes of a fixed-size item; false for types that are
// not read (f16, unknown).
bool ConvertRead(int32_t type, const uint8_t* item, RValue* value)
{
    switch (type) {
    case eBuffer_U8:
    case eBuffer_Bool:
        // A bool comes back as the raw byte, so a byte of 7 poked in as another type reads as 7,
        // not 1.
        RValue_SetInt32(value, item[0]);
        return true;
    case eBuffer_S8:
        // The cast to a signed byte extends the sign: 0xFF reads as -1 here and as 255 in the
        // unsigned case above.
        RValue_SetInt32(value, int8_t(item[0]));
        return true;
    case eBuffer_U16:
    case eBuffer_S16: {
        uint16_t n;
        // The item is a plain byte array without alignment for wider types, so the bytes are
        // copied out rather than read through a cast pointer.
        std::memcpy(&n, item, 2);
        RValue_SetInt32(value, type == eBuffer_U16 ? int32_t(n) : int32_t(int16_t(n)));
        return true;
    }
    case eBuffer_U32: {
        uint32_t n;
        std::memcpy(&n, item, 4);
        // Values above INT32_MAX need the 64-bit form: 0xFFFFFFFF reads as 4294967295 and would be
        // -1 as an int32.
        RValue_SetInt64(value, int64_t(n));
        return true;
    }
    case eBuffer_S32: {
        int32_t n;
        std::memcpy(&n, item, 4);
        RValue_SetInt32(value, n);
        return true;
    }
    case eBuffer_F32: {
        float x;
        std::memcpy(&x, item, 4);
        RValue_SetReal(value, double(x));
        return true;
    }
    case eBuffer_F64: {
        double x;
        std::memcpy(&x, item, 8);
        RValue_SetReal(value, x);
        return true;
    }
    case eBuffer_U64: {
        // The 64 bits are handed over as a signed number, so an item with all bits set reads as
        // -1.
        int64_t n;
        std::memcpy(&n, item, 8);
        RValue_SetInt64(value, n);
        return true;
    }
    default:
        return false;
    }
}

// The largest size whose block (size + alignment) still has a 32-bit length.
// A zero-filled block of size + alignment bytes and its data address.
void TakeBlock(int32_t size, int32_t alignment, uint8_t*& block, int32_t& blockSize, uint8_t*& data)
{
    // The sum is 32-bit, so callers must clamp the size to kBufferMaxSize first. The extra
    // alignment bytes leave room to shift the data start.
    blockSize = size + alignment;
    block = static_cast<uint8_t*>(MEMORY_ALLOC_CLEAR(size_t(blockSize)));
    uintptr_t address = reinterpret_cast<uintptr_t>(block);
    // Skips to the next aligned address: with alignment 8, an address ending in 5 is moved by 3.
    // The outer remainder turns a full 8 into 0 for an address that is aligned already. The shift
    // stays below the alignment, so all size bytes still fit.
    data = block + ((alignment - address % uintptr_t(alignment)) % uintptr_t(alignment));
}

// Shared by all buffers and null until installed; Resize consults it just for buffers with a
// positive use count.
BufferMoveGuard s_moveGuard = nullptr;

} // namespace

// ---- construction -------------------------------------------------------------

IBuffer::IBuffer() = default;

IBuffer::IBuffer(int32_t size, int32_t kind, int32_t alignment)
{
    m_kind = kind;
    m_alignment = IBuffer_AlignmentFor(alignment);
    m_size = std::clamp(size, 0, kBufferMaxSize);
    // A new buffer counts as used over its whole size, so a text read or a Decompress covers the
    // zero-filled bytes too.
    m_usedSize = m_size;
    TakeBlock(m_size, m_alignment, m_pBlock, m_blockSize, m_pData);
}

// Works directly on the caller's memory, with no padding and no copy. With owns set, the memory
// must come from the memory manager, because the destructor and Resize hand it to
// MemoryManager_Free.
IBuffer::IBuffer(uint8_t* memory, int32_t size, int32_t kind, int32_t alignment, bool owns)
{
    m_pBlock = memory;
    m_pData = memory;
    m_blockSize = size;
    m_size = size > 0 ? size : 0;
    m_usedSize = m_size;
    m_kind = kind;
    m_alignment = IBuffer_AlignmentFor(alignment);
    m_ownsMemory = owns;
}

IBuffer::~IBuffer()
{
    RValue_Release(&m_scratch);
    // The block is freed, not m_pData, which may lie a few bytes into it after alignment.
    if (m_ownsMemory && m_pBlock != nullptr) MemoryManager_Free(m_pBlock);
    m_pBlock = nullptr;
    m_pData = nullptr;
}

// ---- typed access -------------------------------------------------------------

void IBuffer::AlignPosition()
{
    int64_t p = m_position < 0 ? 0 : m_position;
    // Rounds the position up, counted over all laps rather than within the block. With size 10 and
    // alignment 4, the second lap has m_wrapOffset 2, so position 0 moves to 2, which is byte 12
    // of the running sequence.
    if (m_alignment > 1) p += Modulo(-(p + m_wrapOffset), m_alignment);
    // Aligning can itself cross the end: position 9 of 10 with alignment 4 becomes 12, which folds
    // to position 2 and m_wrapOffset 2. Other kinds keep a position past the end, for the caller
    // to grow or refuse.
    if (m_kind == eBuffer_Wrap && m_size > 0 && p >= m_size) {
        int64_t laps = p / m_size;
        p -= laps * m_size;
        m_wrapOffset = int32_t(Modulo(m_wrapOffset + laps * m_size, m_alignment));
    }
    m_position = ClampToInt32(p);
}

// Makes room for bytes up to end by doubling, so many small writes cause few moves: size 10 with
// end 25 goes to 40. Returns false, with the buffer unchanged, when end exceeds kBufferMaxSize.
bool IBuffer::GrowTo(int64_t end)
{
    if (end <= m_size) return true;
    if (end > kBufferMaxSize) return false;
    // Doubling starts from 1 for an empty buffer, which doubling alone could
    // never enlarge.
    int64_t grown = m_size > 0 ? m_size : 1;
    while (grown < end) grown *= 2;
    // Doubling may overshoot the limit, and the cap still covers end, which was checked against
    // the same limit above.
    Resize(int32_t(std::min<int64_t>(grown, kBufferMaxSize)));
    return end <= m_size;
}

// The used size never shrinks here and never passes m_size, so callers may hand in an end beyond
// the block.
void IBuffer::NoteUsed(int64_t end)
{
    m_usedSize = int32_t(std::min<int64_t>(std::max<int64_t>(end, m_usedSize), m_size));
}

int32_t IBuffer::Write(int32_t type, RValue* value)
{
    // Aligning comes before the checks, so a refused write can still have moved the position.
    AlignPosition();
    // A grow buffer may stand at or past its end, since the room is made below once the item's
    // length is known. For a wrap buffer this refuses just the empty block, the aligned position
    // being inside otherwise.
    if (m_position >= m_size && m_kind != eBuffer_Grow) return eBuffer_NoRoom;
    ItemBytes item;
    if (type == eBuffer_F16 || !ConvertForWrite(type, value, item)) return eBuffer_UnknownType;
    const int64_t n = item.length;
    if (m_position + n > m_size) {
        if (m_kind == eBuffer_Grow) {
            // Growing replaces m_pData, so the destination address must be formed after this call.
            if (!GrowTo(m_position + n)) return eBuffer_NoRoom;
        } else if (m_kind != eBuffer_Wrap) {
            return eBuffer_NoRoom;
        }
    }
    if (m_kind == eBuffer_Wrap) {
        // An item may straddle the end. With size 10, a 4-byte item at 8 fills bytes 8, 9, 0 and
        // 1, leaving position 2 and adding the finished lap of 10 to m_wrapOffset.
        for (int64_t i = 0; i < n; ++i) {
            m_pData[m_position++] = item.data[i];
            if (m_position >= m_size) {
                m_position = 0;
                m_wrapOffset = int32_t(Modulo(int64_t(m_wrapOffset) + m_size, m_alignment));
                // Reaching the end means the block is used up to its full size, which the small
                // position after the wrap would not show.
                NoteUsed(m_size);
            }
        }
    } else {
        if (n > 0) std::memcpy(m_pData + m_position, item.data, size_t(n));
        m_position += int32_t(n);
    }
    NoteUsed(m_position);
    return 0;
}

int32_t IBuffer::Read(int32_t type, RValue* value)
{
    // The value is released first, so it must hold a valid RValue on entry; it becomes 0.0 for the
    // failure paths that set nothing else.
    RValue_Release(value);
    RValue_SetReal(value, 0.0);
    AlignPosition();
    if (m_position >= m_size) {
        RValue_SetReal(value, kBufferReadPastEndValue);
        return eBuffer_PastEnd;
    }
    if (type == eBuffer_String || type == eBuffer_Text) {
        // Texts never wrap: they run to the first zero or the used size.
        int32_t length = 0;
        // A position at or past the used size yields an empty string, although bytes may exist
        // there up to m_size.
        if (m_position < m_usedSize) {
            const uint8_t* at = m_pData + m_position;
            const void* zero = std::memchr(at, 0, size_t(m_usedSize - m_position));
            length = zero != nullptr ? int32_t(static_cast<const uint8_t*>(zero) - at)
                                     : m_usedSize - m_position;
        }
        RefString* record = RefString_CreateN(reinterpret_cast<const char*>(m_pData + m_position), length);
        RValue_SetStringFromRecord(value, record);
        RefString_Dec(record);
        // The position also passes the terminator: "ab" read at 4 leaves it at 7.
        m_position = ClampToInt32(int64_t(m_position) + length + 1);
        return 0;
    }
    const int32_t n = IBuffer_TypeSize(type);
    // The sum is taken in 64 bits so that a position near INT32_MAX cannot overflow. An item that
    // fits partly is refused whole, and the position stays at its aligned place.
    if (int64_t(m_position) + n > m_size && m_kind != eBuffer_Wrap) {
        RValue_SetReal(value, kBufferReadPastEndValue);
        return eBuffer_PastEnd;
    }
    uint8_t item[8] = {};
    if (m_kind == eBuffer_Wrap) {
        for (int32_t i = 0; i < n; ++i) {
            item[i] = m_pData[m_position++];
            if (m_position >= m_size) {
                m_position = 0;
                // Laps are counted exactly as in Write, so reading the same sequence of types
                // finds the items at the places where they were written.
                m_wrapOffset = int32_t(Modulo(int64_t(m_wrapOffset) + m_size, m_alignment));
            }
        }
    } else {
        std::memcpy(item, m_pData + m_position, size_t(n));
        m_position += n;
    }
    // An unsupported type leaves the value at 0.0.
    return ConvertRead(type, item, value) ? 0 : eBuffer_UnknownType;
}

// Returns the new position; an unknown origin changes nothing. A seek does not align, which is
// left to the next Write or Read.
int32_t IBuffer::Seek(int32_t origin, int32_t offset)
{
    switch (origin) {
    case eBuffer_SeekStart:
        m_wrapOffset = 0;
        // There is no upper limit: a later Write to a grow buffer enlarges it to reach the
        // position, while a Read from a buffer that does not wrap reports the end.
        m_position = std::max(offset, 0);
        break;
    case eBuffer_SeekRelative: {
        int64_t p = int64_t(m_position) + offset;
        if (m_kind == eBuffer_Wrap && m_size > 0) {
            // Each lap crossed backwards or forwards shifts the lap's start
            // against the alignment.
            int64_t laps = p < 0 ? -((-p + m_size - 1) / m_size) : p / m_size;
            // Negative targets round to the lap below. With size 10, a target of -3 is lap -1 and
            // position 7; with alignment 4 a zero m_wrapOffset becomes 2, and 7 + 2 has the same
            // remainder by 4 as -3.
            p -= laps * m_size;
            m_wrapOffset = int32_t(Modulo(m_wrapOffset + laps * int64_t(m_size), m_alignment));
        } else if (p < 0) {
            p = 0;
        }
        m_position = ClampToInt32(p);
        break;
    }
    case eBuffer_SeekEnd:
        m_wrapOffset = 0;
        // The offset counts backwards from the end: 3 in a buffer of 10 gives 7. Negative offsets
        // give the end itself and offsets beyond the size give 0.
        m_position = m_size - std::min(m_size, std::max(offset, 0));
        break;
    default:
        break;
    }
    return m_position;
}

// Reads at the exact offset, without aligning. A negative or too large offset leaves the result
// untouched, so the caller should set it beforehand.
void IBuffer::Peek(int32_t offset, int32_t type, RValue* result)
{
    const int32_t n = IBuffer_TypeSize(type);
    if (offset < 0 || m_size <= 0) return;
    uint8_t item[8] = {};
    if (m_kind == eBuffer_Wrap) {
        // m_size was checked above to be positive, which this remainder and the one in the loop
        // depend on.
        int64_t at = offset % m_size;
        for (int32_t i = 0; i < n; ++i) item[i] = m_pData[(at + i) % m_size];
    } else {
        if (int64_t(offset) + n > m_size) return;
        std::memcpy(item, m_pData + offset, size_t(n));
    }
    RValue_Release(result);
    // Texts and other types without a fixed readable form end up here and give 0.0.
    if (!ConvertRead(type, item, result)) RValue_SetReal(result, 0.0);
}

// Overwrites at the exact offset and never enlarges the buffer, not even a grow buffer: an item
// that does not fit whole is dropped silently. Texts may be poked too.
void IBuffer::Poke(int32_t offset, int32_t type, RValue* value)
{
    if (offset < 0 || m_size <= 0) return;
    ItemBytes item;
    if (type == eBuffer_F16 || !ConvertForWrite(type, value, item)) return;
    const int64_t n = item.length;
    if (m_kind == eBuffer_Wrap) {
        int64_t at = offset % m_size;
        for (int64_t i = 0; i < n; ++i) m_pData[(at + i) % m_size] = item.data[i];
        // An item crossing the end counts the whole block as used: 4 bytes at 8 of 10 give 12,
        // which NoteUsed caps at 10.
        NoteUsed(at + n);
    } else {
        if (int64_t(offset) + n > m_size) return;
        if (n > 0) std::memcpy(m_pData + offset, item.data, size_t(n));
        NoteUsed(int64_t(offset) + n);
    }
}

// One guard is held at a time; a new one replaces the last, and null makes Resize swap directly.
void IBuffer_InstallMoveGuard(BufferMoveGuard guard)
{
    s_moveGuard = guard;
}

// Moves the contents to a fresh block even when shrinking, so any pointer taken from m_pData
// earlier is stale afterwards.
void IBuffer::Resize(int32_t newSize)
{
    newSize = std::clamp(newSize, 0, kBufferMaxSize);
    uint8_t* block;
    int32_t blockSize;
    uint8_t* data;
    TakeBlock(newSize, m_alignment, block, blockSize, data);
    // The smaller of both sizes is copied; bytes gained by growing stay zero, since TakeBlock
    // clears the block.
    if (m_pData != nullptr) std::memcpy(data, m_pData, size_t(std::min(m_size, newSize)));
    // Only the exchange of the blocks is what a holder's reader on another
    // thread must not see half done; the copy before it only reads.
    const auto swap = [&] {
        // Memory borrowed from a caller is left alone. From here on the buffer owns its block,
        // whatever it was constructed with.
        if (m_ownsMemory && m_pBlock != nullptr) MemoryManager_Free(m_pBlock);
        m_pBlock = block;
        m_blockSize = blockSize;
        m_pData = data;
        m_ownsMemory = true;
        m_size = newSize;
    };
    // The guard has to run the swap before it returns: the lambda refers to locals of this call,
    // and the lines below assume the new size is in place.
    if (m_useCount > 0 && s_moveGuard != nullptr)
        s_moveGuard(this, swap);
    else
        swap();
    // A position cut off by shrinking restarts at 0 rather than at the new end: position 12 in a
    // buffer resized to 8 becomes 0.
    if (m_position >= newSize) {
        m_position = 0;
        m_wrapOffset = 0;
    }
    m_usedSize = std::min(std::max(m_position, m_usedSize), newSize);
}

// ---- raw helpers --------------------------------------------------------------

int32_t IBuffer::WriteBytes(const void* source, int32_t elementSize, int32_t count)
{
    // Computed in 64 bits because the product of two 32-bit counts can overflow.
    const int64_t total = int64_t(elementSize) * count;
    if (source == nullptr || total <= 0) return 0;
    const uint8_t* from = static_cast<const uint8_t*>(source);
    int64_t n = total;
    if (m_kind == eBuffer_Grow) {
        if (m_position < 0) m_position = 0;
        // A grow buffer takes the data whole or not at all, whereas a fixed buffer below takes
        // what fits.
        if (m_position + n > kBufferMaxSize) return 0;
        // Grows to the exact need, not by doubling as Write does.
        if (m_position + n > m_size) Resize(int32_t(m_position + n));
    } else if (m_size <= 0) {
        return 0;
    }
    if (m_kind == eBuffer_Wrap) {
        int64_t at = Modulo(m_position, m_size);
        for (int64_t done = 0; done < n;) {
            // Copies up to the end of the block, then goes on at 0. Data longer than the buffer
            // overwrites its own beginning, so the last m_size bytes remain.
            int64_t piece = std::min(n - done, m_size - at);
            std::memcpy(m_pData + at, from + done, size_t(piece));
            done += piece;
            at += piece;
            NoteUsed(at);
            if (at >= m_size) at = 0;
        }
        m_position = int32_t(at);
        return int32_t(n);
    }
    if (m_position < 0 || m_position >= m_size) return 0;
    // A partial write is allowed: 8 bytes at position 7 of 10 store 3, and the return value says
    // so.
    n = std::min<int64_t>(n, m_size - m_position);
    std::memcpy(m_pData + m_position, from, size_t(n));
    m_position += int32_t(n);
    NoteUsed(m_position);
    return int32_t(n);
}

int32_t IBuffer::ReadBytes(void* dest, int32_t elementSize, int32_t count)
{
    const int64_t total = int64_t(elementSize) * count;
    if (dest == nullptr || total <= 0 || m_size <= 0) return 0;
    uint8_t* to = static_cast<uint8_t*>(dest);
    if (m_kind == eBuffer_Wrap) {
        int64_t at = Modulo(m_position, m_size);
        // A wrap buffer always delivers the full count, repeating its contents when asked for more
        // than it holds.
        for (int64_t done = 0; done < total;) {
            int64_t piece = std::min(total - done, m_size - at);
            std::memcpy(to + done, m_pData + at, size_t(piece));
            done += piece;
            at += piece;
            if (at >= m_size) at = 0;
        }
        m_position = int32_t(at);
        return int32_t(total);
    }
    if (m_position < 0 || m_position >= m_size) return 0;
    // The limit is m_size, not the used size, so bytes never written can be returned as well.
    int64_t n = std::min<int64_t>(total, m_size - m_position);
    std::memcpy(to, m_pData + m_position, size_t(n));
    m_position += int32_t(n);
    return int32_t(n);
}

// Returns a new allocation that the caller frees with MemoryManager_Free, or null with length 0.
// The region is cut at the end for every kind, so a wrap buffer does not wrap here.
uint8_t* IBuffer::CopyRegion(int32_t offset, int32_t size, int32_t* outLength) const
{
    *outLength = 0;
    if (m_size <= 0) return nullptr;
    int64_t start = std::clamp<int64_t>(offset, 0, m_size - 1);
    // A negative size asks for everything from the start to the end of the buffer.
    int64_t n = size < 0 ? m_size : size;
    n = std::min<int64_t>(n, m_size - start);
    if (n <= 0) return nullptr;
    uint8_t* copy = static_cast<uint8_t*>(MEMORY_ALLOC(size_t(n)));
    std::memcpy(copy, m_pData + start, size_t(n));
    *outLength = int32_t(n);
    return copy;
}

bool IBuffer::CopyFromBlock(const uint8_t* block, int32_t length, int32_t sourceOffset, int32_t size,
                            int32_t destOffset)
{
    if (block == nullptr) return false;
    // An empty buffer is allowed to grow whatever its kind, as it could not take a single byte
    // otherwise. The block itself is read once, without wrapping.
    Buffer_CopyIntoBuffer(this, block, length, sourceOffset, size, destOffset,
                          m_kind == eBuffer_Grow || m_size == 0, m_kind == eBuffer_Wrap, false);
    return true;
}

// ---- copies ---------------------------------------------------------------

namespace {

// The shared lap copy of Buffer_CopyIntoBuffer and Buffer_CopyWrapped once the
// destination is settled. `highest` gets the furthest destination end reached.
int32_t CopyLaps(uint8_t* dest, int64_t destLength, const uint8_t* source, int64_t sourceLength,
                 int64_t sourceOffset, int64_t n, int64_t destOffset, bool destWrap, bool sourceWrap,
                 int64_t& highest)
{
    highest = destOffset;
    if (!destWrap && !sourceWrap) {
        std::memcpy(dest + destOffset, source + sourceOffset, size_t(n));
        highest = destOffset + n;
        return int32_t(destOffset + n);
    }
    for (int64_t done = 0; done < n;) {
        int64_t piece = n - done;
        // Each piece stops at the nearest of three ends. Copying 5 bytes from a wrapping source of
        // 4 to offset 8 of 10 takes pieces of 2, 2 and 1, and ends at offset 3.
        piece = std::min(piece, destLength - destOffset);
        piece = std::min(piece, sourceLength - sourceOffset);
        std::memcpy(dest + destOffset, source + sourceOffset, size_t(piece));
        done += piece;
        destOffset += piece;
        sourceOffset += piece;
        // The end offset falls back to 0 on a wrap, so the furthest point is tracked apart for the
        // used size; it is 10 in the example above.
        highest = std::max(highest, destOffset);
        if (destOffset >= destLength) destOffset = destWrap ? 0 : destOffset;
        if (sourceOffset >= sourceLength) sourceOffset = 0;
        // Without destination wrap the room was cut to fit, so the loop ends
        // before the destination could run out.
    }
    return int32_t(destOffset);
}

// Settles the source side: its offset and the byte count; false when nothing
// is to be copied.
bool SettleSource(int64_t sourceLength, int64_t& sourceOffset, int64_t& n, bool& sourceWrap)
{
    if (sourceWrap) {
        sourceOffset = Modulo(sourceOffset, sourceLength);
        // A region that lies within one lap needs no wrapping, which lets CopyLaps use its single
        // memcpy.
        if (sourceOffset + n <= sourceLength) sourceWrap = false;
    } else {
        sourceOffset = std::clamp<int64_t>(sourceOffset, 0, sourceLength - 1);
        // Without wrapping the count is cut at the source's end: 5 bytes from offset 8 of 10
        // become 2.
        n = std::min(n, sourceLength - sourceOffset);
    }
    return n > 0;
}

// Settles the destination side of a buffer that does not grow.
bool SettleDestination(int64_t destLength, int64_t& destOffset, int64_t& n, bool destWrap)
{
    if (destLength < 1) return false;
    if (destWrap) {
        // The count is not cut for a wrapping destination; later laps overwrite earlier ones.
        destOffset = Modulo(destOffset, destLength);
        return true;
    }
    if (destOffset < 0) destOffset = 0;
    if (destOffset >= destLength) return false;
    n = std::min(n, destLength - destOffset);
    return n > 0;
}

} // namespace

// Returns the destination offset after the last byte, or -1 when nothing was copied. A negative
// size means the source's full length.
int32_t Buffer_CopyIntoBuffer(IBuffer* buffer, const uint8_t* source, int32_t sourceLength,
                              int32_t sourceOffset, int32_t size, int32_t destOffset, bool grow,
                              bool destWrap, bool sourceWrap)
{
    if (buffer == nullptr || source == nullptr || sourceLength < 1) return -1;
    int64_t n = size < 0 ? sourceLength : size;
    int64_t from = sourceOffset;
    int64_t to = destOffset;
    // The source is settled before any growth, so the buffer grows by the bytes that really get
    // copied.
    if (!SettleSource(sourceLength, from, n, sourceWrap)) return -1;
    if (grow) {
        if (to < 0) to = 0;
        if (to + n > kBufferMaxSize) return -1;
        if (to + n > buffer->m_size) buffer->Resize(int32_t(to + n));
        // The room now covers the whole run, so wrapping would have no purpose, even for a wrap
        // buffer that was empty.
        destWrap = false;
    } else if (!SettleDestination(buffer->m_size, to, n, destWrap)) {
        return -1;
    }
    int64_t highest;
    int32_t end = CopyLaps(buffer->m_pData, buffer->m_size, source, sourceLength, from, n, to, destWrap,
                           sourceWrap, highest);
    buffer->m_usedSize = int32_t(std::min<int64_t>(std::max<int64_t>(highest, buffer->m_usedSize),
                                                   buffer->m_size));
    return end;
}

// The same copy between plain memory blocks: the destination cannot grow, and no used size is
// kept.
int32_t Buffer_CopyWrapped(uint8_t* dest, int32_t destLength, const uint8_t* source,
                           int32_t sourceLength, int32_t sourceOffset, int32_t size,
                           int32_t destOffset, bool destWrap, bool sourceWrap)
{
    if (dest == nullptr || source == nullptr || sourceLength < 1) return -1;
    int64_t n = size < 0 ? sourceLength : size;
    int64_t from = sourceOffset;
    int64_t to = destOffset;
    if (!SettleSource(sourceLength, from, n, sourceWrap)) return -1;
    if (!SettleDestination(destLength, to, n, destWrap)) return -1;
    int64_t highest;
    return CopyLaps(dest, destLength, source, sourceLength, from, n, to, destWrap, sourceWrap, highest);
}

// Reads from offsets in this buffer without moving either position. An empty destination grows to
// fit whatever its kind.
void IBuffer::Copy(int32_t sourceOffset, int32_t size, IBuffer* dest, int32_t destOffset)
{
    if (dest == nullptr) return;
    Buffer_CopyIntoBuffer(dest, m_pData, m_size, sourceOffset, size, destOffset,
                          dest->m_kind == eBuffer_Grow || dest->m_size == 0,
                          dest->m_kind == eBuffer_Wrap, m_kind == eBuffer_Wrap);
}

void IBuffer::Fill(int32_t offset, int32_t size, int32_t type, RValue* value, int32_t stride,
                   bool zeroGaps)
{
    if (m_size <= 0) return;
    ItemBytes item;
    // An empty text must stop here: with a length of 0 the loop below would stay on the same slot
    // for ever.
    if (type == eBuffer_F16 || !ConvertForWrite(type, value, item) || item.length == 0) return;
    int64_t start = offset;
    int64_t length = size < 0 ? m_size : size;
    const bool wrap = m_kind == eBuffer_Wrap;
    if (wrap) {
        start = Modulo(start, m_size);
    } else {
        if (start < 0 || start >= m_size) return;
        length = std::min<int64_t>(length, m_size - start);
    }
    int64_t n = item.length;
    // An item longer than the stride is cut, so a 4-byte number with stride 2 stores its two low
    // bytes in each slot.
    if (stride > 0) n = std::min<int64_t>(n, stride);
    auto at = [&](int64_t relative) { return wrap ? (start + relative) % m_size : start + relative; };
    auto isSlot = [&](int64_t relative) {
        // With a stride, slots count from the start of the region; without one, they are the
        // aligned offsets of the buffer. One-byte items with alignment 4 in a buffer of 10 land on
        // 0, 4 and 8.
        return stride > 0 ? relative % stride == 0 : at(relative) % m_alignment == 0;
    };
    int64_t cur = 0;
    while (cur < length) {
        if (isSlot(cur)) {
            // An item is never written in part at the end of the region: 4-byte items over 10
            // bytes with alignment 4 fill offsets 0 and 4 and stop at 8.
            if (cur + n > length) break;
            for (int64_t i = 0; i < n; ++i) m_pData[at(cur + i)] = item.data[i];
            cur += n;
            continue;
        }
        int64_t next = cur + 1;
        while (next < length && !isSlot(next)) ++next;
        // The bytes between items keep their old contents unless zeroGaps is set.
        if (zeroGaps)
            for (int64_t i = cur; i < next; ++i) m_pData[at(i)] = 0;
        cur = next;
    }
    NoteUsed(start + cur);
}

// ---- surfaces -------------------------------------------------------------

void IBuffer::GetSurface(int32_t surface, int32_t /*mode*/, int32_t offset, int32_t rowGap)
{
    if (m_pData == nullptr || !Surface_Exists(surface)) return;
    const int64_t w = Surface_GetWidth(surface), h = Surface_GetHeight(surface);
    if (w <= 0 || h <= 0) return;
    // Rows start at evenly spaced places, so when the first and the last row
    // lie inside the buffer every row between them does too; a negative gap
    // moves the last row before the first.
    const int64_t rowBytes = w * 4, step = rowBytes + rowGap;
    // For 2 by 3 pixels a row is 8 bytes. A gap of 4 puts rows at offset, +12 and +24; a gap of
    // -16 from offset 16 puts them at 16, 8 and 0.
    const int64_t last = offset + (h - 1) * step;
    if (std::min<int64_t>(offset, last) < 0 || std::max<int64_t>(offset, last) + rowBytes > m_size)
        return;
    const std::vector<uint32_t> pixels = Surface_GrabPixels(surface, 0, 0, int(w), int(h));
    // The row copies index by w and h, so a grab of any other pixel count is dropped.
    if (pixels.size() != size_t(w * h)) return;
    for (int64_t row = 0; row < h; ++row)
        std::memcpy(m_pData + offset + row * step, &pixels[size_t(row * w)], size_t(rowBytes));
}

void IBuffer::SetSurface(int32_t surface, int32_t offset, int32_t /*rowGap*/)
{
    if (m_pData == nullptr || !Surface_Exists(surface)) return;
    const int64_t w = Surface_GetWidth(surface), h = Surface_GetHeight(surface);
    // Rows are taken as tightly packed, 4 bytes a pixel: 2 by 3 pixels need 24 bytes from the
    // offset.
    if (w <= 0 || h <= 0 || offset < 0 || offset + w * h * 4 > m_size) return;
    TextureRecord* record = GR_Texture_Get(Surface_GetTextureForWrite(surface));
    if (record == nullptr) return;
    // The offset need not be a multiple of 4: the pixels are moved into
    // aligned memory rather than read in place as 32-bit words.
    std::vector<uint32_t> pixels(size_t(w * h));
    std::memcpy(pixels.data(), m_pData + offset, pixels.size() * 4);
    GR_WriteTexture(pixels.data(), record, 0, 0, int(w), int(h));
}

// ---- digests and base64 ---------------------------------------------------

namespace {

// Feeds `n` bytes from the offset to the digest, on around the end of a wrap
// buffer, cut at the end of any other.
template <typename Feed>
void FeedRegion(const IBuffer& buffer, int32_t offset, int32_t size, Feed feed)
{
    if (buffer.m_size <= 0) return;
    int64_t n = size < 0 ? buffer.m_size : size;
    int64_t at;
    if (buffer.m_kind == eBuffer_Wrap) {
        at = Modulo(offset, buffer.m_size);
    } else {
        at = std::clamp<int64_t>(offset, 0, buffer.m_size - 1);
        n = std::min<int64_t>(n, buffer.m_size - at);
    }
    while (n > 0) {
        // In a wrap buffer of 10, 15 bytes from offset 8 are fed as 2, 10 and 3. For other kinds
        // the count was cut above, so one piece is enough.
        int64_t piece = std::min<int64_t>(n, buffer.m_size - at);
        feed(buffer.m_pData + at, size_t(piece));
        n -= piece;
        at = 0;
    }
}

} // namespace

void IBuffer::MD5(RValue* result, int32_t offset, int32_t size)
{
    // An empty buffer leaves the result untouched, whereas SHA1 below gives the digest of no
    // bytes.
    if (result == nullptr || m_size <= 0) return;
    Md5Context context;
    Md5_Init(&context);
    FeedRegion(*this, offset, size, [&](const uint8_t* p, size_t n) { Md5_Update(&context, p, n); });
    Md5_Final(&context);
    // 32 hexadecimal digits and the terminating zero.
    char hex[33];
    Md5_ToHex(&context, hex);
    RValue_SetString(result, hex);
}

void IBuffer::SHA1(RValue* result, int32_t offset, int32_t size)
{
    if (result == nullptr) return;
    Sha1Context context;
    Sha1_Reset(&context);
    FeedRegion(*this, offset, size, [&](const uint8_t* p, size_t n) { Sha1_Input(&context, p, n); });
    Sha1_Result(&context);
    char hex[41];
    Sha1_ToHex(&context, hex);
    RValue_SetString(result, hex);
}

void IBuffer::Base64Encode(RValue* result, int32_t offset, int32_t size)
{
    if (result == nullptr) return;
    int32_t length;
    // The region stops at the buffer's end even for a wrap buffer, unlike the digests. A null
    // region comes with length 0 and encodes to an empty text.
    uint8_t* region = CopyRegion(offset, size, &length);
    char* text = static_cast<char*>(MEMORY_ALLOC(Base64_EncodedLength(size_t(length)) + 1));
    Base64_Encode(region, size_t(length), text);
    RValue_SetString(result, text);
    MemoryManager_Free(text);
    if (region != nullptr) MemoryManager_Free(region);
}

bool IBuffer::Base64Decode(const char* text, int32_t destOffset, int32_t size)
{
    if (text == nullptr) return false;
    // Four characters carry three bytes; the extra 4 cover the rounding, so 7 characters give room
    // for 9 bytes.
    const size_t capacity = std::strlen(text) * 3 / 4 + 4;
    if (capacity > size_t(INT32_MAX)) return false;
    uint8_t* block = static_cast<uint8_t*>(MEMORY_ALLOC_CLEAR(capacity));
    const size_t decoded = Base64_Decode(text, capacity, block, false);
    // Only the decoded bytes: the zeros after them in the block are not part
    // of the data.
    if (decoded > 0) CopyFromBlock(block, int32_t(decoded), 0, size, destOffset);
    MemoryManager_Free(block);
    // Text that decodes to nothing also counts as success and leaves the buffer unchanged.
    return true;
}

// ---- compression ----------------------------------------------------------

uint8_t* IBuffer::Compress(int32_t offset, int32_t size, int32_t* outLength)
{
    *outLength = 0;
    int32_t length;
    // Compresses a copy, cut by m_size rather than by the used size. The caller frees the returned
    // block with MemoryManager_Free.
    uint8_t* region = CopyRegion(offset, size, &length);
    if (region == nullptr) return nullptr;
    // zlib's own bound: the smaller room of n + n/100 + 12 refuses short inputs.
    uLongf room = std::max<uLongf>(uLongf(length) / 100 + uLongf(length) + 12, compressBound(uLong(length)));
    uint8_t* out = static_cast<uint8_t*>(MEMORY_ALLOC(room));
    // room goes in as the capacity of out and comes back as the compressed length.
    int status = compress2(out, &room, region, uLong(length), Z_DEFAULT_COMPRESSION);
    MemoryManager_Free(region);
    if (status != Z_OK || room > uLongf(INT32_MAX)) {
        MemoryManager_Free(out);
        return nullptr;
    }
    *outLength = int32_t(room);
    return out;
}

uint8_t* IBuffer::Decompress(int32_t* outLength)
{
    *outLength = 0;
    if (m_pData == nullptr || m_usedSize <= 0) return nullptr;
    z_stream stream = {};
    stream.next_in = m_pData;
    // Inflates the used bytes from the start of the data, whatever the position. Zeros after the
    // end of the stream do no harm, as the loop stops at Z_STREAM_END.
    stream.avail_in = uInt(m_usedSize);
    int status = inflateInit(&stream);
    if (status != Z_OK) {
        g_pDebugConsole->Output("inflateInit failed with error:{0}\n");
        return nullptr;
    }
    // The output doubles when full, so that a stream inflating to many times
    // its size is copied a few times, not once per input's worth; it never
    // needs more than one byte past the largest length a buffer takes.
    constexpr size_t kMaxCapacity = size_t(INT32_MAX) + 1;
    size_t capacity = std::max<size_t>(size_t(m_usedSize) * 2, 8192);
    uint8_t* out = static_cast<uint8_t*>(MEMORY_ALLOC(capacity));
    for (;;) {
        if (stream.total_out == capacity) {
            capacity = std::min(capacity * 2, kMaxCapacity);
            out = static_cast<uint8_t*>(MEMORY_REALLOC(out, capacity));
        }
        // Set afresh on each pass, because the reallocation may have moved the block.
        stream.next_out = out + stream.total_out;
        stream.avail_out = uInt(capacity - stream.total_out);
        status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) break;
        // Input that ends before the stream does can never finish: an error,
        // not a reason to grow the output for ever.
        if (status != Z_OK && !(status == Z_BUF_ERROR && stream.avail_out == 0 && stream.avail_in > 0)) {
            g_pDebugConsole->Output("inflate failed with error:{0}\n");
            inflateEnd(&stream);
            MemoryManager_Free(out);
            return nullptr;
        }
        // The one spare byte of capacity lets an oversized stream show itself: a total above
        // INT32_MAX could not be returned in outLength.
        if (stream.total_out > uLong(INT32_MAX)) {
            g_pDebugConsole->Output("inflate failed with error:{0}\n");
            inflateEnd(&stream);
            MemoryManager_Free(out);
            return nullptr;
        }
    }
    *outLength = int32_t(stream.total_out);
    inflateEnd(&stream);
    return out;
}

// ---- files ----------------------------------------------------------------

bool IBuffer::Save(const char* name, int32_t offset, int32_t size)
{
    int32_t length;
    uint8_t* region = CopyRegion(offset, size, &length);
    // An empty region is still saved, as a file of length 0, and this byte gives the call a valid
    // pointer for it.
    static const uint8_t kNothing = 0;
    bool written = LoadSave_WriteToSaveArea(name, region != nullptr ? region : &kNothing, size_t(length));
    if (region != nullptr) MemoryManager_Free(region);
    return written;
}

bool IBuffer::Load(const char* name, int32_t sourceOffset, int32_t size, int32_t destOffset)
{
    if (name == nullptr) return false;
    // Web addresses are refused here; just local names go on to the file lookup.
    if (std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0) return false;
    size_t length = 0;
    LoadSaveBlock content = LoadSave_ReadFound(name, &length);
    if (content == nullptr || length > size_t(INT32_MAX)) return false;
    // An empty file loads successfully and leaves the buffer as it was. The offsets and the size
    // select a part of the file, as in CopyFromBlock.
    if (length > 0) CopyFromBlock(content.get(), int32_t(length), sourceOffset, size, destOffset);
    return true;
}

// Returns a new grow buffer with alignment 1 that the caller must delete, or null when the bytes
// exceed the largest buffer size.
Buffer_Standard* Buffer_CopyOfBytes(const void* bytes, size_t size)
{
    if (size > size_t(kBufferMaxSize)) return nullptr;
    auto* buffer = new Buffer_Standard(int32_t(size), eBuffer_Grow, 1);
    if (size > 0) std::memcpy(buffer->m_pData, bytes, size);
    return buffer;
}

// ---- Buffer_Fast ----------------------------------------------------------

int32_t Buffer_Fast::Write(int32_t type, RValue* value)
{
    // Taking a single type lets this class skip the alignment, wrapping and growth of IBuffer; it
    // does not update the used size either.
    if (type != eBuffer_U8) return eBuffer_FastTypeOnly;
    if (m_position < 0 || m_position >= m_size) return eBuffer_NoRoom;
    m_pData[m_position++] = uint8_t(VVGetInt32(BuiltinArgs(value), 0));
    return 0;
}

int32_t Buffer_Fast::Read(int32_t type, RValue* value)
{
    RValue_Release(value);
    RValue_SetReal(value, 0.0);
    if (type != eBuffer_U8) return eBuffer_FastTypeOnly;
    // Running off the end leaves 0.0 and returns eBuffer_NoRoom, where IBuffer::Read gives
    // kBufferReadPastEndValue and eBuffer_PastEnd.
    if (m_position < 0 || m_position >= m_size) return eBuffer_NoRoom;
    RValue_SetReal(value, double(m_pData[m_position++]));
    return 0;
}

void Buffer_Fast::Peek(int32_t offset, int32_t type, RValue* result)
{
    // The result is cleared first, so a bad offset or type gives 0.0; IBuffer::Peek leaves the
    // result untouched for a bad offset.
    RValue_Release(result);
    RValue_SetReal(result, 0.0);
    if (type == eBuffer_U8 && offset >= 0 && offset < m_size) RValue_SetReal(result, double(m_pData[offset]));
}

void Buffer_Fast::Poke(int32_t offset, int32_t type, RValue* value)
{
    if (type == eBuffer_U8 && offset >= 0 && offset < m_size)
        m_pData[offset] = uint8_t(VVGetInt32(BuiltinArgs(value), 0));
}

// ---- engine helpers -------------------------------------------------------

int32_t IBuffer_WriteString(IBuffer* buffer, const char* text)
{
    RValue_Release(&buffer->m_scratch);
    // A null text is written as kBufferMissingText, so a later IBuffer_ReadString still finds a
    // string at this place.
    RValue_SetString(&buffer->m_scratch, text != nullptr ? text : kBufferMissingText);
    // This is Write's status, 0 for success, and not a byte count.
    int32_t written = buffer->Write(eBuffer_String, &buffer->m_scratch);
    RValue_Release(&buffer->m_scratch);
    return written;
}

char* IBuffer_ReadString(IBuffer* buffer)
{
    char* copy = nullptr;
    if (buffer->Read(eBuffer_String, &buffer->m_scratch) == 0) {
        if (const char* text = RValue_GetStringPtr(&buffer->m_scratch)) {
            size_t length = std::strlen(text) + 1;
            // The text belongs to m_scratch, which is released below, so the caller gets a copy of
            // its own to free with MemoryManager_Free. A failed read returns null.
            copy = static_cast<char*>(MEMORY_ALLOC(length));
            std::memcpy(copy, text, length);
        }
    }
    RValue_Release(&buffer->m_scratch);
    return copy;
}
