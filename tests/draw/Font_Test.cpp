// Fonts on the null device: the FONT chunk (glyph lookup, the missing-glyph
// fallback, kerning, what the reader refuses), sprite fonts, the default
// font, and fonts rasterised from a font file of the system's font packages
// into their glyph atlas.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../gpu/NullDeviceScope.h"
#include "data/Save_Area.h"
#include "draw/Font_Class.h"
#include "draw/Font_Main.h"
#include "draw/GR_TPE.h"
#include "draw/GR_TextureData.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "foundation/ByteReader.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_BuiltinFont.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"
#include "support/CaptureConsole.h"
#include "support/FormWriter.h"
#include "support/TempFolder.h"

namespace {

constexpr uint16_t kBox = 9647;

uint32_t Word(const std::vector<uint8_t>& data, size_t at)
{
    uint32_t v;
    std::memcpy(&v, data.data() + at, 4);
    return v;
}

std::vector<uint16_t> Codes(const char* text)
{
    std::vector<uint16_t> codes(text, text + std::strlen(text));
    codes.push_back(0);
    return codes;
}

// The body of a chunk of finished data, as the loader hands it over.
ByteReader Body(const FormWriter& form, const std::vector<uint8_t>& data, size_t chunk)
{
    const size_t start = form.ChunkStart(chunk);
    return ByteReader(data.data(), data.size(), "FONT").Window(start + 8, Word(data, start + 4), "FONT");
}

class FontChunk : public testing::Test {
protected:
    void TearDown() override { Font_Reset(); }

    // "fnt_hud" on an entry with kerning and the box glyph, an empty slot, and
    // "fnt_plain" without an entry whose glyphs are listed out of order.
    void Build()
    {
        form.AddTPAG({{0, 0, 64, 32, 0, 0, 64, 32, 64, 32, 0}}, &entries);
        FormFont hud;
        hud.name = "fnt_hud";
        hud.typeface = "Consolas";
        hud.size = 14;
        hud.bold = true;
        hud.first = 32;
        hud.charset = 1;
        hud.antialias = 3;
        hud.last = 127;
        hud.entry = entries[0];
        hud.xscale = 2.0f;
        hud.glyphs = {{'A', 0, 0, 8, 12, 9, 0, {{'V', -2}, {'W', -1}}},
                      {'B', 8, 0, 7, 13, 8, 1, {}},
                      {'V', 16, 0, 8, 12, 9, 0, {}},
                      {kBox, 24, 0, 6, 10, 7, 0, {}}};
        FormFont empty;
        empty.empty = true;
        FormFont plain;
        plain.name = "fnt_plain";
        plain.glyphs = {{'b', 0, 0, 5, 5, 5, 0, {}}, {'a', 5, 0, 5, 5, 5, 0, {}}, {'c', 10, 0, 5, 5, 5, 0, {}}};
        form.AddFONT({hud, empty, plain});
        fontChunk = form.ChunkCount() - 1;
        data = form.Finish();
    }
    bool Load()
    {
        ByteReader body = Body(form, data, fontChunk);
        return Font_Load(body);
    }

