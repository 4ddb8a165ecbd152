// The game data's texture pages on the null device: raw 32- and 16-bit pages
// and PNG pages decoded into the record's own pixels with their entries
// patched (whichever of the two chunks comes first), pages whose sizes the
// bytes do not hold refused, the newer layout's mip count, the embedded
// images, PNG pages made on first use a band of rows at a time, and the
// packer's pages read without the zlib stream's check.
#include "draw/Texture_Pages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../gpu/NullDeviceScope.h"
#include "draw/GR_TPE.h"
#include "draw/GR_TextureData.h"
#include "draw/Image_File.h"
#include "foundation/ByteReader.h"
#include "gpu/GR_Texture.h"
#include "shell/GameData_Header.h"
#include "support/CaptureConsole.h"
#include "support/FormWriter.h"
#include "support/PNGStreamCheck.h"
#include "support/TempFolder.h"
#include "support/TexturePixel.h"

namespace {

class TexturePagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GR_Texture_ResetTable();
        Texture_SetDecoder(Texture_DecodeImage);
        Texture_SetBandDecoder(Texture_DecodeImageBands);
    }
    void TearDown() override
    {
        GR_Texture_FreeAll();
        Texture_SetPageEntryChunk(nullptr, 0);
        Texture_SetDecoder(nullptr);
        Texture_SetBandDecoder(nullptr);
        Texture_SetOnDemand(false);
        g_GameDataHeader.newerRuntimeModel = false;
    }

    // A chunk's body in the finished data, as the loader hands it over.
    static ByteReader BodyOf(std::vector<uint8_t>& data, const FormWriter& form, const FormChunk& chunk)
    {
        const size_t start = form.DataOffset(chunk.At(0));
        return ByteReader(data.data(), data.size(), "data").Window(start, chunk.data.size(), "chunk");
    }
    bool LoadTXTR(std::vector<uint8_t>& data, const FormWriter& form, const FormChunk& txtr)
    {
        ByteReader body = BodyOf(data, form, txtr);
        return Texture_LoadTXTR(body);
    }

    uint32_t DevicePixel(int id, int x, int y) { return TexturePixel(*m_device, id, x, y); }

    NullDeviceScope m_device;
};

