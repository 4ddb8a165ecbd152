// Sprites made while the game runs: picture strips cut into frames, copies of
// texture-page sprites read back at their page scale, merged frame lists,
// deleted slots that stay empty, names found by their text, and the sprite
// builtins' answers for missing sprites.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../gpu/NullDeviceScope.h"
#include "draw/Font_Class.h"
#include "draw/Font_Main.h"
#include "draw/GR_TPE.h"
#include "draw/Image_File.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "draw/Sprite_Runtime.h"
#include "foundation/ByteReader.h"
#include "foundation/Hashing.h"
#include "gpu/GR_Texture.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/FileRulesScope.h"
#include "support/FormWriter.h"
#include "support/WorldBuilder.h"
#include "world/Collision_Main.h"
#include "world/World_Services.h"

namespace {

// Copies the four bytes with memcpy because a chunk's length may lie at an unaligned offset, where
// a cast pointer would be undefined behaviour. The caller must keep at + 4 within the data, since
// nothing is checked here.
uint32_t Word(const std::vector<uint8_t>& data, size_t at)
{
    uint32_t v;
    std::memcpy(&v, data.data() + at, 4);
    return v;
}

// Column x of a strip: its own opaque colour, so each frame shows where it
// was cut from. Pixels as PNG bytes (red, green, blue, alpha).
std::vector<uint8_t> Strip(int width, int height)
{
    // Four bytes a pixel, row after row: the 64 x 16 strip takes 4096 bytes. The factors are
    // widened before multiplying, so the product is formed in size_t.
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // Red carries the column and green the row. One byte tells columns apart up to a width
            // of 256, which the 64 columns of the largest strip here keep well within.
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = 200;
            p[3] = 255;
        }
    return rgba;
}

// Fixture for sprites made through the builtins. SetUp writes two pictures into the game's folder,
// the tests call builtins by name and then look at the CSprite behind the returned index, and
// TearDown drops sprites and textures so that the next test counts its indices from 0 again.
class RuntimeSprites : public testing::Test {
protected:
    void SetUp() override
    {
        // The pictures go to the game folder because sprite_add is given bare file names and looks
        // them up by the file rules of m_files.
        const std::vector<uint8_t> strip = Strip(64, 16);
        ASSERT_TRUE(Image_WritePNG(m_files.game + "/strip.png", strip.data(), 64, 16));
        const std::vector<uint8_t> small = Strip(2, 2);
        ASSERT_TRUE(Image_WritePNG(m_files.game + "/small.png", small.data(), 2, 2));
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so sprites and textures are
        // released while the null device still exists.
        Sprite_FreeAll();
        GR_Texture_FreeAll();
    }

    // Loads sprites of the game data from the form: the page entries bound
    // to a 16 x 16 texture of opaque green.
    void LoadGameSprites(FormWriter& form, size_t tpagChunk, size_t sprtChunk)
    {
        // The finished data stays in a member because the readers below point into it instead of
        // holding a copy. A local vector would be gone while the test still uses the sprites.
        m_data = form.Finish();
        auto body = [&](size_t chunk, const char* what) {
            // A chunk starts with eight bytes of header whose second word is the length of the
            // body. The window therefore begins at start + 8 and is as long as the word at start +
            // 4 says.
            const size_t start = form.ChunkStart(chunk);
            return ByteReader(m_data.data(), m_data.size(), what).Window(start + 8, Word(m_data, start + 4), what);
        };
        ByteReader tpag = body(tpagChunk, "TPAG");
        ByteReader sprt = body(sprtChunk, "SPRT");
        // The page entries have to be loaded before the sprites that refer to them, and && keeps
        // that order. A failed assertion leaves just this helper, not the test that called it.
        ASSERT_TRUE(GR_TPE_LoadTPAG(tpag) && Sprite_Load(sprt));
        // Pixels in memory are 0xAARRGGBB, so 0xFF00FF00 is full alpha and full green with no red
        // or blue.
        std::vector<uint32_t> page(16 * 16, 0xFF00FF00u);
        const int id = GR_Texture_CreateFromData(16, 16, page.data(), page.size() * 4);
        // Empty slots give a null sprite and frames without an entry a null TPE, so both are
        // skipped. The others get the texture's id in tp, from where their pixels can be read
        // back.
        for (int32_t i = 0; i < Sprite_Number(); ++i)
            if (CSprite* sprite = Sprite_Data(i))
                for (TPE* entry : sprite->entries)
                    if (entry != nullptr) entry->tp = int16_t(id);
    }

