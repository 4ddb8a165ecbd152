// Texture-page entries: where one image of the game data lies on its texture
// page and how it sits inside its full, untrimmed image, and the routines that
// turn an entry (or a whole texture) into textured quads of the vertex batch.
// Entries stay in place in the game data, the loader's writable copy that
// lives for the whole run; the texture pages' reader patches their page
// numbers into texture ids once. Main thread only.
#pragma once

#include <cstdint>

class ByteReader;
class CBitmap32;
struct TextureRecord;

// 22 bytes as stored, eleven 16-bit signed values.
struct TPE {
    int16_t x, y, w, h;                 // source rectangle on the page
    int16_t XOffset, YOffset;           // where the stored image starts in the full image
    int16_t CropWidth, CropHeight;      // size of the stored image in the full image
    int16_t ow, oh;                     // full, untrimmed size
    int16_t tp;                         // page number in the data; the texture id once resolved
};
static_assert(sizeof(TPE) == 22, "an entry is 22 bytes in the game data");

// The entry at a data offset of the block the reader walks; null (with a
// report through the reader) when the offset is odd or its 22 bytes do not
// lie inside the block. Offset 0 is no entry: null without a report.
TPE* GR_TPE_AtOffset(const ByteReader& data, uint32_t offset, bool& ok);

// The TPAG chunk reader: checks that every listed entry lies inside the data
// and hands the body to the texture pages' reader (Texture_Pages), which later
// patches the entries' page numbers into texture ids. False when an entry does
// not.
bool GR_TPE_LoadTPAG(ByteReader& chunk);

// How many times the entry's target is wider than its source: the page's
// downscale factor. Never below 1: an entry whose source has no width, or
// whose target is narrower than its source, counts as unscaled.
int32_t GR_TPE_Scale(const TPE& entry);
// The entry's image read back from its page into a zero-filled bitmap of
// (full size / scale), the source rectangle placed at (target / scale);
// false when the page cannot be read.
bool GR_TPE_ReadBack(const TPE& entry, CBitmap32& out);

// Engine colour (red in the low byte) and alpha 0..1 to a vertex colour:
// alpha byte trunc(alpha × 255) clamped to 0..255, red and blue swapped.
uint32_t GR_ColourToARGB(uint32_t colour, float alpha);

// While on, entry drawing marks each vertex with its corner in the lowest bit
// of blue (bit 0) and red (bit 16).
void GR_SetCornerIds(bool on);
bool GR_GetCornerIds();

// Every routine answers false, drawing nothing, when the entry is null or its
// texture id names no live texture with an image (the texture variants: an
// invalid id, or a page whose image could not be read).
// Angles are radians, counter-clockwise on screen.
bool GR_TPE_Draw(TPE* entry, float x, float y);
bool GR_TPE_DrawExt(TPE* entry, float xorigin, float yorigin, float x, float y, float xscale, float yscale,
                    float angle, uint32_t colour, float alpha);
bool GR_TPE_DrawPart(TPE* entry, float left, float top, float width, float height, float x, float y,
                     float xscale, float yscale, float angle, uint32_t colour, float alpha);
bool GR_TPE_DrawGeneral(TPE* entry, float left, float top, float width, float height, float x, float y,
                        float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                        uint32_t colour3, uint32_t colour4, float alpha);
// Corners top-left, top-right, bottom-right, bottom-left.
bool GR_TPE_DrawPos(TPE* entry, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                    uint32_t colour, float alpha);
// The most tiles one tiled drawing makes: twice what a 4K screen (3840 x 2160)
// of 1 x 1 tiles takes. More is the game's fatal error, "builtin :: Illegal
// size COLUMNS x ROWS tiles (at most ...)", with no tile made: the count grows
// as the inverse square of the scale, and a tiny one would hold the frame for
// hours. A tiled background that the room draws, with no builtin running, is
// named "room background". Both tiled routines below answer true then: the
// error is the report.
constexpr int64_t kTiledMaxTiles = 16777216;

// Tiles over the view area in the chosen directions; the last four area
// values are not used (entries always tile over the view).
bool GR_TPE_DrawTiled(TPE* entry, float xorigin, float yorigin, float x, float y, float xscale, float yscale,
                      bool tileH, bool tileV, float, float, float, float, uint32_t colour, float alpha);

bool GR_Texture_Draw(int32_t texture, float x, float y);
bool GR_Texture_DrawExt(int32_t texture, float xorigin, float yorigin, float x, float y, float xscale,
                        float yscale, float angle, uint32_t colour, float alpha);
bool GR_Texture_DrawPart(int32_t texture, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t colour, float alpha);
bool GR_Texture_DrawGeneral(int32_t texture, float left, float top, float width, float height, float x, float y,
                            float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                            uint32_t colour3, uint32_t colour4, float alpha);
bool GR_Texture_DrawTiled(int32_t texture, float xorigin, float yorigin, float x, float y, float xscale,
                          float yscale, bool tileH, bool tileV, float areaLeft, float areaTop, float areaWidth,
                          float areaHeight, uint32_t colour, float alpha);

// One quad of six vertices with a colour per corner (vertex colours).
void GR_DrawQuad(TextureRecord* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                 float y4, float leftU, float topV, float rightU, float bottomV, uint32_t colour1,
                 uint32_t colour2, uint32_t colour3, uint32_t colour4);