std::vector<uint8_t> PngBytes(int width, int height, const std::vector<uint8_t>& rgba)
{
    TempFolder folder("texture_png");
    const std::string path = folder.Join("page.png");
    EXPECT_TRUE(Image_WritePNG(path, rgba.data(), width, height));
    const std::string bytes = TempFolder::Read(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST_F(TexturePagesTest, TXTRPagesBecomeTexturesAndPatchTheirEntries)
{
    // 100 x 60 raw 32-bit, red first in the data: the first pixel is a
    // half-transparent orange.
    std::vector<uint8_t> raw32(100 * 60 * 4, 0);
    const uint8_t orange[4] = {0xFF, 0x80, 0x10, 0x7F};
    std::memcpy(raw32.data(), orange, 4);
    // 2 x 1 raw 16-bit: fields alpha, red, green, blue from the lowest bits.
    const std::vector<uint8_t> raw16 = {0x2F, 0x84, 0xF0, 0x00};
    // 3 x 2 PNG, its bottom-right pixel green.
    std::vector<uint8_t> rgba(3 * 2 * 4, 0xFF);
    const uint8_t green[4] = {0x00, 0xC0, 0x00, 0xFF};
    std::memcpy(&rgba[5 * 4], green, 4);

    FormWriter form;
    FormChunk& tpag = form.AddTPAG({{0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 2}, {0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 7}});
    FormChunk& txtr = form.AddTXTR({{0, 0, Form_RawImage(100, 60, 0, raw32)},
                                    {0, 0, Form_RawImage(2, 1, 1, raw16)},
                                    {0, 0, PngBytes(3, 2, rgba)},
                                    {0, 0, {}}});
    std::vector<uint8_t> data = form.Finish();
    const uint32_t tpagStart = form.DataOffset(tpag.At(0));
    Texture_SetPageEntryChunk(data.data() + tpagStart, tpag.data.size());

    ScopedConsoleCapture capture(g_pDebugConsole);
    ASSERT_TRUE(LoadTXTR(data, form, txtr));
    const std::vector<int> ids = Texture_PageIds();
    ASSERT_EQ(ids.size(), 4u);

    const TextureRecord* page0 = GR_Texture_Get(ids[0]);
    ASSERT_NE(page0, nullptr);
    EXPECT_EQ(page0->width, 128);
    EXPECT_EQ(page0->height, 64);
    EXPECT_FLOAT_EQ(GR_Texture_GetWidth(ids[0]), 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(GR_Texture_GetHeight(ids[0]), 60.0f / 64.0f);
    EXPECT_EQ(GR_Texture_GetEntry(ids[0])->scaleU, 1.0f / 128.0f);
    EXPECT_EQ(DevicePixel(ids[0], 0, 0), 0x7FFF8010u);
    EXPECT_EQ(std::memcmp(data.data() + form.DataOffset(txtr.At(0)) + 4 * 5 + 8 * 4 + 16, orange, 4), 0)
        << "the game data keeps its bytes; the record has the converted copy";

    EXPECT_EQ(GR_Texture_Get(ids[1])->format, kTextureFormatARGB4);
    EXPECT_EQ(DevicePixel(ids[1], 0, 0), 0xFF224488u);
    EXPECT_EQ(DevicePixel(ids[1], 1, 0), 0x00FF0000u);

    EXPECT_EQ(GR_Texture_GetEntry(ids[2])->imageWidth, 3);
    EXPECT_EQ(GR_Texture_Get(ids[2])->width, 4);
    EXPECT_EQ(DevicePixel(ids[2], 2, 1), 0xFF00C000u);

    ASSERT_TRUE(GR_Texture_Exists(ids[3]));
    EXPECT_EQ(GR_Texture_Get(ids[3])->texture, 0u) << "offset 0: an id whose record has no texture";

    // Entry 0 named page 2 and now holds its id; entry 1 named a page that
    // does not exist and stays.
    int16_t number;
    std::memcpy(&number, data.data() + form.DataOffset(tpag.At(4 + 2 * 4 + 20)), 2);
    EXPECT_EQ(number, ids[2]);
    std::memcpy(&number, data.data() + form.DataOffset(tpag.At(4 + 2 * 4 + 22 + 20)), 2);
    EXPECT_EQ(number, 7);
    EXPECT_NE(capture.Text().find("what!!!!\n"), std::string::npos);
}

TEST_F(TexturePagesTest, EntriesGetTheirPagesIdInEitherChunkOrder)
{
    // A texture made before the game's pages (as the runner's own are at
    // start-up) takes id 0, so a page's id differs from its number and an
    // entry left unpatched would draw with that texture.
    const uint32_t pixel = 0xFFFFFFFFu;
    const int first = GR_Texture_CreateFromData(1, 1, &pixel, sizeof pixel);
    for (const bool pagesFirst : {false, true}) {
        FormWriter form;
        std::vector<uint8_t> image = Form_RawImage(1, 1, 0, {1, 2, 3, 4});
        FormChunk* txtr = pagesFirst ? &form.AddTXTR({{0, 0, image}}) : nullptr;
        FormChunk& tpag = form.AddTPAG({{0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0}});
        if (!pagesFirst) txtr = &form.AddTXTR({{0, 0, image}});
        std::vector<uint8_t> data = form.Finish();
        // What the loader does as it starts a game, then the chunks in the file's order.
        Texture_SetPageEntryChunk(nullptr, 0);
        ByteReader entries = BodyOf(data, form, tpag);
        const bool entriesRead = pagesFirst || GR_TPE_LoadTPAG(entries);
        ASSERT_TRUE(entriesRead && LoadTXTR(data, form, *txtr));
        ASSERT_TRUE(!pagesFirst || GR_TPE_LoadTPAG(entries));

        const int page = Texture_PageIds().at(0);
        EXPECT_NE(page, first);
        int16_t number;
        std::memcpy(&number, data.data() + form.DataOffset(tpag.At(4 + 4 + 20)), 2);
        EXPECT_EQ(number, page) << (pagesFirst ? "TXTR before TPAG" : "TPAG before TXTR");
        GR_Texture_Free(page);
    }
}

TEST_F(TexturePagesTest, RawPagesLargerThanTheirBytesAreRefused)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
    } cases[] = {
        {"32-bit, one pixel short", Form_RawImage(8, 8, 0, std::vector<uint8_t>(8 * 8 * 4 - 4))},
        {"16-bit, two pixels short", Form_RawImage(8, 8, 1, std::vector<uint8_t>(8 * 8 * 2 - 4))},
        {"huge size", Form_RawImage(0x10000, 0x10000, 0, std::vector<uint8_t>(64))},
        {"unknown pixel format", Form_RawImage(2, 2, 2, std::vector<uint8_t>(16))},
    };
    for (const Case& c : cases) {
        // The bad page is the last thing in the data (its size keeps the
        // chunk aligned, so no padding follows), and a read past its pixels
        // leaves the data.
        FormWriter form;
        FormChunk& txtr = form.AddTXTR({{0, 0, c.image}});
        std::vector<uint8_t> data = form.Finish();
        ScopedConsoleCapture capture(g_pDebugConsole);
        ASSERT_TRUE(LoadTXTR(data, form, txtr)) << c.name;
        const int id = Texture_PageIds().at(0);
        EXPECT_EQ(GR_Texture_Get(id)->texture, 0u) << c.name;
        EXPECT_NE(capture.Text().find("RAW"), std::string::npos) << c.name;
    }
}

TEST_F(TexturePagesTest, NewerLayoutKeepsTheMipCountAndBrokenTablesFail)
{
    g_GameDataHeader.newerRuntimeModel = true;
    FormWriter form;
    FormChunk& txtr = form.AddTXTR({{1, 3, Form_RawImage(1, 1, 0, {1, 2, 3, 4})}}, true);
    std::vector<uint8_t> data = form.Finish();
    ASSERT_TRUE(LoadTXTR(data, form, txtr));
    const TextureRecord* record = GR_Texture_Get(Texture_PageIds().at(0));
    EXPECT_EQ(record->mipLevels, 3);
    EXPECT_TRUE(record->flags & kTexture_MipsFromData);

    FormWriter broken;
    FormChunk& bad = broken.Chunk("TXTR");
    bad.u32(2);
    bad.u32(0xFFFFFF00u);  // an entry outside the data
    std::vector<uint8_t> badData = broken.Finish();
    ScopedConsoleCapture capture(g_pDebugConsole);
    EXPECT_FALSE(LoadTXTR(badData, broken, bad));
}

TEST_F(TexturePagesTest, EmbeddedImagesAreFoundByNameOrPart)
{
    for (uint32_t version : {1u, 2u}) {
        FormWriter form;
        std::vector<FormLabel> entries;
        form.AddTPAG({FormPageEntry{}}, &entries);
        FormChunk& embi = form.Chunk("EMBI");
        embi.u32(version);
        embi.u32(2);
        embi.StringRef("shape_flare_big");
        embi.Ref(entries[0]);
        embi.StringRef("shape_flare");
        embi.u32(0);
        std::vector<uint8_t> data = form.Finish();
        ByteReader body = BodyOf(data, form, embi);
        ASSERT_TRUE(EmbeddedImage_Load(body));

        const EmbeddedImage* exact = EmbeddedImage_Find("shape_flare", false);
        const EmbeddedImage* part = EmbeddedImage_Find("flare", true);
        if (version != 1) {
            EXPECT_EQ(exact, nullptr) << "other versions are ignored";
            continue;
        }
        ASSERT_NE(exact, nullptr);
        EXPECT_EQ(exact->entry, nullptr) << "offset 0 stays none";
        ASSERT_NE(part, nullptr);
        EXPECT_STREQ(part->name, "shape_flare_big") << "the first name that contains the text";
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(part->entry), data.data() + form.DataOffset(entries[0]));
        EXPECT_EQ(EmbeddedImage_Find("flare", false), nullptr);
    }
    EmbeddedImage_Clear();
}

