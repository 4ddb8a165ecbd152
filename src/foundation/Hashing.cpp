/*
 * Hashes bytes and texts, and compares and measures texts. The Murmur functions keep no state. The
 * CRC functions share one table and reach it through Crc32_Update, which has it built before the
 * first lookup; Crc32_String and Crc32_Bytes only settle the length and the starting value.
 */
#include "foundation/Hashing.h"

#include <cstring>
#include <mutex>

namespace {

uint32_t RotateLeft(uint32_t x, int r)
{
    return (x << r) | (x >> (32 - r));
}

uint32_t ReadLittleEndian32(const uint8_t* p)
{
    // Putting the word together byte by byte gives the same hash on any byte order and asks no
    // alignment of p.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t g_Crc32Table[256];
std::once_flag g_Crc32TableOnce;

}  // namespace

uint32_t MurmurHash3(const void* bytes, int length, uint32_t seed)
{
    const uint32_t c1 = 0xcc9e2d51;
    const uint32_t c2 = 0x1b873593;
    if (length < 0) length = 0;
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    const int blockCount = length / 4;

    uint32_t h = seed;
    for (int i = 0; i < blockCount; ++i) {
        uint32_t k = ReadLittleEndian32(data + i * 4);
        k *= c1;
        k = RotateLeft(k, 15);
        k *= c2;
        h ^= k;
        h = RotateLeft(h, 13);
        h = h * 5 + 0xe6546b64;
    }

    const uint8_t* tail = data + blockCount * 4;
    uint32_t k = 0;
    // Mixes in the 1 to 3 bytes after the last whole block. A length of 7 makes one block, then
    // falls through tail[2], tail[1] and tail[0], which are bytes 6, 5 and 4. A length of 8
    // matches no case.
    switch (length & 3) {
    case 3:
        k ^= uint32_t(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k ^= uint32_t(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k ^= tail[0];
        k *= c1;
        k = RotateLeft(k, 15);
        k *= c2;
        h ^= k;
    }

    h ^= uint32_t(length);
    h ^= h >> 16;
    h *= 0x85ebca6b;
    h ^= h >> 13;
    h *= 0xc2b2ae35;
    h ^= h >> 16;
    return h;
}

uint32_t MurmurHash3_String(const char* text)
{
    return MurmurHash3(text, text != nullptr ? int(std::strlen(text)) : 0, 0);
}

bool Text_Equal(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr) return a == b;
    return std::strcmp(a, b) == 0;
}

void Crc32_BuildTable()
{
    // Worker threads (network, buffer loads) may be first to need the table.
    std::call_once(g_Crc32TableOnce, [] {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? 0xEDB88320 ^ (c >> 1) : c >> 1;
            g_Crc32Table[n] = c;
        }
    });
}

uint32_t Crc32_Update(const void* bytes, int length, uint32_t crc)
{
    Crc32_BuildTable();
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    // The low byte of crc picks the entry, so feeding a result back in continues the sum. A length
    // of zero or less returns crc unchanged.
    for (int i = 0; i < length; ++i) crc = g_Crc32Table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t Crc32_Bytes(const void* bytes, int length)
{
    return Crc32_Update(bytes, length, 0xFFFFFFFF);
}

uint32_t Crc32_String(const char* text)
{
    if (text == nullptr) return 0xFFFFFFFF;
    return Crc32_Bytes(text, int(std::strlen(text)));
}

int Text_LengthWithin(const char* bytes, int limit)
{
    if (limit <= 0) return 0;
    // memchr stops at the first zero, so the bytes need no terminator within the limit.
    const void* zero = std::memchr(bytes, 0, size_t(limit));
    return zero != nullptr ? int(static_cast<const char*>(zero) - bytes) : limit;
}
