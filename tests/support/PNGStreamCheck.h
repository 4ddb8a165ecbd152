// PNG files whose zlib stream's own check (the Adler-32 that ends the data
// of the one IDAT chunk) is wrong while every chunk's CRC is right, so that
// only a reader that checks the stream notices; optionally carrying the
// game-data packer's mark, an empty "ocPK" chunk right after the header.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

enum class PackerMark { None, Sound, WrongCRC };

inline std::vector<uint8_t> PNG_WithWrongStreamCheck(std::vector<uint8_t> png, PackerMark mark)
{
    auto word = [&](size_t at) {
        return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
    };
    for (size_t at = 8; at + 12 <= png.size(); at += 12 + word(at)) {
        if (std::memcmp(&png[at + 4], "IDAT", 4) != 0) continue;
        const size_t end = at + 8 + word(at);
        png[end - 1] ^= 0x5A;
        const uLong crc = crc32(0, &png[at + 4], uInt(end - at - 4));
        for (int k = 0; k < 4; ++k) png[end + size_t(k)] = uint8_t(crc >> (24 - 8 * k));
        break;
    }
    if (mark != PackerMark::None) {
        const uint8_t head[] = {0, 0, 0, 0, 'o', 'c', 'P', 'K'};
        uLong crc = crc32(0, head + 4, 4);
        if (mark == PackerMark::WrongCRC) crc ^= 1;
        std::vector<uint8_t> chunk(std::begin(head), std::end(head));
        for (int k = 0; k < 4; ++k) chunk.push_back(uint8_t(crc >> (24 - 8 * k)));
        constexpr std::ptrdiff_t kAfterHeader = 8 + 4 + 4 + 13 + 4;
        png.insert(png.begin() + kAfterHeader, chunk.begin(), chunk.end());
    }
    return png;
}
