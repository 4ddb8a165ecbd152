// The texture table and its records on the null device: power-of-two device
// sizes, textures made on demand, stages, reused slots, and the built-in
// images decoded through the installed decoder.
#include "gpu/GR_Texture.h"
#include "gpu/GR_BuiltinImages.h"

#include <gtest/gtest.h>

#include <cstring>

#include "NullDeviceScope.h"
#include "draw/Bitmap.h"
#include "draw/GR_TextureData.h"
#include "support/TexturePixel.h"

namespace {

// m_device is a member, so the null device is in place before SetUp runs and goes only after
// TearDown has ended. Textures can therefore be made in the body of a test and freed in TearDown
// while their device still exists.
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests compare ids with one another, such as second with first + 1, so each starts
        // from a reset table.
        GR_Texture_ResetTable();
        Texture_SetDecoder(Texture_DecodeImage);
    }
    void TearDown() override
    {
        // Freed here because the destructor of m_device takes the device away right after. The
        // on-demand switch and the decoder are global too and would otherwise carry over into the
        // next test.
        GR_Texture_FreeAll();
        Texture_SetOnDemand(false);
        Texture_SetDecoder(nullptr);
    }

    uint32_t DevicePixel(int id, int x, int y) { return TexturePixel(*m_device, id, x, y); }

    NullDeviceScope m_device;
};

TEST_F(TextureTest, DeviceSizesArePowersOfTwoOutsideTheOnDemandMode)
{
    // Sides round up to the next power of two, so 100 x 60 becomes 128 x 64, while 64 and 1 are
    // powers already and stay. On demand, or as a render target, the size asked for is kept.
    struct Case {
        int width, height;
        uint32_t flags;
        bool onDemand;
        int deviceWidth, deviceHeight;
    } cases[] = {
        {100, 60, 0, false, 128, 64},
        {64, 64, 0, false, 64, 64},
        {1, 3, 0, false, 1, 4},
        {9000, 10, 0, false, 8192, 16},  // not above the device's largest side
        {100, 60, 0, true, 100, 60},
        {100, 60, kTexture_RenderTarget, false, 100, 60},
    };
    for (const Case& c : cases) {
        Texture_SetOnDemand(c.onDemand);
        TextureRecord* record = Texture_CreateRecord(c.width, c.height, c.flags, kTextureFormatARGB8);
        ASSERT_NE(record, nullptr) << c.width << " x " << c.height;
        EXPECT_EQ(record->width, c.deviceWidth) << c.width << " x " << c.height;
        EXPECT_EQ(record->height, c.deviceHeight) << c.width << " x " << c.height;
        // Comparing the two flags checks both directions: a zero handle on demand, a real one
        // otherwise.
        EXPECT_EQ(record->texture == 0, c.onDemand) << "on demand the device texture waits for its first use";
        Texture_Free(record);
    }
}

TEST_F(TextureTest, OnDemandTexturesAreMadeOnFirstUseAndFlushed)
{
    Texture_SetOnDemand(true);
    // Row by row, three to a row: pixel (2, 1) is entry 5, alpha 255, and pixel (1, 0) is entry 1,
    // alpha 50 or 0x32. The colour is white in both.
    const uint8_t alpha[6] = {0, 50, 100, 150, 200, 255};
    const int id = GR_Texture_CreateFromAlpha(3, 2, alpha);
    TextureRecord* record = GR_Texture_Get(id);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->texture, 0u);
    GR_Texture_Preload(id);
    ASSERT_NE(record->texture, 0u);
    EXPECT_EQ(DevicePixel(id, 2, 1), 0xFFFFFFFFu);
    EXPECT_EQ(DevicePixel(id, 1, 0), 0x32FFFFFFu);
    // A flush drops the device texture but leaves the record in the table, so the same pointer and
    // id serve for the remake below.
    Texture_FlushAll();
    EXPECT_EQ(record->texture, 0u);
    Texture_SetStage(0, record);
    EXPECT_EQ(DevicePixel(id, 1, 0), 0x32FFFFFFu) << "remade from the record's own pixels";
}

TEST_F(TextureTest, StagesBelowEightAndOnlyRealChanges)
{
    TextureRecord* a = Texture_CreateRecord(4, 4, 0, kTextureFormatARGB8);
    TextureRecord* b = Texture_CreateRecord(4, 4, 0, kTextureFormatARGB8);
    // Cleared after the two textures are made, so the count below covers just the refused stages 8
    // and -1.
    m_device->log.clear();
    Texture_SetStage(8, a);
    Texture_SetStage(-1, a);
    EXPECT_EQ(m_device->CountCalls("SetTexture"), 0);
    Texture_SetStage(7, a);
    EXPECT_EQ(m_device->stages[7], a->texture);

    // Three calls but two changes: a is set, a again is skipped, then b replaces it.
    Texture_ResetChangeCount();
    Texture_SetStage(0, a);
    Texture_SetStage(0, a);
    Texture_SetStage(0, b);
    EXPECT_EQ(Texture_ChangeCount(), 2);
    // A null record empties the stage, which the device sees as handle 0.
    Texture_SetStage(0, nullptr);
    EXPECT_EQ(m_device->stages[0], 0u);
    Texture_Free(a);
    Texture_Free(b);
}

