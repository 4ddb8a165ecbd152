/*
 * Finds glyphs by character, turns lines of 16-bit text into textured quads or sprite draws, and
 * builds fonts from game data or from a sprite's frames. Both loaders here clear the font first
 * and then fill a list of glyph pointers, which must be ascending by character because lookups are
 * binary searches. Drawing and measuring both go through CFontFG_GetGlyph, which may render a
 * glyph into the atlas, so even measuring text can change the font. A glyph image comes from the
 * sprite, the page entry or the font's own texture, considered in that order.
 */
#include "draw/Font_Class.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "draw/Colour.h"
#include "draw/Draw_State.h"
#include "draw/Font_Main.h"
#include "draw/GR_TPE.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "foundation/ByteReader.h"
#include "foundation/Utf8.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Texture.h"

namespace {

constexpr uint16_t kMissingGlyph = 9647;  // U+25AF, drawn for a character the font lacks
constexpr float kDegreesToRadians = 0.017453292f;

struct Point {
    float x, y;
};

// Where a line's glyph rectangles are read from: the page entry's page with
// the entry's corner as origin, or the font's own texture.
struct GlyphSource {
    TextureRecord* record = nullptr;
    float scaleU = 1.0f, scaleV = 1.0f;
    float originX = 0.0f, originY = 0.0f;
    float border = 0.0f;  // the half-pixel border reaches the coordinates only on a page
};

// False means there is nothing to draw from: neither a page entry nor a texture, or a texture
// without an image. The page entry wins when the font has both.
bool SourceOf(const CFontFG* font, GlyphSource& out)
{
    int32_t id = -1;
    if (font->pageEntry != nullptr) id = font->pageEntry->tp;
    else if (font->texture >= 0) id = font->texture;
    else return false;
    if (!GR_Texture_HasImage(id)) return false;
    const GR_TextureEntry* entry = GR_Texture_GetEntry(id);
    if (entry == nullptr) return false;
    out.record = entry->record;
    out.scaleU = entry->scaleU;
    out.scaleV = entry->scaleV;
    if (font->pageEntry != nullptr) {
        // Glyph rectangles are relative to the entry, so its corner on the page has to be added
        // before scaling; a font's own texture keeps the origin at 0, 0.
        out.originX = float(font->pageEntry->x);
        out.originY = float(font->pageEntry->y);
        out.border = font->border;
    }
    return true;
}

// The vertex colour of a line: alpha on top of the colour as given, red and
// blue exchanged.
uint32_t LineColour(uint32_t colour, float alpha)
{
    // Alpha is cut, not rounded, and held to a byte: 0.5 gives 127.5 and so 127, 2.0 gives 255,
    // and a negative value or NaN falls through to 0. The bits are ORed in, so a colour that
    // already has bits in its top byte keeps them.
    const float a = std::trunc(alpha * 255.0f);
    const uint32_t alphaByte = a >= 255.0f ? 255u : (a > 0.0f ? uint32_t(a) : 0u);
    return Colour_SwapRedBlue(colour | alphaByte << 24);
}

// Corners top-left, top-right, bottom-right, bottom-left carry their number in
// the lowest bits of blue and red while corner ids are on.
void CornerColours(uint32_t colour, uint32_t out[4])
{
    for (uint32_t corner = 0; corner < 4; ++corner) {
        out[corner] = colour;
        // Clears bits 0 and 16, then puts the corner's low bit in bit 0 and its high bit in bit
        // 16: corner 2 gets 0x10000 and corner 3 gets 0x10001. This works on the colour after the
        // red and blue swap.
        if (GR_GetCornerIds())
            out[corner] = (colour & ~0x10001u) | (corner & 1u) | ((corner >> 1) << 16);
    }
}

// Two triangles (top-left, top-right, bottom-right) and (bottom-right,
// bottom-left, top-left).
void WriteGlyphQuad(TextureRecord* record, const Point corners[4], const uint32_t colours[4],
                    float leftU, float topV, float rightU, float bottomV)
{
    const float z = GR_GetDepth();
    auto* out = static_cast<DrawVertex*>(GR_AllocVerts(kGR_TriangleList, record, kGR_Vertex24, 6));
    const float us[4] = {leftU, rightU, rightU, leftU}, vs[4] = {topV, topV, bottomV, bottomV};
    // Indices into the four corners; both triangles share the diagonal from corner 0 to corner 2.
    const int order[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
        const int c = order[i];
        out[i] = {corners[c].x, corners[c].y, z, colours[c], us[c], vs[c]};
    }
}

void GlyphUVs(const GlyphSource& source, const FontGlyph* glyph, float uv[4])
{
    // The rectangle grows by the border on each side before scaling. With the entry at 100, a
    // glyph at 10 of width 8, a border of 0.5 and a scale of 1/256, u runs from 109.5/256 to
    // 118.5/256.
    const float b = source.border;
    uv[0] = (source.originX + float(glyph->x) - b) * source.scaleU;
    uv[1] = (source.originY + float(glyph->y) - b) * source.scaleV;
    uv[2] = (source.originX + float(glyph->x) + float(glyph->width) + b) * source.scaleU;
    uv[3] = (source.originY + float(glyph->y) + float(glyph->height) + b) * source.scaleV;
}

// The pen turned by an angle: along the line (c, -s), down the line (s, c).
struct Turn {
    float c = 1.0f, s = 0.0f;
    explicit Turn(float degrees) : c(std::cos(degrees * kDegreesToRadians)), s(std::sin(degrees * kDegreesToRadians)) {}
    // Screen y grows downwards, so a positive angle turns the line counter-clockwise: at 90
    // degrees Along moves straight up and Down moves to the right.
    Point Along(Point p, float d) const { return {p.x + c * d, p.y - s * d}; }
    Point Down(Point p, float d) const { return {p.x + s * d, p.y + c * d}; }
};

// One line of glyph quads. An upright line (any angle below 0.001 degrees)
// widens each quad by the half-pixel border on every side; a turned one moves
// its top corners back and its bottom corners on by the border in both axes.
void DrawLine(CFontFG* font, float x, float y, const uint16_t* text, float xs, float ys, float angle,
              uint32_t colour, float alpha)
{
    const bool upright = std::fabs(angle) < 0.001f;
    // An exact zero makes the cosine 1 and the sine 0, so an upright line gains no slant from a
    // tiny angle.
    if (upright) angle = 0.0f;
    const Turn turn(angle);
    Point pen{x, y};
    CSprite* sprite = font->sprite >= 0 ? Sprite_Data(font->sprite) : nullptr;
    GlyphSource source;
    // A sprite font needs only its sprite and leaves the source unset; other fonts need a source.
    // Without either the line is dropped whole.
    if (font->sprite >= 0 ? sprite == nullptr : !SourceOf(font, source)) return;
    uint32_t colours[4];
    CornerColours(LineColour(colour, alpha), colours);
    const float b = font->border;
    const float borderX[4] = {-b, upright ? b : -b, b, upright ? -b : b}, borderY[4] = {-b, -b, b, b};
    for (const uint16_t* c = text; *c != 0; ++c) {
        // The lookup has to come before the coordinates are read and before vertices are
        // allocated: it may give the glyph a new atlas cell, which sets x and y and can flush the
        // batch.
        const FontGlyph* glyph = CFontFG_GetGlyph(font, *c);
        // A character with neither a glyph nor the substitute is skipped without moving the pen,
        // which agrees with its width of 0 in CFontFG_StringWidth.
        if (glyph == nullptr) continue;
        // The offset shifts only this glyph, while the shift moves the pen for the next one. With
        // offset 2, shift 10 and xs 2, the glyph starts 4 units along and the pen moves 20.
        const Point origin = turn.Along(pen, float(glyph->offset) * xs);
        pen = turn.Along(pen, float(glyph->shift) * xs);
        if (sprite != nullptr) {
            // Here the glyph's width is the frame index. Spaces only advance the pen, since a
            // space added by CFontFG_LoadFromSprite has no frame of its own. The sprite takes the
            // colour as given, not the converted vertex colours.
            if (*c != ' ') CSprite_DrawExt(sprite, glyph->width, origin.x, origin.y, xs, ys, angle, colour, alpha);
            continue;
        }
        const Point topRight = turn.Along(origin, float(glyph->width) * xs);
        Point corners[4] = {origin, topRight, turn.Down(topRight, float(glyph->height) * ys),
                            turn.Down(origin, float(glyph->height) * ys)};
        // The border is added in screen pixels after scaling, so it does not grow with xs or ys.
        for (int i = 0; i < 4; ++i) {
            corners[i].x += borderX[i];
            corners[i].y += borderY[i];
        }
        float uv[4];
        GlyphUVs(source, glyph, uv);
        WriteGlyphQuad(source.record, corners, colours, uv[0], uv[1], uv[2], uv[3]);
    }
}

// Four-colour lines: each glyph's corners take the gradient across the line
// at its left and right edges.
void DrawLineColours(CFontFG* font, float x, float y, const uint16_t* text, float xs, float ys,
                     float angle, const uint32_t given[4], float alpha)
{
    // Both this width and the running sum are unscaled, so the gradient's position does not depend
    // on xs.
    const float width = float(CFontFG_StringWidth(font, text));
    CSprite* sprite = font->sprite >= 0 ? Sprite_Data(font->sprite) : nullptr;
    if (font->sprite >= 0 && sprite == nullptr) return;
    if (font->sprite < 0 && font->pageEntry == nullptr && font->texture < 0) return;
    const Turn turn(angle);
    // The sprite call takes the angle in degrees, as Turn does, while the two texture calls take
    // radians.
    const float radians = angle * kDegreesToRadians;
    Point pen{x, y};
    float along = 0.0f;  // unscaled shifts so far
    for (const uint16_t* c = text; *c != 0; ++c) {
        const FontGlyph* glyph = CFontFG_GetGlyph(font, *c);
        if (glyph == nullptr) continue;
        // A line of no width has no gradient: its glyphs take the left colours.
        const float t0 = width > 0.0f ? along / width : 0.0f;
        // With three glyphs of shift 10 the width is 30, and the second glyph runs from 1/3 to 2/3
        // of the gradient. Its right edge equals the next glyph's left edge, so the colours meet
        // without a step.
        const float t1 = width > 0.0f ? (along + float(glyph->shift)) / width : 0.0f;
        // The given colours go round the line from top-left clockwise, so the top edge blends 0
        // into 1 and the bottom edge blends 3 into 2.
        const uint32_t tl = Colour_Merge(given[0], given[1], t0), tr = Colour_Merge(given[0], given[1], t1);
        const uint32_t br = Colour_Merge(given[3], given[2], t1), bl = Colour_Merge(given[3], given[2], t0);
        const Point at = turn.Along(pen, float(glyph->offset) * xs);
        if (sprite != nullptr) {
            if (*c != ' ')
                CSprite_DrawGeneral(sprite, glyph->width, 0.0f, 0.0f, float(sprite->width),
                                    float(sprite->height), at.x, at.y, xs, ys, angle, tl, tr, br, bl, alpha);
        } else if (font->pageEntry != nullptr) {
            GR_TPE_DrawGeneral(font->pageEntry, float(glyph->x), float(glyph->y), float(glyph->width),
                               float(glyph->height), at.x, at.y, xs, ys, radians, tl, tr, br, bl, alpha);
        } else {
            GR_Texture_DrawGeneral(font->texture, float(glyph->x), float(glyph->y), float(glyph->width),
                                   float(glyph->height), at.x, at.y, xs, ys, radians, tl, tr, br, bl, alpha);
        }
        pen = turn.Along(pen, float(glyph->shift) * xs);
        // Skipped glyphs add nothing here or to the width, so the last glyph of a line with a
        // positive width ends at 1.
        along += float(glyph->shift);
    }
}

// Index of the glyph of the character in the sorted pointers; -1 when none.
int32_t FindGlyph(const CFontFG* font, uint16_t character)
{
    // An empty list starts with high at -1 and falls straight through to -1. If a character occurs
    // twice, either of its entries may be the one found.
    int32_t low = 0, high = int32_t(font->glyphs.size()) - 1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        const uint16_t at = font->glyphs[size_t(middle)]->character;
        if (character < at) high = middle - 1;
        else if (character > at) low = middle + 1;
        else return middle;
    }
    return -1;
}

}  // namespace

