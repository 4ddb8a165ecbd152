// Drawing room layers: every visible layer from the greatest depth to the
// smallest, each layer's elements from the head of its list (the newest
// element lies lowest), shifted by the layer's offsets. Tile maps draw each
// cell's tile with its mirror, flip and rotate bits.
#pragma once

#include <cstdint>

#include "world/Layer_Class.h"

class CRoom;
struct RoomDrawRect;

// How an instance element is drawn (its draw event or its own sprite).
using LayerDrawInstance = void (*)(CInstance* instance);

void Layer_DrawRoom(CRoom* room, const RoomDrawRect& view, LayerDrawInstance drawInstance);
// One tile of a tile set (a cell value, bits and all) with its top-left at (x, y).
void Layer_DrawTile(int32_t tileset, uint32_t cell, float frame, float x, float y);
// The whole map with its top-left at (x, y); empty cells draw nothing.
void Layer_DrawTilemap(const CLayerTilemapElement* map, float x, float y);