    FormWriter form;
    std::vector<FormLabel> entries;
    size_t fontChunk = 0;
    std::vector<uint8_t> data;
};

TEST_F(FontChunk, FontsFindTheirGlyphsAndFallBackToTheBox)
{
    Build();
    ASSERT_TRUE(Load());
    EXPECT_EQ(Font_Count(), 3);
    EXPECT_TRUE(Font_Exists(0));
    EXPECT_FALSE(Font_Exists(1));
    EXPECT_STREQ(Font_GetName(0), "fnt_hud");
    EXPECT_STREQ(Font_GetName(1), "<undefined>");
    EXPECT_STREQ(Font_GetName(7), "<undefined>");
    EXPECT_EQ(Font_Find("fnt_plain"), 2);
    EXPECT_EQ(Font_Find("FNT_PLAIN"), -1);

    CFontFG* hud = Font_Get(0);
    EXPECT_EQ(hud->fontName, "Consolas");
    EXPECT_EQ(hud->size, 14);
    EXPECT_TRUE(hud->bold);
    EXPECT_FALSE(hud->italic);
    EXPECT_EQ(hud->first, 32);
    EXPECT_EQ(hud->last, 127);
    EXPECT_EQ(hud->charset, 1);
    EXPECT_EQ(hud->antialias, 2);  // the stored byte is the level + 1
    EXPECT_EQ(hud->regionWidth, 64);
    EXPECT_EQ(hud->regionHeight, 32);
    EXPECT_EQ(hud->lineHeight, 13);  // the tallest glyph
    EXPECT_FLOAT_EQ(hud->xscale, 2.0f);
    ASSERT_NE(hud->pageEntry, nullptr);

    const FontGlyph* b = CFontFG_GetGlyph(hud, 'B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, 8);
    EXPECT_EQ(b->offset, 1);
    // A character the font lacks draws as the box.
    EXPECT_EQ(CFontFG_GetGlyph(hud, 'Z'), CFontFG_GetGlyph(hud, kBox));
    EXPECT_EQ(CFontFG_StringWidth(hud, Codes("AZB").data()), 9 + 7 + 8);

    const FontGlyph* a = CFontFG_GetGlyph(hud, 'A');
    EXPECT_EQ(FontGlyph_Kerning(a, 'V'), -2);
    EXPECT_EQ(FontGlyph_Kerning(a, 'W'), -1);
    EXPECT_EQ(FontGlyph_Kerning(a, 'B'), 0);

    // Without a box glyph a missing character has no glyph and no width;
    // glyphs stored out of order are not all found.
    CFontFG* plain = Font_Get(2);
    EXPECT_EQ(CFontFG_GetGlyph(plain, 'Z'), nullptr);
    EXPECT_EQ(CFontFG_GetCharShift(plain, 'Z'), 0);
    EXPECT_EQ(CFontFG_GetGlyph(plain, 'b'), nullptr);
    EXPECT_EQ(plain->pageEntry, nullptr);
    EXPECT_EQ(CFontFG_GetTexture(plain), -1);
}

// Every spoiled offset is refused with the table left empty, never read past.
TEST_F(FontChunk, EntriesReachingOutsideTheDataAreRefused)
{
    Build();
    const size_t body = form.ChunkStart(fontChunk) + 8;
    const uint32_t hud = Word(data, body + 4);
    const uint32_t firstGlyph = Word(data, hud + 44);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"font count", body, 0x10000000},
        {"font offset", body + 4, uint32_t(data.size())},
        {"typeface name", hud + 4, uint32_t(data.size() + 10)},
        {"page entry", hud + 28, uint32_t(data.size() - 4)},
        {"glyph count", hud + 40, 0x40000000},
        {"odd glyph offset", hud + 44, firstGlyph + 1},
        {"glyph offset", hud + 44, uint32_t(data.size() - 8)},
        {"kerning count", firstGlyph + 14, 0xFFFF},
    };
    const std::vector<uint8_t> good = data;
    for (const Case& c : cases) {
        data = good;
        Form_Patch32(data, c.at, c.at == firstGlyph + 14 ? (Word(data, c.at) & 0xFFFF0000u) | c.value : c.value);
        ScopedConsoleCapture console(g_pDebugConsole);
        EXPECT_FALSE(Load()) << c.what;
        EXPECT_EQ(Font_Count(), 0) << c.what;
    }
}

// A sprite of frames with trimmed entries, to make fonts from.
class SpriteFontTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::vector<FormPageEntry> pageEntries;
        for (int16_t i = 0; i < 4; ++i) pageEntries.push_back({int16_t(10 * i), 0, 6, 10, int16_t(i), 0, int16_t(6 - i), 10, 10, 10, 0});
        std::vector<FormLabel> labels;
        form.AddTPAG(pageEntries, &labels);
        FormSprite glyphs;
        glyphs.name = "spr_digits";
        glyphs.width = glyphs.height = 10;
        glyphs.frames = labels;
        form.AddSPRT({glyphs});
        data = form.Finish();
        const size_t start = form.ChunkStart(1);
        ByteReader sprt = ByteReader(data.data(), data.size(), "SPRT").Window(start + 8, Word(data, start + 4), "SPRT");
        ASSERT_TRUE(Sprite_Load(sprt));
    }
    void TearDown() override
    {
        Font_Reset();
        Sprite_FreeAll();
    }
    FormWriter form;
    std::vector<uint8_t> data;
};

