/*
 * Keeps fonts in a table where a font's index is the handle the rest of the program passes around.
 * Entries come from the FONT chunk in one pass, or are appended one by one from font files and
 * sprites, and lookups hand out pointers that the table still owns. Deleting or replacing works
 * inside a slot, so an index keeps its meaning until the whole table is emptied. Beside the table
 * stand a lazily built default font with its own page entry, two settings and a frame counter.
 * Load and reset both discard the earlier table, so pointers taken before them must be dropped.
 */
#include "draw/Font_Main.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "data/LoadSave.h"
#include "draw/Font_Class.h"
#include "draw/GR_TPE.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "foundation/ByteReader.h"
#include "foundation/Console.h"
#include "foundation/Utf8.h"
#include "gpu/GR_BuiltinFont.h"
#include "gpu/GR_BuiltinImages.h"
#include "gpu/GR_Texture.h"

namespace {

// A font and its name travel together, so assigning a blank slot clears both at once.
struct FontSlot {
    std::unique_ptr<CFontFG> font;  // null: an empty slot
    std::string name;
};
// Each font is allocated on its own, so a pointer from Font_Get survives the vector growing in
// Append; it dies when its slot is replaced or deleted, or the table is cleared.
std::vector<FontSlot> s_fonts;

int32_t s_atlasTextureSize = 1024;
bool s_addAntialias = true;
int64_t s_framesEnded = 0;

// The default font.
struct DefaultFont {
    std::unique_ptr<CFontFG> font;
    TPE entry{};
};
DefaultFont s_default;

void FreeAll()
{
    s_fonts.clear();
}

// Takes the next index at the end and does not look for empty slots: with three slots, even if one
// is empty, the new font gets index 3 and the name "__newfont3".
int32_t Append(std::unique_ptr<CFontFG> font)
{
    const int32_t index = int32_t(s_fonts.size());
    char name[32];
    std::snprintf(name, sizeof(name), "__newfont%d", int(index));
    s_fonts.push_back({std::move(font), name});
    return index;
}

// The frame-count consecutive characters from `first`, as UTF-8.
std::string ConsecutiveCharacters(int32_t sprite, int32_t first)
{
    // One character per sprite frame: first 65 with three frames gives "ABC". An unknown sprite
    // gives an empty text.
    std::string text;
    const CSprite* data = Sprite_Data(sprite);
    const int32_t frames = data != nullptr ? data->frameCount : 0;
    for (int32_t i = 0; i < frames; ++i) {
        // A 16-bit code takes at most three bytes in UTF-8, so four are enough; the distance the
        // cursor moved is the length to append.
        char utf8[4] = {};
        char* cursor = utf8;
        Utf8_EncodeChar(cursor, uint16_t(first + i));
        text.append(utf8, size_t(cursor - utf8));
    }
    return text;
}

std::unique_ptr<CFontFG> SpriteFont(int32_t sprite, const char* characters, bool proportional, int32_t separation)
{
    auto font = std::make_unique<CFontFG>();
    CFontFG_LoadFromSprite(font.get(), sprite, characters, proportional, separation);
    return font;
}

}  // namespace

void Font_Reset()
{
    // A FreeType failure is only reported; the table is emptied all the same.
    const int error = Font_StartFreeType();
    if (error != 0) g_pDebugConsole->Output("Error while initialising FreeType %d\n", error);
    FreeAll();
}

bool Font_Load(ByteReader& chunk)
{
    FreeAll();
    uint32_t count;
    if (!chunk.u32(count)) return chunk.fail("no font count");
    // The count is checked against the data, at four bytes per offset, before it sizes the table.
    if (!chunk.require(count, 4)) return chunk.fail("%u fonts do not fit the chunk", count);
    s_fonts.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset;
        if (!chunk.u32(offset)) return chunk.fail("font %u offset", i);
        // The slot stays, empty, so the fonts after it keep the indexes the chunk gives them.
        if (offset == 0) continue;
        auto font = std::make_unique<CFontFG>();
        uint32_t nameAt = 0;
        const char* name = nullptr;
        // The font's first four bytes hold the offset of its name. They are read through a
        // separate window, because the chunk's own position has to stay in the offset list for the
        // next turn of the loop.
        ByteReader head = chunk.Window(offset, 4, "FONT");
        if (!CFontFG_LoadFromChunk(font.get(), chunk, offset) || !head.u32(nameAt) || !chunk.textAt(nameAt, name)) {
            // Fonts read earlier in the loop go as well, so a bad font leaves an empty table
            // instead of half of one.
            FreeAll();
            return chunk.fail("font %u at %u cannot be read", i, offset);
        }
        s_fonts[i] = {std::move(font), name != nullptr ? name : ""};
    }
    return true;
}

int32_t Font_Count()
{
    return int32_t(s_fonts.size());
}

bool Font_Exists(int32_t index)
{
    return Font_Get(index) != nullptr;
}

CFontFG* Font_Get(int32_t index)
{
    if (index < 0 || size_t(index) >= s_fonts.size()) return nullptr;
    return s_fonts[size_t(index)].font.get();
}

const char* Font_GetName(int32_t index)
{
    return Font_Exists(index) ? s_fonts[size_t(index)].name.c_str() : "<undefined>";
}

