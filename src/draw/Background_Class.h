// A background: one image drawn behind or in front of a room by its slots,
// by tiles and by the draw_background* builtins. Backgrounds of the game data
// draw from a texture-page entry shared with the data; backgrounds made at
// run time own their bitmap, its texture and an entry over that texture.
// The background table owns the backgrounds. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "draw/Bitmap.h"
#include "draw/GR_TPE.h"

class CBackground {
public:
    CBackground() = default;
    ~CBackground();
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

    int32_t width = 0, height = 0;
    bool transparent = false;
    bool smooth = false;
    bool preload = false;
    int32_t texture = -1;               // the run-time image's texture, -1 none
    std::unique_ptr<CBitmap32> bitmap;  // the run-time image
    TPE* entry = nullptr;               // shared with the game data, or &ownedEntry
    bool ownsEntry = false;
    TPE ownedEntry{};
    // Tile-set geometry (newer runtime model only).
    int32_t tileWidth = 0, tileHeight = 0, borderX = 0, borderY = 0, tileColumns = 0, framesPerTile = 0,
            tileCount = 0;
    int64_t frameLength = 0;
    const uint8_t* tileFrames = nullptr;  // in the game data
};

// Deletes the bitmap, the owned entry and the texture; zeroes size, flags and
// the tile-set geometry.
void CBackground_Clear(CBackground* background);
// The page entry when there is one, else the texture id.
int64_t CBackground_GetTexture(const CBackground* background);

void CBackground_InitTexture(CBackground* background);
void CBackground_MakeEntry(CBackground* background);
void CBackground_FreeTexture(CBackground* background);

// Drawing, angles in degrees, engine colours, alpha 0..1. Each draws through
// the entry when there is one, else through the texture.
void CBackground_Draw(CBackground* background, float x, float y);
void CBackground_DrawExt(CBackground* background, float x, float y, float xscale, float yscale, float angle,
                         uint32_t colour, float alpha);
void CBackground_DrawStretched(CBackground* background, float x, float y, float width, float height, uint32_t colour,
                               float alpha);
void CBackground_DrawPart(CBackground* background, float left, float top, float width, float height, float x, float y,
                          float xscale, float yscale, uint32_t colour, float alpha);
void CBackground_DrawGeneral(CBackground* background, float left, float top, float width, float height, float x,
                             float y, float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                             uint32_t colour3, uint32_t colour4, float alpha);
void CBackground_DrawTiled(CBackground* background, float x, float y, float xscale, float yscale, bool tileH,
                           bool tileV, float areaLeft, float areaTop, float areaWidth, float areaHeight,
                           uint32_t colour, float alpha);

// Makes the background from a picture: its own alpha kept, or opaque with
// the colour key (and smoothing). A picture past the largest texture is
// replaced by an opaque red one of the largest size, with a message.
void CBackground_CreateFromBitmap(CBackground* background, const CBitmap32& picture, bool transparent, bool smooth,
                                  bool preload, bool keepAlpha);
void CBackground_CreateColour(CBackground* background, int32_t width, int32_t height, uint32_t colour, bool preload);
void CBackground_CreateGradient(CBackground* background, int32_t width, int32_t height, uint32_t colour1,
                                uint32_t colour2, int32_t kind, bool preload);
// Alpha from the other's brightness; both need a bitmap, else
// "Both bitmaps need to be duplicated first\n" and nothing changes.
void CBackground_SetAlphaFromBackground(CBackground* background, const CBackground* other);
// Decodes a JPEG, GIF or PNG block; false, with
// "Failed to decode background data in %s\n", when none of them reads it.
bool CBackground_LoadFromMemory(CBackground* background, const char* name, const uint8_t* data, size_t size,
                                bool transparent, bool smooth, bool preload, bool keepAlpha);
// The file read whole from the given path and decoded; true once read
// (whether or not it decoded), false when it cannot be read.
bool CBackground_LoadFromFile(CBackground* background, const char* path, const char* name, bool transparent,
                              bool smooth, bool preload, bool keepAlpha);
void CBackground_Assign(CBackground* background, const CBackground* other);
// The bitmap read back from the texture page; false when there already is
// one, there is no entry or the page cannot be read.
bool CBackground_ReadBack(CBackground* background);
