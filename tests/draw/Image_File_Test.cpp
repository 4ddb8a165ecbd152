#include <gtest/gtest.h>
#include <gif_lib.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "../gpu/NullDeviceScope.h"
#include "data/Save_Area.h"
#include "draw/Background_Class.h"
#include "draw/Background_Main.h"
#include "draw/Image_File.h"
#include "draw/Screen_Save.h"
#include "draw/Sprite_Main.h"
#include "foundation/MemoryManager.h"
#include "gpu/GR_Texture.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/FileRulesScope.h"
#include "support/PNGStreamCheck.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The file's pixels as 8-bit RGBA; empty when it is not such a PNG file.
std::vector<uint8_t> ReadPNG(const std::string& path, uint32_t& width, uint32_t& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    std::vector<uint8_t> pixels;
    if (image.format == PNG_FORMAT_RGBA) {
        pixels.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
    }
    png_image_free(&image);
    width = image.width;
    height = image.height;
    return pixels;
}

// Three by two pixels, every byte different, alpha included.
const std::vector<uint8_t> kPixels = {
    255, 0,  0,  255, 0,  200, 0,  128, 0,  0,  150, 0,
    10,  20, 30, 40,  50, 60,  70, 80,  90, 100, 110, 120,
};

class ImageFiles : public testing::Test {
protected:
    void SetUp() override { SaveArea_SetFolder(root + "/save"); }
    void TearDown() override
    {
        Screen_SetReadHook(nullptr);
        SaveArea_SetFolder("");
    }
    TempFolder folder{"image-file"};
    const std::string root = folder.path;
};

TEST_F(ImageFiles, PNGRoundTripKeepsEveryByte)
{
    const std::string path = root + "/image.png";
    ASSERT_TRUE(Image_WritePNG(path, kPixels.data(), 3, 2));
    uint32_t width = 0, height = 0;
    EXPECT_EQ(ReadPNG(path, width, height), kPixels);
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 2u);

    EXPECT_FALSE(Image_WritePNG(root + "/missing/image.png", kPixels.data(), 3, 2));
    EXPECT_FALSE(Image_WritePNG(root + "/empty.png", kPixels.data(), 0, 2));
    EXPECT_FALSE(fs::exists(root + "/empty.png"));
}

// The screen the hook hands out: kPixels, as BGRA when asked.
bool g_screenIsBGRA = false;
bool ReadTestScreen(ScreenPixels& screen)
{
    screen.width = 3;
    screen.height = 2;
    screen.bgra = g_screenIsBGRA;
    screen.pixels = kPixels;
    return true;
}

TEST_F(ImageFiles, SnapshotsAreWrittenBelowTheSaveFolderInRGBAOrder)
{
    Screen_SetReadHook(ReadTestScreen);
    for (bool bgra : {false, true}) {
        g_screenIsBGRA = bgra;
        ASSERT_TRUE(Screen_SaveToFile("shots/screen.png"));
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> read = ReadPNG(root + "/save/shots/screen.png", width, height);
        ASSERT_EQ(read.size(), kPixels.size());
        for (size_t i = 0; i < read.size(); i += 4) {
            EXPECT_EQ(read[i], kPixels[bgra ? i + 2 : i]) << i;
            EXPECT_EQ(read[i + 1], kPixels[i + 1]) << i;
            EXPECT_EQ(read[i + 2], kPixels[bgra ? i : i + 2]) << i;
            EXPECT_EQ(read[i + 3], kPixels[i + 3]) << i;
        }
    }
}

