// Fonts rasterised at run time from font files with FreeType, and the glyph
// atlas they draw from: glyphs are measured when the font is made and
// rendered into a cell of the atlas on their first use; the least recently
// used cell is taken when none is free.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <vector>

#include "draw/Font_Class.h"
#include "draw/Font_Main.h"
#include "foundation/Console.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_Texture.h"

namespace {

// Atlas pixels are all white and differ only in alpha, so the vertex colour alone tints a glyph
// and CopyBitmap can simply OR the coverage into the top byte.
constexpr uint32_t kClearPixel = 0x00FFFFFFu;  // white, transparent
constexpr int32_t kAtlasPadding = 2;

FT_Library s_library = nullptr;

// 26.6 fixed point, rounded up to whole pixels.
int32_t Ceil26(FT_Pos value)
{
    // 64 units make a pixel: 64 gives 1 and 65 gives 2, so a partly covered pixel is still
    // counted.
    return int32_t((value + 63) >> 6);
}

int16_t ToShort(int32_t value)
{
    return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

// The smallest atlas edge that still holds one cell with its padding.
int32_t MinimumAtlasEdge(int32_t cellWidth, int32_t cellHeight)
{
    // Uses the same three paddings as the clamps in FontAtlas_Init: a cell of 20 by 30 needs an
    // edge of 36, and 36 - 6 leaves exactly 30.
    return std::max(cellWidth, cellHeight) + 3 * kAtlasPadding;
}

// Needs an open face whose size is already set, since the cells are measured from its metrics.
void FontAtlas_Init(CFontFG* font, int32_t width, int32_t height, int32_t maxCells)
{
    auto atlas = std::make_unique<FontAtlas>();
    FT_Face face = font->face;
    atlas->face = face;
    // A cell larger than the atlas allows is cut to it; the glyphs are clipped to their cells.
    atlas->cellWidth = std::clamp(Ceil26(face->size->metrics.max_advance), 1, width - 3 * kAtlasPadding);
    atlas->cellHeight = std::clamp(Ceil26(face->size->metrics.height), 1, height - 3 * kAtlasPadding);
    atlas->width = width;
    atlas->height = height;
    // With an edge of 256 and cells of 20 by 24 there are 252 / 26 = 9 rows and 252 / 22 = 11
    // columns, so 99 cells before the cap by maxCells.
    const int32_t rows = (height - 2 * kAtlasPadding) / (atlas->cellHeight + kAtlasPadding);
    const int32_t columns = (width - 2 * kAtlasPadding) / (atlas->cellWidth + kAtlasPadding);
    // At least one cell is kept, which front() and back() below depend on.
    atlas->cellCount = std::max(1, std::min(rows * columns, maxCells));

    const std::vector<uint32_t> pixels(size_t(width) * size_t(height), kClearPixel);
    atlas->texture = GR_Texture_CreateFromData(width, height, pixels.data(), pixels.size() * 4);

    // The list links and the font's atlasCells point into this vector, so it must not be resized
    // afterwards.
    atlas->cells.resize(size_t(atlas->cellCount));
    int32_t x = kAtlasPadding, y = kAtlasPadding;
    for (int32_t i = 0; i < atlas->cellCount; ++i) {
        FontAtlasCell& cell = atlas->cells[size_t(i)];
        cell.x = x;
        cell.y = y;
        cell.previous = i > 0 ? &atlas->cells[size_t(i) - 1] : nullptr;
        cell.next = i + 1 < atlas->cellCount ? &atlas->cells[size_t(i) + 1] : nullptr;
        x += atlas->cellWidth + kAtlasPadding;
        // Starts a new row once a whole cell no longer fits: with width 256 and cells 20 wide, x
        // runs 2, 24 and so on to 222, and 244 wraps.
        if (x > width - atlas->cellWidth) {
            x = kAtlasPadding;
            y += atlas->cellHeight + kAtlasPadding;
        }
    }
    atlas->mostRecent = &atlas->cells.front();
    atlas->leastRecent = &atlas->cells.back();
    // Both fields name the same texture, which CFontFG_FreeTexture releases through the font.
    font->texture = atlas->texture;
    font->atlas = std::move(atlas);
}

void MoveToFront(FontAtlas& atlas, FontAtlasCell* cell)
{
    // Without this return the front cell would be linked to itself; it also covers an atlas of a
    // single cell.
    if (atlas.mostRecent == cell) return;
    if (cell->previous != nullptr) cell->previous->next = cell->next;
    if (cell->next != nullptr) cell->next->previous = cell->previous;
    // Must read the previous link before it is cleared below, or the list would lose its tail.
    if (atlas.leastRecent == cell) atlas.leastRecent = cell->previous;
    cell->previous = nullptr;
    cell->next = atlas.mostRecent;
    atlas.mostRecent->previous = cell;
    atlas.mostRecent = cell;
}

// The glyph's bitmap into its cell, rows from `top`, clipped to the cell.
void CopyBitmap(const FT_Bitmap& bitmap, int32_t top, const FontAtlas& atlas, const FontAtlasCell& cell,
                TextureRecord* record)
{
    int bits = 8;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) bits = 1;
    else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY2) bits = 2;
    else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY4) bits = 4;
    // Becomes zero or negative when top lies at or below the cell's lower edge, and then no row is
    // copied.
    const int32_t rows = std::min<int32_t>(int32_t(bitmap.rows), atlas.cellHeight - top);
    const int32_t columns = std::min<int32_t>(int32_t(bitmap.width), atlas.cellWidth);
    // A bitmap that flows upwards has its first row last in memory.
    const int32_t pitch = bitmap.pitch;
    const uint8_t* row = bitmap.buffer;
    // With a pitch of -16 and 10 rows the start moves on by 144 bytes, and each step of the loop
    // then goes back 16.
    if (pitch < 0) row -= ptrdiff_t(pitch) * (ptrdiff_t(bitmap.rows) - 1);
    for (int32_t r = 0; r < rows; ++r, row += pitch) {
        uint32_t* out = &record->pixels[size_t(cell.y + top + r) * size_t(record->width) + size_t(cell.x)];
        for (int32_t c = 0; c < columns; ++c) {
            uint32_t level = row[c];
            if (bits < 8) {
                const int perByte = 8 / bits;
                // The leftmost pixel sits in the highest bits: at 1 bit per pixel, column 0 is
                // shifted by 7, and column 9 is read from byte 1 with a shift of 6.
                const int shift = 8 - bits * (c % perByte + 1);
                level = (row[c / perByte] >> shift) & ((1u << bits) - 1);
            }
            out[c] = uint32_t(FontAtlas_CoverageAlpha(bits, level)) << 24 | kClearPixel;
        }
    }
}

}  // namespace

