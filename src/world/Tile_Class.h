// A tile: a rectangle cut from a background image, placed in a room at a
// position and a depth. The tiles of one depth form a tile layer.
#pragma once

#include <cstdint>

struct RoomTile {
    float x;
    float y;
    int32_t background;
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    float depth;
    int32_t id;
    float xscale;
    float yscale;
    int32_t blend;  // colour in the low 24 bits
    float alpha;    // 0 to 1
    uint8_t visible;
};

// The stored form of a tile in the room data: twelve little-endian words.
constexpr int kTileRecordSize = 48;

// The running tiles of a room. lastIndex caches the index of the last tile
// found by id (-1: none).
struct RoomTileArray {
    int32_t count = 0;
    int32_t capacity = 0;
    RoomTile* tiles = nullptr;  // memory manager
    int32_t lastIndex = -1;
};
