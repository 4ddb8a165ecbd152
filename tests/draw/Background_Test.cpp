// The background table: the BGND chunk read in both runtime models and
// refused when it points outside the data; the table's run-time changes and
// their builtins; reading a page entry back at its downscale factor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../gpu/NullDeviceScope.h"
#include "code/GameData_Info.h"
#include "draw/Background_Class.h"
#include "draw/Background_Main.h"
#include "draw/GR_TPE.h"
#include "gpu/GR_Texture.h"
#include "foundation/ByteReader.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/FileRulesScope.h"
#include "support/FormWriter.h"
#include "draw/Image_File.h"
#include "foundation/Console.h"

namespace {

// Builds small game-data forms in memory, loads their BGND chunk into the global background table,
// and checks what the table, its builtins and the read-back of page entries give. The fixture
// turns a finished form into a chunk reader and empties the shared state after each test: the
// table, the textures and the runtime-model flag. That flag has to be set before a load, as it
// decides whether tile-set words are read. The later tests skip the form and work on backgrounds
// made from textures, bitmaps and picture files. Word copies four bytes in the machine's own byte
// order and checks no bounds, so the caller keeps the offset inside the data.
uint32_t Word(const std::vector<uint8_t>& data, size_t at)
{
    uint32_t v;
    std::memcpy(&v, data.data() + at, 4);
    return v;
}

// Shared ground for the table tests. The table, the textures and the runtime-model flag are
// global, so whatever one test leaves behind would be seen by the next.
class BackgroundTable : public testing::Test {
protected:
    void TearDown() override
    {
        // This runs before the members are destroyed, so the device scope still stands while
        // backgrounds and textures are released.
        Background_DeleteAll();
        GR_Texture_FreeAll();
        // Tests that never set the flag count on starting in the older model.
        g_GameDataHeader.newerRuntimeModel = false;
    }

    // Finishes the form and reads its BGND chunk (the last one added).
    bool Load(FormWriter& form)
    {
        const size_t chunk = form.ChunkCount() - 1;
        m_data = form.Finish();
        // A chunk starts with a four-byte tag, then its size at start + 4, then the body at start
        // + 8. The window is cut from a reader over the whole data because offsets inside the
        // chunk count from the start of the data, not of the chunk.
        const size_t start = form.ChunkStart(chunk);
        ByteReader body =
            ByteReader(m_data.data(), m_data.size(), "BGND").Window(start + 8, Word(m_data, start + 4), "BGND");
        return Background_Load(body);
    }

