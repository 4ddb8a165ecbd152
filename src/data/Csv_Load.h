// Comma-separated files loaded into a new ds_grid: one row per line, one
// string cell per field, quotes as spreadsheets write them.
#pragma once

#include <cstddef>
#include <cstdint>

// The index of a new grid made from the file (the save area's copy first,
// then the game's), or -1 when it exists in neither or holds no line.
int32_t CSV_LoadToGrid(const char* name);
// The same over text already in memory (up to its end or an earlier zero).
int32_t CSV_LoadTextToGrid(const char* text, size_t length);
