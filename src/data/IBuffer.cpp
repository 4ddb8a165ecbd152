#include "data/IBuffer.h"

#include <bit>
#include <climits>
#include <cstring>

#include "foundation/MemoryManager.h"

static_assert(std::endian::native == std::endian::little,
              "buffer items are copied as they lie in memory, which must be little-endian");

IBuffer::~IBuffer()
{
    RValue_Release(&m_scratch);
    if (m_pData != nullptr) MemoryManager_Free(m_pData);
}

Buffer_Standard::Buffer_Standard(int32_t size, int32_t kind, int32_t alignment)
{
    m_kind = kind;
    m_alignment = alignment < 1 ? 1 : alignment;
    if (size > 0) {
        m_pData = static_cast<uint8_t*>(MEMORY_ALLOC_CLEAR(size_t(size)));
        m_size = size;
    }
}

Buffer_Standard::~Buffer_Standard() = default;

static int64_t AlignUp(int64_t position, int32_t alignment)
{
    return (position + alignment - 1) / alignment * alignment;
}

// The byte size of a fixed-width item, 0 for a type that has none.
static int32_t FixedItemSize(int32_t type)
{
    switch (type) {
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

bool Buffer_Standard::Reserve(int64_t end)
{
    if (end <= m_size) return true;
    if (m_kind != eBuffer_Grow || end > INT32_MAX) return false;
    int64_t grown = int64_t(m_size) * 2;
    if (grown < end) grown = end;
    if (grown > INT32_MAX) grown = INT32_MAX;
    // The memory manager zero-fills what a reallocation adds.
    m_pData = static_cast<uint8_t*>(MEMORY_REALLOC(m_pData, size_t(grown)));
    m_size = int32_t(grown);
    return true;
}

int32_t Buffer_Standard::Write(int32_t type, RValue* value)
{
    uint8_t bytes[8];
    const void* source = bytes;
    int64_t length = FixedItemSize(type);
    switch (type) {
    case eBuffer_U32: {
        uint32_t n = VVGetUint32(BuiltinArgs(value), 0);
        std::memcpy(bytes, &n, 4);
        break;
    }
    case eBuffer_S32: {
        int32_t n = VVGetInt32(BuiltinArgs(value), 0);
        std::memcpy(bytes, &n, 4);
        break;
    }
    case eBuffer_F32: {
        float x = float(VVGetReal(BuiltinArgs(value), 0));
        std::memcpy(bytes, &x, 4);
        break;
    }
    case eBuffer_F64: {
        double x = VVGetReal(BuiltinArgs(value), 0);
        std::memcpy(bytes, &x, 8);
        break;
    }
    case eBuffer_U64: {
        int64_t n = VVGetInt64(BuiltinArgs(value), 0);
        std::memcpy(bytes, &n, 8);
        break;
    }
    case eBuffer_String: {
        const char* text = VVGetString(BuiltinArgs(value), 0);
        if (text == nullptr) text = kBufferMissingText;
        source = text;
        length = int64_t(std::strlen(text)) + 1;
        break;
    }
    default:
        return eBuffer_UnknownType;
    }

    int64_t at = AlignUp(m_writePos, m_alignment);
    if (!Reserve(at + length)) return eBuffer_NoRoom;
    std::memcpy(m_pData + at, source, size_t(length));
    m_writePos = int32_t(at + length);
    if (m_writePos > m_usedSize) m_usedSize = m_writePos;
    return 0;
}

int32_t Buffer_Standard::Read(int32_t type, RValue* value)
{
    int64_t length = FixedItemSize(type);
    if (length == 0 && type != eBuffer_String) return eBuffer_UnknownType;

    int64_t at = AlignUp(m_readPos, m_alignment);
    if (type == eBuffer_String && at < m_usedSize) {
        const void* zero = std::memchr(m_pData + at, 0, size_t(m_usedSize - at));
        if (zero != nullptr) length = static_cast<const uint8_t*>(zero) - (m_pData + at) + 1;
    }
    if (length == 0 || at + length > m_usedSize) {
        RValue_Release(value);
        RValue_SetReal(value, kBufferReadPastEndValue);
        return eBuffer_PastEnd;
    }

    const uint8_t* item = m_pData + at;
    if (type == eBuffer_String) {
        RValue_SetString(value, reinterpret_cast<const char*>(item));
    } else {
        RValue_Release(value);
        switch (type) {
        case eBuffer_U32: {
            uint32_t n;
            std::memcpy(&n, item, 4);
            RValue_SetInt64(value, int64_t(n));
            break;
        }
        case eBuffer_S32: {
            int32_t n;
            std::memcpy(&n, item, 4);
            RValue_SetInt32(value, n);
            break;
        }
        case eBuffer_F32: {
            float x;
            std::memcpy(&x, item, 4);
            RValue_SetReal(value, double(x));
            break;
        }
        case eBuffer_F64: {
            double x;
            std::memcpy(&x, item, 8);
            RValue_SetReal(value, x);
            break;
        }
        case eBuffer_U64: {
            int64_t n;
            std::memcpy(&n, item, 8);
            RValue_SetInt64(value, n);
            break;
        }
        }
    }
    m_readPos = int32_t(at + length);
    return 0;
}

int32_t IBuffer_WriteString(IBuffer* buffer, const char* text)
{
    // A null text leaves the scratch a string without text, which the typed
    // write stores as the missing-text form.
    RValue_SetString(&buffer->m_scratch, text);
    return buffer->Write(eBuffer_String, &buffer->m_scratch);
}

char* IBuffer_ReadString(IBuffer* buffer)
{
    if (buffer->Read(eBuffer_String, &buffer->m_scratch) != 0) return nullptr;
    const char* text = RValue_GetStringPtr(&buffer->m_scratch);
    if (text == nullptr) return nullptr;
    size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MEMORY_ALLOC(length));
    std::memcpy(copy, text, length);
    return copy;
}
