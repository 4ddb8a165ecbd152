#include "world/World_Services.h"

#include <cstddef>
#include <utility>

bool g_CollisionTreeInUse = false;
bool g_CollisionRounding = false;

namespace {

// Slots the loader never set stay empty.
struct SpriteSlot {
    bool used = false;
    SpriteFacts facts;
};

std::vector<SpriteSlot>& SpriteTable()
{
    static std::vector<SpriteSlot> table;
    return table;
}

IWorldPhysics* s_physics = nullptr;
IWorldPaths* s_paths = nullptr;
IWorldCameras* s_cameras = nullptr;
WorldEventPerformer s_performer = nullptr;
WorldMovedHook s_movedHook = nullptr;
WorldBoxHook s_boxHook = nullptr;
WorldGoneHook s_goneHook = nullptr;

} // namespace

void WorldSprite_Set(int32_t sprite, SpriteFacts facts)
{
    if (sprite < 0) return;
    std::vector<SpriteSlot>& table = SpriteTable();
    if (std::size_t(sprite) >= table.size()) table.resize(std::size_t(sprite) + 1);
    table[std::size_t(sprite)] = SpriteSlot{true, std::move(facts)};
}

void WorldSprite_Remove(int32_t sprite)
{
    std::vector<SpriteSlot>& table = SpriteTable();
    if (sprite >= 0 && std::size_t(sprite) < table.size()) table[std::size_t(sprite)] = SpriteSlot{};
}

void WorldSprite_Clear()
{
    SpriteTable().clear();
}

const SpriteFacts* WorldSprite_Get(int32_t sprite)
{
    const std::vector<SpriteSlot>& table = SpriteTable();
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
    const bool packed = facts->masks.empty();
    const int32_t count = packed ? facts->packed_mask_count : int32_t(facts->masks.size());
    const std::size_t index = std::size_t(((frame % count) + count) % count);
    if (packed) {
        const std::size_t maskBytes = PackedMaskRowBytes(facts->width) * std::size_t(facts->height);
        return PackedMaskBit(facts->packed_masks + index * maskBytes, facts->width, x, y);
    }
    const std::vector<uint8_t>& mask = facts->masks[index];
    std::size_t at = std::size_t(y) * std::size_t(facts->width) + std::size_t(x);
    return at < mask.size() && mask[at] != 0;
}

void World_SetPhysics(IWorldPhysics* physics)
{
    s_physics = physics;
}

IWorldPhysics* World_GetPhysics()
{
    return s_physics;
}

void World_SetCameras(IWorldCameras* cameras)
{
    s_cameras = cameras;
}

int32_t World_CameraFromView(const RoomView& view)
{
    return s_cameras != nullptr ? s_cameras->MakeFromView(view) : -1;
}

int32_t World_CopyCamera(int32_t camera)
{
    return s_cameras != nullptr && camera >= 0 ? s_cameras->Copy(camera) : -1;
}

void World_DestroyCamera(int32_t camera)
{
    if (s_cameras != nullptr && camera >= 0) s_cameras->Destroy(camera);
}

void World_SetPaths(IWorldPaths* paths)
{
    s_paths = paths;
}

IWorldPaths* World_GetPaths()
{
    return s_paths;
}

void World_SetEventPerformer(WorldEventPerformer performer)
{
    s_performer = performer;
}

void World_PerformEvent(CInstance* self, CInstance* other, int32_t type, int32_t subtype)
{
    if (s_performer != nullptr) s_performer(self, other, type, subtype);
}

void World_SetMovedHook(WorldMovedHook hook)
{
    s_movedHook = hook;
}

void World_InstanceMoved(CInstance* instance)
{
    if (s_movedHook != nullptr) s_movedHook(instance);
}

void World_SetBoxHook(WorldBoxHook hook)
{
    s_boxHook = hook;
}

void World_InstanceBoxChanged(CInstance* instance, int32_t oldLeft, int32_t oldTop, int32_t oldRight,
                              int32_t oldBottom)
{
    if (s_boxHook != nullptr) s_boxHook(instance, oldLeft, oldTop, oldRight, oldBottom);
}

void World_SetGoneHook(WorldGoneHook hook)
{
    s_goneHook = hook;
}

void World_InstanceGone(CInstance* instance)
{
    if (s_goneHook != nullptr) s_goneHook(instance);
}

// ---- Room layers ----------------------------------------------------------

namespace {
IWorldLayers* s_layers = nullptr;
} // namespace

void World_SetLayers(IWorldLayers* layers)
{
    s_layers = layers;
}

IWorldLayers* World_GetLayers()
{
    return s_layers != nullptr ? s_layers : Layer_RoomLayers();
}

bool WorldLayer_FindById(CRoom* room, int32_t id, WorldLayer& layer)
{
    return World_GetLayers()->FindById(room, id, layer);
}

bool WorldLayer_FindByName(CRoom* room, const char* name, WorldLayer& layer)
{
    return name != nullptr && World_GetLayers()->FindByName(room, name, layer);
}