    // Adds a picture as a sprite through the builtin, as a game would. The first of the two zeros
    // leaves the colour key off, and the last two arguments put the origin at (1, 2). The result
    // is the new index, or -1 when the file cannot be loaded.
    double Add(const char* name, int frames)
    {
        return CallBuiltinReal("sprite_add", {MakeText(name), MakeReal(frames), MakeReal(0), MakeReal(0),
                                              MakeReal(1), MakeReal(2)});
    }

    // Members are built in this order and destroyed in reverse, so the device is there before the
    // others and outlasts them.
    NullDeviceScope m_device;
    FileRulesScope m_files{"runtime-sprites"};
    BuiltinRegistryScope m_builtins;
    // Collects the errors that builtins report. Take() hands the text over and starts afresh, so a
    // test has to take one case's errors before it runs the next.
    ErrorCapture m_errors;
    std::vector<uint8_t> m_data;
};

// Cuts the same 64 x 16 picture three ways and checks each result through the CSprite and through
// the builtins. A frame's width is the picture's width divided by the count, rounded down.
TEST_F(RuntimeSprites, AStripIsCutIntoFramesOfEqualWidth)
{
    // For 3 frames the width is 64 / 3 = 21, so 63 columns are used and column 63 belongs to no
    // frame.
    struct Case {
        int frames;
        int32_t count, width;
    } cases[] = {
        {4, 4, 16},
        {0, 1, 64},  // below 1 counts as 1
        {3, 3, 21},  // the last column is dropped
    };
    for (const Case& c : cases) {
        const double index = Add("strip.png", c.frames);
        ASSERT_GE(index, 0.0) << c.frames;
        const CSprite* sprite = Sprite_Data(int32_t(index));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->frameCount, c.count) << c.frames;
        EXPECT_EQ(sprite->width, c.width) << c.frames;
        EXPECT_EQ(sprite->height, 16) << c.frames;
        EXPECT_EQ(sprite->xorigin, 1);
        EXPECT_EQ(sprite->yorigin, 2);
        // Stops the test on a wrong size, because the loop below indexes images up to the expected
        // count.
        ASSERT_EQ(sprite->images.size(), size_t(c.count));
        // Frame i starts at column i × width of the strip; each has its texture.
        for (int32_t i = 0; i < c.count; ++i) {
            // Shifting by 16 takes red out of the 0xAARRGGBB pixel, and red is the strip's column.
            // Cut into four, frame 3 must show 3 * 16 = 48; cut into three, frame 2 shows 42.
            EXPECT_EQ(sprite->images[size_t(i)].pixels[0] >> 16 & 0xFF, uint32_t(i * c.width)) << c.frames;
            EXPECT_TRUE(GR_Texture_Exists(int(CSprite_GetTexture(sprite, i)))) << c.frames << " frame " << i;
        }
        EXPECT_EQ(CallBuiltinReal("sprite_get_number", {MakeReal(index)}), double(c.count));
        // A sprite made at run time is named by its index, so the first one here is __newsprite0.
        EXPECT_STREQ(Sprite_GetName(int32_t(index)), ("__newsprite" + std::to_string(int(index))).c_str());
    }
    // The three cases above took the slots 0 to 2. A file that cannot be found gives -1 and leaves
    // the count at 3.
    EXPECT_EQ(Add("missing.png", 1), -1.0);
    EXPECT_EQ(Sprite_Number(), 3) << "a failed addition gives its slot back";
}