TEST_F(ImageFiles, SnapshotsThatCannotBeTakenWriteNothing)
{
    {
        ScopedConsoleCapture debug(g_pDebugConsole);
        EXPECT_FALSE(Screen_SaveToFile("screen.png"));
        EXPECT_EQ(debug.Text(), "no screen to save\n");
    }
    Screen_SetReadHook(ReadTestScreen);
    for (const char* name : {"../screen.png", "/tmp/screen.png", "a//screen.png"}) {
        ScopedConsoleCapture debug(g_pDebugConsole);
        EXPECT_FALSE(Screen_SaveToFile(name)) << name;
        EXPECT_NE(debug.Text().find("not allowing save"), std::string::npos) << name;
    }
    ErrorCapture errors;
    EXPECT_FALSE(Screen_SaveToFile(""));
    EXPECT_FALSE(Screen_SaveToFile(nullptr));
    EXPECT_NE(errors.Take().find("Trying to save screen to empty image file name."), std::string::npos);
    EXPECT_EQ(g_ErrorExitCode, 0);  // not fatal
    EXPECT_FALSE(fs::exists(root + "/save/screen.png"));
    EXPECT_FALSE(fs::exists(root + "/screen.png"));
}

// ---- Decoding ----

// A PNG file in memory from raw rows of the given colour type and depth.
struct PNGFixture {
    int colourType;
    int depth;
    int width;
    int height;
    std::vector<uint8_t> rows;  // packed as the file stores them, no filter byte
    std::vector<png_color> palette = {};
    std::vector<uint8_t> transparency = {};
};

void AppendBytes(png_structp png, png_bytep data, png_size_t count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

std::vector<uint8_t> EncodePNG(const PNGFixture& f)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "the fixture cannot be encoded";
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(f.width), png_uint_32(f.height), f.depth, f.colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!f.palette.empty())
        png_set_PLTE(png, info, f.palette.data(), int(f.palette.size()));
    if (!f.transparency.empty())
        png_set_tRNS(png, info, f.transparency.data(), int(f.transparency.size()), nullptr);
    png_write_info(png, info);
    const size_t rowBytes = f.rows.size() / size_t(f.height);
    for (int y = 0; y < f.height; ++y)
        png_write_row(png, const_cast<png_bytep>(f.rows.data() + size_t(y) * rowBytes));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Decodes through the PNG holder and hands it back at once.
std::vector<uint32_t> DecodePNG(const std::vector<uint8_t>& file, int32_t& width, int32_t& height,
                                bool downscale = false)
{
    const uint32_t* pixels = PNG_Decode(file.data(), file.size(), &width, &height, downscale);
    std::vector<uint32_t> out;
    if (pixels != nullptr) out.assign(pixels, pixels + size_t(width) * size_t(height));
    PNG_FreeDecoded();
    return out;
}

