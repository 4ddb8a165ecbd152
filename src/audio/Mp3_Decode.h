// Whole-file MP3 decoding (libmpg123) into 16-bit PCM for the music of the
// legacy sound system. Damaged or hostile input never allocates more than a
// fixed cap and ends with a reason instead of a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Mp3Sound {
    std::vector<int16_t> samples;  // interleaved
    int32_t rate = 0;
    int32_t channels = 0;
    // Empty when the whole file decoded; else why it stopped (what decoded
    // before that is kept).
    std::string problem;
};

// Decodes the file's bytes; false (with the problem) when no audio came out.
bool Mp3_Decode(const uint8_t* bytes, size_t size, Mp3Sound& sound);
