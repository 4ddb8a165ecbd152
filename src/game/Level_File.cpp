// The level editor's file reader. It works on the file's bytes alone, so that
// what a damaged or foreign file can do is bounded before any wall is made.
#include "game/Level_File.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// The next line without its line end (LF, or CR LF); false at the end.
bool NextLine(std::string_view& rest, std::string_view& line)
{
    if (rest.empty()) return false;
    const size_t end = rest.find('\n');
    line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}

// The number a line starts with, after blanks; false when it starts with none.
// The saved form is at most a dozen characters, so a longer run is no number
// this file holds.
bool LineNumber(std::string_view line, double* value)
{
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    char text[64];
    const size_t n = std::min(line.size(), sizeof text - 1);
    std::memcpy(text, line.data(), n);
    text[n] = '\0';
    char* end = nullptr;
    *value = std::strtod(text, &end);
    return end != text;
}

std::string Count(size_t n, const char* what)
{
    return std::to_string(n) + " " + what;
}

} // namespace

LevelFileRead LevelFile_Read(const char* bytes, size_t size, double roomWidth, double roomHeight)
{
    LevelFileRead read;
    const std::string_view text(bytes, bytes == nullptr ? 0 : size);
    if (text.size() > kLevelFileMaxBytes) {
        read.refused = true;
        read.notes.push_back("the file is larger than a level can be");
        return read;
    }
    if (text.find('\0') != std::string_view::npos || text.find('\n') == std::string_view::npos) {
        read.refused = true;
        read.notes.push_back("the file is no level of this editor");
        return read;
    }
    std::string_view rest = text, line;
    NextLine(rest, line);
    read.name = std::string(line);

    size_t unknown = 0, cut = 0, damaged = 0, outside = 0, over = 0;
    while (NextLine(rest, line)) {
        if (line != "wall128") {
            if (!line.empty()) ++unknown;
            continue;
        }
        std::string_view xLine, yLine;
        if (!NextLine(rest, xLine) || !NextLine(rest, yLine)) {
            ++cut;
            break;
        }
        LevelWall wall;
        if (!LineNumber(xLine, &wall.x) || !LineNumber(yLine, &wall.y) || !std::isfinite(wall.x) ||
            !std::isfinite(wall.y)) {
            ++damaged;
            continue;
        }
        if (wall.x < -roomWidth || wall.x > 2 * roomWidth || wall.y < -roomHeight || wall.y > 2 * roomHeight) {
            ++outside;
            continue;
        }
        if (read.walls.size() >= kLevelFileMaxWalls) {
            ++over;
            continue;
        }
        read.walls.push_back(wall);
    }
    if (unknown > 0) read.notes.push_back(Count(unknown, "lines of an unknown kind skipped"));
    if (cut > 0) read.notes.push_back("the file ends inside a wall's record: that wall is left out");
    if (damaged > 0) read.notes.push_back(Count(damaged, "walls without a readable position left out"));
    if (outside > 0) read.notes.push_back(Count(outside, "walls far outside the room left out"));
    if (over > 0) read.notes.push_back(Count(over, "walls over the limit of ") + std::to_string(kLevelFileMaxWalls) + " left out");
    return read;
}
