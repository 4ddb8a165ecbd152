/*
 * Keeps a table of sprite facts by index, from which the world reads sizes, boxes and mask bits
 * without touching the sprite objects. Each reader goes through WorldSprite_Get, so a negative
 * index, one past the end and an unused slot all look like a missing sprite. Storing facts does
 * not call the changed hook; the caller does that separately, after the table is up to date.
 */
#include "draw/Sprite_Facts.h"

#include <utility>

namespace {

// Slots the loader never set stay empty.
struct FactsSlot {
    bool used = false;
    SpriteFacts facts;
};

std::vector<FactsSlot>& SpriteTable()
{
    static std::vector<FactsSlot> table;
    return table;
}

WorldSpriteChangedHook s_changedHook = nullptr;

} // namespace

void WorldSprite_Set(int32_t sprite, SpriteFacts facts)
{
    if (sprite < 0) return;
    std::vector<FactsSlot>& table = SpriteTable();
    // Setting index 5 in a table of 3 grows it to 6 and leaves 3 and 4 unused. Growth can move the
    // slots, so a pointer from WorldSprite_Get must not be kept across a set.
    if (std::size_t(sprite) >= table.size()) table.resize(std::size_t(sprite) + 1);
    table[std::size_t(sprite)] = FactsSlot{true, std::move(facts)};
}

void WorldSprite_Remove(int32_t sprite)
{
    std::vector<FactsSlot>& table = SpriteTable();
    if (sprite >= 0 && std::size_t(sprite) < table.size()) table[std::size_t(sprite)] = FactsSlot{};
}

void WorldSprite_Clear()
{
    SpriteTable().clear();
}

const SpriteFacts* WorldSprite_Get(int32_t sprite)
{
    const std::vector<FactsSlot>& table = SpriteTable();
    if (sprite < 0 || std::size_t(sprite) >= table.size() || !table[std::size_t(sprite)].used) return nullptr;
    return &table[std::size_t(sprite)].facts;
}

bool WorldSprite_Exists(int32_t sprite)
{
    return WorldSprite_Get(sprite) != nullptr;
}

int32_t WorldSprite_FrameCount(int32_t sprite)
{
    const SpriteFacts* facts = WorldSprite_Get(sprite);
    return facts != nullptr ? facts->frame_count : 0;
}

bool WorldSprite_IsPrecise(int32_t sprite)
{
    const SpriteFacts* facts = WorldSprite_Get(sprite);
    return facts != nullptr && facts->collision_kind == kSpriteCollisionPrecise;
}

bool SpriteFacts_HasMasks(const SpriteFacts& facts)
{
    return !facts.masks.empty() || (facts.packed_masks != nullptr && facts.packed_mask_count > 0);
}

bool WorldSprite_MaskBit(int32_t sprite, int32_t frame, int32_t x, int32_t y)
{
    const SpriteFacts* facts = WorldSprite_Get(sprite);
    if (facts == nullptr || !SpriteFacts_HasMasks(*facts)) return false;
    if (x < 0 || y < 0 || x >= facts->width || y >= facts->height) return false;
    // Byte masks win when both forms are present.
    const bool packed = facts->masks.empty();
    const int32_t count = packed ? facts->packed_mask_count : int32_t(facts->masks.size());
    // The second modulo brings negative frames into range: frame -1 of 4 masks gives 3. The count
    // is above 0 here because SpriteFacts_HasMasks passed.
    const std::size_t index = std::size_t(((frame % count) + count) % count);
    if (packed) {
        const std::size_t maskBytes = PackedMaskRowBytes(facts->width) * std::size_t(facts->height);
        return PackedMaskBit(facts->packed_masks + index * maskBytes, facts->width, x, y);
    }
    const std::vector<uint8_t>& mask = facts->masks[index];
    // A mask shorter than width × height reads as not solid past its end.
    std::size_t at = std::size_t(y) * std::size_t(facts->width) + std::size_t(x);
    return at < mask.size() && mask[at] != 0;
}

void WorldSprite_SetChangedHook(WorldSpriteChangedHook hook)
{
    s_changedHook = hook;
}

void WorldSprite_Changed(int32_t sprite)
{
    if (s_changedHook != nullptr) s_changedHook(sprite);
}