TEST_F(SpriteFontTest, FramesBecomeGlyphsWithAnAddedSpace)
{
    // Proportional: each frame as wide as its stored image, plus the separation.
    const int32_t index = Font_AddSpriteExt(0, "0123456", true, 1);
    EXPECT_STREQ(Font_GetName(index), "__newfont0");
    CFontFG* font = Font_Get(index);
    ASSERT_EQ(font->glyphs.size(), 5u);  // four frames kept, then the space
    struct Case {
        uint16_t character;
        int16_t frame, shift, offset;
    } cases[] = {{'0', 0, 7, 0}, {'1', 1, 6, -1}, {'3', 3, 4, -3}, {' ', 4, 7, 0}};
    for (const Case& c : cases) {
        const FontGlyph* glyph = CFontFG_GetGlyph(font, c.character);
        ASSERT_NE(glyph, nullptr) << char(c.character);
        EXPECT_EQ(glyph->width, c.frame) << char(c.character);
        EXPECT_EQ(glyph->shift, c.shift) << char(c.character);
        EXPECT_EQ(glyph->offset, c.offset) << char(c.character);
    }
    EXPECT_EQ(CFontFG_GetGlyph(font, '4'), nullptr);
    EXPECT_EQ(font->lineHeight, 10);
    EXPECT_EQ(font->first, ' ');
    EXPECT_EQ(font->last, ' ' + 5);

    // Fixed width: the sprite's width; consecutive characters from the first.
    const int32_t fixed = Font_AddSprite(0, 'A', false, 2);
    CFontFG* monospace = Font_Get(fixed);
    EXPECT_EQ(CFontFG_GetCharShift(monospace, 'D'), 12);
    EXPECT_EQ(CFontFG_GetCharShift(monospace, ' '), 12);
    EXPECT_EQ(monospace->first, ' ');  // the added space is the lowest character
    EXPECT_EQ(monospace->last, ' ' + 5);

    // Replacing keeps the slot's name; a bad index is refused.
    EXPECT_TRUE(Font_ReplaceSpriteExt(index, 0, "ab", false, 0));
    EXPECT_STREQ(Font_GetName(index), "__newfont0");
    EXPECT_NE(CFontFG_GetGlyph(Font_Get(index), 'b'), nullptr);
    EXPECT_FALSE(Font_ReplaceSprite(9, 0, 'A', false, 0));
    EXPECT_TRUE(Font_Delete(index));
    EXPECT_FALSE(Font_Delete(index));
    EXPECT_EQ(Font_Count(), 2);  // indices are not reused
}

TEST(DefaultFont, BuiltInGlyphsOnTheBuiltInImage)
{
    Font_DeleteDefault();
    Font_CreateDefault();
    CFontFG* font = Font_GetDefault();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->fontName, "debug");
    EXPECT_EQ(font->size, 10);
    EXPECT_EQ(font->glyphs.size(), 105u);
    EXPECT_FLOAT_EQ(font->border, 0.5f);
    struct Case {
        uint16_t character;
        int16_t x, y, width, height;
    } cases[] = {{32, 255, 2, 7, 13}, {48, 0, 17, 11, 13}, {65, 14, 32, 11, 13}, {97, 11, 65, 9, 14}};
    for (const Case& c : cases) {
        const FontGlyph* glyph = CFontFG_GetGlyph(font, c.character);
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->x, c.x) << c.character;
        EXPECT_EQ(glyph->y, c.y) << c.character;
        EXPECT_EQ(glyph->width, c.width) << c.character;
        EXPECT_EQ(glyph->height, c.height) << c.character;
        EXPECT_EQ(glyph->shift, c.width) << c.character;
    }
    EXPECT_EQ(font->lineHeight, 14);

    // Every rectangle lies on the image, apart from the space's, which has
    // no pixels; no two rectangles overlap; each drawn glyph has pixels.
    const std::vector<uint8_t> alpha = BuiltinFont_AlphaImage();
    std::vector<int> owner(alpha.size(), 0);
    for (int c = 33; c <= 136; ++c) {
        const BuiltinFontGlyph g = BuiltinFont_Glyph(c);
        ASSERT_LE(g.x + g.width, kBuiltinFontImageWidth) << c;
        ASSERT_LE(g.y + g.height, kBuiltinFontImageHeight) << c;
        int opaque = 0;
        for (int y = g.y; y < g.y + g.height; ++y)
            for (int x = g.x; x < g.x + g.width; ++x) {
                EXPECT_EQ(owner[size_t(y) * kBuiltinFontImageWidth + size_t(x)], 0) << c << " overlaps";
                owner[size_t(y) * kBuiltinFontImageWidth + size_t(x)] = c;
                opaque += alpha[size_t(y) * kBuiltinFontImageWidth + size_t(x)] != 0;
            }
        EXPECT_GT(opaque, 0) << c;
    }
    for (size_t i = 0; i < alpha.size(); ++i)
        ASSERT_TRUE(owner[i] != 0 || alpha[i] == 0) << "pixel " << i << " outside every glyph";
    Font_DeleteDefault();
}

