/*
 * Checks sprites that come from the game data, from the bytes of the chunk to the vertices that
 * reach the device. A shared fixture writes a small data file with six sprites, and the tests load
 * it, some after damaging one word of it. They then compare the sprite list, the masks, the view
 * that collision code has of it, and the drawn corners. Page entries must be loaded before the
 * sprites and bound to a texture before anything is drawn. The sprite list, the textures and the
 * batch are global, so teardown empties them after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../gpu/NullDeviceScope.h"
#include "draw/GR_TPE.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Collision.h"
#include "draw/Sprite_Main.h"
#include "draw/skeleton/Skeleton_Atlas.h"
#include "draw/skeleton/Skeleton_Instance.h"
#include "foundation/ByteReader.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"
#include "gpu/Matrix44.h"
#include "shell/GameData_Header.h"
#include "support/CaptureConsole.h"
#include "support/DrawnVertices.h"
#include "support/FormWriter.h"
#include "support/SkeletonFixture.h"
#include "support/VectorBlock.h"
#include "support/WorldBuilder.h"
#include "world/Collision_Main.h"
#include "world/World_Services.h"

namespace {

// One vertex as the device receives it: position, colour and texture coordinates in 24 bytes
// without padding. DrawnVertices reads the recorded draws as this type, so order and sizes must
// stay those of the sprite vertex.
struct Vert {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Indices of the sprites in the order SetUp lists them. A sprite's index is its place in the
// chunk, so the two orders must change together.
enum : int32_t { kShip, kEmpty, kRock, kBox, kBroken, kPlain };

// memcpy allows offsets that are not aligned to four bytes. The caller must keep the four bytes
// inside the data.
uint32_t Word(const std::vector<uint8_t>& data, size_t at)
{
    uint32_t v;
    std::memcpy(&v, data.data() + at, 4);
    return v;
}

// A plus sign through (8, 8) of a 16 x 16 frame.
std::vector<std::string> PlusMask()
{
    std::vector<std::string> rows(16, std::string(16, '.'));
    // Both arms run from 2 to 13. So (8, 3) and (3, 8) are solid, while (3, 3) lies inside the
    // sprite's box but off the plus.
    for (int i = 2; i < 14; ++i) {
        rows[8][size_t(i)] = '#';
        rows[size_t(i)][8] = '#';
    }
    return rows;
}

// Mask i of a 10 x 10 frame: only pixel (i, 0) solid.
std::vector<std::string> DotMask(int i)
{
    std::vector<std::string> rows(10, std::string(10, '.'));
    // The solid pixel moves with the frame, so a test can tell which frame's mask answered.
    rows[0][size_t(i)] = '#';
    return rows;
}

// Four 16 x 16 entries side by side on page 0, and the sprites:
// ship (4 frames, one mask), an empty slot, rock (3 frames, 3 masks), box
// (64 x 64, rotated box), broken (a frame without entry) and plain (precise,
// no masks).
class SpriteData : public testing::Test {
protected:
    void SetUp() override
    {
        std::vector<FormPageEntry> pageEntries;
        // The entries start at x = 0, 16, 32 and 48. On the 64-pixel page frame i therefore begins
        // at u = 16 * i / 64, by which the drawing tests recognise it.
        for (int16_t i = 0; i < 4; ++i)
            pageEntries.push_back({int16_t(16 * i), 0, 16, 16, 0, 0, 16, 16, 16, 16, 0});
        form.AddTPAG(pageEntries, &entryLabels);
        // Remembers the place of the chunk just added, as its offset can be asked for once the
        // form is finished.
        tpagChunk = form.ChunkCount() - 1;

        FormSprite ship;
        ship.name = "spr_ship";
        ship.width = ship.height = 16;
        // Smaller than the frame on each side and different on all four, so a mix-up of the stored
        // order would show.
        ship.left = 2, ship.right = 13, ship.bottom = 14, ship.top = 1;
        ship.xorigin = ship.yorigin = 8;
        ship.frames = entryLabels;
        ship.masks = {PlusMask()};

        FormSprite empty;
        // Takes up index 1 without a sprite, so the sprites after it show that empty slots still
        // count.
        empty.empty = true;

        FormSprite rock;
        rock.name = "spr_rock";
        rock.width = rock.height = 10;
        rock.right = rock.bottom = 9;
        rock.frames = {entryLabels[0], entryLabels[1], entryLabels[2]};
        // One mask for each frame, where the ship has one mask for its four frames; the loader has
        // to handle both.
        rock.masks = {DotMask(0), DotMask(1), DotMask(2)};

        FormSprite box;
        box.name = "spr_box";
        box.width = box.height = 64;
        // Reaches beyond the 64 x 64 frame on purpose: the loader must keep the stored values and
        // not clip them to the size.
        box.left = 28, box.right = 164, box.bottom = 130, box.top = 5;
        // Kind 2 is loaded as a rotated box, in place of the precise masks the other sprites ask
        // for.
        box.collisionKind = 2;
        box.xorigin = box.yorigin = 32;
        box.frames = {entryLabels[0]};

        FormSprite broken;
        broken.name = "spr_broken";
        // Writes offset 0 in place of an entry, which the loader turns into a null pointer in the
        // frame list.
        broken.frames = {kFormNoEntry};

        FormSprite plain;
        plain.name = "spr_plain";
        plain.width = plain.height = 4;
        plain.right = plain.bottom = 3;
        plain.frames = {entryLabels[0]};

        sprites = {ship, empty, rock, box, broken, plain};
        form.AddSPRT(sprites);
        sprtChunk = form.ChunkCount() - 1;
        data = form.Finish();

        std::vector<uint32_t> pixels(64 * 64, 0xFFFFFFFF);
        page = GR_Texture_CreateFromData(64, 64, pixels.data(), pixels.size() * 4);
        // Culling is judged against this view of 640 x 480 at (0, 0), so the numbers of the
        // culling test depend on it.
        GR_SetViewArea(0, 0, 640, 480, 0);
        const Matrix44 identity = Matrix44::Identity();
        // With the identity as world matrix, the vertices come out at the room positions the tests
        // pass in.
        GR_SetMatrix(kGR_World, identity.m);
    }
    void TearDown() override
    {
        // The culling test ends with 3D mode switched on, so it is reset here for the tests that
        // follow.
        GR_Set3DMode(false);
        Sprite_FreeAll();
        // Quads still waiting in the batch are sent before the batch and the textures they use are
        // freed.
        GR_FlushBatch();
        GR_Batch_FreeAll();
        GR_Texture_FreeAll();
        // The test of extended entries changes this global, and it decides how later chunks are
        // read.
        g_GameDataHeader.newerRuntimeModel = false;
    }

    // The body of a chunk of the finished data, as the loader hands it over.
    ByteReader Body(size_t chunk, const char* what) const
    {
        // The chunk's header is eight bytes with the length in its second word; the body follows
        // it.
        const size_t start = form.ChunkStart(chunk);
        return ByteReader(data.data(), data.size(), what).Window(start + 8, Word(data, start + 4), what);
    }
    // Reads both chunks from data as it is at the moment, so a test can patch a word and load
    // again. When the page entries fail, the sprites are not tried.
    bool Load()
    {
        ByteReader tpag = Body(tpagChunk, "TPAG");
        ByteReader sprt = Body(sprtChunk, "SPRT");
        return GR_TPE_LoadTPAG(tpag) && Sprite_Load(sprt);
    }
    // Loads, then points every entry at the test's page as the page reader would.
    void LoadAndBindPages()
    {
        // A failed assertion returns from this helper alone, and the test that called it goes on.
        ASSERT_TRUE(Load());
        for (int32_t i = 0; i < Sprite_Number(); ++i)
            if (CSprite* sprite = Sprite_Data(i))
                for (TPE* entry : sprite->entries)
                    if (entry != nullptr) entry->tp = int16_t(page);
        // Forgets what loading may have drawn, so that a test sees its own draws.
        device->draws.clear();
    }
    // Data offset of sprite i's entry.
    size_t EntryOf(size_t i) const { return Word(data, form.ChunkStart(sprtChunk) + 8 + 4 + 4 * i); }

    // Quads gather in a batch first, so without the flush the device would not have seen them yet.
    // Clearing afterwards makes each call return just what was drawn since the one before.
    std::vector<Vert> Drawn()
    {
        GR_FlushBatch();
        std::vector<Vert> out = DrawnVertices<Vert>(*device);
        device->draws.clear();
        return out;
    }

    // Declared first, so the device exists before the other members and is destroyed after them.
    NullDeviceScope device;
    FormWriter form;
    std::vector<FormLabel> entryLabels;
    std::vector<FormSprite> sprites;
    size_t tpagChunk = 0, sprtChunk = 0;
    std::vector<uint8_t> data;
    int page = -1;
};

TEST_F(SpriteData, TheChunkFillsTheListWithNamesBoxesAndEntries)
{
    ASSERT_TRUE(Load());

    // The empty slot is counted too, which keeps the indices of the sprites after it as stored.
    EXPECT_EQ(Sprite_Number(), 6);
    EXPECT_FALSE(Sprite_Exists(kEmpty));
    EXPECT_EQ(Sprite_Name(kEmpty), nullptr);
    EXPECT_STREQ(Sprite_Name(kShip), "spr_ship");
    EXPECT_EQ(Sprite_Find("spr_rock"), kRock);
    EXPECT_EQ(Sprite_Find("spr_none"), -1);

    const CSprite* ship = Sprite_Data(kShip);
    EXPECT_EQ(ship->frameCount, 4);
    EXPECT_EQ(ship->index, kShip);
    ASSERT_EQ(ship->entries.size(), 4u);
    // Entry 3 is the last of the four side by side, at 3 * 16 = 48.
    EXPECT_EQ(ship->entries[3]->x, 48);
    EXPECT_EQ(ship->entries[3]->CropWidth, 16);
    EXPECT_TRUE(ship->precise);
    EXPECT_FALSE(ship->rotatedBox);

    // The box is stored left, right, bottom, top.
    const CSprite* box = Sprite_Data(kBox);
    EXPECT_EQ(box->bboxLeft, 28);
    EXPECT_EQ(box->bboxRight, 164);
    EXPECT_EQ(box->bboxBottom, 130);
    EXPECT_EQ(box->bboxTop, 5);
    EXPECT_FALSE(box->precise);
    EXPECT_TRUE(box->rotatedBox);
    // The origin is the middle of the 64 x 64 frame, so the corners are 32 * 1.414 = 45.25 away,
    // rounded up to 46.
    EXPECT_EQ(box->cullRadius, 46);

    EXPECT_EQ(Sprite_Data(kBroken)->entries[0], nullptr) << "offset 0 is a frame without entry";
}

TEST(SpriteCullRadius, IsTheFarthestCornerRoundedUp)
{
    // Width, height and origin are enough for the radius, so the sprites are built by hand without
    // any game data.
    struct Case {
        int32_t width, height, xorigin, yorigin, radius;
    } cases[] = {
        {64, 64, 32, 32, 46},  // 45.25
        {1, 1, 0, 0, 2},       // the corner (1, 1) at 1.414
        {16, 8, 0, 0, 18},     // 17.89
        {10, 10, 10, 10, 15},  // 14.14 to (0, 0)
        // Origins of the game data far outside the frame: no corner distance
        // may overflow; a radius past the integers is held at the largest.
        {1, 1, INT32_MIN, 0, INT32_MAX},
        {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX},
        {1, 1, 2000000000, 2000000000, INT32_MAX},  // 2.83e9
    };
    for (const Case& c : cases) {
        CSprite sprite;
        sprite.width = c.width, sprite.height = c.height, sprite.xorigin = c.xorigin, sprite.yorigin = c.yorigin;
        // For the origin INT32_MIN the corner at 1 is 2147483649 away. That does not even fit the
        // difference of two 32-bit integers, so the sum must be formed in a wider type and cut to
        // INT32_MAX at the end.
        CSprite_ComputeCullRadius(&sprite);
        EXPECT_EQ(sprite.cullRadius, c.radius) << c.width << "x" << c.height << " origin " << c.xorigin;
    }
}

TEST_F(SpriteData, StoredMasksUnpackOnePerFrameOrOneForAll)
{
    ASSERT_TRUE(Load());
    CSprite* rock = Sprite_Data(kRock);
    // A 10-pixel row takes two bytes; pixel 0 is the top bit.
    ASSERT_EQ(rock->storedMaskCount, 3);
    // Frame 0 has its dot at x = 0, the top bit of the first byte, which is 128. The second byte
    // holds pixels 8 and 9 and is 0.
    EXPECT_EQ(rock->storedMasks[0], 128);
    EXPECT_EQ(rock->storedMasks[1], 0);
    for (int32_t frame = 0; frame < 3; ++frame) {
        const std::vector<uint8_t>* mask = CSprite_FrameMask(rock, frame);
        ASSERT_NE(mask, nullptr);
        // The unpacked mask has one byte for each pixel, row by row, so the first ten values are
        // the top row with the dot.
        for (int32_t x = 0; x < 10; ++x)
            EXPECT_EQ((*mask)[size_t(x)], x == frame ? 1 : 0) << "frame " << frame << " pixel " << x;
        EXPECT_TRUE(WorldSprite_MaskBit(kRock, frame, frame, 0));
        // The pixel where another frame has its dot must be clear here, which shows that the
        // frames' masks are not mixed up.
        EXPECT_FALSE(WorldSprite_MaskBit(kRock, frame, (frame + 1) % 3, 0));
    }
    CSprite* ship = Sprite_Data(kShip);
    ASSERT_NE(CSprite_FrameMask(ship, 0), nullptr) << "unpacked when first asked for";
    ASSERT_EQ(ship->masks.size(), 1u);
    for (int32_t frame = 0; frame < 4; ++frame) {
        // The addresses are compared, not the contents: the four frames must share the single mask
        // rather than hold copies of it.
        EXPECT_EQ(CSprite_FrameMask(ship, frame), &ship->masks[0]) << "frame " << frame;
        // (8, 3) lies on the upright arm of the plus, and (3, 3) beside both arms.
        EXPECT_TRUE(WorldSprite_MaskBit(kShip, frame, 8, 3)) << "frame " << frame;
        EXPECT_FALSE(WorldSprite_MaskBit(kShip, frame, 3, 3)) << "frame " << frame;
    }
}

// The game data's masks are read packed where they lie: every query answers as
// it does once they are unpacked, turned and scaled or not.
TEST_F(SpriteData, StoredMasksCollideUnpackedOrNot)
{
    ASSERT_TRUE(Load());
    CSprite* ship = Sprite_Data(kShip);
    CSprite* rock = Sprite_Data(kRock);
    // A frame and a transformation for one round of queries. The frame 5 is past the counts of
    // both sprites and has to be wrapped, to 1 for the ship and 2 for the rock.
    struct Pose {
        int32_t frame;
        float xscale, yscale, angle;
    };
    const Pose poses[] = {{0, 1.0f, 1.0f, 0.0f}, {1, 1.5f, -1.0f, 0.0f}, {2, 1.0f, 1.0f, 30.0f}, {5, 0.5f, 2.0f, 200.0f}};
    // Runs the same queries in the same order at each call, so two results can be compared entry
    // by entry. The sprites' state is the one thing that may differ between calls.
    auto answers = [&] {
        std::vector<bool> hits;
        for (const Pose& pose : poses) {
            SpritePlacement at{pose.frame, {-24, -24, 24, 24}, 0, 0, pose.xscale, pose.yscale, pose.angle};
            // A grid of 49 x 49 positions, each tried as a point and as the place of a rock. It
            // reaches beyond the ship, so misses are covered along with hits.
            for (int32_t y = -24; y <= 24; ++y)
                for (int32_t x = -24; x <= 24; ++x) {
                    hits.push_back(CSprite_CollidePoint(ship, at, x, y));
                    // The rock's origin is its corner, so its 10 x 10 box runs from (x, y) to (x +
                    // 9, y + 9), both included.
                    SpritePlacement other{pose.frame, {x, y, x + 9, y + 9}, x, y, 1.0f, 1.0f, 0.0f};
                    hits.push_back(CSprite_CollideSprite(ship, at, rock, other));
                }
            hits.push_back(CSprite_CollideLine(ship, at, -20, -13, 17, 11));
            hits.push_back(CSprite_CollideEllipse(ship, at, {-3, -12, 4, 2}));
        }
        return hits;
    };
    const std::vector<bool> packed = answers();
    // Had the first round unpacked the masks, the comparison below would set the unpacked form
    // against itself.
    EXPECT_TRUE(ship->masks.empty() && rock->masks.empty()) << "nothing unpacked";
    // At least one hit and one miss are needed, or queries that answer the same everywhere would
    // pass.
    EXPECT_GT(std::count(packed.begin(), packed.end(), true), 0);
    EXPECT_GT(std::count(packed.begin(), packed.end(), false), 0);
    CSprite_UnpackMasks(ship);
    CSprite_UnpackMasks(rock);
    ASSERT_EQ(ship->masks.size(), 1u);
    EXPECT_EQ(answers(), packed);
}

TEST_F(SpriteData, TheWorldSeesTheLoadedSprites)
{
    ASSERT_TRUE(Load());
    // Collision code does not use CSprite directly but this set of facts, so loading has to fill
    // it in with the same numbers.
    const SpriteFacts* ship = WorldSprite_Get(kShip);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->frame_count, 4);
    EXPECT_EQ(ship->width, 16);
    EXPECT_EQ(ship->xorigin, 8);
    EXPECT_EQ(ship->bbox_left, 2);
    EXPECT_EQ(ship->bbox_top, 1);
    EXPECT_EQ(ship->bbox_right, 13);
    EXPECT_EQ(ship->bbox_bottom, 14);
    EXPECT_EQ(ship->collision_kind, kSpriteCollisionPrecise);
    EXPECT_FALSE(WorldSprite_Exists(kEmpty));
    EXPECT_EQ(WorldSprite_Get(kBox)->collision_kind, kSpriteCollisionRotatedRect);
    // Precise without masks: the box decides, as for a rectangle.
    EXPECT_EQ(WorldSprite_Get(kPlain)->collision_kind, 0);

    // An instance of the ship collides with its box and its plus-shaped mask.
    World_Build({{"obj_ship", -100}});
    CInstance* instance = World_AddToRoom(100001, 0);
    instance->sprite_index = kShip;
    // With -1 there is no separate mask, so the instance collides by its own sprite.
    instance->mask_index = -1;
    instance->x = instance->y = 100;
    Instance_ComputeBBox(instance, false);
    // The left edge is the position less the origin plus the box's left: 100 - 8 + 2 = 94. For the
    // top it is 100 - 8 + 1 = 93.
    EXPECT_EQ(instance->bbox_left, 94);
    EXPECT_EQ(instance->bbox_top, 93);
    // The instance's frame starts at (92, 92), so (95, 100) is pixel (3, 8) on the arm and (95,
    // 95) is pixel (3, 3), which is in the box but not in the mask.
    struct Case {
        float x, y;
        bool precise, expected;
    } cases[] = {
        {100, 100, true, true},   // the centre of the plus
        {95, 100, true, true},    // its arm
        {95, 95, true, false},    // inside the box, off the mask
        {95, 95, false, true},    // the box alone
        {90, 100, false, false},  // outside the box
    };
    for (const Case& c : cases)
        EXPECT_EQ(Instance_CollisionPoint(instance, c.x, c.y, c.precise), c.expected)
            << c.x << "," << c.y << (c.precise ? " precise" : "");
    Room_Destroy(Run_Room);
    Object_Free();

    // Freeing the list must also take the sprites out of the world's view, or collisions would
    // still find them.
    Sprite_FreeAll();
    EXPECT_FALSE(WorldSprite_Exists(kShip));
}

TEST_F(SpriteData, EntriesOutsideTheDataAreRefusedWithTheirPlace)
{
    const size_t ship = EntryOf(kShip);
    // Both tables of offsets start behind eight bytes of header and four of count.
    const size_t tpagTable = form.ChunkStart(tpagChunk) + 8 + 4;
    const size_t sprtTable = form.ChunkStart(sprtChunk) + 8 + 4;
    // Sixteen bytes beyond the end, so no read from there can succeed.
    const uint32_t past = uint32_t(data.size() + 16);
    // Each row overwrites one word. In a sprite's entry the name is at 0, the width at 4, the
    // frame count at 56 and the frame offsets from 60. The ship has four frames, so its mask count
    // follows at 60 + 16.
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
        const char* message;
        bool sprites;  // a spoiled SPRT: the list stays empty
    } cases[] = {
        {"sprite offset", sprtTable, past, "sprite 0 at", true},
        {"frame entry past the end", ship + 60, past, "frame 0 entry", true},
        {"frame entry at an odd offset", ship + 60, Word(data, ship + 60) + 1, "frame 0 entry", true},
        {"masks longer than the data", ship + 60 + 16, 100000, "masks do not fit", true},
        {"masks of the widest sprite", ship + 4, 0x7FFFFFFF, "masks do not fit", true},
        {"name past the end", ship, past, "sprite 0 name", true},
        {"frame count past the data", ship + 56, 0x10000000, "frame entries do not fit", true},
        {"page entry past the end", tpagTable + 4, past, "entry 1 at", false},
    };
    for (const Case& c : cases) {
        // The patch is made in the shared data and undone at the end of the round, so the damage
        // of one case does not reach the next.
        std::vector<uint8_t> saved = data;
        Form_Patch32(data, c.at, c.value);
        ScopedConsoleCapture debug(g_pDebugConsole);
        EXPECT_FALSE(Load()) << c.name;
        EXPECT_NE(debug.Text().find(c.message), std::string::npos) << c.name << ": " << debug.Text();
        // A bad page entry stops the load before the sprites are read, so this part is for the
        // cases that spoil SPRT.
        if (c.sprites) {
            EXPECT_EQ(Sprite_Number(), 0) << c.name << ": nothing half-loaded stays";
            EXPECT_FALSE(WorldSprite_Exists(kShip)) << c.name;
        }
        data = saved;
    }
}

TEST_F(SpriteData, ExtendedEntriesByKindAndFormat)
{
    // One sprite entry with what must come out of it. kindWords and kindBytes are the data that
    // belongs to the kind, given as words or as raw bytes, and speed and speedType are the values
    // expected after loading.
    struct Case {
        const char* name;
        bool newer;
        uint32_t kind;
        std::vector<uint32_t> kindWords;
        std::vector<uint8_t> kindBytes;
        size_t frames;  // frame labels written
        int32_t frameCount;
        size_t entries;
        float speed;
        int32_t speedType;
        bool unsupported;
    } cases[] = {
        {"bitmap, newer format", true, 0, {}, {}, 2, 2, 2, 15.0f, 1, false},
        {"bitmap, older format", false, 0, {}, {}, 0, 0, 0, 30.0f, 0, false},
        {"skeleton", false, 2, {},
         SkeletonStoredBlock(kSkeletonFixtureJson, kSkeletonFixtureAtlas, kSkeletonFixturePage, 64, 64), 0,
         kSpriteSkeletonFrames, 0, 30.0f, 0, false},
        {"vector with its entry list", false, 1, {8, 1, 0}, {}, 0, 0, 1, 30.0f, 0, false},
    };
    for (const Case& c : cases) {
        FormWriter f;
        std::vector<FormLabel> labels;
        f.AddTPAG({FormPageEntry{}}, &labels);
        FormSprite s;
        s.name = "spr_ext";
        s.extended = true;
        s.kind = c.kind;
        s.kindWords = c.kindWords;
        s.kindBytes = c.kindBytes;
        if (c.kind == 1) {
            // The offset of the page entry is known only once the TPAG chunk has been added, so
            // the table holds a 0 in its place. It must be filled in before the words of the empty
            // vector picture are put behind it.
            s.kindWords.back() = f.DataOffset(labels[0]);
            for (uint32_t w : VectorEmptyWords()) s.kindWords.push_back(w);
        }
        s.frames.assign(c.frames, labels[0]);
        f.AddSPRT({s}, c.newer);
        std::vector<uint8_t> d = f.Finish();

        // The loader chooses the format by this global, so it has to match the way AddSPRT wrote
        // the chunk.
        g_GameDataHeader.newerRuntimeModel = c.newer;
        ScopedConsoleCapture debug(g_pDebugConsole);
        // TPAG was added first, so SPRT is chunk 1.
        const size_t start = f.ChunkStart(1);
        ByteReader body = ByteReader(d.data(), d.size(), "SPRT").Window(start + 8, Word(d, start + 4), "SPRT");
        ASSERT_TRUE(Sprite_Load(body)) << c.name << ": " << debug.Text();
        const CSprite* sprite = Sprite_Data(0);
        ASSERT_NE(sprite, nullptr) << c.name << ": the slot is kept";
        EXPECT_EQ(sprite->kind, int32_t(c.kind)) << c.name;
        EXPECT_EQ(sprite->frameCount, c.frameCount) << c.name;
        EXPECT_EQ(sprite->entries.size(), c.entries) << c.name;
        EXPECT_FLOAT_EQ(sprite->playbackSpeed, c.speed) << c.name;
        EXPECT_EQ(sprite->playbackSpeedType, c.speedType) << c.name;
        EXPECT_EQ(debug.Text().find("unsupported kind") != std::string::npos, c.unsupported) << c.name;
        if (c.kind == 1) {
            EXPECT_NE(sprite->entries[0], nullptr) << c.name;
        }
        // Frees the sprite while the data it was read from still exists, and leaves an empty list
        // for the next case.
        Sprite_FreeAll();
    }
}

TEST_F(SpriteData, StoredSkeletonBlocksAreReadAndDamagedOnesRefused)
{
    // Word 1 to 5 of the block: JSON, atlas and page lengths, page width and
    // height; each case damages one thing.
    const std::vector<uint8_t> good =
        SkeletonStoredBlock(kSkeletonFixtureJson, kSkeletonFixtureAtlas, kSkeletonFixturePage, 64, 64);
    // Returns a copy of the good block with one 32-bit word replaced; word n starts at byte 4 * n.
    auto withWord = [&good](size_t word, uint32_t value) {
        std::vector<uint8_t> b = good;
        std::memcpy(b.data() + 4 * word, &value, 4);
        return b;
    };
    // In the wrapping case the atlas length is 4294967195. Added to the other lengths in 32 bits
    // it would come out small and seem to fit, so the check has to work without wrapping.
    struct Case {
        const char* name;
        std::vector<uint8_t> block;
        const char* message;  // null: read
    } cases[] = {
        {"whole", good, nullptr},
        {"JSON past the data", withWord(1, 0xFFFFFF00u), "does not fit the data"},
        {"lengths wrapping past 32 bits", withWord(2, 0xFFFFFFFFu - 100), "does not fit the data"},
        {"no page width", withWord(4, 0), "skeleton page of 0 x 64"},
        // What follows the entry in the chunk is read as the rest of the words.
        {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + 12), "sprite 0 at"},
        {"damaged JSON", SkeletonStoredBlock("{\"bones\": [", kSkeletonFixtureAtlas, kSkeletonFixturePage, 64, 64),
         "bad JSON"},
        {"page no picture", SkeletonStoredBlock(kSkeletonFixtureJson, kSkeletonFixtureAtlas, {1, 2, 3}, 64, 64),
         "cannot be read"},
    };
    for (const Case& c : cases) {
        FormWriter f;
        FormSprite s;
        s.name = "spr_skeleton";
        s.extended = true;
        s.kind = 2;
        // The block is stored as it is, damage included, so the loader meets it just where it
        // would in a real file.
        s.kindBytes = c.block;
        f.AddSPRT({s}, false);
        std::vector<uint8_t> d = f.Finish();
        g_GameDataHeader.newerRuntimeModel = false;
        ScopedConsoleCapture debug(g_pDebugConsole);
        // No TPAG chunk is written here, so SPRT is chunk 0.
        const size_t start = f.ChunkStart(0);
        ByteReader body = ByteReader(d.data(), d.size(), "SPRT").Window(start + 8, Word(d, start + 4), "SPRT");
        if (c.message != nullptr) {
            EXPECT_FALSE(Sprite_Load(body)) << c.name;
            EXPECT_NE(debug.Text().find(c.message), std::string::npos) << c.name << ": " << debug.Text();
            // One damaged entry refuses the load, and no sprite may stay in the list.
            EXPECT_EQ(Sprite_Number(), 0) << c.name;
            continue;
        }
        ASSERT_TRUE(Sprite_Load(body)) << c.name << ": " << debug.Text();
        const CSprite* sprite = Sprite_Data(0);
        ASSERT_NE(sprite->skeleton, nullptr);
        ASSERT_EQ(sprite->skeleton->atlas->pages.size(), 1u);
        EXPECT_EQ(sprite->skeleton->atlas->pages[0].width, 64) << "the stored size, not the picture's";
        EXPECT_TRUE(GR_Texture_Exists(sprite->skeleton->atlas->pages[0].texture));
        // Finding an animation by name shows that the JSON was really read, not just accepted.
        EXPECT_NE(SkSkeletonData_FindAnimation(*sprite->skeleton->data, "wave"), nullptr);
        Sprite_FreeAll();
    }
}

TEST_F(SpriteData, EveryOperationTakesTheFrameModuloTheCount)
{
    LoadAndBindPages();
    CSprite* ship = Sprite_Data(kShip);
    // The ways to draw a sprite, each reduced to a function of the frame, so that one table of
    // frames can be run through all seven.
    const std::function<void(int32_t)> operations[] = {
        [&](int32_t f) { CSprite_DrawExt(ship, f, 100, 100, 1, 1, 0, 0xFFFFFF, 1); },
        [&](int32_t f) { CSprite_DrawSimple(ship, f, 100, 100); },
        [&](int32_t f) { CSprite_DrawStretched(ship, f, 100, 100, 32, 32, 0xFFFFFF, 1); },
        [&](int32_t f) { CSprite_DrawPart(ship, f, 0, 0, 16, 16, 100, 100, 1, 1, 0xFFFFFF, 1); },
        [&](int32_t f) { CSprite_DrawGeneral(ship, f, 0, 0, 16, 16, 100, 100, 1, 1, 0, 0, 0, 0, 0, 1); },
        [&](int32_t f) { CSprite_DrawTiled(ship, f, 0, 0, 1, 1, true, false, 0, 0, 640, 480, 0xFFFFFF, 1); },
        [&](int32_t f) { CSprite_DrawPos(ship, f, 0, 0, 16, 0, 16, 16, 0, 16, 0xFFFFFF, 1); },
    };
    // The ship has four frames. Frame 9 wraps to 1 and 4 to 0; -1 must count back from the end to
    // 3, where C++'s own % would give -1.
    struct Case {
        int32_t frame, drawn;
    } cases[] = {{-1, 3}, {9, 1}, {4, 0}};
    int op = 0;
    for (const auto& draw : operations) {
        for (const Case& c : cases) {
            draw(c.frame);
            std::vector<Vert> v = Drawn();
            ASSERT_FALSE(v.empty()) << "operation " << op << " frame " << c.frame;
            // The first vertex is on the left edge of the frame, so its u names the entry: frame 3
            // starts at 48 / 64 = 0.75.
            EXPECT_FLOAT_EQ(v[0].u, float(16 * c.drawn) / 64) << "operation " << op << " frame " << c.frame;
        }
        ++op;
    }
}

TEST_F(SpriteData, CullingSkipsSpritesOutsideTheView)
{
    LoadAndBindPages();
    CSprite* box = Sprite_Data(kBox);  // radius 46
    // A sprite is left out when the circle of its radius around the position misses the view. At x
    // = -40 the radius 46 reaches to 6 and is drawn; at scale 0.5 it is 23 and ends at -17.
    struct Case {
        const char* name;
        bool mode3D;
        float x, scale;
        bool extended, simple;
    } cases[] = {
        {"just reaching in at scale 1", false, -40, 1, true, true},
        {"too small at scale 0.5", false, -40, 0.5f, false, true},
        {"far away", false, -400, 1, false, false},
        {"far away in 3D mode", true, -400, 1, true, false},
    };
    for (const Case& c : cases) {
        GR_Set3DMode(c.mode3D);
        CSprite_DrawExt(box, 0, c.x, 240, c.scale, c.scale, 0, 0xFFFFFF, 1);
        EXPECT_EQ(!Drawn().empty(), c.extended) << c.name << ", extended";
        // The simple draw takes no scale, so its radius stays 46. It also culls in 3D mode, where
        // the extended draw does not.
        CSprite_DrawSimple(box, 0, c.x, 240);
        EXPECT_EQ(!Drawn().empty(), c.simple) << c.name << ", simple";
    }
}

TEST_F(SpriteData, FailedDrawsAreReportedAndDrawingGoesOn)
{
    LoadAndBindPages();
    ScopedConsoleCapture debug(g_pDebugConsole);
    // Drawn twice because the report must come each time, not just for the first failure.
    Sprite_DrawExt(kBroken, 0, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
    Sprite_DrawExt(kBroken, 0, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
    Sprite_DrawExt(kEmpty, 0, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
    // A valid draw after three failed ones, to show that they leave drawing in working order.
    Sprite_DrawExt(kShip, 0, 100, 100, 1, 1, 0, 0x0000FF, 0.5f);
    EXPECT_EQ(debug.Text(), "Error attempting to draw sprite spr_broken\n"
                            "Error attempting to draw sprite spr_broken\n"
                            "Trying to draw non-existing sprite.\n");
    std::vector<Vert> v = Drawn();
    // Six vertices are the two triangles of one quad, so the failed draws added nothing to the
    // batch.
    ASSERT_EQ(v.size(), 6u);
    // The game's colour has red in its low byte, so 0x0000FF becomes red in the vertex's
    // 0xAARRGGBB. The alpha 0.5 * 255 = 127.5 is cut to 127, which is 0x7F.
    EXPECT_EQ(v[0].colour, 0x7FFF0000u);
    // The ship's origin is 8 pixels in, so its left edge is at 100 - 8 = 92.
    EXPECT_FLOAT_EQ(v[0].x, 92.0f);
}

}  // namespace