TEST_F(RuntimeSprites, ADuplicateOfAHalfSizePageSpriteDrawsAtItsFullSize)
{
    FormWriter form;
    std::vector<FormLabel> labels;
    // Stored at half size: an 8 x 8 source for a 16 x 16 image.
    form.AddTPAG({{0, 0, 8, 8, 0, 0, 16, 16, 16, 16, 0}}, &labels);
    FormSprite ship;
    ship.name = "spr_ship";
    ship.width = ship.height = 16;
    // The box's edges are inclusive, so 0 to 15 covers the 16 pixels.
    ship.right = ship.bottom = 15;
    ship.frames = {labels[0]};
    form.AddSPRT({ship});
    // The chunk numbers follow the order of the Add calls above: TPAG is 0 and SPRT is 1.
    LoadGameSprites(form, 0, 1);

    const double copy = CallBuiltinReal("sprite_duplicate", {MakeReal(0)});
    // The game data holds just sprite 0, so the copy is appended as 1.
    ASSERT_EQ(copy, 1.0);
    const CSprite* sprite = Sprite_Data(1);
    ASSERT_EQ(sprite->images.size(), 1u);
    // The copy's picture keeps the 8 pixels stored on the page, while the entry checked below
    // covers 16. Drawing it by that entry scales it up by two, so it looks like the sprite it was
    // copied from.
    EXPECT_EQ(sprite->images[0].width, 8);
    EXPECT_EQ(sprite->images[0].pixels[0], 0xFF00FF00u);
    // The entry is one the copy owns, not the page's. This is asserted before entries[0] is
    // followed.
    ASSERT_TRUE(sprite->entriesOwned);
    EXPECT_EQ(sprite->entries[0]->CropWidth, 16);
    EXPECT_EQ(sprite->entries[0]->ow, 16);
    EXPECT_EQ(sprite->width, 16);

    // The game data's sprite cannot take frames of others until duplicated.
    const double small = Add("small.png", 1);
    // Sprite 0 comes straight from the game data, so both calls must be refused with a message,
    // although the source sprite is a fit one.
    CallBuiltin("sprite_merge", {MakeReal(0), MakeReal(small)});
    EXPECT_NE(m_errors.Take().find("sprite_merge() requires the destination sprite to have been duplicated"),
              std::string::npos);
    CallBuiltin("sprite_set_alpha_from_sprite", {MakeReal(0), MakeReal(small)});
    EXPECT_NE(m_errors.Take().find("requires the destination sprite to have been duplicated"), std::string::npos);
}

TEST_F(RuntimeSprites, MergedFramesAreStretchedToTheDestination)
{
    const double strip = Add("strip.png", 4);
    const double small = Add("small.png", 1);
    // Appends the one 2 x 2 frame of small to the four 16 x 16 frames of strip, which makes 4 + 1
    // = 5.
    CallBuiltin("sprite_merge", {MakeReal(strip), MakeReal(small)});
    const CSprite* sprite = Sprite_Data(int32_t(strip));
    EXPECT_EQ(sprite->frameCount, 5);
    ASSERT_EQ(sprite->images.size(), 5u);
    // Index 4 is the frame that was appended. Its 2 x 2 pixels were resized, so that the frames of
    // a sprite keep one size.
    EXPECT_EQ(sprite->images[4].width, 16);
    EXPECT_EQ(sprite->images[4].height, 16);
    // Images, textures and entries are indexed by the same frame number, so the three lists have
    // to grow together.
    EXPECT_EQ(sprite->textures.size(), 5u);
    EXPECT_EQ(sprite->entries.size(), 5u);
    // Merging a sprite into itself doubles its frames.
    CallBuiltin("sprite_merge", {MakeReal(small), MakeReal(small)});
    // One frame merged with itself gives two. The source list is the one being extended, so a
    // merge that walked it by its current size would not end there.
    EXPECT_EQ(Sprite_Data(int32_t(small))->frameCount, 2);
    CallBuiltin("sprite_merge", {MakeReal(small), MakeReal(77)});
    EXPECT_NE(m_errors.Take().find("Cannot merge to or from non-existing sprite"), std::string::npos);
}

// Follows one slot through its life: named, deleted, gone from name search and collisions, and
// still taken when the next sprite is added.
TEST_F(RuntimeSprites, ADeletedSpriteLeavesItsSlotEmptyAndNewOnesAppend)
{
    const double first = Add("small.png", 1);
    const double second = Add("small.png", 1);
    EXPECT_EQ(Sprite_Find("__newsprite0"), 0);
    EXPECT_EQ(CallBuiltinReal("sprite_delete", {MakeReal(first)}), 1.0);
    EXPECT_EQ(CallBuiltinReal("sprite_exists", {MakeReal(first)}), 0.0);
    EXPECT_STREQ(Sprite_GetName(int32_t(first)), "<undefined>");
    EXPECT_EQ(Sprite_Find("__newsprite0"), -1);
    EXPECT_EQ(WorldSprite_Get(int32_t(first)), nullptr) << "collisions no longer see it";
    EXPECT_EQ(Sprite_Find("__newsprite1"), int32_t(second)) << "the map's other entries stay found";
    // The slot is already empty, so a second deletion answers -1 instead of 1.
    EXPECT_EQ(CallBuiltinReal("sprite_delete", {MakeReal(first)}), -1.0);
    const double third = Add("small.png", 1);
    // Slots 0 and 1 were handed out before, and slot 0 is empty now. The new sprite still gets 2,
    // so an old index held by a game cannot come to mean another sprite.
    EXPECT_EQ(third, 2.0) << "indices are not reused";

    // Each getter is asked about the emptied slot and about index -1, which lies outside the list;
    // both must answer -1 and not a value that could pass for a real one.
    struct Getter {
        const char* name;
    } getters[] = {{"sprite_get_width"}, {"sprite_get_transparent"}, {"sprite_get_bbox_left"},
                   {"sprite_get_precise"}, {"sprite_get_number"}};
    for (const Getter& g : getters) {
        EXPECT_EQ(CallBuiltinReal(g.name, {MakeReal(first)}), -1.0) << g.name;
        EXPECT_EQ(CallBuiltinReal(g.name, {MakeReal(-1)}), -1.0) << g.name;
    }
}