TEST(ImageDecode, PNGOfEveryKindBecomesEightBitBGRA)
{
    struct Case {
        const char* name;
        PNGFixture fixture;
        std::vector<uint32_t> expected;  // 0xAARRGGBB
    } cases[] = {
        {"rgba", {PNG_COLOR_TYPE_RGB_ALPHA, 8, 2, 1, {1, 2, 3, 4, 250, 251, 252, 0}},
         {0x04010203, 0x00FAFBFC}},
        {"rgb", {PNG_COLOR_TYPE_RGB, 8, 1, 2, {10, 20, 30, 40, 50, 60}}, {0xFF0A141E, 0xFF28323C}},
        {"grey", {PNG_COLOR_TYPE_GRAY, 8, 2, 1, {0, 200}}, {0xFF000000, 0xFFC8C8C8}},
        {"grey and alpha", {PNG_COLOR_TYPE_GRAY_ALPHA, 8, 1, 1, {100, 7}}, {0x07646464}},
        // Grey depths below 8 are widened so the brightest value is 255.
        {"grey 1-bit", {PNG_COLOR_TYPE_GRAY, 1, 3, 1, {0xA0}}, {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
        {"grey 2-bit", {PNG_COLOR_TYPE_GRAY, 2, 2, 1, {0x1B}}, {0xFF000000, 0xFF555555}},
        {"grey 4-bit", {PNG_COLOR_TYPE_GRAY, 4, 2, 1, {0xA3}}, {0xFFAAAAAA, 0xFF333333}},
        // 16-bit channels keep their high byte.
        {"rgb 16-bit", {PNG_COLOR_TYPE_RGB, 16, 1, 1, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00}},
         {0xFF12ABFF}},
        {"rgba 16-bit", {PNG_COLOR_TYPE_RGB_ALPHA, 16, 1, 1, {1, 0, 2, 0, 3, 0, 0x80, 0x80}},
         {0x80010203}},
        {"grey 16-bit", {PNG_COLOR_TYPE_GRAY, 16, 1, 1, {0x7F, 0xFF}}, {0xFF7F7F7F}},
        {"palette", {PNG_COLOR_TYPE_PALETTE, 8, 2, 1, {1, 0}, {{1, 2, 3}, {4, 5, 6}}},
         {0xFF040506, 0xFF010203}},
        {"palette with transparency",
         {PNG_COLOR_TYPE_PALETTE, 4, 3, 1, {0x01, 0x20}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {0, 128}},
         {0x00010203, 0x80040506, 0xFF070809}},
    };
    for (const Case& c : cases) {
        int32_t width = 0, height = 0;
        EXPECT_EQ(DecodePNG(EncodePNG(c.fixture), width, height), c.expected) << c.name;
        EXPECT_EQ(width, c.fixture.width) << c.name;
        EXPECT_EQ(height, c.fixture.height) << c.name;
    }
}

// An opaque RGB PNG of the given size; every pixel of row y and column x holds
// red x, green y.
std::vector<uint8_t> GradientPNG(int width, int height)
{
    PNGFixture f{PNG_COLOR_TYPE_RGB, 8, width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            f.rows.push_back(uint8_t(x));
            f.rows.push_back(uint8_t(y));
            f.rows.push_back(0);
        }
    return EncodePNG(f);
}

class TextureScale : public testing::Test {
protected:
    void TearDown() override { g_TextureGlobalScale = 1; }
};

TEST_F(TextureScale, DownscaledPNGsAreHalvedByBoxAveraging)
{
    g_TextureGlobalScale = 4;
    const std::vector<uint8_t> big = GradientPNG(256, 128);
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels = DecodePNG(big, width, height, true);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);
    ASSERT_EQ(pixels.size(), 64u * 32u);
    // Two halvings, each rounding down: column 2j+0.5 becomes 2j, then pixel
    // (1, 1) averages columns and rows 2, 2, 3 and 3 of that into 5.
    EXPECT_EQ(pixels[64 + 1], 0xFF050500u);
    EXPECT_TRUE(PNG_GetSize(big.data(), big.size(), &width, &height, true));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);

    // Not halved without the flag, nor once a side is below 2.
    DecodePNG(big, width, height, false);
    EXPECT_EQ(width, 256);
    DecodePNG(GradientPNG(3, 1), width, height, true);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 1);
}

TEST(ImageDecode, BoxDownscaleAveragesBlocksRoundingDown)
{
    // 4 × 2 -> 2 × 1, in place: each destination pixel is the mean of a 2 × 2 block.
    std::vector<uint32_t> pixels = {0x00000001, 0x00000002, 0x10FF0000, 0x10FF0000,
                                    0x00000003, 0x00000003, 0x20FF0000, 0x30FF0001};
    Image_BoxDownscale(2, 1, pixels.data(), 4, 2, pixels.data());
    EXPECT_EQ(pixels[0], 0x00000002u);  // 9 / 4
    EXPECT_EQ(pixels[1], 0x1CFF0000u);  // alpha 0x70 / 4, blue 1 / 4
}