// Fonts from a font file of the system's font packages, copied into the save
// area as a game's own font file would be.
class FreeTypeFontTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        if (!file) GTEST_SKIP() << "DejaVu Sans is not installed";
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        folder.Write("DejaVuSans.ttf", bytes);
        SaveArea_SetFolder(folder.path);
        GR_State_Init();
        Font_Reset();
    }
    void TearDown() override
    {
        Font_Reset();
        Font_SetAtlasTextureSize(1024);
        Font_SetAddAntialias(true);
        SaveArea_SetFolder("");
        GR_FlushBatch();
        GR_Batch_FreeAll();
        GR_Texture_FreeAll();
    }

    // The atlas pixel's alpha.
    static uint32_t AtlasAlpha(const CFontFG* font, int x, int y)
    {
        const TextureRecord* record = GR_Texture_Get(font->texture);
        return record->pixels[size_t(y) * size_t(record->width) + size_t(x)] >> 24;
    }
    // Opaque pixels of the rectangle (the part on the atlas).
    static int Coverage(const CFontFG* font, int left, int top, int width, int height)
    {
        int count = 0;
        for (int y = top; y < top + height && y < font->atlas->height; ++y)
            for (int x = left; x < left + width && x < font->atlas->width; ++x) count += AtlasAlpha(font, x, y) != 0;
        return count;
    }

    NullDeviceScope device;
    TempFolder folder{"font_test"};
};

TEST_F(FreeTypeFontTest, AFontFileRasterisesIntoItsAtlas)
{
    const int32_t index = Font_AddFreeType("DejaVuSans.ttf", 12, false, false, 32, 300);
    CFontFG* font = Font_Get(index);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->last, 255);
    EXPECT_EQ(font->antialias, 3);
    EXPECT_GT(font->glyphs.size(), 200u);
    EXPECT_EQ(font->lineHeight, 19);  // 12 points at 96 dpi, the face's line spacing
    ASSERT_NE(font->atlas, nullptr);
    ASSERT_GE(font->texture, 0);
    // Halved from 1024 while it holds more than four times the cells the
    // character range wants.
    EXPECT_EQ(font->atlas->width, 512);

    // Glyphs get a cell on first use, the least recently used: the cells
    // are taken from the last made backwards.
    const std::vector<FontAtlasCell>& cells = font->atlas->cells;
    FontGlyph* a = CFontFG_GetGlyph(font, 'A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, cells.back().x);
    EXPECT_EQ(a->y, cells.back().y);
    EXPECT_GT(a->shift, 6);
    EXPECT_GT(Coverage(font, a->x, a->y, font->atlas->cellWidth, font->atlas->cellHeight), 10);
    const FontGlyph* w = CFontFG_GetGlyph(font, 'W');
    EXPECT_EQ(w->x, cells[cells.size() - 2].x);
    EXPECT_EQ(CFontFG_GetGlyph(font, 'A')->x, cells.back().x);  // no second cell for a glyph in one

    // Measuring needs no atlas; a character beyond the map is the box.
    EXPECT_EQ(CFontFG_StringWidth(font, Codes("AW").data()), a->shift + w->shift);
    EXPECT_NE(CFontFG_GetGlyph(font, 0x7FF), nullptr);
}