    NullDeviceScope m_device;
    // Kept as a member so that the loaded bytes last until the test has finished looking at the
    // table.
    std::vector<uint8_t> m_data;
};

TEST_F(BackgroundTable, EntriesAreReadWithTheirFlagsSizesAndTileSets)
{
    // The table is not emptied between the two passes, so the count of 4 in the second pass also
    // shows that a load replaces the old entries instead of adding to them.
    for (bool newer : {false, true}) {
        g_GameDataHeader.newerRuntimeModel = newer;
        FormWriter form;
        std::vector<FormLabel> labels;
        // The source and target are 8 x 8 but the full image is 20 x 10, so the sizes checked
        // below can only come from the full image.
        form.AddTPAG({{0, 0, 8, 8, 0, 0, 8, 8, 20, 10, 0}}, &labels);
        FormBackground sky;
        sky.name = "bg_sky";
        sky.transparent = 1;
        // Not 1 on purpose: a nonzero word has to read as true.
        sky.smooth = 7;
        sky.preload = 0;
        sky.entry = labels[0];
        FormBackground tiles;
        tiles.name = "bg_tiles";
        tiles.entry = labels[0];
        // Set in both passes, so the older model meets an entry with tile-set words and must leave
        // them unread.
        tiles.tileSet = true;
        tiles.framesPerTile = 2;
        // Needs more than 32 bits; a read of the low half alone would give 2.
        tiles.frameLength = 0x100000002ull;
        tiles.tileIds = {1, 2, 3, 4, 5, 6};
        FormBackground gap;
        // An empty entry still takes index 2, which puts bg_bare at index 3.
        gap.empty = true;
        FormBackground bare;
        // Has no page entry, so it loads with width 0 and a null entry yet can still be found by
        // name.
        bare.name = "bg_bare";
        // In the newer model every entry carries a tile-set version; below 2
        // the tile-set words are not read.
        for (FormBackground* plain : {&sky, &bare}) {
            plain->tileSet = newer;
            plain->tileSetVersion = 1;
        }
        form.AddBGND({sky, tiles, gap, bare});
        ASSERT_TRUE(Load(form)) << "newer " << newer;

        ASSERT_EQ(Background_Count(), 4);
        const CBackground* b = Background_Get(0);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->width, 20);
        EXPECT_EQ(b->height, 10);
        EXPECT_TRUE(b->transparent);
        EXPECT_TRUE(b->smooth);
        EXPECT_FALSE(b->preload);
        EXPECT_EQ(b->bitmap, nullptr) << "a game-data background has no pixels until read back";
        EXPECT_FALSE(Background_Exists(2));
        EXPECT_STREQ(Background_GetName(2), "<undefined>");
        EXPECT_STREQ(Background_GetName(1), "bg_tiles");
        EXPECT_EQ(Background_Find("bg_bare"), 3);
        EXPECT_EQ(Background_Get(3)->width, 0);
        EXPECT_EQ(Background_Get(3)->entry, nullptr);
        // Only the newer model reads the tile set.
        const CBackground* t = Background_Get(1);
        // Six tile ids at two frames per tile make 3 tiles.
        EXPECT_EQ(t->tileCount, newer ? 3 : 0);
        EXPECT_EQ(t->framesPerTile, newer ? 2 : 0);
        EXPECT_EQ(t->frameLength, newer ? int64_t(0x100000002ll) : 0);
        EXPECT_EQ(t->tileFrames != nullptr, newer);
    }
}

// Spoils one word of an otherwise well-formed chunk per case and expects the load to fail with an
// empty table.
TEST_F(BackgroundTable, ChunksThatPointOutsideTheDataAreRefused)
{
    struct Case {
        const char* what;
        // 0 picks the entry's offset in the chunk body; n from 1 up picks word n - 1 of the entry
        // itself, so 1 is its first word and 5 its fifth.
        uint32_t patchAt;  // body offset of the word to spoil, from the entry
        // 0x7FFFFFF0 stays positive as a signed number, so a test for negative offsets would not
        // catch it. 0x40000000 times 4 is 2^32, which wraps to 0 in 32 bits, so a size check has
        // to be made in wider arithmetic.
        uint32_t value;
        // Tile-set words are read in the newer model only, so the tile count case needs it.
        bool newer;
    } cases[] = {
        {"entry offset past the end", 0, 0x7FFFFFF0u, false},
        {"name offset past the end", 1, 0x7FFFFFF0u, false},
        {"page entry past the end", 5, 0x7FFFFFF0u, false},
        {"tile count past the data", 13, 0x40000000u, true},
    };
    for (const Case& c : cases) {
        g_GameDataHeader.newerRuntimeModel = c.newer;
        FormWriter form;
        std::vector<FormLabel> labels;
        form.AddTPAG({FormPageEntry{}}, &labels);
        FormBackground one;
        one.name = "bg_one";
        one.entry = labels[0];
        one.tileSet = true;
        one.tileIds = {1};
        form.AddBGND({one});
        const size_t chunk = form.ChunkCount() - 1;
        std::vector<uint8_t> data = form.Finish();
        const size_t body = form.ChunkStart(chunk) + 8;
        // Word 0 of the body is the count, word 1 the entry's offset; the
        // entry's words follow from its offset.
        const size_t at = c.patchAt == 0 ? body + 4 : Word(data, body + 4) + 4 * (c.patchAt - 1);
        // For patchAt 13 this is the entry's offset plus 4 * 12 = 48 bytes. The offset can index
        // the data directly because it counts from the data's start.
        Form_Patch32(data, at, c.value);
        ByteReader reader = ByteReader(data.data(), data.size(), "BGND").Window(body, Word(data, body - 4), "BGND");
        EXPECT_FALSE(Background_Load(reader)) << c.what;
        EXPECT_EQ(Background_Count(), 0) << c.what << ": nothing half-read stays";
    }
}