TEST_F(RuntimeSprites, NamesThatShareAHashAreToldApart)
{
    // These two names hash alike once the top bit is cleared.
    const char* a = "spr_64232";
    const char* b = "spr_73307";
    // Proves that the pair does collide. Should the hash function change, the checks below would
    // pass without testing anything, so the test stops here instead.
    ASSERT_EQ(MurmurHash3_String(a) & 0x7FFFFFFF, MurmurHash3_String(b) & 0x7FFFFFFF);
    FormWriter form;
    std::vector<FormLabel> labels;
    form.AddTPAG({FormPageEntry{}}, &labels);
    FormSprite first, second;
    first.name = a;
    second.name = b;
    first.frames = second.frames = {labels[0]};
    form.AddSPRT({first, second});
    LoadGameSprites(form, 0, 1);
    // Both names lead to the same key, so the right index can come only from comparing the text as
    // well.
    EXPECT_EQ(Sprite_Find(a), 0);
    EXPECT_EQ(Sprite_Find(b), 1);
    EXPECT_EQ(Sprite_Find("spr_00000"), -1);
    // Deleting one leaves the other found.
    ASSERT_TRUE(Sprite_Delete(0));
    EXPECT_EQ(Sprite_Find(a), -1);
    EXPECT_EQ(Sprite_Find(b), 1);
}

TEST_F(RuntimeSprites, BoxSettersAndSavedStrips)
{
    const double index = Add("strip.png", 3);
    const int32_t s = int32_t(index);
    // Mode 0 keeps its box; mode 2 takes the rectangle; mode 3 is refused.
    CallBuiltin("sprite_set_bbox", {MakeReal(index), MakeReal(1), MakeReal(2), MakeReal(3), MakeReal(4)});
    // The new sprite is still in mode 0, so the rectangle (1, 2, 3, 4) is not taken over as its
    // box.
    EXPECT_NE(Sprite_Data(s)->bboxLeft, 1);
    CallBuiltin("sprite_set_bbox_mode", {MakeReal(index), MakeReal(2)});
    CallBuiltin("sprite_set_bbox", {MakeReal(index), MakeReal(1), MakeReal(2), MakeReal(3), MakeReal(4)});
    EXPECT_EQ(CallBuiltinReal("sprite_get_bbox_left", {MakeReal(index)}), 1.0);
    EXPECT_EQ(CallBuiltinReal("sprite_get_bbox_bottom", {MakeReal(index)}), 4.0);
    CallBuiltin("sprite_set_bbox_mode", {MakeReal(index), MakeReal(3)});
    // Mode 3 is not accepted, so the mode set before it, 2, is still there.
    EXPECT_EQ(CallBuiltinReal("sprite_get_bbox_mode", {MakeReal(index)}), 2.0);
    CallBuiltin("sprite_set_offset", {MakeReal(index), MakeReal(5), MakeReal(6)});
    // Collision code reads sprites through WorldSprite_Get, so a setter has to bring that view up
    // to date along with the CSprite.
    EXPECT_EQ(WorldSprite_Get(s)->xorigin, 5) << "the world sees the new origin";

    CallBuiltin("sprite_save_strip", {MakeReal(index), MakeText("strip_out.png")});
    CallBuiltin("sprite_save", {MakeReal(index), MakeReal(2), MakeText("frame_out.png")});
    // The strip joins three frames of 21 pixels into 63 and begins with column 0. Frame 2 alone is
    // 21 wide and begins at column 2 * 21 = 42, which its first red value shows.
    struct Saved {
        const char* name;
        int32_t width, firstRed;
    } saved[] = {{"strip_out.png", 63, 0}, {"frame_out.png", 21, 42}};
    for (const Saved& f : saved) {
        DecodedImage image;
        // Saved pictures land in the save folder, not in the game folder the strip was read from.
        const std::string bytes = m_files.Read(std::string("save/") + f.name);
        ASSERT_TRUE(Image_Decode(bytes.data(), bytes.size(), image)) << f.name;
        EXPECT_EQ(image.width, f.width) << f.name;
        EXPECT_EQ(image.height, 16) << f.name;
        EXPECT_EQ(int32_t(image.pixels[0] >> 16 & 0xFF), f.firstRed) << f.name;
    }
}

