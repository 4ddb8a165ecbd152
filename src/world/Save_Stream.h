// The typed values of a saved game: the writers, and the reader that checks
// each value's type and every count against the bytes left, so a cut or
// damaged save fails instead of being misread.
#pragma once

#include <cstdint>
#include <string>

#include "code/Code_Function.h"
#include "data/IBuffer.h"
#include "data/RValue_Serialise.h"
#include "foundation/MemoryManager.h"

inline void PutS32(IBuffer* b, int32_t v)
{
    IBuffer_WriteS32(b, v);
}
inline void PutFlag(IBuffer* b, bool v)
{
    IBuffer_WriteS32(b, v ? 1 : 0);
}
inline void PutU32(IBuffer* b, uint32_t v)
{
    IBuffer_WriteU32(b, v);
}
inline void PutF32(IBuffer* b, float v)
{
    RValue value;
    RValue_SetReal(&value, v);
    b->Write(eBuffer_F32, &value);
}
inline void PutF64(IBuffer* b, double v)
{
    RValue value;
    RValue_SetReal(&value, v);
    b->Write(eBuffer_F64, &value);
}
inline void PutText(IBuffer* b, const char* text)
{
    IBuffer_WriteString(b, text != nullptr ? text : "");
}
class SaveReader {
public:
    explicit SaveReader(IBuffer* buffer) : m_buffer(buffer) {}
    ~SaveReader() { RValue_Release(&m_value); }
    SaveReader(const SaveReader&) = delete;
    SaveReader& operator=(const SaveReader&) = delete;

    bool ok() const { return m_ok; }
    IBuffer* buffer() const { return m_buffer; }
    void Fail() { m_ok = false; }
    double Item(int32_t type)
    {
        if (!m_ok || m_buffer->Read(type, &m_value) != 0) {
            m_ok = false;
            return 0.0;
        }
        return VVGetReal(BuiltinArgs(&m_value), 0);
    }
    int32_t S32() { return int32_t(Item(eBuffer_S32)); }
    uint32_t U32() { return uint32_t(Item(eBuffer_U32)); }
    bool Flag() { return S32() != 0; }
    float F32() { return float(Item(eBuffer_F32)); }
    double F64() { return Item(eBuffer_F64); }
    std::string Text()
    {
        if (!m_ok) return {};
        char* text = IBuffer_ReadString(m_buffer);
        if (text == nullptr) {
            m_ok = false;
            return {};
        }
        std::string copy(text);
        MemoryManager_Free(text);
        return copy == kBufferMissingText ? std::string() : copy;
    }
    // A count of items of at least `itemSize` bytes each that the bytes left
    // can hold; anything else fails the read before it is trusted.
    int32_t Count(int32_t itemSize)
    {
        const int32_t count = S32();
        if (!m_ok || count < 0 || int64_t(count) * itemSize > m_buffer->BytesLeft()) m_ok = false;
        return m_ok ? count : 0;
    }

private:
    IBuffer* m_buffer;
    RValue m_value = {{0.0}, 0, VALUE_UNDEFINED};
    bool m_ok = true;
};