CFontFG::~CFontFG()
{
    CFontFG_Clear(this);
}

void CFontFG_Clear(CFontFG* font)
{
    // The face reads the font file's bytes in place, so it must be closed before fileData is
    // released.
    CFontFG_CloseFace(font);
    // For a FreeType font this is also the atlas texture, as both fields hold the same id; it is
    // freed here and not again with the atlas.
    CFontFG_FreeTexture(font);
    font->fontName.clear();
    font->fileData.clear();
    // clear() alone keeps the capacity, which for a font file would hold on to its full size.
    font->fileData.shrink_to_fit();
    // The glyph pointers, the records they may point at, the cell pointers and the atlas go
    // together, since any one kept would dangle.
    font->glyphs.clear();
    font->ownGlyphs.clear();
    font->atlasCells.clear();
    font->atlas.reset();
    font->alphaBitmap.clear();
    font->size = 12;
    font->bold = font->italic = false;
    font->first = 32;
    font->last = 128;
    font->sprite = -1;
    font->xscale = font->yscale = 1.0f;
    font->border = 0.0f;
    font->lineHeight = 0;
}

FontGlyph* CFontFG_GetGlyph(CFontFG* font, uint16_t character)
{
    int32_t index = FindGlyph(font, character);
    // Asking for the substitute itself does not search a second time.
    if (index < 0 && character != kMissingGlyph) index = FindGlyph(font, kMissingGlyph);
    if (index < 0) return nullptr;
    FontGlyph* glyph = font->glyphs[size_t(index)];
    if (font->atlas != nullptr && size_t(index) < font->atlasCells.size()) {
        const int64_t frame = Font_FrameNumber();
        // Both coordinates at -1 mean the glyph has not been placed or has lost its cell. In the
        // second case the stored cell pointer is out of date, and it is replaced here before it is
        // used.
        if (glyph->x == -1 && glyph->y == -1)
            font->atlasCells[size_t(index)] = FontAtlas_PlaceGlyph(font, glyph, frame, font->antialias != 0);
        // The pointer can be null: the space that CFontFG_LoadFreeType adds sits at 0, 0 and so is
        // not given a cell. The frame mark tells FontAtlas_PlaceGlyph whether reusing the cell
        // needs a flush first.
        if (FontAtlasCell* cell = font->atlasCells[size_t(index)]) cell->lastUsedFrame = frame;
    }
    return glyph;
}