TEST_F(RuntimeSprites, InstancesCollideByTheMasksOfSpritesMadeAtRunTime)
{
    // A white diagonal on black; the colour key takes the black away.
    std::vector<uint8_t> rgba(4 * 4 * 4, 0);
    // Makes the 16 pixels opaque first, so that transparency can come from the colour key alone
    // and not from the file's alpha.
    for (int i = 0; i < 16; ++i) rgba[size_t(i) * 4 + 3] = 255;
    // Pixel (i, i) has the index i * 4 + i. For i = 2 that is 10, so three bytes from offset 40
    // become 255 and the alpha after them stays.
    for (int i = 0; i < 4; ++i) std::fill_n(&rgba[size_t(i * 4 + i) * 4], 3, uint8_t(255));
    ASSERT_TRUE(Image_WritePNG(m_files.game + "/diagonal.png", rgba.data(), 4, 4));
    // The 1 after the frame count switches the colour key on; the origin is (0, 0), so mask pixels
    // and room positions agree for an instance at (0, 0).
    const double index = CallBuiltinReal("sprite_add", {MakeText("diagonal.png"), MakeReal(1), MakeReal(1),
                                                        MakeReal(0), MakeReal(0), MakeReal(0)});
    ASSERT_GE(index, 0.0);
    // Makes the masks follow the pixels that are left. The precise queries below need them, or the
    // whole box would count as solid.
    CallBuiltin("sprite_set_precise", {MakeReal(index), MakeReal(1)});

    World_Build({{"obj_piece", -100}});
    CInstance* a = World_AddAt(100001, 0, 0, 0, false, int32_t(index));
    // Same sprite one pixel to the right. Its diagonal covers (1, 0), (2, 1), (3, 2) and (4, 3),
    // none of which lies on the first one's (0, 0) to (3, 3).
    CInstance* b = World_AddAt(100002, 0, 1, 0, false, int32_t(index));
    // The queries start from the instances' boxes, so those have to be worked out before the first
    // one.
    for (CInstance* i : {a, b}) Instance_ComputeBBox(i, false);
    EXPECT_FALSE(Instance_CollidesWith(a, b, true)) << "parallel diagonals a column apart";
    EXPECT_TRUE(Instance_CollidesWith(a, b, false)) << "their boxes overlap";
    EXPECT_TRUE(Instance_CollisionPoint(a, 2, 2, true));
    EXPECT_FALSE(Instance_CollisionPoint(a, 2, 1, true));
    // At (1, 1) the second diagonal runs from (1, 1) to (4, 4) and shares three pixels with the
    // first. Its box has to be computed again after the move.
    Instance_SetPosition(b, 1, 1);
    Instance_ComputeBBox(b, false);
    EXPECT_TRUE(Instance_CollidesWith(a, b, true)) << "the diagonals overlap";

    // A rectangle mask fills the box.
    CallBuiltin("sprite_collision_mask", {MakeReal(index), MakeReal(0), MakeReal(1), MakeReal(0), MakeReal(0),
                                          MakeReal(0), MakeReal(0), MakeReal(1), MakeReal(0)});
    // The same point missed the diagonal above. It hits now without the instance being touched,
    // because the mask is looked up in the sprite.
    EXPECT_TRUE(Instance_CollisionPoint(a, 2, 1, true));
    // The room and objects are globals that TearDown does not free. The pointer is cleared so that
    // it does not go on naming a destroyed room.
    Room_Destroy(Run_Room);
    Run_Room = nullptr;
    Object_Free();
}

