// Fuzz target of the level editor's file reader: arbitrary bytes read as a
// level for the editor's room. Nothing may read outside the bytes; what is
// kept is bounded (no more walls than the limit, each a finite place near the
// room), and a refused file keeps nothing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/Level_File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr double kRoom = 8096;
    const LevelFileRead read = LevelFile_Read(reinterpret_cast<const char*>(data), size, kRoom, kRoom);
    if (read.refused && (!read.walls.empty() || read.notes.empty())) std::abort();
    if (read.walls.size() > kLevelFileMaxWalls) std::abort();
    for (const LevelWall& wall : read.walls)
        if (!std::isfinite(wall.x) || !std::isfinite(wall.y) || std::fabs(wall.x - kRoom / 2) > 1.5 * kRoom ||
            std::fabs(wall.y - kRoom / 2) > 1.5 * kRoom)
            std::abort();
    return 0;
}
