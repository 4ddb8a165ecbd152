// Little-endian bytes of a test's fixture; every writer answers the offset it
// wrote at, so tests can point one record at another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/ByteReader.h"

struct ByteBuilder {
    std::vector<uint8_t> data;

    size_t u8(uint8_t v)
    {
        const size_t at = data.size();
        data.push_back(v);
        return at;
    }
    size_t u16(uint16_t v)
    {
        const size_t at = data.size();
        data.push_back(uint8_t(v));
        data.push_back(uint8_t(v >> 8));
        return at;
    }
    size_t u32(uint32_t v)
    {
        const size_t at = data.size();
        for (int i = 0; i < 4; ++i) data.push_back(uint8_t(v >> (8 * i)));
        return at;
    }
    size_t f32(float v)
    {
        uint32_t raw;
        std::memcpy(&raw, &v, 4);
        return u32(raw);
    }
    size_t f64(double v)
    {
        uint64_t raw;
        std::memcpy(&raw, &v, 8);
        const size_t at = u32(uint32_t(raw));
        u32(uint32_t(raw >> 32));
        return at;
    }
    // The text and its terminating zero.
    size_t text(const char* s)
    {
        const size_t at = data.size();
        const size_t size = std::strlen(s) + 1;
        data.resize(at + size);
        std::memcpy(data.data() + at, s, size);
        return at;
    }
    void patch32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) data[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
    // A count, then one word per item.
    size_t table(const std::vector<uint32_t>& words)
    {
        const size_t at = u32(uint32_t(words.size()));
        for (uint32_t w : words) u32(w);
        return at;
    }
    // A reader over the bytes from `start` to the end.
    ByteReader Window(size_t start, const char* what) const
    {
        return ByteReader(data.data(), data.size(), what).Window(start, data.size() - start, what);
    }
};