int32_t CFontFG_GetCharShift(CFontFG* font, uint16_t character)
{
    const FontGlyph* glyph = CFontFG_GetGlyph(font, character);
    return glyph != nullptr ? glyph->shift : 0;
}

int32_t CFontFG_StringWidth(CFontFG* font, const uint16_t* text)
{
    if (text == nullptr) return 0;
    int32_t width = 0;
    // Adds shifts only, with no kerning or offsets: shifts of 8, 5 and 8 give 21. Each lookup may
    // place a glyph in the atlas.
    for (; *text != 0; ++text) width += CFontFG_GetCharShift(font, *text);
    return width;
}

int32_t CFontFG_GetHeight(const CFontFG* font)
{
    return font->lineHeight;
}

int32_t FontGlyph_Kerning(const FontGlyph* glyph, uint16_t other)
{
    // The pairs follow the record in the game data (checked when read).
    const auto* pairs = reinterpret_cast<const uint8_t*>(glyph + 1);
    for (uint16_t i = 0; i < glyph->kerningCount; ++i) {
        FontKerningPair pair;
        std::memcpy(&pair, pairs + 4 * size_t(i), sizeof(pair));
        if (pair.other == other) return pair.amount;
    }
    return 0;
}

int64_t CFontFG_GetTexture(const CFontFG* font)
{
    // The pointer itself becomes the handle; without an entry the texture id is returned, -1 when
    // there is none.
    if (font->pageEntry != nullptr) return int64_t(reinterpret_cast<intptr_t>(font->pageEntry));
    return font->texture;
}