int Font_StartFreeType()
{
    if (s_library != nullptr) return 0;
    const FT_Error error = FT_Init_FreeType(&s_library);
    // Leaving the pointer null after a failure lets a later call try again.
    if (error != 0) s_library = nullptr;
    return error;
}

void CFontFG_CloseFace(CFontFG* font)
{
    if (font->face == nullptr) return;
    FT_Done_Face(font->face);
    // Setting null allows repeated calls; CFontFG_Clear runs this before it drops the file bytes.
    font->face = nullptr;
}

uint8_t FontAtlas_CoverageAlpha(int bits, uint32_t level)
{
    switch (bits) {
    case 1: return level != 0 ? 255 : 0;
    // The factors are 255 / 3 and 255 / 15, so the top level reaches exactly 255: level 2 of 3
    // gives 170 and level 7 of 15 gives 119.
    case 2: return uint8_t(std::min<uint32_t>(level, 3) * 85);
    case 4: return uint8_t(std::min<uint32_t>(level, 15) * 17);
    default: return uint8_t(std::min<uint32_t>(level, 255));
    }
}

void CFontFG_LoadFreeType(CFontFG* font, const char* fileName, int32_t size, bool bold, bool italic,
                          int32_t first, int32_t last)
{
    // Closes any earlier face before fileData is overwritten below.
    CFontFG_Clear(font);
    const char* name = fileName != nullptr ? fileName : "";
    font->fontName = name;
    font->size = size;
    font->bold = bold;
    font->italic = italic;
    font->first = std::max(first, 0);
    font->last = std::min(last, 255);
    font->charset = 0;
    font->antialias = Font_GetAddAntialias() ? 3 : 0;

    if (!Font_ReadFile(name, font->fileData)) {
        g_pDebugConsole->Output("FreeType :: unable to find font file %s\n", name);
        return;
    }
    FT_Error error = Font_StartFreeType();
    FT_Face face = nullptr;
    if (error == 0)
        error = FT_New_Memory_Face(s_library, font->fileData.data(), FT_Long(font->fileData.size()), 0, &face);
    if (error != 0) {
        g_pDebugConsole->Output("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", unsigned(error),
                                int(error), name);
        return;
    }
    // Stored before the remaining steps, so that after a later failure CFontFG_Clear still closes
    // it. The face reads fileData in place, which must stay unchanged while it is open.
    font->face = face;
    // The size is in points at 96 dots per inch, passed in 1/64 units: 12 points become 16 pixels.
    error = FT_Set_Char_Size(face, 0, FT_F26Dot6(size) * 64, 96, 96);
    if (error != 0) {
        g_pDebugConsole->Output("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", unsigned(error),
                                int(error));
        return;
    }
    error = FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    if (error != 0) {
        g_pDebugConsole->Output("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n",
                                unsigned(error), int(error));
        return;
    }

    // Text is 16-bit: characters of the map beyond that could never be asked
    // for, and cut to 16 bits they would stand in for others.
    std::vector<uint16_t> mapped;
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index))
        if (code <= 0xFFFF) mapped.push_back(uint16_t(code));

    const FT_Pos ascender = face->size->metrics.ascender;
    FontGlyph space{' ', 0, 0, 0, 0, 0, 0, 0};
    if (FT_Load_Char(face, ' ', FT_LOAD_DEFAULT) == 0) space.shift = ToShort(Ceil26(face->glyph->advance.x));
    font->ownGlyphs.reserve(mapped.size() + 1);
    // The space sits at 0, 0 instead of -1, -1 and has no size, so it only advances the pen and
    // takes up no cell.
    font->ownGlyphs.push_back(space);
    for (uint16_t code : mapped) {
        if (FT_Load_Char(face, code, FT_LOAD_DEFAULT) != 0) continue;
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        // The -1, -1 position makes CFontFG_GetGlyph place the glyph on its first use.
        FontGlyph glyph{code, -1, -1, 0, 0, 0, 0, 0};
        glyph.width = ToShort(Ceil26(m.width));
        // Measured from the top of the line, not of the glyph: ascender 20, bearing 10 and height
        // 14 give 24. The quad can then start at the pen's y, with the empty rows above the glyph
        // kept inside the cell.
        glyph.height = ToShort(Ceil26(ascender - m.horiBearingY + m.height));
        glyph.shift = ToShort(Ceil26(m.horiAdvance));
        glyph.offset = ToShort(Ceil26(m.horiBearingX));
        font->ownGlyphs.push_back(glyph);
    }
    // Pointers are taken only once the vector is complete, since adding to it could move the
    // records.
    for (FontGlyph& glyph : font->ownGlyphs) font->glyphs.push_back(&glyph);
    std::stable_sort(font->glyphs.begin(), font->glyphs.end(),
                     [](const FontGlyph* a, const FontGlyph* b) { return a->character < b->character; });
    font->lineHeight = Ceil26(face->size->metrics.height);

    const int32_t glyphCount = int32_t(font->glyphs.size());
    const int64_t cellArea = int64_t(Ceil26(face->size->metrics.max_advance) + 4) * int64_t(font->lineHeight + 4);
    const int32_t wanted = font->last > font->first ? font->last - font->first + 1 : glyphCount + 1;
    const int64_t maxCells = std::min(glyphCount, wanted);
    // The edge is halved while the atlas would hold over four times the cells needed. From 1024
    // with a cell area of 672 and 96 cells, 1560 and 390 are both above 384, so it stops at 256,
    // which holds 97 by this estimate.
    int64_t edge = Font_GetAtlasTextureSize();
    while (edge > 0 && edge * edge / std::max<int64_t>(cellArea, 1) > 4 * maxCells) edge /= 2;
    // Too small a setting could not hold one cell, too large one no device texture.
    const int32_t least = MinimumAtlasEdge(Ceil26(face->size->metrics.max_advance), font->lineHeight);
    // The upper bound is raised to at least the lower one because std::clamp requires that order;
    // the next line then brings the edge back to the device limit.
    edge = std::clamp<int64_t>(edge, least, std::max(least, Texture_MaxSize()));
    edge = std::min<int64_t>(edge, Texture_MaxSize());
    FontAtlas_Init(font, int32_t(edge), int32_t(edge), int32_t(maxCells));
    // What the atlas draws of a glyph cannot reach past its cell into a neighbour's.
    for (FontGlyph& glyph : font->ownGlyphs) {
        glyph.width = std::min<int16_t>(glyph.width, ToShort(font->atlas->cellWidth));
        glyph.height = std::min<int16_t>(glyph.height, ToShort(font->atlas->cellHeight));
    }
    // Runs parallel to the sorted glyphs, so it is filled after the sort, and the order must not
    // change later.
    font->atlasCells.assign(font->glyphs.size(), nullptr);
    font->border = 0.0f;
    if (font->texture == -1) CFontFG_InitTexture(font);
}