TEST(ImageDecode, CorruptPNGsAreRefusedAndReported)
{
    const std::vector<uint8_t> good = GradientPNG(8, 8);
    {
        ScopedConsoleCapture debug(g_pDebugConsole);
        const uint8_t text[] = "not an image at all";
        int32_t width = 0, height = 0;
        EXPECT_EQ(PNG_Decode(text, sizeof(text), &width, &height, false), nullptr);
        EXPECT_EQ(width, -1);
        EXPECT_EQ(height, -1);
        EXPECT_EQ(debug.Text(), "Not a PNG\nReadPNG :: a PNG error occured\n");
        EXPECT_FALSE(PNG_GetSize(text, sizeof(text), &width, &height, false));
    }
    // Every cut of the file before its end chunk (12 bytes, not needed for the
    // pixels) fails cleanly, and none reads outside the block; so does a
    // flipped byte in its pixel data.
    for (size_t cut = 0; cut < good.size() - 12; ++cut) {
        ScopedConsoleCapture debug(g_pDebugConsole);
        std::vector<uint8_t> part(good.begin(), good.begin() + long(cut));
        int32_t width = 0, height = 0;
        EXPECT_EQ(PNG_Decode(part.data(), part.size(), &width, &height, false), nullptr) << cut;
        PNG_FreeDecoded();
        EXPECT_NE(debug.Text().find("ReadPNG :: a PNG error occured"), std::string::npos) << cut;
    }
    std::vector<uint8_t> flipped = good;
    flipped[flipped.size() - 20] ^= 0x55;  // inside the image data: its checksum fails
    int32_t width = 0, height = 0;
    ScopedConsoleCapture debug(g_pDebugConsole);
    EXPECT_TRUE(DecodePNG(flipped, width, height).empty());
}

bool KeepBand(void* context, int32_t, int32_t rows, const uint32_t* pixels)
{
    auto* out = static_cast<std::vector<uint32_t>*>(context);
    out->insert(out->end(), pixels, pixels + size_t(rows) * 64);
    return true;
}

// Files the game loads at run time, on the null device.
class LoadedFiles : public testing::Test {
protected:
    void TearDown() override
    {
        Sprite_FreeAll();
        Background_DeleteAll();
        GR_Texture_FreeAll();
    }
    NullDeviceScope m_device;
    FileRulesScope m_files{"loaded-images"};
    BuiltinRegistryScope m_builtins;
    ErrorCapture m_errors;
};

// Whether the zlib stream's check may be skipped is never the file's to say:
// a file carrying the game-data packer's mark, sound or not, is checked like
// any other wherever it is decoded, whole, in bands, and as the picture of
// sprite_add and background_add. Only the pages the texture-page loader reads
// from the game's own data go without it (see the texture-page tests).
TEST_F(LoadedFiles, AMarkedFileWithAWrongStreamCheckIsRefused)
{
    const std::vector<uint8_t> good = GradientPNG(64, 48);
    struct Case {
        const char* name;
        PackerMark mark;
    } cases[] = {
        {"unmarked", PackerMark::None},
        {"marked", PackerMark::Sound},
        {"mark with a wrong CRC", PackerMark::WrongCRC},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = PNG_WithWrongStreamCheck(good, c.mark);
        m_files.Write("game/damaged.png", std::string(file.begin(), file.end()));
        ScopedConsoleCapture debug(g_pDebugConsole);
        int32_t width = 0, height = 0;
        EXPECT_TRUE(DecodePNG(file, width, height).empty()) << c.name;
        DecodedImage image;
        EXPECT_FALSE(Image_Decode(file.data(), file.size(), image)) << c.name;
        std::vector<uint32_t> bands;
        EXPECT_EQ(PNG_DecodeBands(file.data(), file.size(), 64, 48, 16, KeepBand, &bands, ImageSource::File),
                  TextureBands::Failed)
            << c.name;
        EXPECT_EQ(CallBuiltinReal("sprite_add", {MakeText("damaged.png"), MakeReal(1), MakeReal(0), MakeReal(0),
                                                 MakeReal(0), MakeReal(0)}),
                  -1.0)
            << c.name;
        const double background =
            CallBuiltinReal("background_add", {MakeText("damaged.png"), MakeReal(0), MakeReal(0)});
        ASSERT_NE(Background_Get(int32_t(background)), nullptr) << c.name;
        EXPECT_EQ(Background_Get(int32_t(background))->bitmap, nullptr) << c.name;
        EXPECT_NE(debug.Text().find("incorrect data check"), std::string::npos) << c.name << ": " << debug.Text();
        EXPECT_NE(debug.Text().find("Failed to decode background data in damaged.png"), std::string::npos)
            << c.name;
    }
    EXPECT_TRUE(m_errors.Empty()) << m_errors.Take();
}

