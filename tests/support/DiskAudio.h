// What SDL's disk audio driver wrote: stereo 16-bit frames in a raw file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

inline long DiskAudio_FileSize(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return 0;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size;
}

// The left channel's samples of the file from byte `from` on (a frame's
// start) to its end.
inline std::vector<int16_t> DiskAudio_Left(const std::string& path, long from = 0)
{
    const long size = DiskAudio_FileSize(path);
    std::vector<char> bytes(size_t(size > from ? size - from : 0));
    std::ifstream in(path, std::ios::binary);
    in.seekg(from);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    std::vector<int16_t> left;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        int16_t v;
        std::memcpy(&v, &bytes[i], 2);
        left.push_back(v);
    }
    return left;
}