// A page as wide as the game's pages is larger than one band: it reaches the
// device in bands, each pixel where it belongs, and is never handed over whole.
// A page whose data ends part way leaves no texture behind and is not read
// again.
TEST_F(TexturePagesTest, OnDemandPNGPagesReachTheDeviceABandAtATime)
{
    Texture_SetOnDemand(true);
    constexpr int kWidth = 1024, kHeight = 600;
    // Noise, so that the compressed rows fill the file evenly.
    std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
    uint32_t seed = 7;
    for (uint8_t& byte : rgba) {
        seed = seed * 1664525u + 1013904223u;
        byte = uint8_t(seed >> 24);
    }
    auto expected = [&](int x, int y) {
        const uint8_t* p = &rgba[(size_t(y) * kWidth + x) * 4];
        return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    const std::vector<uint8_t> png = PngBytes(kWidth, kHeight, rgba);

    const int id = GR_Texture_CreateFromData(kWidth, kHeight, png.data(), png.size());
    ASSERT_GE(id, 0);
    TextureRecord* record = GR_Texture_Get(id);
    ASSERT_EQ(record->texture, 0u) << "made on first use";
    ASSERT_TRUE(SetupD3DTexture(record));
    int uploads = 0, rows = 0;
    for (const std::string& line : m_device->log) {
        int texture = 0, x = 0, y = 0, width = 0, height = 0;
        if (std::sscanf(line.c_str(), "UpdateTexture(%d, %d, %d, %d, %d)", &texture, &x, &y, &width, &height) != 5)
            continue;
        ++uploads;
        EXPECT_EQ(y, rows) << "bands in order, one after the other";
        EXPECT_LT(height, kHeight) << line;
        rows += height;
    }
    EXPECT_GT(uploads, 1);
    EXPECT_EQ(rows, kHeight);
    for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, 0}, {3, kHeight / 2 - 1}, {kWidth / 2, kHeight / 2},
                        {9, kHeight - 1}, {kWidth - 1, kHeight - 1}})
        EXPECT_EQ(DevicePixel(id, x, y), expected(x, y)) << x << ", " << y;

    std::vector<uint8_t> cut(png.begin(), png.begin() + std::ptrdiff_t(png.size() * 3 / 4));
    const int cutId = GR_Texture_CreateFromData(kWidth, kHeight, cut.data(), cut.size());
    ASSERT_GE(cutId, 0);
    TextureRecord* cutRecord = GR_Texture_Get(cutId);
    const size_t textures = m_device->textures.size();
    ScopedConsoleCapture capture(g_pDebugConsole);
    EXPECT_FALSE(SetupD3DTexture(cutRecord));
    EXPECT_EQ(cutRecord->texture, 0u);
    EXPECT_EQ(m_device->textures.size(), textures) << "the part-filled texture is destroyed";
    EXPECT_NE(capture.Text().find("libpng"), std::string::npos) << capture.Text();
    m_device->log.clear();
    EXPECT_FALSE(SetupD3DTexture(cutRecord));
    EXPECT_EQ(m_device->CountCalls("CreateTexture"), 0) << "a page that failed is not decoded again";
}