// The scale is the target size over the source size, and the bitmap is the full image divided by
// it. For "half size" that is 8 / 4 = 2, so an 8 x 4 image reads back as 4 x 2 while its new entry
// still draws at 8 x 4. A target of 2 over a source of 4 is 0 in whole numbers, and a source of 0
// has no quotient; both count as 1.
TEST_F(BackgroundTable, ReadingBackUndoesThePageScaleWithoutDividingByZero)
{
    // A 4 x 2 source on a page; the full image is 8 x 4 at half size, or
    // entries whose target is narrower than the source or has no source
    // width (counted as unscaled).
    std::vector<uint32_t> page(8 * 8, 0xFF00FF00u);
    const int id = GR_Texture_CreateFromData(8, 8, page.data(), page.size() * 4);
    struct Case {
        const char* what;
        TPE entry;
        int32_t width, height;     // the bitmap read back
        // For "full size" this is 6 x 4 although the old entry drew 4 x 2: the empty border is now
        // part of the bitmap, so the new entry covers all of it.
        int16_t drawnW, drawnH;    // the size its new entry draws at
    } cases[] = {
        {"half size", {0, 0, 4, 2, 0, 0, 8, 4, 8, 4, int16_t(id)}, 4, 2, 8, 4},
        {"full size", {0, 0, 4, 2, 1, 1, 4, 2, 6, 4, int16_t(id)}, 6, 4, 6, 4},
        {"target narrower than source", {0, 0, 4, 2, 0, 0, 2, 1, 4, 2, int16_t(id)}, 4, 2, 4, 2},
        {"source without width", {0, 0, 0, 2, 0, 0, 4, 2, 4, 2, int16_t(id)}, 4, 2, 4, 2},
    };
    for (Case& c : cases) {
        CBackground background;
        // The entry belongs to the case array. After the read-back the background must own its
        // entry, so it has to hold a new one instead of this pointer.
        background.entry = &c.entry;
        ASSERT_TRUE(CBackground_ReadBack(&background)) << c.what;
        ASSERT_NE(background.bitmap, nullptr) << c.what;
        EXPECT_EQ(background.bitmap->width, c.width) << c.what;
        EXPECT_EQ(background.bitmap->height, c.height) << c.what;
        EXPECT_TRUE(background.ownsEntry) << c.what;
        EXPECT_EQ(background.entry->CropWidth, c.drawnW) << c.what;
        EXPECT_EQ(background.entry->CropHeight, c.drawnH) << c.what;
        EXPECT_FALSE(CBackground_ReadBack(&background)) << c.what << ": a bitmap is read back once";
    }
    // The offset places the pixels: (1, 1) holds the first source pixel.
    TPE offset{0, 0, 4, 2, 1, 1, 4, 2, 6, 4, int16_t(id)};
    CBackground moved;
    moved.entry = &offset;
    ASSERT_TRUE(CBackground_ReadBack(&moved));
    EXPECT_EQ(moved.bitmap->pixels[0], 0u);
    // Index 7 is (1, 1) in a bitmap 6 pixels wide: 1 * 6 + 1.
    EXPECT_EQ(moved.bitmap->pixels[7], 0xFF00FF00u);
}

TEST_F(BackgroundTable, APictureBeyondTheLargestTextureBecomesRed)
{
    ScopedConsoleCapture debug(g_pDebugConsole);
    const int32_t largest = Texture_MaxSize();
    // One pixel too wide and white, so a merely cropped picture would show white where the
    // replacement shows red.
    CBitmap32 wide(largest + 1, 1, 0xFFFFFFu);
    CBackground background;
    CBackground_CreateFromBitmap(&background, wide, false, false, true, false);
    ASSERT_NE(background.bitmap, nullptr);
    EXPECT_EQ(background.width, largest);
    EXPECT_EQ(background.height, 1);
    EXPECT_EQ(background.bitmap->pixels[0], 0xFFFF0000u) << "opaque red";
    EXPECT_NE(debug.Text().find("exceeds maximum texture size of " + std::to_string(largest)), std::string::npos);
}

