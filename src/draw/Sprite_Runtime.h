// Sprites made or changed while the game runs: frames cut from decoded
// pictures, copies of other sprites, frames grabbed from the screen or a
// surface, merged frame lists and alpha taken from another sprite. Such a
// sprite owns its frame images, one run-time texture per image and an entry
// list over those textures. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "draw/Bitmap.h"

class CSprite;
class IBitmapLoader;

// What a picture file is loaded with.
struct SpriteLoadRecord {
    std::string path;  // already mapped to the save area or the read path
    int32_t frames = 1;
    bool precise = true, transparent = true, smooth = false, preload = true;
    int32_t xorigin = 0, yorigin = 0;
    bool keepAlpha = false;
};

// Textures for the frame images (frame count of them); nothing for a sprite
// drawing from the game data's entries.
void CSprite_InitTextures(CSprite* sprite);
// The owned entry list over the run-time textures, one per image.
void CSprite_BuildEntries(CSprite* sprite);

// Cuts the picture's first image into frame count (at least 1) frames side by
// side, each picture width / frames wide. Without an image the sprite is left
// without frames and "CSprite::LoadStrip :: Unable to load sprite data\n" is
// written.
void CSprite_LoadStrip(CSprite* sprite, const IBitmapLoader& picture, bool transparent, bool smooth,
                       int32_t frames, bool keepAlpha);
// The strip, then origin, automatic box, preload, precision, textures,
// entries, box and masks.
bool CSprite_LoadFromPixels(CSprite* sprite, const uint32_t* pixels, int32_t width, int32_t height,
                            int32_t frames, bool precise, bool transparent, bool smooth, int32_t xorigin,
                            int32_t yorigin, bool keepAlpha);
// A picture file (JPEG, GIF or PNG by its first bytes) read whole from the
// record's path; false when it cannot be read or decoded.
bool CSprite_LoadFromFile(CSprite* sprite, const SpriteLoadRecord& record);

// A copy of a bitmap sprite (nothing for vector or skeleton sources); a
// source drawing from the game data's entries is shared, not copied.
void CSprite_Assign(CSprite* sprite, const CSprite* source);
// Frame images read back from the texture pages the entries lie on; false
// when a page cannot be read.
bool CSprite_ReadBackFrames(CSprite* sprite);

// The sprite becomes one frame made from the bitmap (the name is kept).
void CSprite_CreateFromBitmap(CSprite* sprite, const CBitmap32& bitmap, bool precise, bool transparent, bool smooth,
                              bool preload, int32_t xorigin, int32_t yorigin, bool keepAlpha);
// Appends a frame made from the bitmap, stretched to the sprite's size (a
// sprite without frames takes the bitmap's).
void CSprite_AddFromBitmap(CSprite* sprite, const CBitmap32& bitmap, bool transparent, bool smooth, bool keepAlpha);
// Appends copies of the source's frames stretched to the sprite's size;
// both must hold frame images, else a runtime error names the one that does
// not and nothing changes.
void CSprite_Merge(CSprite* sprite, const CSprite* source);
// Each frame's alpha from the brightness of the source frame (i modulo the
// source's frame count); both must hold frame images.
void CSprite_SetAlphaFromSprite(CSprite* sprite, const CSprite* source);
// A new copy of the frame's image; null out of range or without images.
bool CSprite_GetFrameBitmap(const CSprite* sprite, int32_t frame, CBitmap32& out);
// Whether the sprite holds its own frame images (no entry list, or an owned one).
bool CSprite_HasImages(const CSprite* sprite);