// The game's own pages that carry the packer's mark are read without the
// zlib stream's check, whole at once or a band at a time on first use; a page
// without the mark, or whose mark has a wrong CRC, keeps the check and is
// refused like a damaged file; every chunk's CRC is checked on every page.
TEST_F(TexturePagesTest, MarkedPagesOfTheGameSkipTheStreamCheck)
{
    constexpr int kWidth = 64, kHeight = 48;  // made whole at once: its texture is 64 x 64
    std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &rgba[(size_t(y) * kWidth + x) * 4];
            p[0] = uint8_t(x * 3);
            p[1] = uint8_t(y * 5);
            p[2] = 0x40;
            p[3] = 0xFF;
        }
    const std::vector<uint8_t> png = PngBytes(kWidth, kHeight, rgba);
    // A marked page with a byte of its image data changed: its chunk's CRC fails.
    std::vector<uint8_t> flipped = PNG_WithWrongStreamCheck(png, PackerMark::Sound);
    flipped[flipped.size() - 20] ^= 0x55;
    for (const bool onDemand : {false, true}) {
        Texture_SetOnDemand(onDemand);
        FormWriter form;
        FormChunk& txtr = form.AddTXTR({{0, 0, PNG_WithWrongStreamCheck(png, PackerMark::Sound)},
                                        {0, 0, PNG_WithWrongStreamCheck(png, PackerMark::None)},
                                        {0, 0, PNG_WithWrongStreamCheck(png, PackerMark::WrongCRC)},
                                        {0, 0, flipped}});
        std::vector<uint8_t> data = form.Finish();
        ScopedConsoleCapture capture(g_pDebugConsole);
        ASSERT_TRUE(LoadTXTR(data, form, txtr));
        const std::vector<int> ids = Texture_PageIds();
        ASSERT_EQ(ids.size(), 4u);
        for (int id : ids) SetupD3DTexture(GR_Texture_Get(id));
        const char* mode = onDemand ? "on first use" : "at once";
        ASSERT_TRUE(GR_Texture_HasImage(ids[0])) << mode << ": " << capture.Text();
        for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, 0}, {20, 30}, {kWidth - 1, kHeight - 1}})
            EXPECT_EQ(DevicePixel(ids[0], x, y), 0xFF000040u | uint32_t(x * 3) << 16 | uint32_t(y * 5) << 8)
                << mode << ": " << x << ", " << y;
        EXPECT_FALSE(GR_Texture_HasImage(ids[1])) << mode << ": unmarked";
        EXPECT_FALSE(GR_Texture_HasImage(ids[2])) << mode << ": a mark with a wrong CRC";
        EXPECT_FALSE(GR_Texture_HasImage(ids[3])) << mode << ": a chunk with a wrong CRC";
        EXPECT_NE(capture.Text().find("incorrect data check"), std::string::npos) << mode << ": " << capture.Text();
        GR_Texture_FreeAll();
    }
}

}  // namespace