TEST_F(RuntimeSprites, ChangesOfSpritesTheyCannotTakeAreReported)
{
    // These take the indices 0 and 1, and the two grabs below take 2 and 3.
    const double a = Add("small.png", 1), b = Add("small.png", 1);
    // Without a screen to grab, the new sprite stays empty but is made.
    const double grabbed = CallBuiltinReal("sprite_create_from_screen", {MakeReal(0), MakeReal(0), MakeReal(4),
                                                                         MakeReal(4), MakeReal(0), MakeReal(0),
                                                                         MakeReal(0), MakeReal(0)});
    EXPECT_EQ(grabbed, 2.0);
    EXPECT_EQ(CallBuiltinReal("sprite_get_number", {MakeReal(grabbed)}), 0.0);
    // There is no surface 42, yet as with the screen a slot is used up and its index returned.
    const double surfaceGrab = CallBuiltinReal(
        "sprite_create_from_surface", {MakeReal(42), MakeReal(0), MakeReal(0), MakeReal(4), MakeReal(4), MakeReal(0),
                                       MakeReal(0), MakeReal(0), MakeReal(0)});
    EXPECT_EQ(surfaceGrab, 3.0);

    // Setting the kind by hand is enough here: the builtins refuse by kind before they need any
    // vector data, and the sprite has none.
    Sprite_Data(int32_t(b))->kind = kSpriteKindVector;
    // Arguments are plain numbers, turned into RValues in the loop. A null message means the call
    // must report nothing, as when a frame is added to sprite grabbed - 2 = 0 from the surface
    // that does not exist.
    struct Case {
        const char* builtin;
        std::vector<double> args;
        const char* message;
    } cases[] = {
        {"sprite_assign", {a, 99}, "Cannot assign to or from non-existing sprite"},
        {"sprite_assign", {b, a}, "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite"},
        {"sprite_assign", {a, b}, "sprite_assign: not supported for vector sprites - source sprite is a vector sprite"},
        {"sprite_merge", {a, b}, "sprite_merge: not supported for vector sprites - source sprite is a vector sprite"},
        {"sprite_duplicate", {b}, "sprite_duplicate: not supported for vector sprites"},
        {"sprite_collision_mask", {b, 0, 0, 0, 0, 0, 0, 0, 0}, "sprite_collision_mask: not supported for vector sprites"},
        {"sprite_set_precise", {b, 1}, "can't set precise collision on vector sprite with no collision masks generated"},
        {"sprite_add_from_screen", {b, 0, 0, 1, 1, 0, 0}, "sprite_add_from_screen: not supported with vector sprites"},
        {"sprite_add_from_surface", {grabbed - 2, 42, 0, 0, 1, 1, 0, 0}, nullptr},
        {"sprite_save", {b, 0}, "sprite_save: not supported for vector sprites"},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double v : c.args) args.push_back(MakeReal(v));
        // The file name is text and cannot stand in the list of numbers, so it is added here for
        // the one builtin that needs it.
        if (std::string(c.builtin) == "sprite_save") args.push_back(MakeText("x.png"));
        CallBuiltin(c.builtin, args);
        const std::string reported = m_errors.Take();
        if (c.message == nullptr)
            EXPECT_EQ(reported, "") << c.builtin;
        else
            EXPECT_NE(reported.find(c.message), std::string::npos) << c.builtin << ": " << reported;
    }
    // Two added sprites and two empty grabs make four; the refused sprite_duplicate must not have
    // left a slot behind.
    EXPECT_EQ(Sprite_Number(), 4) << "nothing was added by a refused change";
}

}  // namespace

