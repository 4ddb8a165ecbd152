// Small helpers of the buffer tests: a real value and a buffer's bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "data/IBuffer.h"

inline RValue Real(double x)
{
    RValue v;
    RValue_SetReal(&v, x);
    return v;
}

// Every byte of the buffer, its size long.
inline std::vector<uint8_t> Bytes(const IBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.m_pData, buffer.m_pData + buffer.m_size);
}

inline void Put(IBuffer& buffer, const std::vector<uint8_t>& bytes)
{
    std::memcpy(buffer.m_pData, bytes.data(), bytes.size());
}
