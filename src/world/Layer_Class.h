// Room layers: depth-ordered containers of layer elements (backgrounds,
// instances, old-style tile maps, sprites, tile maps, particle systems and
// single tiles). A room owns its layers through RoomLayers; the records come
// from process-wide pools (Layer_Main.h) and go back to them.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "world/Tile_Class.h"

class CInstance;
struct CLayer;

enum LayerElementKind : int32_t {
    kLayerBackground = 1,
    kLayerInstance = 2,
    kLayerOldTilemap = 3,
    kLayerSprite = 4,
    kLayerTilemap = 5,
    kLayerParticles = 6,
    kLayerTile = 7,
};

struct CLayerElement {
    explicit CLayerElement(int32_t k) : kind(k) {}
    virtual ~CLayerElement() = default;
    int32_t kind;
    int32_t id = -1;
    bool prepared = false;
    std::string name;
    CLayer* layer = nullptr;
    CLayerElement* next = nullptr;
    CLayerElement* prev = nullptr;
};

struct CLayerBackgroundData {
    bool visible = true;
    bool foreground = false;
    int32_t spriteIndex = -1;
    bool htiled = false, vtiled = false;
    float xscale = 1.0f, yscale = 1.0f;
    bool stretch = false;
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1.0f;
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;  // 1: frames per step; else frames per second
};

struct CLayerBackgroundElement : CLayerElement {
    CLayerBackgroundElement() : CLayerElement(kLayerBackground) {}
    CLayerBackgroundData* data = nullptr;  // owned
};

struct CLayerInstanceElement : CLayerElement {
    CLayerInstanceElement() : CLayerElement(kLayerInstance) {}
    int32_t instanceId = -1;
    CInstance* instance = nullptr;
};

// Built only by the room copy from another old-style map; no loader makes one.
struct CLayerOldTilemapElement : CLayerElement {
    CLayerOldTilemapElement() : CLayerElement(kLayerOldTilemap) {}
    std::vector<RoomTile> tiles;
};

struct CLayerSpriteElement : CLayerElement {
    CLayerSpriteElement() : CLayerElement(kLayerSprite) {}
    int32_t spriteIndex = -1;
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;
    float xscale = 1.0f, yscale = 1.0f;
    float angle = 0.0f;
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1.0f;
    float x = 0.0f, y = 0.0f;
};

// A cell: bits 0-18 the tile index (0 empty), bit 28 mirror, bit 29 flip,
// bit 30 rotate; other bits pass through.
constexpr uint32_t kTileIndexMask = 0x7FFFF;
constexpr uint32_t kTileMirror = 0x10000000;
constexpr uint32_t kTileFlip = 0x20000000;
constexpr uint32_t kTileRotate = 0x40000000;

// The most cells a tile map that game code makes or resizes may have (256 MiB
// of cells): far past a room's, and within what a run can allocate.
constexpr int64_t kTilemapMaxCells = int64_t(1) << 26;

struct CLayerTilemapElement : CLayerElement {
    CLayerTilemapElement() : CLayerElement(kLayerTilemap) {}
    int32_t tileset = -1;
    float x = 0.0f, y = 0.0f;
    int32_t width = 0, height = 0;
    float frame = 0.0f;
    std::vector<uint32_t> cells;  // width * height, row after row
    uint32_t mask = 0x7FFFFFFF;
};

struct CLayerParticleElement : CLayerElement {
    CLayerParticleElement() : CLayerElement(kLayerParticles) {}
    int32_t systemId = -1;
};

struct CLayerTileElement : CLayerElement {
    CLayerTileElement() : CLayerElement(kLayerTile) {}
    bool visible = true;
    int32_t index = -1;  // sprite or background
    float x = 0.0f, y = 0.0f;
    int32_t width = 0, height = 0;
    float xscale = 1.0f, yscale = 1.0f;
    float reserved = 0.0f;  // carried by saved games only
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1.0f;
    int32_t left = 0, top = 0;
};

struct CLayer {
    int32_t id = -1;
    int32_t depth = 0;
    float xoffset = 0.0f, yoffset = 0.0f;
    float hspeed = 0.0f, vspeed = 0.0f;
    bool visible = true;
    bool destroying = false;
    bool dynamic = false;  // made by the system for a depth
    std::string name;
    bool hasName = false;
    int32_t beginScript = -1, endScript = -1;
    int32_t shader = -1;
    CLayerElement* first = nullptr;
    CLayerElement* last = nullptr;
    int32_t count = 0;
    CLayer* next = nullptr;
    CLayer* prev = nullptr;
};

// A room's layers, sorted by ascending depth, and its three indexes.
struct RoomLayers {
    CLayer* first = nullptr;
    CLayer* last = nullptr;
    int32_t count = 0;
    std::unordered_map<int32_t, CLayer*> byId;
    std::unordered_map<int32_t, CLayerElement*> elements;
    std::unordered_map<int32_t, CLayerInstanceElement*> instances;
    CLayerElement* lastFound = nullptr;
};