// Prefetching makes the frames' device textures ahead of use and flushing
// lets them go again; missing sprites and unusable arguments go to the debug
// console, a vector sprite is refused with -1.
TEST_F(RuntimeSprites, PrefetchAndFlushTheFramesTextures)
{
    // Device textures are let go only while they are made on demand.
    struct OnDemand {
        // The destructor switches the global setting back even when a failed assertion leaves the
        // test early.
        OnDemand() { Texture_SetOnDemand(true); }
        ~OnDemand() { Texture_SetOnDemand(false); }
    } onDemand;
    const double strip = Add("strip.png", 2);
    ASSERT_EQ(strip, 0.0);
    const CSprite* sprite = Sprite_Data(0);
    // The texture's record stays when its device texture is let go, so the test looks at the
    // handle inside it, where 0 means not made.
    const auto made = [&](int32_t frame) {
        return GR_Texture_Get(int(CSprite_GetTexture(sprite, frame)))->texture != 0;
    };
    ScopedConsoleCapture debug(g_pDebugConsole);

    // Starting with a flush gives a known state whatever sprite_add left behind, so the prefetch
    // after it is what makes the textures.
    EXPECT_EQ(CallBuiltinReal("sprite_flush", {MakeReal(strip)}), 0.0);
    EXPECT_FALSE(made(0) || made(1));
    EXPECT_EQ(CallBuiltinReal("sprite_prefetch", {MakeReal(strip)}), 0.0);
    EXPECT_TRUE(made(0) && made(1));
    EXPECT_EQ(CallBuiltinReal("sprite_flush", {MakeReal(strip)}), 0.0);
    EXPECT_FALSE(made(0) || made(1));
    EXPECT_EQ(CallBuiltinReal("sprite_prefetch", {MakeReal(99)}), 0.0);
    EXPECT_EQ(debug.console.text, "sprite_prefetch: Sprite id 99 not found\n");
    // The checks compare the whole text of the console, so it is emptied before the next call.
    debug.console.text.clear();

    // [0, 'a', 99]: the sprite handled, the text and the missing sprite skipped.
    RValue list = MakeRealArray({strip, 0, 99});
    RValue text = MakeText("a");
    Array_SetElement(&list, &text, 1);
    RValue_Release(&text);
    EXPECT_EQ(CallBuiltinReal("sprite_prefetch_multi", {list}), 0.0);
    EXPECT_TRUE(made(0) && made(1));
    EXPECT_EQ(debug.console.text, "sprite_prefetch_multi: array entry 1 has wrong type\n"
                                  "sprite_prefetch_multi: Sprite id 99 not found\n");
    debug.console.text.clear();

    // Writing to row 1 gives the array a second row. The multi builtins take a plain list, so this
    // one must be refused as a whole even though its entries name a valid sprite.
    RValue grid = MakeRealArray({strip});
    RValue one = MakeReal(strip);
    Array_SetElement(&grid, &one, Array_PackIndex(1, 0));
    struct Case {
        const char* name;
        RValue argument;
        double expected;
        std::string line;
    } cases[] = {
        {"sprite_flush_multi", grid, -1, "sprite_flush_multi: array parameter invalid\n"},
        {"background_flush_multi", MakeReal(0), -1,
         "background_flush_multi: parameter should be array of sprite indices\n"},
        {"background_prefetch", MakeReal(5), 0, "background_prefetch: Background id 5 not found\n"},
        {"sprite_set_cache_size", MakeReal(0), 0, ""},
    };
    for (Case& c : cases) {
        EXPECT_EQ(CallBuiltinReal(c.name, {c.argument, MakeReal(100)}), c.expected) << c.name;
        EXPECT_EQ(debug.console.text, c.line) << c.name;
        debug.console.text.clear();
    }
    // The textures were made by sprite_prefetch_multi above. The two refused flushes must not have
    // let them go.
    EXPECT_TRUE(made(0)) << "a refused flush flushes nothing";

    Sprite_Data(0)->kind = kSpriteKindVector;
    EXPECT_EQ(CallBuiltinReal("sprite_flush", {MakeReal(strip)}), -1.0);
    // Sprite 99 is missing too, but no line about it follows: the call returns -1 at the vector
    // sprite in front of it.
    EXPECT_EQ(CallBuiltinReal("sprite_prefetch_multi", {MakeRealArray({strip, 99})}), -1.0);
    EXPECT_EQ(debug.console.text, "sprite_flush: not supported for vector sprites (sprite id 0)\n"
                                  "sprite_prefetch_multi: not supported for vector sprites (sprite id 0)\n")
        << "a vector sprite ends the list";
    // Gives the sprite its real kind back before TearDown frees it.
    Sprite_Data(0)->kind = kSpriteKindBitmap;
}

