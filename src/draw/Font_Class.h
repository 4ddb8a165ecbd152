// A font: glyph rectangles found by character, and the drawing of one line of
// text with them. Glyph records of game-data fonts stay in the game data (the
// loader's copy, alive for the whole run); fonts made at run time (FreeType
// files, sprites, the default font) own theirs. A FreeType font also owns its
// file's bytes, its face and the glyph atlas its glyphs are drawn from.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TPE;
struct FT_FaceRec_;

// One glyph, laid out as the FONT chunk stores it (little-endian); its
// kerning pairs follow it there.
struct FontGlyph {
    uint16_t character;
    int16_t x, y;          // the rectangle in the glyph image; -1, -1: no atlas cell yet
    int16_t width;         // a sprite font's frame index
    int16_t height;
    int16_t shift;         // how far the pen advances after the glyph
    int16_t offset;        // from the pen to the rectangle's left edge
    uint16_t kerningCount;
};
static_assert(sizeof(FontGlyph) == 16, "a glyph record is 16 bytes in the game data");

struct FontKerningPair {
    uint16_t other;
    int16_t amount;
};

struct FontAtlasCell {
    FontAtlasCell* next = nullptr;  // towards the least recently used
    FontAtlasCell* previous = nullptr;
    FontGlyph* glyph = nullptr;     // null: free
    int32_t x = 0, y = 0;
    int64_t lastUsedFrame = -1;
};

// The glyph cache of a FreeType font: one texture of cells, reused least
// recently used first.
struct FontAtlas {
    FontAtlasCell* mostRecent = nullptr;
    FontAtlasCell* leastRecent = nullptr;
    int32_t texture = -1;
    int32_t cellCount = 0;
    FT_FaceRec_* face = nullptr;  // the font's; not owned
    int32_t cellWidth = 0, cellHeight = 0;
    int32_t width = 0, height = 0;
    int32_t paddingX = 2, paddingY = 2;
    std::vector<FontAtlasCell> cells;
};

class CFontFG {
public:
    CFontFG() = default;
    virtual ~CFontFG();
    CFontFG(const CFontFG&) = delete;
    CFontFG& operator=(const CFontFG&) = delete;

    std::string fontName;  // typeface, font file or "debug"; empty for sprite fonts
    int32_t size = 12;
    bool bold = false;
    bool italic = false;
    int32_t charset = 0;
    int32_t antialias = 0;
    int32_t first = 32;
    int32_t last = 128;
    int32_t sprite = -1;  // a sprite font's sprite
    int32_t regionWidth = 0, regionHeight = 0;
    int32_t lineHeight = 0;
    std::vector<uint8_t> alphaBitmap;  // region width × region height, legacy
    int32_t texture = -1;              // the font's own texture
    TPE* pageEntry = nullptr;          // the glyph image on a texture page
    std::vector<FontGlyph*> glyphs;    // ascending by character
    std::vector<FontGlyph> ownGlyphs;  // what the pointers point at for run-time fonts
    float xscale = 1.0f, yscale = 1.0f;
    float border = 0.0f;               // half-pixel border around every quad
    std::vector<uint8_t> fileData;     // a FreeType font's file, read by its face
    FT_FaceRec_* face = nullptr;
    std::unique_ptr<FontAtlas> atlas;
    std::vector<FontAtlasCell*> atlasCells;  // by glyph index
};

// Frees what the font owns and puts its fields back to a new font's.
void CFontFG_Clear(CFontFG* font);

// The glyph of a character: binary search over the sorted glyphs, then the
// glyph of U+25AF in its place, else null. A FreeType glyph is given an atlas
// cell here when it has none, and its cell is marked used in this frame.
FontGlyph* CFontFG_GetGlyph(CFontFG* font, uint16_t character);
int32_t CFontFG_GetCharShift(CFontFG* font, uint16_t character);
// Unscaled; missing glyphs count 0.
int32_t CFontFG_StringWidth(CFontFG* font, const uint16_t* text);
int32_t CFontFG_GetHeight(const CFontFG* font);
// The amount the chunk stores for this glyph followed by `other`; 0 without one.
int32_t FontGlyph_Kerning(const FontGlyph* glyph, uint16_t other);

// The handle font_get_texture answers: the page entry as an integer when
// there is one, else the texture id.
int64_t CFontFG_GetTexture(const CFontFG* font);

// One line of 16-bit characters ending in 0, pen starting at (x, y), the
// line's top-left. Colours are engine colours; alpha 0..1; angles degrees.
void CFontFG_DrawString(CFontFG* font, float x, float y, const uint16_t* text, uint32_t colour,
                        float alpha);
void CFontFG_DrawStringTransformed(CFontFG* font, float x, float y, const uint16_t* text,
                                   float xscale, float yscale, float angle, uint32_t colour,
                                   float alpha);
void CFontFG_DrawStringColour(CFontFG* font, float x, float y, const uint16_t* text,
                              uint32_t colour1, uint32_t colour2, uint32_t colour3,
                              uint32_t colour4, float alpha);
void CFontFG_DrawStringColourTransformed(CFontFG* font, float x, float y, const uint16_t* text,
                                         float xscale, float yscale, float angle,
                                         uint32_t colour1, uint32_t colour2, uint32_t colour3,
                                         uint32_t colour4, float alpha);

// The font's own texture from its legacy alpha bitmap (none in any font this
// program makes), and its release.
void CFontFG_InitTexture(CFontFG* font);
void CFontFG_FreeTexture(CFontFG* font);

// A font of the FONT chunk's entry at a data offset of the block `data`
// walks; false (reason through the reader) when the entry, its texts, its
// page entry or a glyph record with its kerning pairs lies outside the data.
class ByteReader;
bool CFontFG_LoadFromChunk(CFontFG* font, const ByteReader& data, uint32_t offset);

// A font of the characters (UTF-8) drawn with the sprite's frames.
void CFontFG_LoadFromSprite(CFontFG* font, int32_t sprite, const char* characters,
                            bool proportional, int32_t separation);

// A font rasterised from a font file (FreeType). Failures are written to the
// debug console and leave the font without glyphs.
void CFontFG_LoadFreeType(CFontFG* font, const char* fileName, int32_t size, bool bold,
                          bool italic, int32_t first, int32_t last);
// Gives the glyph a cell of the font's atlas (the least recently used one)
// and renders it there, clipped to the cell.
FontAtlasCell* FontAtlas_PlaceGlyph(CFontFG* font, FontGlyph* glyph, int64_t frame, bool antialias);
// Alpha of one coverage level of a FreeType bitmap of `bits` bits per pixel
// (1, 2, 4 or 8), spread over 0 .. 255.
uint8_t FontAtlas_CoverageAlpha(int bits, uint32_t level);
// Closes the font's face (with the FreeType library's own records).
void CFontFG_CloseFace(CFontFG* font);
// Starts the FreeType library unless it runs; its error code, 0 on success.
int Font_StartFreeType();