void CFontFG_DrawString(CFontFG* font, float x, float y, const uint16_t* text, uint32_t colour,
                        float alpha)
{
    DrawLine(font, x, y, text, font->xscale, font->yscale, 0.0f, colour, alpha);
}

// The given scales replace the font's own xscale and yscale instead of multiplying them, unlike
// CFontFG_DrawString.
void CFontFG_DrawStringTransformed(CFontFG* font, float x, float y, const uint16_t* text,
                                   float xscale, float yscale, float angle, uint32_t colour,
                                   float alpha)
{
    DrawLine(font, x, y, text, xscale, yscale, angle, colour, alpha);
}

void CFontFG_DrawStringColour(CFontFG* font, float x, float y, const uint16_t* text,
                              uint32_t colour1, uint32_t colour2, uint32_t colour3,
                              uint32_t colour4, float alpha)
{
    const uint32_t colours[4] = {colour1, colour2, colour3, colour4};
    DrawLineColours(font, x, y, text, font->xscale, font->yscale, 0.0f, colours, alpha);
}

void CFontFG_DrawStringColourTransformed(CFontFG* font, float x, float y, const uint16_t* text,
                                         float xscale, float yscale, float angle,
                                         uint32_t colour1, uint32_t colour2, uint32_t colour3,
                                         uint32_t colour4, float alpha)
{
    const uint32_t colours[4] = {colour1, colour2, colour3, colour4};
    DrawLineColours(font, x, y, text, xscale, yscale, angle, colours, alpha);
}

