// The level editor's file, read: the level's name on the first line, then one
// record per wall, "wall128" and the wall's x and y on lines of their own. The
// reader keeps what it can place and says what it left out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Files above this size are no level the editor wrote (a full room of walls
// takes under 100 kilobytes).
constexpr size_t kLevelFileMaxBytes = size_t(1) << 20;
// More walls than fit the editor's room on its coarsest 128-pixel grid.
constexpr size_t kLevelFileMaxWalls = 4096;

struct LevelWall {
    double x = 0, y = 0;
};

struct LevelFileRead {
    // The whole file was turned down: nothing of it is placed.
    bool refused = false;
    std::string name;
    std::vector<LevelWall> walls;
    // One line for the player per kind of thing refused or left out.
    std::vector<std::string> notes;
};

// The records of the file's bytes, for a room of the given size: a wall more
// than one room's size outside the room, with a coordinate that is no finite
// number, or whose record the file cuts short is left out; walls past the
// limit are left out; kind lines other than "wall128" are skipped one line at
// a time. A file with a zero byte, no line end, or over the size limit is
// refused whole.
LevelFileRead LevelFile_Read(const char* bytes, size_t size, double roomWidth, double roomHeight);