TEST(ImageDecode, AnOccupiedHolderAnswersWithItsImage)
{
    const std::vector<uint8_t> first = GradientPNG(2, 2);
    const std::vector<uint8_t> second = GradientPNG(5, 3);
    int32_t width = 0, height = 0;
    const uint32_t* held = PNG_Decode(first.data(), first.size(), &width, &height, false);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(PNG_Decode(second.data(), second.size(), &width, &height, false), held);
    EXPECT_EQ(width, 2);
    EXPECT_TRUE(PNG_GetSize(second.data(), second.size(), &width, &height, false));
    EXPECT_EQ(width, 2);
    // Asking for the size leaves the holder to whoever decoded into it.
    EXPECT_EQ(held[3], 0xFF010100u);
    PNG_FreeDecoded();
    EXPECT_TRUE(PNG_GetSize(second.data(), second.size(), &width, &height, false));
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);
}

// A JPEG in memory from interleaved samples of the given colour space.
std::vector<uint8_t> EncodeJPEG(J_COLOR_SPACE space, int components, int width, int height,
                                const std::vector<uint8_t>& samples)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < height; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(y * width * components));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Samples of a flat image: every pixel the same components.
std::vector<uint8_t> Flat(int width, int height, std::vector<uint8_t> pixel)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < width * height; ++i) out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}

// The decoded pixels of a caller-owned block, freed here. The sizes are read
// by reference, after the decoder in the same call has set them.
std::vector<uint32_t> TakePixels(uint32_t* pixels, const int32_t& width, const int32_t& height)
{
    std::vector<uint32_t> out;
    if (pixels != nullptr) out.assign(pixels, pixels + size_t(width) * size_t(height));
    Mem_Free(pixels);
    return out;
}

// Each byte of two pixels within a tolerance (JPEG is lossy).
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

TEST(ImageDecode, JPEGOfOneThreeAndFourComponents)
{
    struct Case {
        const char* name;
        J_COLOR_SPACE space;
        std::vector<uint8_t> pixel;
        uint32_t expected;
    } cases[] = {
        {"grey", JCS_GRAYSCALE, {90}, 0xFF5A5A5A},
        {"rgb", JCS_RGB, {200, 100, 50}, 0xFFC86432},
        // CMYK: the fourth component becomes alpha.
        {"cmyk", JCS_CMYK, {10, 20, 30, 40}, 0x280A141E},
    };
    for (const Case& c : cases) {
        const int components = int(c.pixel.size());
        const std::vector<uint8_t> file = EncodeJPEG(c.space, components, 16, 8, Flat(16, 8, c.pixel));
        int32_t width = 0, height = 0;
        std::vector<uint32_t> pixels = TakePixels(JPEG_Decode(file.data(), file.size(), &width, &height),
                                                  width, height);
        ASSERT_EQ(pixels.size(), 16u * 8u) << c.name;
        EXPECT_EQ(width, 16) << c.name;
        EXPECT_EQ(height, 8) << c.name;
        for (uint32_t p : pixels) EXPECT_TRUE(Near(p, c.expected, 2)) << c.name << std::hex << " " << p;
    }
}

