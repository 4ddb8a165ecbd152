#include "shell/GameData_Container.h"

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
    std::vector<uint32_t> seen;
    while (r.remaining() > 0) {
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
        const uint32_t kind = ChunkKind(chunk.tag);
        for (uint32_t earlier : seen)
            if (earlier == kind)
                return refuse(r.fail("chunk %s at %zu: the data gives this chunk twice", chunk.name,
                                     chunk.start));
        seen.push_back(kind);
        if (visit && !visit(chunk)) return false;
    }
    return true;
}

bool GameData_CheckContainer(const uint8_t* data, size_t size, const char* what,
                             std::string* error)
{
    return GameData_WalkChunks(data, size, what, nullptr, error);
}