// Follows one table through a chain of builtins; each step relies on the slots the earlier ones
// left, so the order matters.
TEST_F(BackgroundTable, BuiltinsAddReplaceAssignAndDeleteBackgrounds)
{
    FileRulesScope files("background-builtins");
    // A 2 x 1 PNG: red then blue, both opaque.
    const uint8_t rgba[] = {255, 0, 0, 255, 0, 0, 255, 255};
    ASSERT_TRUE(Image_WritePNG(files.game + "/two.png", rgba, 2, 1));
    files.Write("game/junk.png", "not a picture");
    BuiltinRegistryScope builtins;
    ErrorCapture errors;
    ScopedConsoleCapture debug(g_pDebugConsole);

    const double added = CallBuiltinReal("background_add", {MakeText("two.png"), MakeReal(0), MakeReal(0)});
    ASSERT_EQ(added, 0.0);
    EXPECT_EQ(CallBuiltinReal("background_get_width", {MakeReal(added)}), 2.0);
    // The name is made from the slot index.
    EXPECT_STREQ(Background_GetName(0), "__newbackground0");
    EXPECT_EQ(Background_Get(0)->bitmap->pixels[1], 0xFF0000FFu);
    EXPECT_EQ(CallBuiltinReal("background_add", {MakeText("missing.png"), MakeReal(0), MakeReal(0)}), -1.0);
    EXPECT_EQ(Background_Count(), 1) << "a missing file takes no slot";

    // A file that is no picture still gets its slot, empty, and a message.
    EXPECT_EQ(CallBuiltinReal("background_add", {MakeText("junk.png"), MakeReal(0), MakeReal(0)}), 1.0);
    EXPECT_EQ(Background_Get(1)->bitmap, nullptr);
    EXPECT_NE(debug.Text().find("Failed to decode background data in junk.png"), std::string::npos);

    const double gradient = CallBuiltinReal("background_create_gradient",
                                            {MakeReal(5), MakeReal(3), MakeReal(0), MakeReal(0xFFFFFF), MakeReal(0)});
    // The missing file took no slot and the undecodable one took slot 1, so 2 is the next index.
    EXPECT_EQ(gradient, 2.0);
    EXPECT_EQ(CallBuiltinReal("background_get_height", {MakeReal(gradient)}), 3.0);

    // Fills the empty slot 1 in place, so its index stays valid.
    EXPECT_EQ(CallBuiltinReal("background_replace", {MakeReal(1), MakeText("two.png"), MakeReal(0), MakeReal(0)}),
              1.0);
    EXPECT_EQ(Background_Get(1)->width, 2);

    // Assigning onto an index past the table fails and changes nothing.
    CallBuiltin("background_assign", {MakeReal(9), MakeReal(0)});
    EXPECT_NE(errors.Take().find("Error assigning a background."), std::string::npos);
    EXPECT_EQ(Background_Count(), 3);
    CallBuiltin("background_assign", {MakeReal(2), MakeReal(0)});
    // Slot 2 held the gradient, 5 wide; the width of 2 shows that it now has slot 0's picture.
    EXPECT_EQ(Background_Get(2)->width, 2);

    // Deleting slot 0 leaves the other indices where they are: the save below still finds its
    // picture at index 1.
    EXPECT_EQ(CallBuiltinReal("background_delete", {MakeReal(0)}), 1.0);
    EXPECT_EQ(CallBuiltinReal("background_exists", {MakeReal(0)}), 0.0);
    EXPECT_EQ(CallBuiltinReal("background_get_width", {MakeReal(0)}), -1.0);
    EXPECT_EQ(CallBuiltinReal("background_delete", {MakeReal(99)}), 0.0);
    EXPECT_NE(errors.Take().find("Trying to delete non-existing background."), std::string::npos);
    EXPECT_EQ(CallBuiltinReal("background_duplicate", {MakeReal(0)}), -1.0);
    EXPECT_NE(errors.Take().find("Trying to duplicate non-existing background."), std::string::npos);

    // A saved background reads back as it was.
    CallBuiltin("background_save", {MakeReal(1), MakeText("out.png")});
    DecodedImage image;
    // Pictures are loaded from the game folder, but saving writes to the save folder.
    const std::string bytes = files.Read("save/out.png");
    ASSERT_TRUE(Image_Decode(bytes.data(), bytes.size(), image));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.pixels[0], 0xFFFF0000u);
}

}  // namespace