void CFontFG_FreeTexture(CFontFG* font)
{
    if (font->texture >= 0) GR_Texture_Free(font->texture);
    // Resetting the id makes a second call harmless and keeps a reused id from being freed by
    // mistake.
    font->texture = -1;
}

void CFontFG_InitTexture(CFontFG* font)
{
    CFontFG_FreeTexture(font);
    if (font->sprite >= 0 || font->fontName.empty() || font->alphaBitmap.empty()) return;
    // The upload reads width times height bytes, so a shorter bitmap is refused and the texture
    // stays -1.
    if (font->alphaBitmap.size() < size_t(font->regionWidth) * size_t(font->regionHeight)) return;
    font->texture = GR_Texture_CreateFromAlpha(font->regionWidth, font->regionHeight, font->alphaBitmap.data());
}

// ---- The FONT chunk ------------------------------------------------------------

bool CFontFG_LoadFromChunk(CFontFG* font, const ByteReader& data, uint32_t offset)
{
    // Clearing also sets lineHeight to 0, from which the loop below takes the maximum. A later
    // failure returns false and leaves the font partly filled.
    CFontFG_Clear(font);
    font->antialias = 0;
    font->charset = 0;
    ByteReader r = data.From(offset, "FONT");
    if (!r.ok()) return r.fail("entry at %u lies outside the data", offset);
    uint32_t nameAt, typefaceAt, bold, italic, firstWord, last, entryAt, glyphCount;
    int32_t size;
    if (!r.u32(nameAt) || !r.u32(typefaceAt) || !r.s32(size) || !r.u32(bold) || !r.u32(italic) ||
        !r.u32(firstWord) || !r.u32(last) || !r.u32(entryAt) || !r.f32(font->xscale) ||
        !r.f32(font->yscale) || !r.u32(glyphCount))
        return r.fail("entry at %u is cut short", offset);
    bool ok = true;
    // The flag, not a null result, reports a bad offset; a null entry with the flag still true is
    // accepted.
    font->pageEntry = GR_TPE_AtOffset(data, entryAt, ok);
    if (!ok) return r.fail("page entry at %u lies outside the data", entryAt);
    const char* typeface = nullptr;
    if (!data.textAt(typefaceAt, typeface)) return r.fail("typeface name at %u lies outside the data", typefaceAt);
    font->fontName = typeface != nullptr ? typeface : "";
    font->size = size;
    font->bold = bold != 0;
    font->italic = italic != 0;
    // One word packs three values: the first character in the low 16 bits, the charset in the next
    // 8 and antialias plus one in the top 8. For example 0x02010020 gives first 32, charset 1 and
    // antialias 1. A zero charset or antialias byte leaves the default of 0.
    const uint32_t charset = (firstWord >> 16) & 0xFF, antialias = firstWord >> 24;
    if (charset != 0) font->charset = int32_t(charset);
    if (antialias != 0) font->antialias = int32_t(antialias) - 1;
    font->first = int32_t(firstWord & 0xFFFF);
    font->last = int32_t(last);
    if (font->pageEntry != nullptr) {
        font->regionWidth = font->pageEntry->w;
        font->regionHeight = font->pageEntry->h;
    }

    // Testing the count before the reserve keeps a corrupt value from asking for a huge
    // allocation.
    if (!r.require(glyphCount, 4)) return r.fail("%u glyphs do not fit the entry", glyphCount);
    font->glyphs.reserve(glyphCount);
    for (uint32_t i = 0; i < glyphCount; ++i) {
        uint32_t glyphAt;
        if (!r.u32(glyphAt)) return r.fail("glyph %u offset", i);
        const uint8_t* span = nullptr;
        // The record and its kerning pairs are read in place: both must lie inside.
        if ((glyphAt & 1) != 0 || !data.spanAt(glyphAt, sizeof(FontGlyph), span))
            return r.fail("glyph %u at %u lies outside the data", i, glyphAt);
        // Dropping const only fits the record to the shared pointer list: the clear removed the
        // atlas, so CFontFG_GetGlyph does not write to these records. An odd offset was refused
        // above because the fields are 16 bits wide.
        auto* glyph = reinterpret_cast<FontGlyph*>(const_cast<uint8_t*>(span));
        // The kerning count may be read only now that the record is known to lie inside. Three
        // pairs need 12 bytes right after the record's 16, and the 64-bit sum cannot wrap.
        if (!data.spanAt(uint64_t(glyphAt) + sizeof(FontGlyph), uint64_t(glyph->kerningCount) * 4, span))
            return r.fail("kerning pairs of glyph %u at %u lie outside the data", i, glyphAt);
        // The stored order is kept without sorting, so the search relies on the chunk listing its
        // glyphs in ascending order.
        font->glyphs.push_back(glyph);
        font->lineHeight = std::max<int32_t>(font->lineHeight, glyph->height);
    }
    return true;
}