// Fonts made from sprites: frame i draws the i-th character of the map;
// missing fonts and sprites are reported; the settings of fonts added later.
TEST_F(RuntimeSprites, FontsMadeFromSprites)
{
    Font_Reset();
    // Ten frames of 64 / 10 = 6 pixels, one for each digit; the last four columns are dropped.
    const double digits = Add("strip.png", 10);
    const double font = CallBuiltinReal("font_add_sprite", {MakeReal(digits), MakeReal('0'), MakeReal(1), MakeReal(2)});
    ASSERT_GE(font, 0.0);
    CFontFG* made = Font_Get(int32_t(font));
    for (int i = 0; i < 10; ++i) {
        const FontGlyph* glyph = CFontFG_GetGlyph(made, uint16_t('0' + i));
        ASSERT_NE(glyph, nullptr) << i;
        // In a font made from a sprite, the glyph's width field holds the number of the frame to
        // draw, not a size in pixels.
        EXPECT_EQ(glyph->width, i) << "digit " << i << " is frame " << i;
    }
    // Here the text is the map: 'A' stands for frame 0 and 'B' for frame 1, and the other frames
    // have no character.
    const double mapped = CallBuiltinReal("font_add_sprite_ext", {MakeReal(digits), MakeText("AB"), MakeReal(0), MakeReal(0)});
    EXPECT_NE(CFontFG_GetGlyph(Font_Get(int32_t(mapped)), 'B'), nullptr);
    EXPECT_EQ(CallAndDescribe("font_get_name", {MakeReal(font)}), "'__newfont" + std::to_string(int(font)) + "'");
    EXPECT_TRUE(m_errors.Take().empty());

    // The rows run in order and build on each other: mapped is deleted halfway, and the getters
    // after it then ask about a missing font. They answer 0 or -1 without reporting an error.
    struct Case {
        const char* name;
        std::vector<double> args;
        double expected;
        const char* message;  // "" for none
    } cases[] = {
        {"font_add_sprite", {77, 32, 1, 1}, -1, "Trying to create font from non-existing sprite."},
        {"font_replace_sprite", {99, digits, 32, 1, 1}, 0, "Trying to replace non-existing font."},
        {"font_replace_sprite", {font, 77, 32, 1, 1}, 0, "Trying to replace font from non-existing sprite."},
        {"font_replace_sprite", {font, digits, 65, 1, 1}, 1, ""},
        {"font_delete", {99}, 0, "Trying to delete non-existing font."},
        {"font_delete", {mapped}, 1, ""},
        {"font_exists", {mapped}, 0, ""},
        {"font_get_size", {mapped}, 0, ""},
        {"font_get_bold", {mapped}, 0, ""},
        {"font_get_first", {mapped}, -1, ""},
        {"font_get_last", {mapped}, -1, ""},
        {"font_get_dynamic_texture_size", {}, 1024, ""},
        {"font_add_get_enable_aa", {}, 1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CallForReal(c.name, c.args), c.expected) << c.name << " " << c.args[0];
        const std::string reported = m_errors.Take();
        if (*c.message == '\0')
            EXPECT_TRUE(reported.empty()) << c.name << ": " << reported;
        else
            EXPECT_NE(reported.find(c.message), std::string::npos) << c.name << ": " << reported;
    }
    // The replacement starts at 65, which is 'A', so the ten frames now reach up to 'J'.
    EXPECT_NE(CFontFG_GetGlyph(Font_Get(int32_t(font)), 'J'), nullptr) << "replaced from 'A' on";
    EXPECT_EQ(CallAndDescribe("font_get_fontname", {MakeReal(mapped)}), "''");

    CallForReal("font_add_enable_aa", {0});
    CallForReal("font_set_dynamic_texture_size", {512});
    EXPECT_EQ(CallForReal("font_add_get_enable_aa", {}), 0);
    EXPECT_EQ(CallForReal("font_get_dynamic_texture_size", {}), 512);
    // Puts back the values that the table above read as defaults, 1 and 1024, so that fonts of
    // later tests are made with them.
    Font_SetAddAntialias(true);
    Font_SetAtlasTextureSize(1024);
    Font_Reset();
}

// A separation anywhere in the integer range, summed with a frame's width,
// gives an advance held in the glyph's 16 bits, monospaced or proportional.
TEST_F(RuntimeSprites, AFarSeparationGivesTheAdvanceAtItsEnd)
{
    Font_Reset();
    const double digits = Add("strip.png", 10);
    // A frame is 6 pixels wide, and 6 + 2147483647 does not fit 32 bits, so the sum has to be held
    // at the ends of int16_t, 32767 and -32768, instead of wrapping. The 1e20 is already too large
    // for an integer when it arrives.
    const struct {
        double proportional, separation;
        int16_t shift;
    } cases[] = {
        {0, 2147483647.0, INT16_MAX},
        {0, -2147483648.0, INT16_MIN},
        {1, 2147483647.0, INT16_MAX},
        {1, -2147483648.0, INT16_MIN},
        {0, 1e20, INT16_MAX},
    };
    for (const auto& c : cases) {
        const double font = CallForReal("font_add_sprite", {digits, '0', c.proportional, c.separation});
        ASSERT_GE(font, 0.0);
        // '9' is the last of the ten frames, so its glyph shows that the limit reaches the end of
        // the map.
        const FontGlyph* glyph = CFontFG_GetGlyph(Font_Get(int32_t(font)), '9');
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->shift, c.shift) << c.proportional << " " << c.separation;
    }
    Font_Reset();
}
