// A sprite: a numbered image asset with frames, an origin, a bounding box and
// optional collision masks. Frames of the game's sprites are texture-page
// entries that stay in the game data, and so do its stored (packed) masks;
// the sprite owns only masks made at run time and run-time textures. The sprite list owns the sprites and their names.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "draw/Bitmap.h"
#include "draw/GR_TPE.h"

class ByteReader;
struct VectorData;
struct CSkeletonSpriteData;

constexpr int32_t kSpriteKindBitmap = 0;
constexpr int32_t kSpriteKindVector = 1;
constexpr int32_t kSpriteKindSkeletal = 2;
// The frame count of a skeleton sprite.
constexpr int32_t kSpriteSkeletonFrames = 2147483647;

class CSprite {
public:
    CSprite() = default;
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    uint32_t bboxMode = 0;  // 0 automatic, 1 full image, 2 manual
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;  // inclusive
    int32_t frameCount = 0;
    int32_t width = 1, height = 1;
    int32_t xorigin = 0, yorigin = 0;
    int32_t cullRadius = 0;
    bool precise = true;
    bool rotatedBox = false;
    bool masksUnpacked = false;
    bool transparent = true;
    bool smooth = false;
    bool preload = true;
    // One byte per pixel, 1 solid, row-major, width × height each.
    std::vector<std::vector<uint8_t>> masks;
    // Run-time textures, one per frame (-1 when freed); used when the sprite
    // has no entry list.
    std::vector<int32_t> textures;
    // One per frame; a null entry is a frame without entry. Empty: no list.
    std::vector<TPE*> entries;
    bool hasEntryList = false;
    // Entries made at run time for the frame images; `entries` then points
    // into this list, which the sprite owns.
    bool entriesOwned = false;
    std::vector<TPE> ownedEntries;
    // Frame images of sprites made or changed at run time, one per frame.
    std::vector<CBitmap32> images;
    const char* name = nullptr;  // held by the sprite list
    int32_t index = 0;
    int32_t storedMaskCount = 0;
    const uint8_t* storedMasks = nullptr;  // packed masks in the game data
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;
    int32_t kind = kSpriteKindBitmap;
    bool vectorFromData = false;
    // The shapes of a vector sprite; null for other kinds.
    std::shared_ptr<VectorData> vector;
    // The skeleton of a skeleton sprite; null for other kinds.
    std::shared_ptr<CSkeletonSpriteData> skeleton;
};

// Fills the sprite from its SPRT entry at a data offset of the reader's
// block, after CSprite_Free. False, with the reason through the reader, when
// the entry or anything it points at lies outside the data or its vector
// or skeleton data is damaged.
bool CSprite_LoadFromChunk(CSprite* sprite, const ByteReader& data, uint32_t offset, bool newerFormat);
// Releases what the sprite owns and resets its fields to a new sprite's,
// keeping playback speed and type, culling radius, rotated box, the
// vector-from-data flag and the stored masks.
void CSprite_Free(CSprite* sprite);
// Frees the run-time textures (their ids become -1).
void CSprite_FreeTextures(CSprite* sprite);
// The culling radius from the size and origin.
void CSprite_ComputeCullRadius(CSprite* sprite);
// Culling radius, then the box by the mode; the automatic mode widens the box
// over the opaque pixels of the frame images, and keeps the stored box of a
// sprite drawn from texture pages (it has no images to scan).
void CSprite_ComputeBBox(CSprite* sprite);
// The frame's entry as an integer handle, or its run-time texture id; -1 for
// a vector sprite or a sprite without frames.
int64_t CSprite_GetTexture(const CSprite* sprite, int32_t frame);

// Masks: until byte masks replace them (made at run time, or unpacked on
// request), a sprite's collision reads its stored 1-bit masks where they lie
// in the game data; nothing unpacks them for it.
bool CSprite_UsesStoredMasks(const CSprite* sprite);
// The masks collision reads: the stored ones, or the byte masks.
int32_t CSprite_MaskCount(const CSprite* sprite);
// The stored 1-bit masks to byte masks, once.
void CSprite_UnpackMasks(CSprite* sprite);
void CSprite_FreeMasks(CSprite* sprite);
// Of a frame (taken modulo the mask count), the stored packed mask while the
// sprite uses them, else null.
const uint8_t* CSprite_StoredFrameMask(const CSprite* sprite, int32_t frame);
// The byte mask of a frame (frame modulo the mask count), unpacking the
// stored masks first; null without masks.
const std::vector<uint8_t>* CSprite_FrameMask(CSprite* sprite, int32_t frame);

// Frame taken modulo the frame count, never negative; -1 without frames.
int32_t CSprite_ResolveFrame(const CSprite* sprite, int32_t frame);

// Drawing; angles in degrees, colours engine colours, alpha 0..1. Failures
// of the entry drawing write "Error attempting to draw sprite %s\n".
void CSprite_DrawExt(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                     uint32_t colour, float alpha);
void CSprite_DrawSimple(CSprite* sprite, int32_t frame, float x, float y);
void CSprite_DrawStretched(CSprite* sprite, int32_t frame, float x, float y, float width, float height,
                           uint32_t colour, float alpha);
void CSprite_DrawPart(CSprite* sprite, int32_t frame, float left, float top, float width, float height, float x,
                      float y, float xscale, float yscale, uint32_t colour, float alpha);
void CSprite_DrawGeneral(CSprite* sprite, int32_t frame, float left, float top, float width, float height,
                         float x, float y, float xscale, float yscale, float angle, uint32_t colour1,
                         uint32_t colour2, uint32_t colour3, uint32_t colour4, float alpha);
void CSprite_DrawTiled(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, bool tileH,
                       bool tileV, float areaLeft, float areaTop, float areaWidth, float areaHeight,
                       uint32_t colour, float alpha);
void CSprite_DrawPos(CSprite* sprite, int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3,
                     float x4, float y4, uint32_t colour, float alpha);
