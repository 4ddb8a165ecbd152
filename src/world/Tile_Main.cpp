#include "world/Tile_Main.h"

namespace {

int32_t s_lastTileId = 0;

} // namespace

void Tile_SetLastId(int32_t id)
{
    s_lastTileId = id;
}

int32_t Tile_GetLastId()
{
    return s_lastTileId;
}
