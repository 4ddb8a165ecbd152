#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "draw/Bitmap.h"
#include "draw/Colour.h"
#include "foundation/ByteReader.h"

namespace {

constexpr uint32_t kMagenta = 0xFF00FF;  // engine colour: red and blue

// A bitmap of the given pixels (0xAARRGGBB), width × height.
CBitmap32 Make(int32_t width, int32_t height, std::vector<uint32_t> pixels)
{
    CBitmap32 b(width, height, 0);
    b.pixels = std::move(pixels);
    return b;
}

std::vector<uint32_t> Alphas(const CBitmap32& b)
{
    std::vector<uint32_t> out;
    for (uint32_t p : b.pixels) out.push_back(p >> 24);
    return out;
}

TEST(Bitmap32, GradientsMixPerByteRoundingHalfToEven)
{
    // 2 × 2 horizontal black to white: columns at t = 0 and 0.5.
    CBitmap32 horizontal(2, 2, 0x000000, 0xFFFFFF, kGradientHorizontal);
    EXPECT_EQ(horizontal.pixels, (std::vector<uint32_t>{0xFF000000, 0xFF808080, 0xFF000000, 0xFF808080}));

    struct Case {
        const char* name;
        int32_t kind;
        std::vector<uint32_t> redByPixel;  // 3 × 3 from red 0 to red 200
    } cases[] = {
        {"vertical", kGradientVertical, {0, 0, 0, 67, 67, 67, 133, 133, 133}},
        // min distance to the border over 1.5
        {"rectangle", kGradientRectangle, {0, 0, 0, 0, 133, 0, 0, 0, 0}},
        {"double horizontal", kGradientDoubleHorizontal, {0, 133, 0, 0, 133, 0, 0, 133, 0}},
        {"double vertical", kGradientDoubleVertical, {0, 0, 0, 133, 133, 133, 0, 0, 0}},
        {"unknown", 9, {}},
    };
    for (const Case& c : cases) {
        CBitmap32 b(3, 3, 0x000000, 200, c.kind);
        ASSERT_TRUE(b.valid) << c.name;
        for (size_t i = 0; i < b.pixels.size(); ++i) {
            const uint32_t red = c.redByPixel.empty() ? 0 : c.redByPixel[i];
            EXPECT_EQ(b.pixels[i], 0xFF000000 | red << 16) << c.name << " pixel " << i;
        }
    }
    // Ellipse rings are centred on (w/2, h/2): in 4 × 4, ring 1 (t = 0.5)
    // reaches the pixels at distance 1 from (2, 2), not the corner (1, 1).
    CBitmap32 ellipse(4, 4, 0x000000, 200, kGradientEllipse);
    for (size_t i = 0; i < ellipse.pixels.size(); ++i) {
        const bool ring = i == 6 || i == 9 || i == 10;
        EXPECT_EQ(ellipse.pixels[i], ring ? 0xFF640000u : 0xFF000000u) << "ellipse pixel " << i;
    }
    EXPECT_EQ(CBitmap32_MixColour(0x0000FF, 0xFF0000, 0.25), 0x4000BFu);
    CBitmap32 empty(0, -4, 1, 2, kGradientHorizontal);
    EXPECT_EQ(empty.width, 1);
    EXPECT_EQ(empty.pixels, std::vector<uint32_t>{0xFF000000});
}

TEST(Bitmap32, ColourKeyClearsTheKeyAndBleedsNeighbours)
{
    // Magenta in the bottom-left corner is the key; magenta pixels lose their
    // alpha and take the colour of their first opaque neighbour.
    const uint32_t m = 0xFFFF00FF, a = 0xFF102030, b = 0xFF405060;
    CBitmap32 bitmap = Make(3, 2, {a, m, b, m, m, b});
    CBitmap32_ApplyColourKey(&bitmap);
    EXPECT_EQ(bitmap.pixels, (std::vector<uint32_t>{a, 0x00102030, b, 0x00102030, 0x00405060, b}));

    // Through the constructor from a 24-bit bitmap: the same, opaque elsewhere.
    TBitmap source;
    source.SetPixelFormat(kBitmapFormat24Bit);
    source.SetWidth(2);
    source.SetHeight(1);
    uint8_t* pixels = source.Lock(0, nullptr, nullptr);
    const uint8_t bgr[] = {0xFF, 0x00, 0xFF, 1, 2, 3};
    std::memcpy(pixels, bgr, sizeof(bgr));
    CBitmap32 keyed(source, true, false);
    EXPECT_EQ(keyed.pixels, (std::vector<uint32_t>{0x00030201, 0xFF030201}));
}

TEST(Bitmap32, FadeEdgesTakes32PerTransparentNeighbour)
{
    const uint32_t o = 0xFFFFFFFF, t = 0x00FFFFFF;
    // The centre has one transparent neighbour in the first image, three in the second.
    CBitmap32 one = Make(3, 3, {t, o, o, o, o, o, o, o, o});
    CBitmap32_FadeEdges(&one);
    EXPECT_EQ(Alphas(one)[4], 223u);
    CBitmap32 three = Make(3, 3, {t, t, t, o, o, o, o, o, o});
    CBitmap32_FadeEdges(&three);
    EXPECT_EQ(Alphas(three)[4], 159u);
    EXPECT_EQ(Alphas(three)[8], 255u);
}

TEST(Bitmap32, AlphaResizeBoundsAndSubRectangles)
{
    CBitmap32 target = Make(2, 1, {0xFF000000, 0x10000000});
    CBitmap32_SetAlphaFrom(&target, Make(3, 1, {0xFF0A141E, 0xFFFFFFFF, 0}));
    EXPECT_EQ(Alphas(target), (std::vector<uint32_t>{20, 0x10}));

    CBitmap32 small = Make(2, 2, {1, 2, 3, 4});
    CBitmap32_Resize(&small, 4, 1);
    EXPECT_EQ(small.pixels, (std::vector<uint32_t>{1, 1, 2, 2}));

    CBitmap32 clear = Make(4, 3, std::vector<uint32_t>(12, 0x00FFFFFF));
    BitmapBounds bounds = CBitmap32_GetOpaqueBounds(&clear);
    EXPECT_EQ(std::vector<int32_t>({bounds.left, bounds.top, bounds.right, bounds.bottom}),
              std::vector<int32_t>({3, 2, 0, 0}));
    clear.pixels[6] = 0x01000000;  // (2, 1)
    bounds = CBitmap32_GetOpaqueBounds(&clear);
    EXPECT_EQ(std::vector<int32_t>({bounds.left, bounds.top, bounds.right, bounds.bottom}),
              std::vector<int32_t>({2, 1, 2, 1}));
    CBitmap32 invalid;
    bounds = CBitmap32_GetOpaqueBounds(&invalid);
    EXPECT_EQ(bounds.right, 0);

    CBitmap32 source = Make(3, 2, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(CBitmap32(source, 1, 0, 2, 2).pixels, (std::vector<uint32_t>{2, 3, 5, 6}));
    EXPECT_FALSE(CBitmap32(source, 2, 0, 2, 1).valid);
    EXPECT_FALSE(CBitmap32(source, -1, 0, 1, 1).valid);
    EXPECT_FALSE(CBitmap32(invalid, 0, 0, 0, 0).valid);
}

TEST(Bitmap, StridesByFormatAreNotPadded)
{
    struct Case {
        int32_t format, width, stride;
    } cases[] = {{kBitmapFormat1Bit, 16, 2}, {kBitmapFormat4Bit, 6, 3}, {kBitmapFormat8Bit, 3, 3},
                 {kBitmapFormat16Bit, 3, 6}, {kBitmapFormat24Bit, 3, 9}, {kBitmapFormat32Bit, 3, 12}};
    for (const Case& c : cases) {
        TBitmap b;
        b.SetPixelFormat(c.format);
        b.SetWidth(c.width);
        EXPECT_EQ(b.GetStride(), c.stride) << c.format;
    }
}

TEST(Bitmap, PixelsTravelBetweenTheKinds)
{
    // 0xAARRGGBB in, red-green-blue-alpha bytes out.
    CBitmap32 image = Make(2, 1, {0x80112233, 0xFF445566});
    std::unique_ptr<TBitmap> rgba = CBitmap32_ToTBitmap(&image);
    ASSERT_NE(rgba, nullptr);
    uint8_t* row = nullptr;
    int32_t stride = 0;
    const uint8_t* bytes = rgba->Lock(0, &row, &stride);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x80, 0x44, 0x55, 0x66, 0xFF}));
    EXPECT_EQ(stride, 8);
    CBitmap32 invalid;
    EXPECT_EQ(CBitmap32_ToTBitmap(&invalid), nullptr);

    // A loader's image comes back as a 32-bit bitmap that keeps its alpha.
    std::unique_ptr<BitmapLoader> loader = BitmapLoader_Create(image.pixels.data(), 2, 1);
    EXPECT_EQ(loader->GetBitmap(1), nullptr);
    std::unique_ptr<TBitmap> decoded = loader->GetBitmap(0);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->GetWidth(), 2);
    EXPECT_EQ(decoded->GetPixelFormat(), kBitmapFormat32Bit);
    EXPECT_EQ(CBitmap32(*decoded, false, false, true).pixels, image.pixels);
    EXPECT_EQ(CBitmap32(*decoded, false, false).pixels, (std::vector<uint32_t>{0xFF112233, 0xFF445566}));

    TBitmap copy;
    copy.Assign(*decoded);
    EXPECT_EQ(CBitmap32(copy, false, false, true).pixels, image.pixels);
    // Neither 24- nor 32-bit: no image.
    TBitmap grey;
    grey.SetPixelFormat(kBitmapFormat8Bit);
    EXPECT_FALSE(CBitmap32(grey, false, false).valid);
}