TEST(ImageDecode, BrokenJPEGsFailWithoutEndingTheProcess)
{
    // A green band on top of noise, so the pixel data is most of the file.
    std::vector<uint8_t> samples = Flat(32, 32, {0, 255, 0});
    uint32_t seed = 1;
    for (size_t i = 32 * 16 * 3; i < samples.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        samples[i] = uint8_t(seed >> 16);
    }
    const std::vector<uint8_t> file = EncodeJPEG(JCS_RGB, 3, 32, 32, samples);
    int32_t width = 0, height = 0;
    {
        // Cut in the middle of the pixel data: the end marker is made up, the
        // image keeps its size and the start of its pixels.
        ScopedConsoleCapture debug(g_pDebugConsole);
        std::vector<uint32_t> pixels = TakePixels(
            JPEG_Decode(file.data(), file.size() * 3 / 4, &width, &height), width, height);
        ASSERT_EQ(pixels.size(), 32u * 32u) << debug.Text();
        EXPECT_TRUE(Near(pixels[0], 0xFF00FF00, 2)) << std::hex << pixels[0];
        EXPECT_NE(debug.Text().find("JPEG: "), std::string::npos);
    }
    {
        // A header that lies about its segment lengths is a fatal library error.
        ScopedConsoleCapture debug(g_pDebugConsole);
        std::vector<uint8_t> bad = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0xFF, 0xD9};
        EXPECT_EQ(JPEG_Decode(bad.data(), bad.size(), &width, &height), nullptr);
        EXPECT_NE(debug.Text().find("JPEG: "), std::string::npos);
    }
    // Every cut fails cleanly or decodes at its full size.
    for (size_t cut = 1; cut < file.size(); cut += 7) {
        ScopedConsoleCapture debug(g_pDebugConsole);
        width = height = 0;
        std::vector<uint32_t> pixels =
            TakePixels(JPEG_Decode(file.data(), cut, &width, &height), width, height);
        if (!pixels.empty()) {
            EXPECT_EQ(width, 32) << cut;
        }
    }
}

TEST(ImageDecode, JPEGsPastThePixelLimitAreRefusedFromTheirHeader)
{
    // A progressive frame header of 8200 x 8200 (just past the limit) and a
    // scan header, without tables or data: the size alone refuses it, before
    // the library sets up, and allocates, the decode of a multi-scan image.
    const std::vector<uint8_t> file = {
        0xFF, 0xD8,                                                        // start
        0xFF, 0xC2, 0x00, 0x0B, 8, 0x20, 0x08, 0x20, 0x08, 1, 1, 0x11, 0,  // frame
        0xFF, 0xDA, 0x00, 0x08, 1, 1, 0x00, 0, 0, 0,                       // scan
        0xFF, 0xD9};                                                       // end
    ScopedConsoleCapture debug(g_pDebugConsole);
    int32_t width = 0, height = 0;
    EXPECT_EQ(JPEG_Decode(file.data(), file.size(), &width, &height), nullptr);
    EXPECT_NE(debug.Text().find("JPEG: the image is too large (8200 x 8200)"), std::string::npos) << debug.Text();
}

// A GIF in memory: a screen, its colour table (may be empty), and one frame
// with its rectangle, local colour table, and a transparent index (-1: none).
struct GIFFixture {
    int screenWidth, screenHeight;
    std::vector<GifColorType> screenColours;
    int left, top, width, height;
    std::vector<GifColorType> frameColours;
    int transparent;
    std::vector<uint8_t> indices;
};

int AppendGifBytes(GifFileType* gif, const GifByteType* data, int count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + count);
    return count;
}

std::vector<uint8_t> EncodeGIF(const GIFFixture& f)
{
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendGifBytes, &error);
    ColorMapObject* screenMap =
        f.screenColours.empty() ? nullptr : GifMakeMapObject(int(f.screenColours.size()), f.screenColours.data());
    ColorMapObject* frameMap =
        f.frameColours.empty() ? nullptr : GifMakeMapObject(int(f.frameColours.size()), f.frameColours.data());
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, f.screenWidth, f.screenHeight, 8, 0, screenMap);
    if (f.transparent >= 0) {
        const GifByteType control[4] = {1, 0, 0, GifByteType(f.transparent)};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    }
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, frameMap);
    for (int y = 0; y < f.height; ++y)
        EGifPutLine(gif, const_cast<GifPixelType*>(f.indices.data() + y * f.width), f.width);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(screenMap);
    GifFreeMapObject(frameMap);
    return out;
}

const std::vector<GifColorType> kGifColours = {{1, 2, 3}, {10, 20, 30}, {100, 110, 120}, {7, 7, 7}};