TEST_F(TextureTest, FreedSlotsAreReusedAndInvalidIdsAnswerSafely)
{
    // Sixteen bytes for 2 x 2 pixels of four bytes each. Pixel (1, 1) is the last entry, 4.
    const uint32_t pixels[4] = {1, 2, 3, 4};
    const int first = GR_Texture_CreateFromData(2, 2, pixels, sizeof pixels);
    const int second = GR_Texture_CreateFromData(2, 2, pixels, sizeof pixels);
    ASSERT_EQ(second, first + 1);
    EXPECT_EQ(DevicePixel(second, 1, 1), 4u);
    GR_Texture_Free(first);
    EXPECT_FALSE(GR_Texture_Exists(first));
    EXPECT_EQ(GR_Texture_Get(first), nullptr);
    // The width is the used share of the device texture, not a pixel count. An id without a
    // texture answers 1, the full share.
    EXPECT_EQ(GR_Texture_GetWidth(first), 1.0f);
    // The freed slot is taken before a new one is added, although the slot after it is still in
    // use.
    EXPECT_EQ(GR_Texture_CreateFromData(2, 2, pixels, sizeof pixels), first);
    for (int id : {-1, 9999}) {
        EXPECT_FALSE(GR_Texture_Exists(id));
        GR_Texture_Free(id);
    }
    // Both earlier slots are taken again, so the next id is first + 2. Freeing -1 and 9999 has
    // changed nothing in that order.
    EXPECT_EQ(GR_Texture_CreateRenderTarget(30, 20, true, false, 0, true), first + 2);
    EXPECT_TRUE(GR_Texture_Get(first + 2)->renderTarget);

    CBitmap32 bitmap;
    bitmap.valid = true;
    bitmap.width = 3;
    bitmap.height = 1;
    bitmap.pixels = {0xFF000001u, 0xFF000002u, 0xFF000003u};
    const int fromBitmap = GR_Texture_CreateFromBitmap(&bitmap);
    EXPECT_EQ(DevicePixel(fromBitmap, 2, 0), 0xFF000003u);
    // Three pixels wide on a device texture rounded up to four, so three quarters of it are used.
    EXPECT_FLOAT_EQ(GR_Texture_GetWidth(fromBitmap), 3.0f / 4.0f);
    EXPECT_EQ(GR_Texture_CreateFromBitmap(nullptr), -1);
}

TEST_F(TextureTest, BuiltinImagesDecodeAtTheirSizes)
{
    const uint8_t* table = BuiltinImages_Table();
    BuiltinImages_Register(table);
    ASSERT_EQ(BuiltinImages_Count(), kBuiltinImageCount);
    uint32_t firstOffset;
    // Copied out byte by byte, since a pointer into a byte table promises no alignment for a
    // 32-bit read.
    std::memcpy(&firstOffset, table + 8, 4);
    EXPECT_EQ(firstOffset, 256u);
    EXPECT_TRUE(BuiltinImages_Contains(table + 300));
    EXPECT_FALSE(BuiltinImages_Contains(table - 1));

    struct Case {
        int index, width, height;
    } cases[] = {{0, 64, 64}, {2, 64, 64}, {14, 64, 64}, {15, 256, 128}, {16, 1024, 1024}, {17, 2048, 2048}};
    for (const Case& c : cases) {
        TextureRecord* record = Texture_CreateBuiltin(c.index);
        ASSERT_NE(record, nullptr) << c.index;
        EXPECT_EQ(record->width, c.width) << c.index;
        EXPECT_EQ(record->height, c.height) << c.index;
        EXPECT_TRUE(BuiltinImages_Contains(record->imageData)) << c.index;
        if (c.index == 2) {
            // The disk: opaque white in the middle, clear in the corner, on
            // the device, the only place the decoded pixels are kept.
            EXPECT_TRUE(record->pixels.empty());
            // A reference into the device's own store, read while the record still holds its
            // texture and before Texture_Free below.
            const std::vector<uint32_t>& pixels = m_device->textures[record->texture].pixels;
            ASSERT_EQ(pixels.size(), 64u * 64u);
            EXPECT_EQ(pixels[32 * 64 + 32], 0xFFFFFFFFu);
            EXPECT_EQ(pixels[0] >> 24, 0u);
        }
        Texture_Free(record);
    }
    // Indices run from 0, so the count itself is the first one past the end.
    EXPECT_EQ(Texture_CreateBuiltin(kBuiltinImageCount), nullptr);
}

}  // namespace
