/*
 * Draws the built-in images in code, packs them into one table on first use, and makes textures
 * from whichever table is registered. MakeTable writes the header and the image files;
 * BuiltinImages_Register keeps the address and totals in s_registered, which the lookups read. A
 * texture request passes through BuiltinImages_Count, which registers the program's own table if
 * none is set, then finds the size and offset and hands that stretch of the table to the texture
 * code. The glyph texture is cached on top of this.
 */
#include "gpu/GR_BuiltinImages.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gpu/GR_BuiltinFont.h"
#include "gpu/GR_Texture.h"

namespace {

// The count and the size and offset pairs must fit before this offset: 4 + 18 × 8 = 148 bytes now,
// and 31 images at most, since MakeTable resizes the header to exactly this length.
constexpr size_t kFirstImageOffset = 256;
constexpr int kShapeSide = 64;
constexpr int kFontWidth = 256;
constexpr int kFontHeight = 128;

struct Registered {
    const uint8_t* table = nullptr;
    uint32_t count = 0;
    uint64_t bytes = 0;
};
Registered s_registered;

// The glyph image's texture and its record, to notice a texture table made anew.
struct FontTexture {
    int id = -1;
    const TextureRecord* record = nullptr;
};
FontTexture s_fontTexture;

uint32_t ReadWord(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutWord(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(value >> (8 * i));
}

void AppendWord(std::vector<uint8_t>& out, uint32_t value)
{
    out.resize(out.size() + 4);
    PutWord(out, out.size() - 4, value);
}

void AppendBigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 3; i >= 0; --i) out.push_back(uint8_t(value >> (8 * i)));
}

// An uncompressed DDS file of 8-bit alpha pixels.
std::vector<uint8_t> AlphaDDS(int width, int height, const std::vector<uint8_t>& alpha)
{
    // The header is the 4-byte magic and 124 bytes of fields, so pixels start at 128; fields not
    // set below stay zero.
    std::vector<uint8_t> out(128 + alpha.size(), 0);
    std::memcpy(out.data(), "DDS ", 4);
    PutWord(out, 4, 124);
    PutWord(out, 8, 0x100F);  // caps, height, width, pitch, pixel format
    PutWord(out, 12, uint32_t(height));
    PutWord(out, 16, uint32_t(width));
    PutWord(out, 20, uint32_t(width));
    PutWord(out, 76, 32);
    PutWord(out, 80, 0x2);  // alpha only
    PutWord(out, 88, 8);
    PutWord(out, 104, 0xFF);
    PutWord(out, 108, 0x1000);  // a texture
    if (!alpha.empty()) std::memcpy(out.data() + 128, alpha.data(), alpha.size());
    return out;
}

void AppendPNGChunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& body)
{
    // The length counts the body alone, while the checksum covers the tag and the body; hence
    // start is taken after the length is written.
    AppendBigEndian(out, uint32_t(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), tag, tag + 4);
    out.insert(out.end(), body.begin(), body.end());
    AppendBigEndian(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// A PNG of one grey level per row (8-bit grey), small once compressed.
std::vector<uint8_t> GreyPNG(int width, int height, int top, int bottom)
{
    std::vector<uint8_t> rows;
    rows.reserve(size_t(height) * size_t(width + 1));
    for (int y = 0; y < height; ++y) {
        // Each PNG row begins with its filter type; 0 means the bytes are stored unfiltered. That
        // is the extra byte in width + 1.
        rows.push_back(0);
        // Goes in whole numbers from top at row 0 to bottom at the last row: for 24 to 72 over
        // 1080 rows, row 540 gives 24 + 48 × 540 / 1079 = 48. The max keeps a one-row image from
        // dividing by zero.
        rows.insert(rows.end(), size_t(width), uint8_t(top + (bottom - top) * y / std::max(height - 1, 1)));
    }
    uLongf packedSize = compressBound(uLong(rows.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, rows.data(), uLong(rows.size()), Z_BEST_COMPRESSION);
    packed.resize(packedSize);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    AppendBigEndian(header, uint32_t(width));
    AppendBigEndian(header, uint32_t(height));
    header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey, no interlace
    AppendPNGChunk(out, "IHDR", header);
    AppendPNGChunk(out, "IDAT", packed);
    AppendPNGChunk(out, "IEND", {});
    return out;
}

// Alpha of the particle shape `index` at (dx, dy), both -1..1 across the image.
float ShapeAlpha(int index, float dx, float dy)
{
    const float r = std::sqrt(dx * dx + dy * dy);
    const float angle = std::atan2(dy, dx);
    const float fade = std::max(0.0f, 1.0f - r);
    // A fixed hash standing for noise, so that every run has the same images.
    const uint32_t hash = uint32_t(int(dx * 97.0f)) * 73856093u ^ uint32_t(int(dy * 89.0f)) * 19349663u;
    const float grain = float(hash & 0xFF) / 255.0f;
    switch (index) {
    case 1: return r < 0.08f ? 1.0f : 0.0f;                                       // pixel
    // Opaque up to radius 0.85 and clear from 0.9, with a soft edge between.
    case 2: return std::clamp((0.9f - r) * 20.0f, 0.0f, 1.0f);                   // disk
    case 3: return std::fabs(dx) < 0.85f && std::fabs(dy) < 0.85f ? 1.0f : 0.0f;  // square
    case 4: return std::fabs(dy) < 0.08f && std::fabs(dx) < 0.95f ? 1.0f : 0.0f;  // line
    // The cosine peaks every 72 degrees, giving five points: the edge lies at radius 0.9 at angle
    // 0 and falls to 0.3 at 36 degrees.
    case 5: return r < 0.3f + 0.6f * std::pow(std::fabs(std::cos(2.5f * angle)), 4.0f) ? 1.0f : 0.0f;  // star
    case 6: return std::fabs(r - 0.85f) < 0.06f ? 1.0f : 0.0f;                    // circle
    case 7: return std::exp(-std::pow((r - 0.6f) / 0.15f, 2.0f));                 // ring
    case 8: return r < 1.0f ? std::sqrt(1.0f - r * r) : 0.0f;                     // sphere
    case 9: return fade * fade * fade;                                             // flare
    case 10: return fade * std::max(std::exp(-std::fabs(dx) * 20.0f), std::exp(-std::fabs(dy) * 20.0f));  // spark
    case 11: return fade * (0.5f + 0.5f * grain);                                  // explosion
    case 12: return fade * (0.7f + 0.3f * grain);                                  // cloud
    case 13: return fade * fade;                                                   // smoke
    case 14: {                                                                     // snow: six arms
        // Folds the angle into a 60-degree sector centred on an arm, so sin(arm) × r is the
        // distance from that arm's axis.
        const float arm = std::fmod(angle + 3.14159265f, 1.04719755f) - 0.52359878f;
        return r < 0.9f && std::fabs(std::sin(arm) * r) < 0.06f ? 1.0f : 0.0f;
    }
    default: return std::clamp((0.9f - r) * 20.0f, 0.0f, 1.0f);
    }
}

std::vector<uint8_t> ShapeImage(int index)
{
    std::vector<uint8_t> alpha(size_t(kShapeSide) * kShapeSide);
    for (int y = 0; y < kShapeSide; ++y)
        for (int x = 0; x < kShapeSide; ++x) {
            // Samples at pixel centres, so the range is symmetric: x = 0 gives -0.984375 and x =
            // 63 gives 0.984375.
            const float dx = (float(x) + 0.5f) / (kShapeSide / 2.0f) - 1.0f;
            const float dy = (float(y) + 0.5f) / (kShapeSide / 2.0f) - 1.0f;
            alpha[size_t(y) * kShapeSide + size_t(x)] = uint8_t(std::clamp(ShapeAlpha(index, dx, dy), 0.0f, 1.0f) * 255.0f);
        }
    return AlphaDDS(kShapeSide, kShapeSide, alpha);
}

std::vector<uint8_t> MakeTable()
{
    std::vector<std::vector<uint8_t>> images;
    // The push order fixes the image numbers: shapes 0 to 14, the glyphs at kBuiltinFontImage, a
    // white image at 16 and the grey ramp at kBuiltinSplashImage.
    for (int i = 0; i < kBuiltinFontImage; ++i) images.push_back(ShapeImage(i));
    images.push_back(AlphaDDS(kFontWidth, kFontHeight, BuiltinFont_AlphaImage()));
    images.push_back(GreyPNG(1024, 1024, 255, 255));
    images.push_back(GreyPNG(1920, 1080, 24, 72));

    std::vector<uint8_t> table;
    AppendWord(table, uint32_t(images.size()));
    // Offsets count from the start of the table: image 0 is 128 + 64 × 64 = 4224 bytes at 256, so
    // image 1 starts at 4480.
    size_t offset = kFirstImageOffset;
    for (const auto& image : images) {
        AppendWord(table, uint32_t(image.size()));
        AppendWord(table, uint32_t(offset));
        offset += image.size();
    }
    table.resize(kFirstImageOffset, 0);
    for (const auto& image : images) table.insert(table.end(), image.begin(), image.end());
    return table;
}

}  // namespace

const uint8_t* BuiltinImages_Table()
{
    static const std::vector<uint8_t> table = MakeTable();
    return table.data();
}

void BuiltinImages_Register(const uint8_t* table)
{
    // Clears first so that sizes do not add to an earlier table's; null leaves nothing registered,
    // and the next BuiltinImages_Count falls back to the program's own table.
    s_registered = {};
    if (table == nullptr) return;
    s_registered.table = table;
    s_registered.count = ReadWord(table);
    for (uint32_t i = 0; i < s_registered.count; ++i) s_registered.bytes += ReadWord(table + 4 + 8 * i);
}

int BuiltinImages_Count()
{
    if (s_registered.table == nullptr) BuiltinImages_Register(BuiltinImages_Table());
    return int(s_registered.count);
}

bool BuiltinImages_Contains(const void* address)
{
    const auto* p = static_cast<const uint8_t*>(address);
    const uint8_t* start = s_registered.table;
    return start != nullptr && p >= start && p < start + s_registered.bytes;
}

TextureRecord* Texture_CreateBuiltin(int index)
{
    // Must come before s_registered is read, because this call may be what fills it.
    const int count = BuiltinImages_Count();
    if (index < 0 || index >= count)
        return Texture_CreateFromData(nullptr, 0, nullptr, kTextureFormatDefault, ImageSource::File);
    const uint8_t* entry = s_registered.table + 4 + 8 * size_t(index);
    const uint32_t size = ReadWord(entry);
    const uint32_t offset = ReadWord(entry + 4);
    return Texture_CreateFromData(s_registered.table + offset, size, nullptr, kTextureFormatDefault,
                                  ImageSource::File);
}

int BuiltinImages_FontTexture()
{
    // The id alone is not enough: a new texture table can give the same number to another record.
    // The stored pointer is only compared here, not followed. After a failure the id is -1, so the
    // next call tries again.
    if (s_fontTexture.id >= 0 && GR_Texture_Get(s_fontTexture.id) == s_fontTexture.record) return s_fontTexture.id;
    TextureRecord* record = Texture_CreateBuiltin(kBuiltinFontImage);
    s_fontTexture.record = record;
    s_fontTexture.id = record != nullptr ? GR_Texture_AddRecord(record, kFontWidth, kFontHeight) : -1;
    return s_fontTexture.id;
}