int32_t Font_Find(const char* name)
{
    // Comparing a std::string with a null pointer is undefined, so null is answered before the
    // search.
    if (name == nullptr) return -1;
    for (size_t i = 0; i < s_fonts.size(); ++i)
        if (s_fonts[i].font != nullptr && s_fonts[i].name == name) return int32_t(i);
    return -1;
}

int32_t Font_AddFreeType(const char* fileName, int32_t size, bool bold, bool italic, int32_t first, int32_t last)
{
    auto font = std::make_unique<CFontFG>();
    CFontFG_LoadFreeType(font.get(), fileName, size, bold, italic, first, last);
    return Append(std::move(font));
}

int32_t Font_AddSprite(int32_t sprite, int32_t firstCharacter, bool proportional, int32_t separation)
{
    // The temporary string lives until the end of this whole expression, so its c_str() stays
    // valid while SpriteFont runs.
    return Append(SpriteFont(sprite, ConsecutiveCharacters(sprite, firstCharacter).c_str(), proportional, separation));
}

int32_t Font_AddSpriteExt(int32_t sprite, const char* characters, bool proportional, int32_t separation)
{
    return Append(SpriteFont(sprite, characters, proportional, separation));
}

bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t firstCharacter, bool proportional,
                        int32_t separation)
{
    return Font_ReplaceSpriteExt(index, sprite, ConsecutiveCharacters(sprite, firstCharacter).c_str(), proportional,
                                 separation);
}

bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* characters, bool proportional,
                           int32_t separation)
{
    // Only the range is checked, not Font_Exists, so a deleted slot can be filled again; its name
    // is then still empty.
    if (index < 0 || size_t(index) >= s_fonts.size()) return false;
    std::unique_ptr<CFontFG> font = SpriteFont(sprite, characters, proportional, separation);
    s_fonts[size_t(index)].font = std::move(font);
    return true;
}

bool Font_Delete(int32_t index)
{
    if (!Font_Exists(index)) return false;
    // The slot is blanked and not erased, since erasing would shift every later index. Deleting
    // font 1 of three leaves the count at 3 and font 2 where it was.
    s_fonts[size_t(index)] = FontSlot{};
    return true;
}

void Font_InitTextures()
{
    for (FontSlot& slot : s_fonts)
        if (slot.font != nullptr) CFontFG_InitTexture(slot.font.get());
}

void Font_FreeTextures()
{
    for (FontSlot& slot : s_fonts)
        if (slot.font != nullptr) CFontFG_FreeTexture(slot.font.get());
}

void Font_Shutdown()
{
    // Textures are reached through the fonts, so they go before the table is cleared. The default
    // font is not touched here.
    Font_FreeTextures();
    FreeAll();
}

void Font_CreateDefault()
{
    if (s_default.font != nullptr) return;
    auto font = std::make_unique<CFontFG>();
    font->fontName = "debug";
    font->size = 10;
    font->antialias = 3;
    font->border = 0.5f;
    font->first = kBuiltinFontFirst;
    font->last = kBuiltinFontLast;
    font->regionWidth = kBuiltinFontImageWidth;
    font->regionHeight = kBuiltinFontImageHeight;
    for (int c = kBuiltinFontFirst; c <= kBuiltinFontLast; ++c) {
        const BuiltinFontGlyph g = BuiltinFont_Glyph(c);
        font->ownGlyphs.push_back({uint16_t(c), g.x, g.y, g.width, g.height, g.width, 0, 0});
        font->lineHeight = std::max<int32_t>(font->lineHeight, g.height);
    }
    // Pointers are taken in a second loop, once ownGlyphs is complete, because growing it could
    // move the glyphs already stored. It must not grow afterwards either.
    for (FontGlyph& glyph : font->ownGlyphs) font->glyphs.push_back(&glyph);
    const int16_t w = kBuiltinFontImageWidth, h = kBuiltinFontImageHeight;
    // The texture is -1 until Font_GetDefault fills it in. The entry sits in the static s_default,
    // so the font's pointer to it stays good.
    s_default.entry = TPE{0, 0, w, h, 0, 0, w, h, w, h, -1};
    font->pageEntry = &s_default.entry;
    s_default.font = std::move(font);
}

CFontFG* Font_GetDefault()
{
    Font_CreateDefault();
    // Set on every call, not just at creation, so the entry follows whatever texture index the
    // built-in images currently report.
    s_default.entry.tp = int16_t(BuiltinImages_FontTexture());
    return s_default.font.get();
}

void Font_DeleteDefault()
{
    s_default.font.reset();
}

void Font_SetAtlasTextureSize(int32_t size)
{
    s_atlasTextureSize = size;
}

int32_t Font_GetAtlasTextureSize()
{
    return s_atlasTextureSize;
}

void Font_SetAddAntialias(bool on)
{
    s_addAntialias = on;
}

bool Font_GetAddAntialias()
{
    return s_addAntialias;
}

int64_t Font_FrameNumber()
{
    return s_framesEnded;
}

void Font_FrameEnded()
{
    ++s_framesEnded;
}

bool Font_ReadFile(const char* name, std::vector<uint8_t>& out)
{
    // Cleared first, so a failed read leaves an empty buffer and not the previous contents.
    out.clear();
    if (name == nullptr) return false;
    // The game's file rules: the save area's copy first, else the game folder's.
    size_t size = 0;
    const LoadSaveBlock block = LoadSave_ReadFound(name, &size);
    if (block == nullptr) return false;
    out.assign(block.get(), block.get() + size);
    return true;
}