FontAtlasCell* FontAtlas_PlaceGlyph(CFontFG* font, FontGlyph* glyph, int64_t frame, bool antialias)
{
    FontAtlas& atlas = *font->atlas;
    FontAtlasCell* cell = atlas.leastRecent;
    // The tail becomes the front, so cells A, B and C are handed out as C, B, A and then C again.
    MoveToFront(atlas, cell);
    if (cell->glyph != nullptr) {
        // Quads of this frame already batched would be drawn with the new pixels.
        if (cell->lastUsedFrame == frame) GR_FlushBatch();
        // The former glyph loses its position, so its next lookup places it anew instead of
        // drawing the new glyph's pixels.
        cell->glyph->x = -1;
        cell->glyph->y = -1;
    }
    cell->glyph = glyph;
    glyph->x = ToShort(cell->x);
    glyph->y = ToShort(cell->y);

    TextureRecord* record = GR_Texture_Get(atlas.texture);
    // Without enough pixels to write to, the glyph keeps its cell but nothing is rendered.
    if (record == nullptr || record->pixels.size() < size_t(atlas.width) * size_t(atlas.height)) return cell;
    // The whole cell is wiped first, because a smaller glyph would leave parts of the former one
    // around it.
    for (int32_t r = 0; r < atlas.cellHeight; ++r) {
        uint32_t* row = &record->pixels[size_t(cell->y + r) * size_t(record->width) + size_t(cell->x)];
        std::fill(row, row + atlas.cellWidth, kClearPixel);
    }
    FT_Face face = atlas.face;
    // The glyph is loaded again because the face's single slot holds only the last one loaded.
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, glyph->character), FT_LOAD_DEFAULT) == 0 &&
        FT_Render_Glyph(face->glyph, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0) {
        // Puts the glyph on the common baseline: ascender 20 and bearing 14 start it at row 6. A
        // glyph reaching above the ascender starts at row 0, not in the cell above.
        const int32_t top = std::max(0, Ceil26(face->size->metrics.ascender - face->glyph->metrics.horiBearingY));
        CopyBitmap(face->glyph->bitmap, top, atlas, *cell, record);
    }
    // Sent even when the glyph could not be rendered: the cell no longer
    // shows the glyph it held before.
    Texture_UpdateRect(record, cell->x, cell->y, atlas.cellWidth, atlas.cellHeight);
    return cell;
}
