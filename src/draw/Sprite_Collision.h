// Collision masks of sprites and the precise tests the collision queries
// call once two boxes are known to overlap. A mask made at run time is one
// byte per pixel of a frame (1 solid); the game data's masks are read packed
// where they lie. A frame uses mask (frame modulo the mask count). A sprite
// without masks never fails a test: the boxes decide. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class CBitmap32;
class CSprite;

constexpr int32_t kMaskPrecise = 0;
constexpr int32_t kMaskRectangle = 1;
constexpr int32_t kMaskEllipse = 2;
constexpr int32_t kMaskDiamond = 3;

// An inclusive rectangle of room or frame pixels.
struct SpriteRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// An inclusive rectangle of whole-number room pixels whose corners may lie
// past the integer range (a query's area as game code gave it).
struct SpriteArea {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// Where an instance shows a sprite: its box in room pixels, its position
// (already made whole by the caller), scales and angle in degrees.
struct SpritePlacement {
    int32_t frame = 0;
    SpriteRect box;
    int32_t x = 0, y = 0;
    float xscale = 1.0f, yscale = 1.0f;
    float angle = 0.0f;
};

// Byte masks from run-length data (bit 7 the value, the low bits + 1 the run).
void CSprite_UnpackRleMasks(CSprite* sprite, const std::vector<std::vector<uint8_t>>& runs);
// One mask per frame image: a pixel is solid when its alpha is not 0. Only
// for a precise, transparent bitmap sprite that holds frame images.
void CSprite_MasksFromBitmaps(CSprite* sprite);
// Fills the target (width × height of the sprite) from the frame image by the
// kind, then adds the solid pixels of the previous mask when given.
void CSprite_BuildMask(const CSprite* sprite, const std::vector<uint8_t>* previous, std::vector<uint8_t>& target,
                       const CBitmap32& image, int32_t kind, int32_t tolerance);
// sprite_collision_mask: a new box by the mode (0 automatic, 1 full, 2 the
// rectangle clamped to the frame) and new masks of the kind from the images.
void CSprite_SetCollisionMask(CSprite* sprite, bool separate, int32_t boxMode, SpriteRect rect, int32_t kind,
                              int32_t tolerance);
// sprite_set_bbox: only a sprite in the manual mode takes the rectangle.
void CSprite_SetBBox(CSprite* sprite, SpriteRect rect);
// sprite_set_bbox_mode: a mode 0 to 2 that differs is stored and the box recomputed.
void CSprite_SetBBoxMode(CSprite* sprite, int32_t mode);
// sprite_set_precise: a changed flag is stored; a bitmap sprite's masks are remade.
void CSprite_SetPrecise(CSprite* sprite, bool precise);

bool CSprite_CollideSprite(CSprite* a, const SpritePlacement& pa, CSprite* b, const SpritePlacement& pb);
bool CSprite_CollidePoint(CSprite* sprite, const SpritePlacement& p, int32_t px, int32_t py);
bool CSprite_CollideRectangle(CSprite* sprite, const SpritePlacement& p, SpriteRect rect);
// The ellipse inscribed in the area; past the integer range it keeps its
// shape, while the pixels tested are those of the box.
bool CSprite_CollideEllipse(CSprite* sprite, const SpritePlacement& p, const SpriteArea& area);
bool CSprite_CollideLine(CSprite* sprite, const SpritePlacement& p, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
