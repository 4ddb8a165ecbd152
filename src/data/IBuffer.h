// Byte buffers with typed access. A buffer owns its bytes (memory manager) and
// one scratch value that the typed helpers fill before a write and that a typed
// read fills. Items are stored little-endian, each at the next position that is
// a multiple of the buffer's alignment. Main thread only.
#pragma once

#include <cstdint>

#include "foundation/RValue.h"

// What becomes of a write past the end of the bytes.
enum : int32_t {
    eBuffer_Fixed = 0, // the write is refused
    eBuffer_Grow = 1,  // the bytes double until the item fits
};

// Item types of the typed write and read.
enum : int32_t {
    eBuffer_U32 = 5,
    eBuffer_S32 = 6,
    eBuffer_F32 = 8,
    eBuffer_F64 = 9,
    eBuffer_String = 11, // the text and its terminating zero
    eBuffer_U64 = 12,
};

// Results of the typed write and read; 0 is done.
enum : int32_t {
    eBuffer_UnknownType = -1,
    eBuffer_NoRoom = -2,  // the item does not fit a fixed buffer
    eBuffer_PastEnd = -3, // the item does not lie within the used size
};
// The value a read past the end yields.
constexpr double kBufferReadPastEndValue = -3.0;

class IBuffer {
public:
    virtual ~IBuffer();
    // Aligns the write position, converts `value` by the type and writes it at
    // the position, which then moves past it.
    virtual int32_t Write(int32_t type, RValue* value) = 0;
    // Aligns the read position and reads one item of the type into `value`
    // (releasing what it held). An item that does not lie wholly within the
    // used size, a text included with its zero, gives the real -3 and
    // eBuffer_PastEnd, and the position stays.
    virtual int32_t Read(int32_t type, RValue* value) = 0;

    // The bytes the read position has not reached.
    int32_t BytesLeft() const { return m_readPos < m_usedSize ? m_usedSize - m_readPos : 0; }

    uint8_t* m_pData = nullptr; // m_size bytes, memory manager, zero-filled
    int32_t m_size = 0;
    int32_t m_usedSize = 0;     // the end of what was written: reads stop there
    int32_t m_alignment = 1;
    int32_t m_readPos = 0;
    int32_t m_writePos = 0;
    int32_t m_kind = eBuffer_Fixed;
    RValue m_scratch = {{0.0}, 0, VALUE_UNDEFINED};
};

// The standard buffer: one block of bytes, fixed or growing.
class Buffer_Standard : public IBuffer {
public:
    // A size below 0 counts as 0, an alignment below 1 as 1.
    Buffer_Standard(int32_t size, int32_t kind, int32_t alignment);
    ~Buffer_Standard() override;
    Buffer_Standard(const Buffer_Standard&) = delete;
    Buffer_Standard& operator=(const Buffer_Standard&) = delete;

    int32_t Write(int32_t type, RValue* value) override;
    int32_t Read(int32_t type, RValue* value) override;

private:
    // Makes the block hold at least `end` bytes; false when it may not or cannot.
    bool Reserve(int64_t end);
};

// Writes the text as a string item; a null text is written as the text made of
// the single byte 0x04, the stored form of a missing text.
int32_t IBuffer_WriteString(IBuffer* buffer, const char* text);
// A new copy (memory manager) of the text of a string item read; null when the
// read does not yield a string.
char* IBuffer_ReadString(IBuffer* buffer);

// The stored form of a missing text.
constexpr char kBufferMissingText[] = "\x04";
