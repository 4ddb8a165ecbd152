// Tiles of the rooms: the running tile array of a room, its operations, the
// conversion from the stored records and the numbering of new tiles (numbered
// after the highest tile id of the game data).
#pragma once

#include <cstdint>

#include "world/Tile_Class.h"

// The highest tile id of the game data (from its header).
void Tile_SetLastId(int32_t id);
int32_t Tile_GetLastId();
// The counter as a load leaves it: on from the saved last id, never handing
// out an id that a room's tiles or stored records hold.
void Tile_ResumeIds(int32_t last);
// Takes the next tile id, one past the last and never below 0; past the end
// of the range, the lowest id no room holds. False, with the counter as it
// was, only when every id is held.
bool Tile_TakeNextId(int32_t& id);

// A stored 48-byte tile record as a running tile (visible, alpha from the
// colour's top byte).
RoomTile RoomTile_FromRecord(const uint8_t* record);
// Replaces the array's tiles by the stored records converted in order; the
// records keep their own ids.
void Room_BuildTilesFromRecords(RoomTileArray* array, const uint8_t* const* records,
                                int32_t count);
// Frees the tiles; the cache is reset.
void Room_FreeTiles(RoomTileArray* array);

// Index of the tile with the id, or -1.
int32_t Room_FindTile(RoomTileArray* array, int32_t id);
// Appends a copy of the tile under the next tile id and answers its index; the
// array is not re-sorted. -1, with nothing appended, once the ids are spent.
int32_t Room_InsertTile(RoomTileArray* array, const RoomTile& tile);
// Appends a copy of the tile under its own id (a loaded tile); the counter
// is left alone.
int32_t Room_AppendTile(RoomTileArray* array, const RoomTile& tile);
// Nothing for an index outside the array.
void Room_DeleteTileAt(RoomTileArray* array, int32_t index);
// Descending depth, tiles of equal depth in their earlier order. Run before a
// frame is drawn, not on insertion.
void Room_SortTiles(RoomTileArray* array);
void Room_DeleteTileLayer(RoomTileArray* array, float depth);
void Room_DeleteTilesAt(RoomTileArray* array, float depth, float x, float y);
// The tile of the depth holding the point whose centre is nearest to it, or -1.
int32_t Room_FindTileAt(RoomTileArray* array, float depth, float x, float y);
void Room_HideTileLayer(RoomTileArray* array, float depth);
void Room_ShowTileLayer(RoomTileArray* array, float depth);
void Room_ShiftTileLayer(RoomTileArray* array, float depth, float dx, float dy);
void Room_SetTileLayerDepth(RoomTileArray* array, float depth, float newDepth);

// Whether a background index names a loaded background. Backgrounds belong
// to the drawing assets; until they answer, no background exists.
using TileBackgroundExists = bool (*)(int32_t background);
void Tile_SetBackgroundExists(TileBackgroundExists exists);
bool Tile_BackgroundExists(int32_t background);

// Registers the tile builtins.
void Function_Tile_Register();