// A BMP file: 8-bit with a two-entry palette, 3 × 2, rows bottom-up and
// padded to 4 bytes.
std::vector<uint8_t> EightBitBMP()
{
    std::vector<uint8_t> f(54 + 8 + 8, 0);
    auto u32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    u32(2, uint32_t(f.size()));
    u32(10, 54 + 8);
    u32(14, 40);
    u32(18, 3);
    u32(22, 2);
    f[26] = 1;
    f[28] = 8;
    const uint8_t palette[] = {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0};
    std::memcpy(&f[54], palette, sizeof(palette));
    const uint8_t rows[] = {1, 1, 1, 0xEE, /* top row: */ 0, 1, 0, 0xEE};
    std::memcpy(&f[62], rows, sizeof(rows));
    return f;
}

TEST(Bitmap, BMPStreamsAreReadTopDownAndExpanded)
{
    const std::vector<uint8_t> file = EightBitBMP();
    ByteReader stream(file.data(), file.size(), "bmp");
    TBitmap bitmap;
    bitmap.LoadFromStream(stream);
    EXPECT_EQ(bitmap.GetPixelFormat(), kBitmapFormat32Bit);
    EXPECT_EQ(bitmap.GetHeight(), 2);
    EXPECT_EQ(CBitmap32(bitmap, false, false, true).pixels,
              (std::vector<uint32_t>{0xFF302010, 0xFF605040, 0xFF302010,  //
                                     0xFF605040, 0xFF605040, 0xFF605040}));

    // Cut short, or not a BMP: nothing is read.
    for (size_t size : {size_t(2), size_t(40), file.size() - 1}) {
        ByteReader cut(file.data(), size, "bmp");
        TBitmap empty;
        empty.LoadFromStream(cut);
        EXPECT_FALSE(empty.HasData()) << size;
    }
    const uint8_t png[] = {0x89, 'P', 'N', 'G'};
    ByteReader other(png, sizeof(png), "png");
    TBitmap empty;
    empty.LoadFromStream(other);
    EXPECT_FALSE(empty.HasData());
    EXPECT_EQ(other.position(), 0u);
}

// 24-bit rows of 3 pixels are 9 bytes, padded to 12: each row must start on
// its padded place, or the second row reads the first's padding as pixels.
TEST(Bitmap, TwentyFourBitBMPRowsSkipTheirPadding)
{
    std::vector<uint8_t> f(54 + 24, 0);
    auto u32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    u32(2, uint32_t(f.size()));
    u32(10, 54);
    u32(14, 40);
    u32(18, 3);
    u32(22, 2);
    f[26] = 1;
    f[28] = 24;
    // Bottom row, then top row; blue, green, red per pixel; 3 bytes padding.
    const uint8_t rows[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE,
                            10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE};
    std::memcpy(&f[54], rows, sizeof(rows));
    ByteReader stream(f.data(), f.size(), "bmp");
    TBitmap bitmap;
    bitmap.LoadFromStream(stream);
    ASSERT_EQ(bitmap.GetWidth(), 3);
    EXPECT_EQ(CBitmap32(bitmap, false, false).pixels,
              (std::vector<uint32_t>{0xFF0C0B0A, 0xFF0F0E0D, 0xFF121110,  //
                                     0xFF030201, 0xFF060504, 0xFF090807}));
}

} // namespace