// ---- Sprite fonts ---------------------------------------------------------------

namespace {

// A glyph's advance from the game's separation, summed wide and held in the
// glyph's 16 bits.
int16_t GlyphShift(int64_t shift)
{
    // Clamping keeps the sign: 40000 becomes 32767, where a plain cast would wrap to -25536.
    return int16_t(std::clamp<int64_t>(shift, INT16_MIN, INT16_MAX));
}

} // namespace

void CFontFG_LoadFromSprite(CFontFG* font, int32_t spriteIndex, const char* characters,
                            bool proportional, int32_t separation)
{
    CFontFG_Clear(font);
    font->antialias = 0;
    CSprite* sprite = Sprite_Data(spriteIndex);
    if (sprite == nullptr) return;
    font->sprite = spriteIndex;

    std::vector<uint16_t> codes;
    // The loop has no step of its own because Utf8_DecodeChar moves the cursor on.
    for (const char* cursor = characters != nullptr ? characters : ""; *cursor != 0;)
        codes.push_back(Utf8_DecodeChar(cursor));
    // Character j is drawn with frame j, so characters beyond the last frame are dropped; a
    // negative frame count is taken as 0.
    if (codes.size() > size_t(std::max(sprite->frameCount, 0))) codes.resize(size_t(std::max(sprite->frameCount, 0)));
    // Searched after the cut, so a space that was cut off is added again: "AB C" with two frames
    // becomes A, B and an added space at index 2.
    const bool spaceAdded = std::find(codes.begin(), codes.end(), uint16_t(' ')) == codes.end();
    if (spaceAdded) codes.push_back(' ');

    // Sized once, before pointers into it are taken below; growing it later would leave them
    // dangling.
    font->ownGlyphs.resize(codes.size());
    int16_t widest = 0;
    for (size_t j = 0; j < codes.size(); ++j) {
        FontGlyph& glyph = font->ownGlyphs[j];
        // The width field stores the frame index j, so sorting the pointers later does not lose
        // which frame belongs to which character.
        glyph = FontGlyph{codes[j], 0, 0, int16_t(j), int16_t(sprite->height), 0, 0, 0};
        const bool realFrame = !(spaceAdded && j + 1 == codes.size());
        if (proportional && realFrame) {
            int32_t left = 0, right = sprite->width;
            TPE* entry = sprite->hasEntryList && j < sprite->entries.size() ? sprite->entries[j] : nullptr;
            if (entry != nullptr) {
                left = entry->XOffset;
                right = entry->XOffset + entry->CropWidth;
            }
            // With separation 2, XOffset 3 and CropWidth 10, the shift is 2 + 13 - 3 = 12 and the
            // offset is -3. Without an entry the whole sprite width is used and the offset is 0.
            glyph.shift = GlyphShift(int64_t(separation) + right - left);
            glyph.offset = int16_t(-left);
        } else {
            glyph.shift = GlyphShift(int64_t(separation) + sprite->width);
        }
        if (realFrame) widest = std::max(widest, glyph.shift);
    }
    // The added space advances as far as the widest real frame, but not less than 0, since widest
    // starts there.
    if (spaceAdded) font->ownGlyphs.back().shift = widest;

    font->lineHeight = sprite->height;
    for (FontGlyph& glyph : font->ownGlyphs) font->glyphs.push_back(&glyph);
    // Only the pointers are sorted, and equal characters keep the order in which they were given.
    std::stable_sort(font->glyphs.begin(), font->glyphs.end(),
                     [](const FontGlyph* a, const FontGlyph* b) { return a->character < b->character; });
    // front() is valid even for a sprite without frames, because the list holds at least the
    // space.
    font->first = font->glyphs.front()->character;
    font->last = font->first + int32_t(font->glyphs.size());
}