TEST_F(FreeTypeFontTest, MissingFilesAndNamesOutsideTheFoldersGiveEmptyFonts)
{
    for (const char* name : {"NoSuchFont.ttf", "../DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
        ScopedConsoleCapture console(g_pDebugConsole);
        const int32_t index = Font_AddFreeType(name, 12, false, false, 32, 127);
        // The file rules may say first why they refuse the name.
        const std::string expected = std::string("FreeType :: unable to find font file ") + name + "\n";
        EXPECT_TRUE(console.Text().ends_with(expected)) << console.Text();
        CFontFG* font = Font_Get(index);
        ASSERT_NE(font, nullptr) << name;  // it stays in the table
        EXPECT_TRUE(font->glyphs.empty()) << name;
        EXPECT_EQ(font->texture, -1) << name;
        EXPECT_EQ(CFontFG_StringWidth(font, Codes("abc").data()), 0) << name;
    }
}

TEST_F(FreeTypeFontTest, AGlyphLargerThanItsCellIsClippedToTheCell)
{
    CFontFG* font = Font_Get(Font_AddFreeType("DejaVuSans.ttf", 24, false, false, 32, 127));
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->atlas, nullptr);
    // Cells far smaller than a glyph of 24 points.
    FontAtlas& atlas = *font->atlas;
    const int width = atlas.cellWidth, height = atlas.cellHeight;
    atlas.cellWidth = 5;
    atlas.cellHeight = 12;
    FontGlyph* m = CFontFG_GetGlyph(font, 'M');
    ASSERT_NE(m, nullptr);
    EXPECT_GT(Coverage(font, m->x, m->y, 5, 12), 0);
    // Nothing beyond the cell's right edge or below it was written.
    EXPECT_EQ(Coverage(font, m->x + 5, m->y, width - 5, height), 0);
    EXPECT_EQ(Coverage(font, m->x, m->y + 12, 5, height - 12), 0);
}

TEST_F(FreeTypeFontTest, AnAtlasTooSmallForOneCellStillHoldsOne)
{
    for (int32_t size : {0, 1, -64}) {
        Font_SetAtlasTextureSize(size);
        CFontFG* font = Font_Get(Font_AddFreeType("DejaVuSans.ttf", 16, false, false, 32, 127));
        ASSERT_NE(font->atlas, nullptr) << size;
        const FontAtlas& atlas = *font->atlas;
        EXPECT_GE(atlas.width, atlas.cellWidth + 6) << size;
        EXPECT_GE(atlas.height, atlas.cellHeight + 6) << size;
        ASSERT_GE(atlas.cellCount, 1) << size;
        // One glyph more than there are cells: the first gives its cell up.
        FontGlyph* a = CFontFG_GetGlyph(font, 'A');
        const int16_t cellX = a->x, cellY = a->y;
        for (int i = 1; i <= atlas.cellCount; ++i) CFontFG_GetGlyph(font, uint16_t('A' + i));
        const FontGlyph* last = CFontFG_GetGlyph(font, uint16_t('A' + atlas.cellCount));
        EXPECT_EQ(last->x, cellX) << size;
        EXPECT_EQ(last->y, cellY) << size;
        EXPECT_EQ(a->x, -1) << size;
        EXPECT_EQ(a->y, -1) << size;
    }
}

// A cell taken again within the frame it was drawn in sends what is batched
// first, so the text drawn before keeps its glyph's pixels.
TEST_F(FreeTypeFontTest, ReusingACellWithinTheFrameDrawsTheBatchFirst)
{
    Font_SetAtlasTextureSize(1);
    CFontFG* font = Font_Get(Font_AddFreeType("DejaVuSans.ttf", 16, false, false, 32, 127));
    ASSERT_NE(font->texture, -1);
    const int cells = font->atlas->cellCount;
    std::string first, second;
    for (int i = 0; i < cells; ++i) first += char('A' + i);
    second += char('A' + cells);
    device->draws.clear();
    CFontFG_DrawString(font, 10, 10, Codes(first.c_str()).data(), 0xFFFFFF, 1.0f);
    EXPECT_TRUE(device->draws.empty());
    CFontFG_DrawString(font, 10, 40, Codes(second.c_str()).data(), 0xFFFFFF, 1.0f);
    ASSERT_EQ(device->draws.size(), 1u);
    EXPECT_EQ(device->draws[0].vertices.size(), size_t(cells) * 6u * 24u);
    GR_FlushBatch();
    EXPECT_EQ(device->draws.size(), 2u);
}

TEST(FontAtlasCoverage, EveryDepthSpansTransparentToOpaque)
{
    struct Case {
        int bits;
        uint32_t level;
        uint8_t alpha;
    } cases[] = {{1, 0, 0}, {1, 1, 255}, {2, 0, 0}, {2, 1, 85}, {2, 3, 255}, {4, 8, 136}, {4, 15, 255},
                 {8, 0, 0}, {8, 200, 200}, {8, 255, 255}};
    for (const Case& c : cases)
        EXPECT_EQ(FontAtlas_CoverageAlpha(c.bits, c.level), c.alpha) << c.bits << " bits, level " << c.level;
}

}  // namespace
