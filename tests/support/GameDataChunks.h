// The chunks of a finished game-data container, found by the runtime's own
// walker (shell/GameData_Container.h), so a test reads a packed file the way
// the loader does instead of stepping over the chunk headers itself.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/ByteReader.h"
#include "shell/GameData_Container.h"

// The chunks in file order; those before the first fault when the container
// does not hold together (the walker says why on the debug console).
inline std::vector<GameDataChunk> GameData_Chunks(const std::vector<uint8_t>& data)
{
    std::vector<GameDataChunk> chunks;
    GameData_WalkChunks(data.data(), data.size(), "game data", [&](const GameDataChunk& chunk) {
        chunks.push_back(chunk);
        return true;
    });
    return chunks;
}

// The chunk's body as the chunk dispatch hands it over: a window over the
// whole data.
inline ByteReader GameData_ChunkBody(const std::vector<uint8_t>& data, const GameDataChunk& chunk, const char* what)
{
    return ByteReader(data.data(), data.size(), what).Window(chunk.bodyOffset, chunk.bodySize, what);
}
