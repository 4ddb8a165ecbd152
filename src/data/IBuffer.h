// Byte buffers with a kind, an alignment, one read/write position and typed
// access. A buffer owns its block (memory manager) unless it was made over the
// caller's memory without ownership, and one scratch value through which the
// engine-side helpers pass their values. Items are little-endian; typed writes
// and reads first move the position to the next aligned place. Buffers carry
// no lock: main thread only; a holder that reads the bytes on another thread
// installs a move guard (below).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "foundation/RValue.h"

// Buffer kinds: what becomes of an access at the end of the bytes.
enum : int32_t {
    eBuffer_Fixed = 0,   // refused
    eBuffer_Grow = 1,    // the size doubles until the item fits
    eBuffer_Wrap = 2,    // positions run modulo the size
    eBuffer_Fast = 3,    // Buffer_Fast: u8 only, refused at the end
    eBuffer_VBuffer = 4, // as fixed; only recorded
    eBuffer_Network = 5, // as fixed; not for game code
};

// Item types.
enum : int32_t {
    eBuffer_U8 = 1,
    eBuffer_S8 = 2,
    eBuffer_U16 = 3,
    eBuffer_S16 = 4,
    eBuffer_U32 = 5,
    eBuffer_S32 = 6,
    eBuffer_F16 = 7,     // has a size but is neither written nor read
    eBuffer_F32 = 8,
    eBuffer_F64 = 9,
    eBuffer_Bool = 10,
    eBuffer_String = 11, // the text and its terminating zero
    eBuffer_U64 = 12,
    eBuffer_Text = 13,   // the text without a terminator
};

// Seek origins.
enum : int32_t {
    eBuffer_SeekStart = 0,
    eBuffer_SeekRelative = 1,
    eBuffer_SeekEnd = 2,
};

// Results of the typed write and read; 0 is done.
enum : int32_t {
    eBuffer_UnknownType = -1, // not writable or readable, or no text to write
    eBuffer_NoRoom = -2,      // the item does not fit (any kind but grow); a fast buffer at its end
    eBuffer_FastTypeOnly = -4, // a fast buffer given a type other than u8
};
// The value a read past the end yields, with the result -1.
constexpr double kBufferReadPastEndValue = -3.0;
constexpr int32_t eBuffer_PastEnd = -1;

constexpr int32_t kBufferMaxAlignment = 1024;
// The most bytes a buffer holds: its block takes the alignment on top, and
// both fit a 32-bit size.
constexpr int32_t kBufferMaxSize = INT32_MAX - kBufferMaxAlignment;

// The byte count of a fixed-size type; 0 for the texts and unknown types.
int32_t IBuffer_TypeSize(int32_t type);
// The smallest power of two not below the request, at most 1024; 1 for 0 or 1.
int32_t IBuffer_AlignmentFor(int32_t requested);

class IBuffer {
public:
    // An empty grow buffer of alignment 1: what loads and decodes fill.
    IBuffer();
    // A zero-filled buffer of the size; a size below 0 counts as 0.
    IBuffer(int32_t size, int32_t kind, int32_t alignment);
    // A buffer over the caller's memory, taken as it lies (not realigned);
    // freed with the buffer only when `owns` is set.
    IBuffer(uint8_t* memory, int32_t size, int32_t kind, int32_t alignment, bool owns);
    virtual ~IBuffer();
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;

    // Aligns the position, converts `value` by the type and writes it there;
    // the position moves past it. 0, eBuffer_UnknownType or eBuffer_NoRoom.
    virtual int32_t Write(int32_t type, RValue* value);
    // Aligns the position and reads one item into `value` (releasing what it
    // held). Past the end: -1 with the real -3; an unreadable type: -1 with 0.
    virtual int32_t Read(int32_t type, RValue* value);
    // Moves the position from the origin; answers the new position.
    virtual int32_t Seek(int32_t origin, int32_t offset);
    // Read and write at an offset, without aligning or moving the position.
    // Peek leaves `result` as it was when the item is not there.
    virtual void Peek(int32_t offset, int32_t type, RValue* result);
    virtual void Poke(int32_t offset, int32_t type, RValue* value);
    // Writes a region to the file at the save mapping of the name.
    virtual bool Save(const char* name, int32_t offset, int32_t size);
    // Copies `size` bytes (-1: all) of a file from the source offset to the
    // destination offset; the save area's copy first, then the read mapping's.
    virtual bool Load(const char* name, int32_t sourceOffset, int32_t size, int32_t destOffset);
    virtual void Base64Encode(RValue* result, int32_t offset, int32_t size);
    // Copies exactly the decoded bytes to the offset (up to `size` of them
    // when size is not negative); false for a missing text.
    virtual bool Base64Decode(const char* text, int32_t destOffset, int32_t size);
    // Digests of a region as lower-case hexadecimal text; a wrap buffer
    // digests on around its end.
    virtual void MD5(RValue* result, int32_t offset, int32_t size);
    virtual void SHA1(RValue* result, int32_t offset, int32_t size);
    // A new block of the size; the bytes that still fit are kept, the rest 0.
    // While the use count is above 0 the old block is given up through the
    // move guard. Every growth of a grow buffer resizes.
    virtual void Resize(int32_t newSize);
    virtual void Copy(int32_t sourceOffset, int32_t size, IBuffer* dest, int32_t destOffset);
    // Writes the value at every aligned place of the region (every `stride`
    // bytes when stride > 0), zeroing the bytes between when zeroGaps is set.
    virtual void Fill(int32_t offset, int32_t size, int32_t type, RValue* value, int32_t stride,
                      bool zeroGaps);
    // A surface's pixels (32-bit, the texture's byte order) row by row into
    // the buffer from the offset, `rowGap` bytes skipped after each row; the
    // mode is not used. Nothing unless every row lies inside the buffer.
    virtual void GetSurface(int32_t surface, int32_t mode, int32_t offset, int32_t rowGap);
    // The width × height × 4 bytes at the offset into the surface, packed
    // rows; the row gap is not used. Nothing unless they lie in the buffer.
    virtual void SetSurface(int32_t surface, int32_t offset, int32_t rowGap);
    // zlib format; a new memory-manager block, or null.
    virtual uint8_t* Compress(int32_t offset, int32_t size, int32_t* outLength);
    // Inflates the used bytes; a new block, or null.
    virtual uint8_t* Decompress(int32_t* outLength);

