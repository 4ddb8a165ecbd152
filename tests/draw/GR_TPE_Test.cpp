/*
 * Checks how texture page entries and whole textures become vertices, using a device that records
 * its draw calls instead of showing them. A drawing call puts vertices into a batch, GR_FlushBatch
 * sends them to the device, and the tests then compare positions, texture coordinates and colours
 * in the record. A test therefore has to flush before it looks, and clear the recorded draws
 * before it starts another case. The corner id switch and the view area are global state: the
 * fixture turns the ids off around each test, and tests that tile over the view set the area
 * themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../gpu/NullDeviceScope.h"
#include "draw/Draw_State.h"
#include "draw/GR_TPE.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_Texture.h"
#include "support/DrawnVertices.h"
#include "support/ErrorCapture.h"

namespace {

// Has to match the recorded vertex byte for byte, 24 bytes in this order, because the raw draw
// data is copied straight into it.
struct Vert {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

struct Corner {
    float x, y;
};

// A 64 x 64 page and the entry of a 16 x 16 image trimmed to 10 x 12 at
// (3, 4), stored at (20, 8) on the page.
class PageEntry : public testing::Test {
protected:
    void SetUp() override
    {
        std::vector<uint32_t> pixels(64 * 64, 0xFFFFFFFF);
        page = GR_Texture_CreateFromData(64, 64, pixels.data(), pixels.size() * 4);
        // A second page with the same pixels, there only so that a test can switch textures or
        // free one without touching the first.
        other = GR_Texture_CreateFromData(64, 64, pixels.data(), pixels.size() * 4);
        ASSERT_GE(page, 0);
        // The stored image covers 20 to 30 across and 8 to 20 down on the page, so its texture
        // coordinates run from 20/64 to 30/64 and from 8/64 to 20/64. Those are the numbers the
        // tests expect.
        entry = {20, 8, 10, 12, 3, 4, 10, 12, 16, 16, int16_t(page)};
        GR_SetCornerIds(false);
        device->draws.clear();
    }
    void TearDown() override
    {
        GR_SetCornerIds(false);
        // Whatever is still queued is flushed before the batch and the textures are freed.
        GR_FlushBatch();
        GR_Batch_FreeAll();
        GR_Texture_FreeAll();
    }

    // Everything drawn so far, in order.
    std::vector<Vert> Drawn()
    {
        GR_FlushBatch();
        return DrawnVertices<Vert>(*device);
    }

    NullDeviceScope device;
    int page = -1;
    int other = -1;
    TPE entry{};
};

// The tolerance takes in the rounding of sine and cosine, yet is finer than the 0.004 by which a
// turn of 0.0005 would shift a corner 8 pixels from the origin.
void ExpectAt(const Vert& v, Corner c, const char* what, int index)
{
    EXPECT_NEAR(v.x, c.x, 1e-3f) << what << " vertex " << index;
    EXPECT_NEAR(v.y, c.y, 1e-3f) << what << " vertex " << index;
}

// With origin (8, 8) the stored image starts at (3 - 8, 4 - 8) = (-5, -4) from the draw position
// and ends at (5, 8), which at (100, 50) gives 95 to 105 and 46 to 58. Scale and turn act on these
// offsets: doubled, the left edge is 100 - 10 = 90; a quarter turn takes (x, y) to (y, -x), so the
// top-left corner lands at (96, 55).
TEST_F(PageEntry, ExtendedDrawingPlacesTheTrimmedImageAroundTheOrigin)
{
    const float quarter = 3.1415927f / 2.0f;
    struct Case {
        const char* name;
        float xscale, yscale, angle;
        Corner tl, tr, br, bl;
    } cases[] = {
        {"origin (8, 8), scale 1", 1, 1, 0, {95, 46}, {105, 46}, {105, 58}, {95, 58}},
        {"mirrored", -1, 1, 0, {105, 46}, {95, 46}, {95, 58}, {105, 58}},
        {"scale 2", 2, 2, 0, {90, 42}, {110, 42}, {110, 66}, {90, 66}},
        {"quarter turn", 1, 1, quarter, {96, 55}, {96, 45}, {108, 45}, {108, 55}},
        {"angle below the threshold", 1, 1, 0.0005f, {95, 46}, {105, 46}, {105, 58}, {95, 58}},
    };
    for (const Case& c : cases) {
        device->draws.clear();
        ASSERT_TRUE(GR_TPE_DrawExt(&entry, 8, 8, 100, 50, c.xscale, c.yscale, c.angle, 0xFFFFFF, 1.0f)) << c.name;
        std::vector<Vert> v = Drawn();
        ASSERT_EQ(v.size(), 6u) << c.name;
        // Triangles top-left, top-right, bottom-right and bottom-right, bottom-left, top-left.
        const Corner order[6] = {c.tl, c.tr, c.br, c.br, c.bl, c.tl};
        for (int i = 0; i < 6; ++i) ExpectAt(v[size_t(i)], order[i], c.name, i);
        EXPECT_FLOAT_EQ(v[0].u, 20.0f / 64) << c.name;
        EXPECT_FLOAT_EQ(v[0].v, 8.0f / 64) << c.name;
        EXPECT_FLOAT_EQ(v[2].u, 30.0f / 64) << c.name;
        EXPECT_FLOAT_EQ(v[2].v, 20.0f / 64) << c.name;
        EXPECT_EQ(device->draws[0].primitive, kGR_TriangleList) << c.name;
    }
    // The plain drawing puts the stored image at its target offset.
    device->draws.clear();
    // The drawing itself turns the empty width into 1 and writes that back into the entry. The
    // right edge is then 10 + 3 + 1 = 14.
    entry.CropWidth = 0;
    ASSERT_TRUE(GR_TPE_Draw(&entry, 10, 20));
    std::vector<Vert> v = Drawn();
    ExpectAt(v[0], {13, 24}, "plain", 0);
    ExpectAt(v[2], {14, 36}, "plain, an empty target width made 1", 2);
    EXPECT_EQ(entry.CropWidth, 1);
}

TEST_F(PageEntry, GeneralDrawingTurnsWhereTheExtendedOneDoesNot)
{
    // The part asked for is exactly the stored image, offset (3, 4) and size 10 x 12, so its
    // top-left corner falls on the draw position itself. The angle is the one the extended drawing
    // leaves unturned; here it lifts the top-right corner by 10 * 0.0005 = 0.005.
    ASSERT_TRUE(GR_TPE_DrawGeneral(&entry, 3, 4, 10, 12, 100, 50, 1, 1, 0.0005f, 0xFF, 0xFF00, 0xFF0000, 0,
                                   0.5f));
    std::vector<Vert> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    ExpectAt(v[0], {100, 50}, "top-left", 0);
    EXPECT_LT(v[1].y, 50.0f - 0.004f) << "the top-right corner is turned";
    // Corner colours with red and blue swapped under the rounded alpha 128.
    EXPECT_EQ(v[0].colour, 0x80FF0000u);
    EXPECT_EQ(v[1].colour, 0x8000FF00u);
    EXPECT_EQ(v[2].colour, 0x800000FFu);
    // Index 4 is the bottom-left corner, which takes the fourth colour.
    EXPECT_EQ(v[4].colour, 0x80000000u);
}

// Parts are given in coordinates of the untrimmed 16 x 16 image, in which the stored pixels lie
// from 3 to 13 across and from 4 to 16 down. The first case asks for 0 to 8 and keeps 3 to 8: five
// pixels, 10 wide at scale 2, from 106 to 116. The third asks for 10 to 30 and keeps three pixels.
TEST_F(PageEntry, PartDrawingClipsToTheStoredImage)
{
    struct Case {
        const char* name;
        float left, top, width, height, xscale;
        size_t vertices;
        Corner tl, tr, bl;
        float leftU, rightU, topV;
    } cases[] = {
        // Starts 3 pixels into the trimmed margin: moved right by 3 × scale 2.
        {"in the left margin", 0, 4, 8, 4, 2, 6, {106, 50}, {116, 50}, {106, 54}, 20.0f / 64, 25.0f / 64, 8.0f / 64},
        {"inside", 5, 6, 4, 4, 1, 6, {100, 50}, {104, 50}, {100, 54}, 22.0f / 64, 26.0f / 64, 10.0f / 64},
        {"cut at the right edge", 10, 4, 20, 2, 1, 6, {100, 50}, {103, 50}, {100, 52}, 27.0f / 64, 30.0f / 64, 8.0f / 64},
        {"past the image", 20, 4, 4, 4, 1, 0, {}, {}, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        device->draws.clear();
        // A part wholly outside the stored pixels still answers true; it just adds no vertices.
        EXPECT_TRUE(GR_TPE_DrawPart(&entry, c.left, c.top, c.width, c.height, 100, 50, c.xscale, 1, 0, 0xFFFFFF, 1))
            << c.name;
        std::vector<Vert> v = Drawn();
        ASSERT_EQ(v.size(), c.vertices) << c.name;
        if (c.vertices == 0) continue;
        // Top-left, top-right, bottom-left, top-right, bottom-right, bottom-left.
        ExpectAt(v[0], c.tl, c.name, 0);
        ExpectAt(v[1], c.tr, c.name, 1);
        ExpectAt(v[2], c.bl, c.name, 2);
        ExpectAt(v[3], c.tr, c.name, 3);
        ExpectAt(v[5], c.bl, c.name, 5);
        EXPECT_FLOAT_EQ(v[0].u, c.leftU) << c.name;
        EXPECT_FLOAT_EQ(v[1].u, c.rightU) << c.name;
        EXPECT_FLOAT_EQ(v[0].v, c.topV) << c.name;
    }
}

TEST_F(PageEntry, TiledDrawingCoversTheViewArea)
{
    GR_SetViewArea(0, 0, 100, 100, 0);
    // The expected numbers are worked out from the area as it is read back, not from the arguments
    // given to the setter.
    const GR_IntRect view = GR_GetViewArea();

    // A scale of 0, no number or an infinite one in either direction draws nothing.
    EXPECT_FALSE(GR_TPE_DrawTiled(&entry, 0, 0, 5, 5, 0, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    EXPECT_FALSE(GR_TPE_DrawTiled(&entry, 0, 0, 5, 5, 1, 0, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    for (float scale : {NAN, INFINITY}) {
        EXPECT_FALSE(GR_TPE_DrawTiled(&entry, 0, 0, 5, 5, scale, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1)) << scale;
        EXPECT_FALSE(GR_TPE_DrawTiled(&entry, 0, 0, 5, 5, 1, scale, true, true, 0, 0, 0, 0, 0xFFFFFF, 1)) << scale;
    }
    EXPECT_TRUE(Drawn().empty());

    // Untiled: the extended drawing with the origin.
    ASSERT_TRUE(GR_TPE_DrawTiled(&entry, 8, 8, 100, 50, 1, 1, false, false, 0, 0, 0, 0, 0xFFFFFF, 1));
    std::vector<Vert> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    ExpectAt(v[0], {95, 46}, "untiled", 0);

    // Both ways over the view, the origin not applied; bottom-left first.
    device->draws.clear();
    GR_SetCornerIds(true);
    ASSERT_TRUE(GR_TPE_DrawTiled(&entry, 8, 8, 5, 5, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    // The first tile starts one tile before the phase of the position: for a view that begins at
    // 0, that is 5 - 16 = -11.
    const float start = float(view.left) + std::fmod(5.0f - float(view.left), 16.0f) - 16.0f;
    // Rounds the view width up to whole tiles and adds two. A width of 100 gives 115 / 16 + 2 =
    // 9.19, cut to 9 columns. The view is square, so the same number serves for the rows.
    const int columns = int(std::trunc((float(view.right - view.left) + 15.0f) / 16.0f + 2.0f));
    v = Drawn();
    ASSERT_EQ(v.size(), size_t(columns * columns * 6));
    ExpectAt(v[0], {start + 3, start + 4 + 12}, "first tile, bottom-left", 0);
    ExpectAt(v[1], {start + 3, start + 4}, "first tile, top-left", 1);
    // The second tile lies to the right of the first, so tiles are made row by row.
    ExpectAt(v[6], {start + 16 + 3, start + 4 + 12}, "second tile, bottom-left", 6);
    // Tiles number their corners from the bottom-left.
    const uint32_t ids[] = {v[0].colour & 0x10001, v[1].colour & 0x10001, v[2].colour & 0x10001,
                            v[4].colour & 0x10001};
    EXPECT_EQ(ids[0], 0u);
    EXPECT_EQ(ids[1], 1u);
    EXPECT_EQ(ids[2], 0x10000u);
    EXPECT_EQ(ids[3], 0x10001u);
}

// At a scale of 1/16 the 16-pixel image makes tiles of one pixel, so a 300 x 300 view takes 302 x
// 302 tiles, or 547224 vertices.
TEST_F(PageEntry, ManyTilesAreSplitIntoBatchSizedRequests)
{
    GR_SetViewArea(0, 0, 300, 300, 0);
    const GR_IntRect view = GR_GetViewArea();
    ASSERT_TRUE(GR_TPE_DrawTiled(&entry, 0, 0, 0, 0, 1.0f / 16, 1.0f / 16, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    GR_FlushBatch();
    const int columns = int(std::trunc(float(view.right - view.left) / 1.0f + 2.0f));
    const int rows = int(std::trunc(float(view.bottom - view.top) / 1.0f + 2.0f));
    size_t vertices = 0;
    for (const CNullDevice::DrawRecord& draw : device->draws) vertices += size_t(draw.vertexCount);
    // Makes sure the request really is larger than one batch; otherwise the sum below would prove
    // nothing about splitting.
    EXPECT_GT(size_t(columns) * size_t(rows) * 6, size_t(GR_MaxBatchVertices()));
    EXPECT_EQ(vertices, size_t(columns) * size_t(rows) * 6);
}

// Bit 0 of the corner number goes into the lowest bit of blue and bit 1 into the lowest bit of
// red. On white, corner 0 clears both and gives 0xFFFEFFFE, corner 1 gives 0xFFFEFFFF and corner 2
// gives 0xFFFFFFFE.
TEST_F(PageEntry, CornerIdsMarkTheLowestBitsOfBlueAndRed)
{
    GR_SetCornerIds(true);
    ASSERT_TRUE(GR_TPE_DrawExt(&entry, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    std::vector<Vert> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    // Top-left 0, top-right 1, bottom-right 2, bottom-left 3.
    const uint32_t expected[6] = {0xFFFEFFFE, 0xFFFEFFFF, 0xFFFFFFFE, 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFEFFFE};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v[size_t(i)].colour, expected[i]) << "vertex " << i;
}

TEST_F(PageEntry, RunsOfOnePageJoinOneDrawCall)
{
    // A separate copy on the same page, which shows that it is the page and not the entry that
    // lets two drawings join.
    TPE second = entry;
    TPE elsewhere = entry;
    elsewhere.tp = int16_t(other);
    ASSERT_TRUE(GR_TPE_DrawExt(&entry, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    ASSERT_TRUE(GR_TPE_DrawExt(&second, 0, 0, 40, 0, 1, 1, 0, 0xFFFFFF, 1));
    GR_FlushBatch();
    ASSERT_EQ(device->draws.size(), 1u);
    EXPECT_EQ(device->draws[0].vertexCount, 12);

    device->draws.clear();
    ASSERT_TRUE(GR_TPE_DrawExt(&entry, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    ASSERT_TRUE(GR_TPE_DrawExt(&elsewhere, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    // This drawing shares its page with the first one, but the other page lies between them. Order
    // is kept, so it needs a third draw call.
    ASSERT_TRUE(GR_TPE_DrawExt(&second, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    GR_FlushBatch();
    EXPECT_EQ(device->draws.size(), 3u);
}

TEST_F(PageEntry, WithoutALiveTextureNothingIsDrawn)
{
    TPE orphan = entry;
    orphan.tp = 999;
    EXPECT_FALSE(GR_TPE_DrawExt(nullptr, 0, 0, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_FALSE(GR_TPE_DrawExt(&orphan, 0, 0, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_FALSE(GR_TPE_Draw(&orphan, 0, 0));
    EXPECT_FALSE(GR_TPE_DrawPart(&orphan, 0, 0, 4, 4, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_FALSE(GR_TPE_DrawPos(&orphan, 0, 0, 1, 0, 1, 1, 0, 1, 0, 1));
    EXPECT_FALSE(GR_Texture_Draw(-1, 0, 0));
    EXPECT_FALSE(GR_Texture_DrawExt(999, 0, 0, 0, 0, 1, 1, 0, 0, 1));
    // The index was good until now, so this checks that a freed texture is refused like an index
    // that never had one.
    GR_Texture_Free(other);
    orphan.tp = int16_t(other);
    EXPECT_FALSE(GR_TPE_DrawExt(&orphan, 0, 0, 0, 0, 1, 1, 0, 0, 1)) << "a freed slot";
    EXPECT_TRUE(Drawn().empty());
}

// Alpha is clamped to 0 to 1 and then cut, not rounded: 0.5 gives 127, or 0x7F. The drawings
// tested above and below round it to 0x80 instead.
TEST(ColourToARGB, SwapsRedAndBlueUnderTheClampedAlpha)
{
    struct Case {
        uint32_t colour;
        float alpha;
        uint32_t expected;
    } cases[] = {
        {0x0000FF, 0.5f, 0x7FFF0000},
        {0x0000FF, 1.2f, 0xFFFF0000},
        {0x0000FF, -0.1f, 0x00FF0000},
        {0x123456, 1.0f, 0xFF563412},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GR_ColourToARGB(c.colour, c.alpha), c.expected) << std::hex << c.colour << " " << c.alpha;
}

TEST_F(PageEntry, WholeTexturesDrawAndTileFromTheirImage)
{
    std::vector<uint32_t> pixels(16 * 16, 0xFFFFFFFF);
    const int image = GR_Texture_CreateFromData(16, 16, pixels.data(), pixels.size() * 4);
    // The origin is scaled too: 100 - 8 * 2 = 84 on the left, and 84 + 16 * 2 = 116 on the right.
    ASSERT_TRUE(GR_Texture_DrawExt(image, 8, 8, 100, 50, 2, 1, 0, 0xFFFFFF, 1));
    std::vector<Vert> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    ExpectAt(v[0], {84, 42}, "extended", 0);
    ExpectAt(v[2], {116, 58}, "extended", 2);
    EXPECT_FLOAT_EQ(v[2].u, 1.0f);

    // 16-pixel tiles over a 40 x 40 area from x = y = 5: starts at -11, 5, 21, 37.
    device->draws.clear();
    ASSERT_TRUE(GR_Texture_DrawTiled(image, 0, 0, 5, 5, 1, 1, true, true, 0, 0, 40, 40, 0xFF, 0.5f));
    GR_FlushBatch();
    // Four starts each way make 16 tiles, each sent as a fan of its own, unlike the page entries'
    // triangle lists.
    ASSERT_EQ(device->draws.size(), 16u) << "fans never join";
    EXPECT_EQ(device->draws[0].primitive, kGR_TriangleFan);
    EXPECT_EQ(device->draws[0].vertexCount, 4);
    Vert first;
    std::memcpy(&first, device->draws[0].vertices.data(), sizeof(first));
    ExpectAt(first, {-11, -11}, "first tile", 0);
    EXPECT_EQ(first.colour, 0x80FF0000u);
}

// A far tiled position draws the tiles its near equivalent (the same phase
// within a tile) does, found at once; a far or broken scale never halts.
TEST_F(PageEntry, FarTiledPositionsDrawWhatTheNearPhaseDoes)
{
    std::vector<uint32_t> pixels(16 * 16, 0xFFFFFFFF);
    const int image = GR_Texture_CreateFromData(16, 16, pixels.data(), pixels.size() * 4);
    // The top-left corner of each tile drawn over a 40 x 40 area.
    auto tiles = [&](float x, float y, float xscale, bool tileV) {
        device->draws.clear();
        // The answer is expected to be true even for a scale that draws nothing, where
        // GR_TPE_DrawTiled answers false.
        EXPECT_TRUE(GR_Texture_DrawTiled(image, 0, 0, x, y, xscale, 1, true, tileV, 0, 0, 40, 40, 0xFF, 1));
        GR_FlushBatch();
        std::vector<Corner> corners;
        for (const auto& draw : device->draws) {
            Vert first;
            std::memcpy(&first, draw.vertices.data(), sizeof(first));
            corners.push_back({first.x, first.y});
        }
        return corners;
    };
    const float inf = INFINITY, nan = NAN;
    // Besides plain huge values, these sit at the limits of a 32-bit integer and just past 2 to
    // the power 24, where floats can no longer hold every whole number. 16777220 is a multiple of
    // 16 plus 4, so it leaves phase 4.
    const float far[] = {1e20f, -1e20f, 3e9f, -3e9f, 2147483648.0f, -2147483648.0f, 16777220.0f, -16777220.0f,
                         inf, -inf, nan};
    for (float at : far) {
        // Positions that are not finite are expected to act like 0. The remainder keeps its sign,
        // so -16777220 gives -4.
        const float near = std::isfinite(at) ? float(std::fmod(double(at), 16.0)) : 0.0f;
        const std::vector<Corner> got = tiles(at, at, 1, true), want = tiles(near, near, 1, true);
        ASSERT_EQ(got.size(), want.size()) << at;
        // Phase 4 starts tiles at -12, 4, 20 and 36, four each way. Phase 0 starts them at 0, 16
        // and 32, and phase -4 at -4, 12 and 28, three each way.
        ASSERT_EQ(got.size(), near > 0.0f ? 16u : 9u) << at;  // phase 4: from -12, else from 0 or -4
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x, want[i].x) << at << " tile " << i;
            EXPECT_EQ(got[i].y, want[i].y) << at << " tile " << i;
        }
        // Untiled down, the one row lies where it is put.
        const std::vector<Corner> row = tiles(5, at, 1, false);
        ASSERT_EQ(row.size(), 4u) << at;
        if (std::isfinite(at)) {
            EXPECT_EQ(row[0].y, at);
        }
    }
    struct Case {
        float xscale;
        size_t tiles;  // rows of 4: the huge tile reaching the area and the next
    } scales[] = {{1e20f, 8}, {3e9f, 8}, {-1e20f, 0}, {inf, 0}, {nan, 0}, {1.0f / 32, 0}};
    for (const Case& c : scales) {
        const std::vector<Corner> got = tiles(5, 5, c.xscale, true);
        EXPECT_EQ(got.size(), c.tiles) << c.xscale;
        if (c.tiles > 0) {
            // The first huge tile has to begin at or before the left edge, or part of the area
            // would stay bare.
            EXPECT_LE(got[0].x, 0.0f) << c.xscale;
        }
    }
}

// Both tiled routines make at most kTiledMaxTiles tiles: one more (97 x 257 x
// 673, tiles of one pixel) is the fatal error with the count and no tile, and
// the routine answers true, the image being sound. With no builtin running the
// line names the room's background, which the room draws.
TEST_F(PageEntry, TiledDrawingPastItsTileCountIsRefusedWithALine)
{
    ErrorCapture errors;
    std::vector<uint32_t> pixels(16 * 16, 0xFFFFFFFF);
    const int image = GR_Texture_CreateFromData(16, 16, pixels.data(), pixels.size() * 4);
    const std::string line = "room background :: Illegal size 24929 x 673 tiles (at most 16777216)";
    // Confirms that 24929 x 673 = 16777217 is exactly one tile more than the limit, so the
    // refusals below test the boundary itself.
    ASSERT_EQ(int64_t(24929) * 673, kTiledMaxTiles + 1);

    // The entry tiles over the view, two tiles past its sides.
    GR_SetViewArea(0, 0, 24927, 671, 0);
    EXPECT_TRUE(GR_TPE_DrawTiled(&entry, 0, 0, 0, 0, 1.0f / 16, 1.0f / 16, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    EXPECT_TRUE(Drawn().empty());
    EXPECT_NE(g_ErrorExitCode, 0);
    EXPECT_NE(errors.Take().find(line), std::string::npos);
    // The whole texture tiles over the area it is given.
    EXPECT_TRUE(GR_Texture_DrawTiled(image, 0, 0, 0, 0, 1.0f / 16, 1.0f / 16, true, true, 0, 0, 24929, 673, 0xFF, 1));
    EXPECT_TRUE(Drawn().empty());
    EXPECT_NE(g_ErrorExitCode, 0);
    EXPECT_NE(errors.Take().find(line), std::string::npos);

    // One way only, the other untiled: its one row counts.
    GR_SetViewArea(0, 0, 3e7f, 100, 0);
    EXPECT_TRUE(GR_TPE_DrawTiled(&entry, 0, 0, 0, 0, 1.0f / 16, 1, true, false, 0, 0, 0, 0, 0xFFFFFF, 1));
    EXPECT_TRUE(Drawn().empty());
    std::string text = errors.Take();
    // The text is matched only as far as 3000000, which leaves the last digit of the eight-digit
    // column count open.
    EXPECT_NE(text.find("room background :: Illegal size 3000000"), std::string::npos) << text;
    EXPECT_NE(text.find(" x 1 tiles"), std::string::npos) << text;
    EXPECT_TRUE(
        GR_Texture_DrawTiled(image, 0, 0, 0, 0, 1.0f / 16, 1.0f / 16, false, true, 0, 0, 1e9f, 1e9f, 0xFF, 1));
    EXPECT_TRUE(Drawn().empty());
    text = errors.Take();
    EXPECT_NE(text.find("room background :: Illegal size 1 x 1000000000 tiles"), std::string::npos) << text;

    // Within the count, the same area is drawn whole.
    device->draws.clear();
    // 200 x 10 one-pixel tiles are far below the limit and give one draw each, which also shows
    // that the earlier refusals do not block later drawing.
    EXPECT_TRUE(GR_Texture_DrawTiled(image, 0, 0, 0, 0, 1.0f / 16, 1.0f / 16, true, true, 0, 0, 200, 10, 0xFF, 1));
    GR_FlushBatch();
    EXPECT_EQ(device->draws.size(), 2000u);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

}  // namespace
