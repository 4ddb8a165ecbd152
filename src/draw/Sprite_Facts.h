// What the world reads of the sprites: their sizes, boxes and collision masks,
// filled into a table by the sprite loader whenever a sprite is loaded or
// changed. An index outside the table, or a slot never set, is a missing sprite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int32_t kSpriteCollisionPrecise = 1;
constexpr int32_t kSpriteCollisionRotatedRect = 2;
constexpr int32_t kSpriteKindSkeleton = 2;

// What the world reads of one sprite.
struct SpriteFacts {
    int32_t frame_count = 1;  // a skeleton sprite counts as 1
    int32_t width = 0;
    int32_t height = 0;
    int32_t xorigin = 0;
    int32_t yorigin = 0;
    // Bounding rectangle of the collision mask, inclusive.
    int32_t bbox_left = 0;
    int32_t bbox_top = 0;
    int32_t bbox_right = 0;
    int32_t bbox_bottom = 0;
    int32_t collision_kind = 0;  // 1 precise, 2 rotated rectangle, otherwise rectangle
    int32_t sprite_kind = 0;     // 2 skeleton
    // Collision mask per frame, width × height bytes row by row, non-zero set.
    std::vector<std::vector<uint8_t>> masks;
    // Or, while masks is empty, the game data's packed masks, which stay in
    // the data (it outlives the table): packed_mask_count of them, each
    // height rows of PackedMaskRowBytes(width) bytes.
    const uint8_t* packed_masks = nullptr;
    int32_t packed_mask_count = 0;
};

// Bytes a row of a packed mask takes: one bit a pixel, the leftmost pixel the
// top bit of the first byte, the row padded to a whole byte.
inline std::size_t PackedMaskRowBytes(int32_t width)
{
    return (std::size_t(width) + 7) / 8;
}
// The bit of pixel (x, y), both inside the mask, of a packed mask.
inline bool PackedMaskBit(const uint8_t* mask, int32_t width, int32_t x, int32_t y)
{
    return (mask[std::size_t(y) * PackedMaskRowBytes(width) + std::size_t(x) / 8] >> (7 - x % 8)) & 1;
}
// Whether the sprite has a mask per frame, byte or packed.
bool SpriteFacts_HasMasks(const SpriteFacts& facts);

// The table of sprites by index. The sprite loader fills it; an index
// outside it, or a slot never set, is a missing sprite.
void WorldSprite_Set(int32_t sprite, SpriteFacts facts);
void WorldSprite_Clear();
// The slot becomes a missing sprite (a deleted one).
void WorldSprite_Remove(int32_t sprite);
// Null for a missing sprite.
const SpriteFacts* WorldSprite_Get(int32_t sprite);
bool WorldSprite_Exists(int32_t sprite);
// 0 for a missing sprite.
int32_t WorldSprite_FrameCount(int32_t sprite);
bool WorldSprite_IsPrecise(int32_t sprite);
// The mask bit at (x, y) of the frame (taken modulo the frame count); false
// outside the sprite or when the frame has no mask.
bool WorldSprite_MaskBit(int32_t sprite, int32_t frame, int32_t x, int32_t y);

// Told when a sprite was changed or deleted, so that the instances showing it
// recompute their boxes; nothing until the world installs it.
using WorldSpriteChangedHook = void (*)(int32_t sprite);
void WorldSprite_SetChangedHook(WorldSpriteChangedHook hook);
void WorldSprite_Changed(int32_t sprite);
