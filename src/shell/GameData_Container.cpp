#include "shell/GameData_Container.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/ByteReader.h"

namespace {

constexpr uint32_t kTagFORM = GameData_Tag("FORM");
constexpr uint32_t kTagFORMReversed = GameData_Tag("MROF");
constexpr size_t kChunkHeaderSize = 8;

// The three header tags name one chunk: a file gives its header once.
uint32_t ChunkKind(uint32_t tag)
{
    return tag == GameData_Tag("GEN7") || tag == GameData_Tag("GENL") ? GameData_Tag("GEN8") : tag;
}

// The position, in file order, of the first chunk whose kind an earlier chunk
// has; SIZE_MAX when none repeats. Reads the chunk headers of a container
// whose FORM word and size word are good (so it holds fewer than 2^29
// chunks, and a position fits a key's low word), up to the first chunk that
// does not fit, which the walk reports. The kinds are sorted with their
// positions by a stable radix sort over their four bytes, so each kind's
// chunks stand in file order: any data is checked in time linear in its
// chunks, whatever their tags, where comparing each chunk with every earlier
// kind held a file of a few hundred thousand chunks for minutes.
size_t FirstRepeatedChunk(const uint8_t* data, size_t size)
{
    // A key is the kind in the high word, the position in the low one.
    std::vector<uint64_t> keys;
    ByteReader r(data, size, "game data");
    r.skip(kChunkHeaderSize);
    uint32_t tag = 0, body = 0;
    while (r.remaining() >= kChunkHeaderSize && r.u32(tag) && r.u32(body) && r.skip(body))
        keys.push_back(uint64_t(ChunkKind(tag)) << 32 | uint64_t(keys.size()));
    std::vector<uint64_t> sorted(keys.size());
    for (int shift = 32; shift < 64; shift += 8) {
        size_t starts[257] = {};
        for (uint64_t key : keys) ++starts[((key >> shift) & 0xFF) + 1];
        for (int i = 0; i < 256; ++i) starts[i + 1] += starts[i];
        for (uint64_t key : keys) sorted[starts[(key >> shift) & 0xFF]++] = key;
        keys.swap(sorted);
    }
    size_t first = SIZE_MAX;
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i] >> 32 == keys[i - 1] >> 32) first = std::min(first, size_t(uint32_t(keys[i])));
    return first;
}

} // namespace

void GameData_TagName(uint32_t tag, char (&name)[5])
{
    for (int i = 0; i < 4; ++i) {
        const char letter = char(tag >> (8 * i));
        name[i] = letter >= 0x20 && letter < 0x7F ? letter : '?';
    }
    name[4] = '\0';
}

bool GameData_BeginsWithFORM(const uint8_t* data, size_t size)
{
    ByteReader r(data, size, "game data");
    uint32_t form = 0;
    return r.u32(form) && (form == kTagFORM || form == kTagFORMReversed);
}

bool GameData_WalkChunks(const uint8_t* data, size_t size, const char* what,
                         const GameDataChunkVisit& visit, std::string* error)
{
    ByteReader r(data, size, what);
    auto refuse = [&](bool) {
        if (error != nullptr) *error = r.error();
        return false;
    };

    uint32_t formSize = 0;
    if (!GameData_BeginsWithFORM(data, size) || !r.skip(4))
        return refuse(r.fail("the data does not begin with \"FORM\""));
    if (!r.u32(formSize))
        return refuse(r.fail("the data ends inside the FORM size word"));
    if (formSize != size - kChunkHeaderSize)
        return refuse(r.fail("the FORM size word says %u bytes follow it, but %zu do", formSize,
                             size - kChunkHeaderSize));

    // Each chunk once: a reader given its chunk again would read over what
    // it made the first time (the header builds the object model's built-in
    // objects anew each time), and which copy counts would be a guess.
    const size_t firstRepeat = FirstRepeatedChunk(data, size);
    for (size_t position = 0; r.remaining() > 0; ++position) {
        GameDataChunk chunk;
        chunk.start = r.blockOffset();
        if (r.remaining() < kChunkHeaderSize)
            return refuse(r.fail("a chunk header runs past the end of the data (%zu bytes left)",
                                 r.remaining()));
        r.u32(chunk.tag);
        r.u32(chunk.bodySize);
        GameData_TagName(chunk.tag, chunk.name);
        chunk.bodyOffset = r.blockOffset();
        if (!r.skip(chunk.bodySize))
            return refuse(r.fail("chunk %s of %u bytes runs past the end of the data", chunk.name,
                                 chunk.bodySize));
        if (position == firstRepeat)
            return refuse(r.fail("chunk %s at %zu: the data gives this chunk twice", chunk.name,
                                 chunk.start));
        if (visit && !visit(chunk)) return false;
    }
    return true;
}

bool GameData_CheckContainer(const uint8_t* data, size_t size, const char* what,
                             std::string* error)
{
    return GameData_WalkChunks(data, size, what, nullptr, error);
}