    // Raw bytes at the position, without alignment or conversion; the
    // position moves past them. Answer the bytes moved.
    int32_t WriteBytes(const void* source, int32_t elementSize, int32_t count);
    int32_t ReadBytes(void* dest, int32_t elementSize, int32_t count);
    // A copy of a region (offset clamped into the buffer, size -1 meaning to
    // the end, cut at the end); null when it is empty.
    uint8_t* CopyRegion(int32_t offset, int32_t size, int32_t* outLength) const;
    // Buffer_CopyIntoBuffer into this buffer, growing it when it is a grow
    // buffer or has size 0, wrapping when it is a wrap buffer.
    bool CopyFromBlock(const uint8_t* block, int32_t length, int32_t sourceOffset, int32_t size,
                       int32_t destOffset);

    int32_t GetUsedSize() const { return m_usedSize; }
    // The used bytes the position has not reached.
    int32_t BytesLeft() const { return m_position < m_usedSize ? m_usedSize - m_position : 0; }

    uint8_t* m_pBlock = nullptr; // the owned block, or the caller's memory
    int32_t m_blockSize = 0;     // size + alignment
    uint8_t* m_pData = nullptr;  // the block's address rounded up to the alignment
    int32_t m_size = 0;
    int32_t m_alignment = 1;
    int32_t m_kind = eBuffer_Grow;
    int32_t m_position = 0;
    int32_t m_usedSize = 0;      // the high-water mark of written bytes
    int32_t m_wrapOffset = 0;    // how far the current lap's start is out of step with the alignment
    int32_t m_useCount = 0;      // holders such as buffer sounds; deleting is refused while above 0
    RValue m_scratch = {{0.0}, 0, VALUE_REAL};
    bool m_ownsMemory = true;

protected:
    void AlignPosition();
    // Makes a grow buffer hold `end` bytes; false when it cannot.
    bool GrowTo(int64_t end);
    void NoteUsed(int64_t end);
};

// Buffers of kinds fixed, grow, wrap, vbuffer and network.
class Buffer_Standard : public IBuffer {
public:
    Buffer_Standard() = default;
    Buffer_Standard(int32_t size, int32_t kind, int32_t alignment) : IBuffer(size, kind, alignment) {}
    Buffer_Standard(uint8_t* memory, int32_t size, int32_t kind, int32_t alignment, bool owns)
        : IBuffer(memory, size, kind, alignment, owns)
    {
    }
};

// A grow buffer of alignment 1 holding a copy of the bytes, as a loaded file
// makes one; null when they are more than a buffer holds.
Buffer_Standard* Buffer_CopyOfBytes(const void* bytes, size_t size);

// Kind 3: u8 access only, no alignment, nothing past the end.
class Buffer_Fast : public IBuffer {
public:
    Buffer_Fast(int32_t size, int32_t alignment) : IBuffer(size, eBuffer_Fast, alignment) {}
    int32_t Write(int32_t type, RValue* value) override;
    int32_t Read(int32_t type, RValue* value) override;
    void Peek(int32_t offset, int32_t type, RValue* result) override;
    void Poke(int32_t offset, int32_t type, RValue* value) override;
};

// A holder that reads a buffer's bytes where they lie, from another thread
// (the mixer plays a buffer sound's bytes in place), installs a guard. When a
// held buffer moves its bytes, the guard runs `swap`, which puts the new block
// in place and frees the old one, at a moment none of its readers looks at
// them, and points the readers at the new bytes before they look again.
// Without a guard, or while nothing holds the buffer, the swap just runs.
using BufferMoveGuard = void (*)(IBuffer* buffer, const std::function<void()>& swap);
void IBuffer_InstallMoveGuard(BufferMoveGuard guard);

// Copies `size` bytes (negative: the whole source) of a block into a buffer
// at the destination offset; see IBuffer.cpp for the clamping and lap rules.
// The final destination offset, or -1 when nothing could be copied.
int32_t Buffer_CopyIntoBuffer(IBuffer* buffer, const uint8_t* source, int32_t sourceLength,
                              int32_t sourceOffset, int32_t size, int32_t destOffset, bool grow,
                              bool destWrap, bool sourceWrap);
// The same copy between two raw blocks, never growing.
int32_t Buffer_CopyWrapped(uint8_t* dest, int32_t destLength, const uint8_t* source,
                           int32_t sourceLength, int32_t sourceOffset, int32_t size,
                           int32_t destOffset, bool destWrap, bool sourceWrap);

// Writes the text as a string item; a null text is written as the text made of
// the single byte 0x04, the stored form of a missing text.
int32_t IBuffer_WriteString(IBuffer* buffer, const char* text);
// A new copy (memory manager) of the text of a string item read; null when the
// read does not yield a string.
char* IBuffer_ReadString(IBuffer* buffer);

// The stored form of a missing text.
constexpr char kBufferMissingText[] = "\x04";
