// The one check of a size that game code gives for something to be made
// (bytes, cells, pixels, elements, positions), made before anything is
// allocated. A size past its bound is the game's fatal error, with a line that
// names the builtin and the size asked for, never an allocation that ends the
// run in the allocator.
#pragma once

#include <cstdint>

// True when min <= count <= max. Otherwise false, with the fatal line
// "builtin :: Illegal size N things (at most max)" (or "at least min"). A null
// builtin names the builtin being called.
bool Size_Allowed(const char* builtin, int64_t count, int64_t min, int64_t max, const char* things);

// True when width x height things (a side below 0 makes none) are at most
// `max` and, where maxSide > 0, neither side is past maxSide. Otherwise false,
// with the fatal line "builtin :: Illegal size W x H things (...)".
bool Size_AllowedArea(const char* builtin, int64_t width, int64_t height, int64_t max, const char* things,
                      int64_t maxSide = 0);

// A side as it is kept once its area is allowed: a side below 0 makes none,
// and is kept as 0, never as the negative count that a save or a copy would
// carry on to a reader that refuses it.
inline int32_t Size_Side(int32_t side)
{
    return side > 0 ? side : 0;
}
