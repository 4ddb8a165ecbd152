// The game-data container: "FORM", a size word, then chunks back to back, each
// a four-letter tag, a body size and the body. This is the one walker over it;
// the header pre-pass, the chunk dispatch and the debug-information file all
// walk their data through it, so a container that does not hold together is
// refused in one place, before any chunk is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// A tag as the data stores it: the four letters as a little-endian word, so
// "GEN8" is 0x384E4547.
constexpr uint32_t GameData_Tag(const char (&letters)[5])
{
    return uint32_t(uint8_t(letters[0])) | (uint32_t(uint8_t(letters[1])) << 8) |
           (uint32_t(uint8_t(letters[2])) << 16) | (uint32_t(uint8_t(letters[3])) << 24);
}

struct GameDataChunk {
    uint32_t tag = 0;
    char name[5] = {};       // the tag's letters; a byte that is no printable letter shows as '?'
    size_t start = 0;        // data offset of the tag
    size_t bodyOffset = 0;   // data offset of the body
    uint32_t bodySize = 0;
};

// The tag's letters for messages and traces, non-printable bytes as '?'.
void GameData_TagName(uint32_t tag, char (&name)[5]);

// The data begins with "FORM" in either byte order ("MROF" when the writer
// stored the word the other way round); the rest of the container is the same.
bool GameData_BeginsWithFORM(const uint8_t* data, size_t size);

// Walks the chunks of the container in file order and hands each to `visit`.
// The container must begin with "FORM" (either byte order), its size word
// must be the data size less 8, every chunk must end inside the data and
// no chunk may come twice (GEN7, GEN8 and GENL are one header chunk);
// otherwise the walk stops with false and a message "<what>: ..." naming the
// chunk on the debug console (kept in `error` when given). The walk also
// stops, with false, when visit answers false. A container without chunks
// answers true.
using GameDataChunkVisit = std::function<bool(const GameDataChunk& chunk)>;
bool GameData_WalkChunks(const uint8_t* data, size_t size, const char* what,
                         const GameDataChunkVisit& visit, std::string* error = nullptr);

// The same walk without a visitor: true when the container holds together.
bool GameData_CheckContainer(const uint8_t* data, size_t size, const char* what,
                             std::string* error = nullptr);
