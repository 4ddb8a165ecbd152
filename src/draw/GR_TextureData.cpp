/*
 * Turns one image block into 32-bit 0xAARRGGBB pixels, or only into its size and format when
 * headOnly is set. Texture_DecodeImage looks at the first four bytes: "RAW " and "DDS " blocks are
 * unpacked here, and everything else goes to the picture decoders. Both local readers follow one
 * order: read the head, refuse bad sizes, prove that the pixels lie inside the block, fill in the
 * description, and only then allocate and convert. The conversion loops use bare pointers and rely
 * on those earlier checks.
 */
#include "draw/GR_TextureData.h"

#include <cstring>
#include <utility>

#include "draw/Image_File.h"
#include "foundation/ByteReader.h"
#include "foundation/Console.h"
#include "gpu/GR_Texture.h"

namespace {

// Tag, width, height and format, four bytes each; the pixels follow directly.
constexpr size_t kRawHeadSize = 16;
// The 4-byte magic and the 124-byte header; the pixels follow directly.
constexpr size_t kDDSHeadSize = 128;
constexpr uint32_t kDDSAlphaPixels = 0x1;
constexpr uint32_t kDDSAlphaOnly = 0x2;
constexpr uint32_t kDDSFourCC = 0x4;
constexpr uint32_t kDDSLuminance = 0x20000;

// Spreads 4 bits over 8 so that both ends are kept: 0 stays 0, 15 becomes 255, and 8 becomes 136
// (0x88).
uint32_t Expand4(uint32_t nibble)
{
    return nibble * 17;
}

bool ReadRaw(const uint8_t* data, size_t size, TextureImage& out, bool headOnly)
{
    ByteReader r(data, size, "RAW");
    uint32_t tag, width, height, format;
    if (!r.u32(tag) || !r.u32(width) || !r.u32(height) || !r.u32(format)) return r.fail("head");
    if (format != 0 && format != 1) return r.fail("unknown pixel format %u", format);
    // The product is taken in 64 bits because 65536 x 65536 would wrap to 0 in 32 bits and pass
    // the limit.
    if (width == 0 || height == 0 || uint64_t(width) * height > uint64_t(kImageMaxPixels))
        return r.fail("size %u x %u", width, height);
    const uint64_t bytesPerPixel = format == 0 ? 4 : 2;
    // The pixels must lie in the bytes after the head, whatever the caller
    // said the block's size was.
    if (!r.require(uint64_t(width) * height, bytesPerPixel)) return r.fail("%u x %u pixels", width, height);
    out.width = int32_t(width);
    out.height = int32_t(height);
    out.format = format == 0 ? 6 : 11;
    out.raw = true;
    if (headOnly) return true;
    const uint8_t* p = data + kRawHeadSize;
    const size_t count = size_t(width) * height;
    out.pixels.resize(count);
    if (format == 0) {
        // R, G, B, A bytes to a 0xAARRGGBB word.
        for (size_t i = 0; i < count; ++i, p += 4)
            out.pixels[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    } else {
        // Four 4-bit fields in reverse order: the lowest is alpha, then red,
        // green and blue.
        for (size_t i = 0; i < count; ++i, p += 2) {
            // The bytes FF 08 give v = 0x08FF: alpha F, red F, green 8, blue 0, so the pixel
            // becomes 0xFFFF8800.
            const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
            out.pixels[i] = Expand4(v & 0xF) << 24 | Expand4(v >> 4 & 0xF) << 16 | Expand4(v >> 8 & 0xF) << 8 |
                            Expand4(v >> 12 & 0xF);
        }
    }
    return true;
}

// One channel of a pixel value by its mask, scaled to 8 bits.
uint32_t Channel(uint32_t value, uint32_t mask)
{
    // A channel without a mask is 0; this test also keeps the search below from running on without
    // finding a set bit.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    // The largest value the field can hold. For the mask 0x07E0 the shift is 5 and max is 63, so a
    // value of 0x0400 gives 32 * 255 / 63 = 129.
    const uint32_t max = mask >> shift;
    return ((value & mask) >> shift) * 255 / max;
}

bool ReadDDS(const uint8_t* data, size_t size, TextureImage& out, bool headOnly)
{
    ByteReader r(data, size, "DDS");
    // The header stores height before width, the reverse of the raw head.
    uint32_t magic, headSize, flags, height, width;
    if (!r.u32(magic) || !r.u32(headSize) || !r.u32(flags) || !r.u32(height) || !r.u32(width))
        return r.fail("head");
    uint32_t formatFlags, fourCC, bits, masks[4];
    // The pixel format's flags start at byte 80; the masks come in the order red, green, blue,
    // alpha.
    if (!r.seek(80) || !r.u32(formatFlags) || !r.u32(fourCC) || !r.u32(bits) || !r.u32(masks[0]) ||
        !r.u32(masks[1]) || !r.u32(masks[2]) || !r.u32(masks[3]))
        return r.fail("pixel format");
    if ((formatFlags & kDDSFourCC) || (bits != 8 && bits != 16 && bits != 32))
        return r.fail("compressed or %u-bit pixels", bits);
    if (width == 0 || height == 0 || uint64_t(width) * height > uint64_t(kImageMaxPixels))
        return r.fail("size %u x %u", width, height);
    if (!r.seek(kDDSHeadSize) || !r.require(uint64_t(width) * height, bits / 8))
        return r.fail("%u x %u pixels", width, height);
    out.width = int32_t(width);
    out.height = int32_t(height);
    out.format = 6;
    out.raw = false;
    if (headOnly) return true;
    const size_t count = size_t(width) * height;
    const size_t step = bits / 8;
    const uint8_t* p = data + kDDSHeadSize;
    out.pixels.resize(count);
    for (size_t i = 0; i < count; ++i, p += step) {
        // Cleared for each pixel, since an 8-bit or 16-bit pixel fills only the first one or two
        // bytes of v.
        uint32_t v = 0;
        std::memcpy(&v, p, step);
        uint32_t red, green, blue;
        if (formatFlags & kDDSLuminance) {
            red = green = blue = Channel(v, masks[0]);
        } else if ((formatFlags & kDDSAlphaOnly) && masks[0] == 0) {
            // An alpha-only image has no colour of its own, so it becomes white with varying
            // opacity.
            red = green = blue = 255;
        } else {
            red = Channel(v, masks[0]);
            green = Channel(v, masks[1]);
            blue = Channel(v, masks[2]);
        }
        const bool hasAlpha = (formatFlags & (kDDSAlphaPixels | kDDSAlphaOnly)) && masks[3] != 0;
        // Without a usable alpha mask the pixel is opaque; Channel would give 0 here and make the
        // image invisible.
        const uint32_t alpha = hasAlpha ? Channel(v, masks[3]) : 255;
        out.pixels[i] = alpha << 24 | red << 16 | green << 8 | blue;
    }
    return true;
}

}  // namespace

bool Texture_DecodeImage(const uint8_t* data, size_t size, TextureImage& out, bool headOnly,
                         ImageSource source)
{
    if (data == nullptr || size < 4) return false;
    if (std::memcmp(data, "RAW ", 4) == 0) return ReadRaw(data, size, out, headOnly);
    if (std::memcmp(data, "DDS ", 4) == 0) return ReadDDS(data, size, out, headOnly);
    out.format = 6;
    out.raw = false;
    // A PNG file's size is in its header; other files are decoded to learn it.
    if (headOnly && PNG_ReadSize(data, size, &out.width, &out.height)) return true;
    // A headOnly request for a JPEG or GIF also ends here, and so does a PNG whose header could
    // not be read; a successful decode then fills in the pixels as well.
    DecodedImage image;
    if (!Image_Decode(data, size, image, source)) return false;
    out.pixels = std::move(image.pixels);
    out.width = image.width;
    out.height = image.height;
    out.format = 6;
    out.raw = false;
    return true;
}

TextureBands Texture_DecodeImageBands(const uint8_t* data, size_t size, int32_t width, int32_t height,
                                      int32_t bandRows, TextureBandSink sink, void* context,
                                      ImageSource source)
{
    // Raw blocks and the other picture files are read whole.
    return PNG_DecodeBands(data, size, width, height, bandRows, sink, context, source);
}
