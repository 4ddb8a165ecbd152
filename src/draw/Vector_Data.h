// The shapes of a vector sprite: items (shapes cut into triangles ahead of
// time, and bitmaps), their fill styles, the frames of placed items and the
// masks, read from a vector data block (a kind-1 sprite entry or a ".vvs"
// file). The sprite owns its data; gradient and bitmap textures live as long
// as the data. Coordinates are in twips, 20 to a pixel. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ByteReader;
class CSprite;

constexpr float kVectorTwip = 0.05f;

struct VectorStop {
    int32_t ratio;    // 0..255
    uint32_t colour;  // ARGB
};

enum VectorFillType : int32_t { kVectorFillSolid = 1, kVectorFillGradient = 2, kVectorFillBitmap = 3 };

struct VectorFill {
    int32_t type = 0;
    uint32_t colour = 0;  // solid: ARGB
    int32_t gradientKind = 0;  // 0 linear, 1 radial
    int32_t bitmapKind = 0;
    int32_t bitmapId = 0;    // character id of the bitmap item
    int32_t bitmapItem = -1;  // its place in the item list; -1 when no earlier item has the id
    int32_t entryIndex = -1;  // baked gradient held in a texture-page entry of the sprite
    float matrix[6] = {1, 0, 0, 0, 1, 0};  // x' = a·x + b·y + c, y' = d·x + e·y + f
    std::vector<VectorStop> stops;
    int32_t texture = -1;  // the gradient's texture, owned
};

struct VectorSubshape {
    int32_t fillStyle = -1;   // -1 no fill
    int32_t lineColour = -1;  // -1 no line
    std::vector<float> fillPoints;         // x, y pairs
    std::vector<uint16_t> fillTriangles;   // three indices each
    std::vector<float> linePoints;
    std::vector<uint16_t> lineTriangles;
    std::vector<uint16_t> fillFringeEdges;  // two indices each
    std::vector<float> fillFringeOffsets;   // x, y per fill point
    std::vector<uint16_t> lineFringeEdges;
    std::vector<float> lineFringeOffsets;
};

struct VectorGroup {
    std::vector<VectorFill> fills;
    std::vector<uint32_t> lineColours;  // ARGB
    std::vector<VectorSubshape> subshapes;
};

enum VectorItemType : int32_t { kVectorItemShape = 1, kVectorItemBitmap = 2 };

struct VectorItem {
    int32_t type = 0;
    int32_t id = 0;
    std::vector<VectorGroup> groups;  // shapes
    // Bitmaps: the decoded picture's texture (owned), or a texture-page entry of the sprite.
    int32_t texture = -1;
    int32_t entryIndex = -1;
    int32_t width = 0, height = 0;
};

struct VectorPlaced {
    bool drawn = true;
    int32_t item = 0;
    int32_t depth = 0;
    int32_t clipDepth = 0;
    int32_t multiply[4] = {256, 256, 256, 256};  // red, green, blue, alpha
    int32_t add[4] = {0, 0, 0, 0};
    float extra[4] = {};  // pixels; nothing reads them
    float matrix[6] = {1, 0, 0, 0, 1, 0};
};

struct VectorFrame {
    float bounds[4] = {};  // pixels: left, right, top, bottom
    std::vector<VectorPlaced> placed;
};

struct VectorData {
    int32_t version = 4;
    std::vector<uint8_t> jpegTables;
    std::vector<VectorItem> items;
    float bounds[4] = {};  // pixels: left, right, top, bottom
    std::vector<VectorFrame> frames;
    ~VectorData();
};

// Reads the block into the sprite (its items, frames, masks, size, box,
// origin and culling radius). False, with the reason through the reader,
// for a damaged block; the sprite then keeps no vector data.
bool CSprite_LoadVector(CSprite* sprite, ByteReader& r, int32_t xorigin, int32_t yorigin);
// A ".vvs" file from the save area or the read path; on success the sprite
// becomes a vector sprite. False for a missing or damaged file, with the
// reason written to the debug console.
bool CSprite_LoadVectorFile(CSprite* sprite, const std::string& path, int32_t xorigin, int32_t yorigin);
void CSprite_FreeVector(CSprite* sprite);
// The item with that character id, or null.
const VectorItem* CSprite_FindVectorItem(const CSprite* sprite, int32_t id);

// ARGB colour of a gradient at a ratio (clamped to 0..255).
uint32_t VectorGradient_Sample(const VectorFill& gradient, int32_t ratio);
// The gradient's texels: 256 × 1 for linear, 64 × 64 for radial; empty for other kinds.
std::vector<uint32_t> VectorGradient_Texels(const VectorFill& gradient, int32_t& width, int32_t& height);