TEST(ImageDecode, GIFFirstFrameOnItsScreen)
{
    struct Case {
        const char* name;
        GIFFixture fixture;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"whole screen, index 0 transparent",
         {3, 1, kGifColours, 0, 0, 3, 1, {}, 0, {0, 1, 2}},
         {0x00010203, 0xFF0A141E, 0xFF646E78}},
        {"no transparency", {2, 1, kGifColours, 0, 0, 2, 1, {}, -1, {0, 3}}, {0xFF010203, 0xFF070707}},
        // The frame's rectangle is read inside the screen; the rest is clear.
        {"small frame at an offset",
         {3, 3, kGifColours, 1, 1, 2, 1, {}, -1, {1, 2}},
         {0, 0, 0, 0, 0xFF0A141E, 0xFF646E78, 0, 0, 0}},
        {"local colour table only",
         {2, 1, {}, 0, 0, 2, 1, {{50, 60, 70}, {80, 90, 100}}, -1, {1, 0}},
         {0xFF505A64, 0xFF323C46}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = EncodeGIF(c.fixture);
        int32_t width = 0, height = 0;

        EXPECT_EQ(TakePixels(GIF_Decode(file.data(), file.size(), &width, &height), width, height),
                  c.expected)
            << c.name;
        EXPECT_EQ(width, c.fixture.screenWidth) << c.name;
        EXPECT_EQ(height, c.fixture.screenHeight) << c.name;
    }
}

TEST(ImageDecode, BrokenGIFsAreRefused)
{
    const std::vector<uint8_t> file = EncodeGIF({4, 4, kGifColours, 0, 0, 4, 4, {}, -1,
                                                 std::vector<uint8_t>(16, 2)});
    int32_t width = 0, height = 0;
    for (size_t cut = 0; cut < file.size() - 1; ++cut) {
        ScopedConsoleCapture debug(g_pDebugConsole);
        EXPECT_EQ(GIF_Decode(file.data(), cut, &width, &height), nullptr) << cut;
        EXPECT_NE(debug.Text().find("GIF: "), std::string::npos) << cut;
    }
    ScopedConsoleCapture debug(g_pDebugConsole);
    // Neither table: the frame's indices have no colours.
    const std::vector<uint8_t> colourless = EncodeGIF({2, 1, {}, 0, 0, 2, 1, {}, -1, {0, 0}});
    EXPECT_EQ(GIF_Decode(colourless.data(), colourless.size(), &width, &height), nullptr);
}

TEST(ImageDecode, ImageDecodeTellsTheFormatsApart)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int32_t width;
    } cases[] = {
        {"png", GradientPNG(5, 2), 5},
        {"jpeg", EncodeJPEG(JCS_GRAYSCALE, 1, 6, 2, Flat(6, 2, {1})), 6},
        {"gif", EncodeGIF({7, 1, kGifColours, 0, 0, 7, 1, {}, -1, std::vector<uint8_t>(7, 1)}), 7},
    };
    for (const Case& c : cases) {
        DecodedImage image;
        ASSERT_TRUE(Image_Decode(c.file.data(), c.file.size(), image)) << c.name;
        EXPECT_EQ(image.width, c.width) << c.name;
        EXPECT_EQ(image.pixels.size(), size_t(c.width) * size_t(image.height)) << c.name;
    }
    ScopedConsoleCapture debug(g_pDebugConsole);
    DecodedImage image;
    const uint8_t bmp[] = {'B', 'M', 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(Image_Decode(bmp, sizeof(bmp), image));
    EXPECT_FALSE(Image_Decode(nullptr, 0, image));
    EXPECT_NE(debug.Text().find("not a PNG, JPEG or GIF"), std::string::npos);
}

TEST_F(ImageFiles, WritePNGFileGoesIntoTheSaveArea)
{
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 0, 255, 128};
    ASSERT_TRUE(write_png_file("shots/two.png", pixels, 2, 1));
    uint32_t width = 0, height = 0;
    EXPECT_EQ(ReadPNG(root + "/save/shots/two.png", width, height),
              std::vector<uint8_t>(pixels, pixels + 8));
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 1u);

    // A folder where the file should go: false, and nothing on the console.
    fs::create_directories(root + "/save/taken.png");
    ScopedConsoleCapture debug(g_pDebugConsole);
    EXPECT_FALSE(write_png_file("taken.png", pixels, 2, 1));
    EXPECT_EQ(debug.Text(), "");
}

} // namespace
