// Tiles of the rooms. So far only the numbering: tiles added at run time are
// numbered after the highest tile id of the game data.
#pragma once

#include <cstdint>

// The highest tile id of the game data (from its header).
void Tile_SetLastId(int32_t id);
int32_t Tile_GetLastId();
