/*
 * Turns pictures from one form into another: BMP data or a block of decoded pixels becomes a
 * TBitmap, a TBitmap becomes a CBitmap32, and that is keyed, faded, resized and handed on as a
 * texture or back as a TBitmap. A TBitmap is one heap block, a 52-byte header with the rows behind
 * it, so copying a picture means copying a block and shifting one pointer. Its block is made by
 * the first Lock, from the size and format set before. A CBitmap32 keeps its pixels in a vector,
 * and its valid flag tells the operations whether there is a picture to work on.
 */
#include "draw/Bitmap.h"

#include <algorithm>
#include <cstring>

#include "draw/Colour.h"
#include "foundation/ByteReader.h"
#include "foundation/MemoryManager.h"
#include "gpu/GR_Colour.h"
#include "gpu/GR_Texture.h"

namespace {

uint32_t ReadU32(const uint8_t* p)
{
    // Built byte by byte, so the field may lie at an unaligned address and the host's byte order
    // does not matter: the bytes 34 00 00 00 (hex) give 52.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteU32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (8 * i));
}

int32_t BitCountOf(int32_t format)
{
    switch (format) {
    case kBitmapFormat1Bit: return 1;
    case kBitmapFormat4Bit: return 4;
    case kBitmapFormat8Bit: return 8;
    case kBitmapFormat15Bit: return 15;
    case kBitmapFormat16Bit: return 16;
    case kBitmapFormat24Bit: return 24;
    default: return 32;
    }
}

// The inverse of BitCountOf for the listed depths. An unlisted depth, such as 2, falls to the
// 32-bit format, which is why LoadFromStream compares its row length with the file's before
// copying.
int32_t FormatOf(int32_t bitCount)
{
    switch (bitCount) {
    case 1: return kBitmapFormat1Bit;
    case 4: return kBitmapFormat4Bit;
    case 8: return kBitmapFormat8Bit;
    case 15: return kBitmapFormat15Bit;
    case 16: return kBitmapFormat16Bit;
    case 24: return kBitmapFormat24Bit;
    default: return kBitmapFormat32Bit;
    }
}

// Computed in 64 bits so that width × 4 cannot overflow here; callers narrow the result when they
// store it as the stride.
int64_t StrideOf(int32_t format, int32_t width)
{
    switch (format) {
    case kBitmapFormat1Bit: return width / 8;
    case kBitmapFormat4Bit: return width / 2;
    case kBitmapFormat8Bit: return width;
    case kBitmapFormat15Bit:
    case kBitmapFormat16Bit: return int64_t(width) * 2;
    case kBitmapFormat24Bit: return int64_t(width) * 3;
    default: return int64_t(width) * 4;
    }
}

// The 52-byte header of a block the program builds: pixels right behind it.
void WriteHeader(uint8_t* block, size_t blockSize, int32_t width, int32_t height, int32_t bitCount)
{
    // Clearing first leaves the fields not written below at zero, among them the compression field
    // at offset 28 and the high byte of the bit count.
    std::memset(block, 0, kBitmapHeaderSize);
    WriteU32(block, uint32_t(blockSize));
    WriteU32(block + kBitmapHeaderPixelOffset, kBitmapHeaderSize);
    // The size of the BMP info header, which starts at this field: 12 + 40 gives the 52 bytes of
    // the whole header.
    WriteU32(block + 12, 40);
    WriteU32(block + kBitmapHeaderWidth, uint32_t(width));
    // The height goes in as given, without a sign to mark the row order: rows behind this header
    // are top-down, and Attach reads them so and refuses a negative height.
    WriteU32(block + kBitmapHeaderHeight, uint32_t(height));
    block[24] = 1;  // planes
    block[kBitmapHeaderBitCount] = uint8_t(bitCount);
}

// An engine colour as an opaque pixel.
uint32_t OpaquePixel(uint32_t colour)
{
    return GR_ColourAlphaToARGB(colour, 255);
}

} // namespace

// ---- TBitmap ----

TBitmap::~TBitmap()
{
    Mem_Free(m_pData);
}

std::unique_ptr<TBitmap> TBitmap_Create()
{
    return std::make_unique<TBitmap>();
}

void TBitmap::ComputeStride()
{
    m_stride = int32_t(StrideOf(m_format, m_width));
}

// Changes the description only. A block that already exists is neither resized nor converted, so
// size and format have to be set before the first Lock, or after FreeData.
void TBitmap::SetWidth(int32_t width)
{
    m_width = width;
    ComputeStride();
    Changed();
}

void TBitmap::SetHeight(int32_t height)
{
    m_height = height;
    ComputeStride();
    Changed();
}

void TBitmap::SetPixelFormat(int32_t format)
{
    m_format = format;
    ComputeStride();
    Changed();
}

uint8_t* TBitmap::Lock(int32_t row, uint8_t** rowAddress, int32_t* stride)
{
    if (m_pData == nullptr) {
        // Negative sizes count as zero, which leaves a block of just the header. A 3 × 2 picture
        // of 32 bits takes 52 + 12 × 2 = 76 bytes.
        const int64_t rowsSize = int64_t(std::max(m_stride, 0)) * std::max(m_height, 0);
        m_blockSize = kBitmapHeaderSize + size_t(rowsSize);
        m_pData = static_cast<uint8_t*>(Mem_Alloc(m_blockSize));
        std::memset(m_pData, 0, m_blockSize);
        WriteHeader(m_pData, m_blockSize, m_width, m_height, BitCountOf(m_format));
        m_pPixels = m_pData + kBitmapHeaderSize;
        Changed();
    }
    // The row is not checked against the height; the caller keeps it in range.
    if (rowAddress != nullptr) *rowAddress = m_pPixels + int64_t(row) * m_stride;
    if (stride != nullptr) *stride = m_stride;
    // Null when Attach took a block but refused its header: the data exists, so nothing is
    // allocated above, yet no pixels were found in it. Callers that lock a foreign bitmap have to
    // test for this.
    return m_pPixels;
}

void TBitmap::Assign(const TBitmap& other)
{
    // The old block goes before the other is read, so the other must be a different bitmap.
    FreeData();
    m_width = other.m_width;
    m_height = other.m_height;
    if (other.m_pData != nullptr) {
        m_pData = static_cast<uint8_t*>(Mem_Alloc(other.m_blockSize));
        std::memcpy(m_pData, other.m_pData, other.m_blockSize);
        m_blockSize = other.m_blockSize;
        m_format = other.m_format;
        m_stride = other.m_stride;
        // The pixel pointer is carried over as an offset into the block, because an attached block
        // may start its rows further in than the header's end.
        m_pPixels = m_pData + (other.m_pPixels - other.m_pData);
    }
    Changed();
}

// Size, format and stride stay, so the next Lock makes a fresh zeroed block of the same shape.
void TBitmap::FreeData()
{
    Mem_Free(m_pData);
    m_pData = nullptr;
    m_pPixels = nullptr;
    m_blockSize = 0;
    Changed();
}

void TBitmap::Attach(uint8_t* block, size_t size)
{
    // Frees the present block before taking the new one, so the caller must not pass the block
    // this bitmap already holds.
    FreeData();
    // Ownership passes before the header is looked at: a refused block is still freed with the
    // bitmap, and the caller must not free it in either case.
    m_pData = block;
    m_blockSize = size;
    m_format = kBitmapFormat32Bit;
    m_width = 0;
    m_height = 0;
    m_stride = 0;
    // A header that does not describe rows inside the block leaves the bitmap
    // empty (the block still belongs to it).
    if (block != nullptr && size >= kBitmapHeaderSize) {
        const uint32_t offset = ReadU32(block + kBitmapHeaderPixelOffset);
        const int32_t width = int32_t(ReadU32(block + kBitmapHeaderWidth));
        const int32_t height = int32_t(ReadU32(block + kBitmapHeaderHeight));
        // The offset is compared with the size before it is subtracted, since both are unsigned
        // and the difference would wrap. A block of 76 bytes with offset 52 has 24 left, just
        // enough for 3 × 2 pixels of 4 bytes.
        if (width >= 0 && height >= 0 && offset <= size &&
            int64_t(width) * 4 * height <= int64_t(size - offset)) {
            m_pPixels = block + offset;
            m_width = width;
            m_height = height;
            m_stride = width * 4;
        }
    }
    Changed();
}

// Checks the header, converts the rows into a new block and replaces the old picture only at the
// end, so a refused image leaves the bitmap as it was. Rows come out top-down whichever way the
// file stores them.
void TBitmap::LoadFromStream(ByteReader& stream)
{
    const size_t start = stream.position();
    uint8_t signature[2];
    if (!stream.bytes(signature, 2)) return;
    if (signature[0] != 'B' || signature[1] != 'M') {
        // Puts the signature bytes back, so that the caller can try the same data as another
        // format. The refusals further down do not rewind.
        stream.seek(start);
        return;
    }
    // The block: what follows the signature, its header the BMP file's.
    const size_t size = stream.remaining();
    const uint8_t* file = nullptr;
    if (size < kBitmapHeaderSize ||
        !stream.spanAt(stream.blockOffset(), size, file))
        return;
    const uint8_t* block = file;
    const uint32_t offset = ReadU32(block + kBitmapHeaderPixelOffset);
    const int32_t width = int32_t(ReadU32(block + kBitmapHeaderWidth));
    const int32_t signedHeight = int32_t(ReadU32(block + kBitmapHeaderHeight));
    const int32_t bitCount = block[kBitmapHeaderBitCount] | block[kBitmapHeaderBitCount + 1] << 8;
    const uint32_t compression = ReadU32(block + 28);
    // These tests guard the arithmetic below: INT32_MIN has no positive counterpart, an offset
    // under 2 would wrap when the signature is taken off, and a bit count of 0 would make the
    // file's row length 0, which is then divided by.
    if (width <= 0 || signedHeight == 0 || signedHeight == INT32_MIN || compression != 0 ||
        offset < 2 || bitCount == 0)
        return;
    const bool topDown = signedHeight < 0;
    const int32_t height = topDown ? -signedHeight : signedHeight;
    // Rows in the file are padded to 4 bytes; ours are not.
    const int64_t fileStride = (int64_t(width) * bitCount + 31) / 32 * 4;
    // The file counts this offset from its signature, while the block starts two bytes after it.
    const size_t pixelsAt = offset - 2;
    // The rows are counted by division, so a huge height cannot overflow a product. The file's row
    // length is rounded up to 4 bytes: 3 pixels of 24 bits are 72 bits, giving (72 + 31) / 32 × 4
    // = 12 bytes, where our row has 9.
    if (pixelsAt > size || fileStride > int64_t(size - pixelsAt) ||
        height > int64_t(size - pixelsAt) / fileStride)
        return;

    // Palette pictures of 8 bits are expanded to 32-bit pixels, since a TBitmap has no place for a
    // palette. Other depths keep their bits as they are.
    const int32_t format = bitCount == 8 ? kBitmapFormat32Bit : FormatOf(bitCount);
    const int64_t stride = StrideOf(format, width);
    const size_t blockSize = kBitmapHeaderSize + size_t(stride * height);
    auto* out = static_cast<uint8_t*>(Mem_Alloc(blockSize));
    WriteHeader(out, blockSize, width, height, BitCountOf(format));
    const uint8_t* palette = block + 52;
    // The palette ends where the pixels begin, which limits how many entries may be read. With the
    // pixels at 1076 in the block there are (1076 - 52) / 4 = 256 entries.
    const size_t paletteEntries = pixelsAt > 52 ? (pixelsAt - 52) / 4 : 0;
    for (int32_t y = 0; y < height; ++y) {
        // A positive height means the file stores its bottom row first, so row 0 of the result is
        // then read from the file's last row.
        const uint8_t* source = block + pixelsAt + fileStride * (topDown ? y : height - 1 - y);
        uint8_t* dest = out + kBitmapHeaderSize + stride * y;
        if (bitCount != 8) {
            // Odd bit counts can make our stride longer than the file's rows.
            const int64_t copied = std::min(stride, fileStride);
            // Usually this just drops the file's padding. A 2-bit picture 16 wide is the other
            // case: the file's row has 4 bytes and ours 64, so 4 are copied and 60 cleared.
            std::memcpy(dest, source, size_t(copied));
            std::memset(dest + copied, 0, size_t(stride - copied));
            continue;
        }
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t index = source[x];
            uint8_t* p = dest + x * 4;
            // An index past the palette gives black instead of reading into the pixels. Entries
            // are blue, green, red and a fourth byte, which is left out because alpha is set to
            // opaque below.
            if (index < paletteEntries) {
                std::memcpy(p, palette + index * 4, 3);
            } else {
                std::memset(p, 0, 3);
            }
            p[3] = 255;
        }
    }
    // Consumes the rest of the reader, not just the image: data behind the picture is skipped as
    // well.
    stream.skip(size);
    FreeData();
    m_pData = out;
    m_blockSize = blockSize;
    m_pPixels = out + kBitmapHeaderSize;
    m_format = format;
    m_width = width;
    m_height = height;
    m_stride = int32_t(stride);
    Changed();
}

// ---- BitmapLoader ----

BitmapLoader::BitmapLoader(const uint32_t* pixels, int32_t width, int32_t height)
{
    // A negative size yields no pixels but still goes into the header, where Attach refuses it, so
    // GetBitmap then returns an empty bitmap.
    const size_t count = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    m_block.resize(kBitmapHeaderSize + count * 4);
    WriteHeader(m_block.data(), m_block.size(), width, height, 32);
    // The pixels pointer is not touched when there is nothing to copy.
    if (count > 0) std::memcpy(m_block.data() + kBitmapHeaderSize, pixels, count * 4);
}

std::unique_ptr<TBitmap> BitmapLoader::GetBitmap(int32_t index) const
{
    if (index < 0 || index >= GetImageCount()) return nullptr;
    // The copy comes from the memory manager because the bitmap will free it there. Each call
    // makes its own copy, so the bitmaps do not depend on the loader or on each other.
    auto* copy = static_cast<uint8_t*>(Mem_Alloc(m_block.size()));
    std::memcpy(copy, m_block.data(), m_block.size());
    auto bitmap = TBitmap_Create();
    bitmap->Attach(copy, m_block.size());
    return bitmap;
}

std::unique_ptr<BitmapLoader> BitmapLoader_Create(const uint32_t* pixels, int32_t width,
                                                  int32_t height)
{
    return std::make_unique<BitmapLoader>(pixels, width, height);
}

// ---- CBitmap32 ----

CBitmap32::CBitmap32(const CBitmap32& source, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // The sums are taken in 64 bits, so a large x plus w cannot wrap round and pass. A width or
    // height of 0 is accepted and gives a valid bitmap without pixels, a case the operations below
    // have to expect.
    if (!source.valid || x < 0 || y < 0 || w < 0 || h < 0 || int64_t(x) + w > source.width ||
        int64_t(y) + h > source.height)
        return;
    valid = true;
    width = w;
    height = h;
    pixels.resize(size_t(w) * size_t(h));
    for (int32_t row = 0; row < h; ++row)
        std::copy_n(source.pixels.begin() + (int64_t(y) + row) * source.width + x, w,
                    pixels.begin() + int64_t(row) * w);
}

// The pixel count uses the members width and height, already raised to 1, which works because they
// are declared before pixels. Asking for 0 × 5 gives 1 × 5.
CBitmap32::CBitmap32(int32_t w, int32_t h, uint32_t colour)
    : valid(true), width(std::max(w, 1)), height(std::max(h, 1)),
      pixels(size_t(width) * size_t(height), OpaquePixel(colour))
{
}

CBitmap32::CBitmap32(IBitmap& bitmap, bool transparent, bool smooth, bool keepAlpha)
{
    const int32_t format = bitmap.GetPixelFormat();
    // Keeping alpha needs a fourth byte per pixel, so a 24-bit picture is refused then.
    if (keepAlpha ? format != kBitmapFormat32Bit
                  : format != kBitmapFormat24Bit && format != kBitmapFormat32Bit)
        return;
    const int32_t w = bitmap.GetWidth();
    const int32_t h = bitmap.GetHeight();
    if (w < 0 || h < 0) return;
    const int32_t bytesPerPixel = format == kBitmapFormat24Bit ? 3 : 4;
    uint8_t* rowAddress = nullptr;
    int32_t stride = 0;
    // For a TBitmap without data this allocates a zeroed block, and the result is a black picture
    // rather than an invalid one.
    uint8_t* base = bitmap.Lock(0, &rowAddress, &stride);
    if (base == nullptr) return;
    valid = true;
    width = w;
    height = h;
    pixels.resize(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = base + int64_t(y) * stride;
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* p = row + x * bytesPerPixel;
            // With alpha not kept, the bytes 10 20 30 (hex) in memory become 0xFF302010.
            const uint32_t alpha = keepAlpha ? p[3] : 255;
            pixels[size_t(y) * size_t(w) + size_t(x)] =
                alpha << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    }
    bitmap.Unlock(base);
    if (transparent) {
        // The key has to come before the fade: fading starts from pixels of alpha 0, and an opaque
        // picture has none until the key has made them.
        CBitmap32_ApplyColourKey(this);
        if (smooth) CBitmap32_FadeEdges(this);
    }
}

// Pixels start as opaque black, and the loops run over the sizes as given. A size raised from 0 to
// 1, or an unknown kind, therefore stays black.
CBitmap32::CBitmap32(int32_t w, int32_t h, uint32_t colour1, uint32_t colour2, int32_t kind)
    : valid(true), width(std::max(w, 1)), height(std::max(h, 1)),
      pixels(size_t(width) * size_t(height), 0xFF000000u)
{
    auto set = [&](int32_t x, int32_t y, double t) {
        pixels[size_t(y) * size_t(width) + size_t(x)] =
            OpaquePixel(CBitmap32_MixColour(colour1, colour2, t));
    };
    const double dw = w, dh = h;
    const double half = 0.5 * std::min(dw, dh);
    switch (kind) {
    // The whole area takes the first colour, then ever smaller ellipses are painted over each
    // other, each nearer the second. For 8 × 8, half is 4 and t runs 0, 0.25, 0.5, 0.75; the
    // centre is painted each time and ends at 0.75.
    case kGradientEllipse:
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) set(x, y, 0.0);
        for (int32_t i = 0; i < half; ++i) {
            const double rx = (dw - 2.0 * i) / 2.0, ry = (dh - 2.0 * i) / 2.0;
            const double t = i / half;
            for (int32_t y = i; y < h - i; ++y)
                for (int32_t x = i; x < w - i; ++x) {
                    const double ex = (x - dw / 2.0) / rx, ey = (y - dh / 2.0) / ry;
                    if (ex * ex + ey * ey <= 1.0) set(x, y, t);
                }
        }
        break;
    case kGradientHorizontal:
    case kGradientVertical:
    case kGradientRectangle:
    case kGradientDoubleHorizontal:
    case kGradientDoubleVertical:
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // For a width of 4 the horizontal kind gives t = 0, 0.25, 0.5, 0.75, so the second
                // colour is approached but not reached. The double kind takes the distance to the
                // nearer side and gives 0, 0.5, 0.5, 0. The rectangle uses the nearest of the four
                // sides.
                double t = 0.0;
                if (kind == kGradientHorizontal) t = x / dw;
                if (kind == kGradientVertical) t = y / dh;
                if (kind == kGradientRectangle)
                    t = std::min({double(x), dw - 1 - x, double(y), dh - 1 - y}) / half;
                if (kind == kGradientDoubleHorizontal) t = std::min(double(x), dw - 1 - x) / (0.5 * dw);
                if (kind == kGradientDoubleVertical) t = std::min(double(y), dh - 1 - y) / (0.5 * dh);
                set(x, y, t);
            }
        break;
    default: break;
    }
}

int32_t CBitmap32_GetWidth(const CBitmap32* bitmap)
{
    return bitmap->width;
}

int32_t CBitmap32_GetHeight(const CBitmap32* bitmap)
{
    return bitmap->height;
}

// The pointer leads into the bitmap's own vector: it holds until the bitmap is resized, assigned
// to or destroyed.
BitmapData CBitmap32_GetData(const CBitmap32* bitmap)
{
    return {bitmap->pixels.size() * 4, bitmap->pixels.data()};
}

void CBitmap32_CopyFrom(CBitmap32* bitmap, const CBitmap32& other)
{
    *bitmap = other;
}

std::unique_ptr<TBitmap> CBitmap32_ToTBitmap(const CBitmap32* bitmap)
{
    if (!bitmap->valid) return nullptr;
    auto out = TBitmap_Create();
    // Format and size are set before Lock, which allocates the block from them.
    out->SetPixelFormat(kBitmapFormat32Bit);
    out->SetWidth(bitmap->width);
    out->SetHeight(bitmap->height);
    uint8_t* base = out->Lock(0, nullptr, nullptr);
    for (size_t i = 0; i < bitmap->pixels.size(); ++i) {
        const uint32_t p = bitmap->pixels[i];
        uint8_t* q = base + i * 4;
        // Red and blue change places compared with the pixel's order in memory: 0xFF302010 is
        // stored as 30 20 10 FF (hex).
        q[0] = uint8_t(p >> 16);
        q[1] = uint8_t(p >> 8);
        q[2] = uint8_t(p);
        q[3] = uint8_t(p >> 24);
    }
    out->Unlock(base);
    return out;
}

int GR_Texture_CreateFromBitmap(const CBitmap32* bitmap)
{
    if (bitmap == nullptr) return -1;
    const BitmapData data = CBitmap32_GetData(bitmap);
    return GR_Texture_CreateFromData(CBitmap32_GetWidth(bitmap), CBitmap32_GetHeight(bitmap), data.pixels,
                                     data.byteSize);
}

void CBitmap32_ApplyColourKey(CBitmap32* bitmap)
{
    if (!bitmap->valid || bitmap->pixels.empty()) return;
    // The first pixel of the last row: index 8 in a 4 × 3 picture. Alpha is left out of the
    // comparison, and matching pixels are cleared wherever they are, not just where they touch the
    // border.
    const uint32_t key = bitmap->pixels[size_t(bitmap->height - 1) * size_t(bitmap->width)] & 0xFFFFFF;
    for (uint32_t& p : bitmap->pixels)
        if ((p & 0xFFFFFF) == key) p &= 0xFFFFFF;
    // Cleared pixels still carry the key colour; this replaces it where they touch the picture.
    CBitmap32_BleedEdges(bitmap);
}

void CBitmap32_BleedEdges(CBitmap32* bitmap)
{
    if (!bitmap->valid) return;
    const int32_t w = bitmap->width, h = bitmap->height;
    auto at = [&](int32_t x, int32_t y) -> uint32_t& {
        return bitmap->pixels[size_t(y) * size_t(w) + size_t(x)];
    };
    const int32_t dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if ((at(x, y) >> 24) != 0) continue;
            for (int n = 0; n < 4; ++n) {
                const int32_t nx = x + dx[n], ny = y + dy[n];
                if (nx < 0 || ny < 0 || nx >= w || ny >= h || (at(nx, ny) >> 24) == 0) continue;
                // Alpha stays 0, so a pixel filled here is no source for the ones after it and the
                // colour spreads by one pixel only. Neighbours are tried left, right, above,
                // below, and the first with some alpha wins.
                at(x, y) = at(nx, ny) & 0xFFFFFF;
                break;
            }
        }
}

// Works on the eight neighbours as well as the pixel itself, which has no alpha to lose. An opaque
// pixel with three transparent neighbours ends at 255 - 96 = 159.
void CBitmap32_FadeEdges(CBitmap32* bitmap)
{
    if (!bitmap->valid) return;
    const int32_t w = bitmap->width, h = bitmap->height;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if ((bitmap->pixels[size_t(y) * size_t(w) + size_t(x)] >> 24) != 0) continue;
            for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1); ++ny)
                for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx) {
                    uint32_t& p = bitmap->pixels[size_t(ny) * size_t(w) + size_t(nx)];
                    const uint32_t alpha = p >> 24;
                    // Below 32 nothing is taken, so alpha cannot wrap. An opaque pixel with eight
                    // transparent neighbours ends at 31, not 0, and so does not start to fade
                    // others itself.
                    if (alpha >= 32) p = (alpha - 32) << 24 | (p & 0xFFFFFF);
                }
        }
}

void CBitmap32_SetAlphaFrom(CBitmap32* bitmap, const CBitmap32& other)
{
    if (!bitmap->valid || !other.valid) return;
    const int32_t w = std::min(bitmap->width, other.width);
    const int32_t h = std::min(bitmap->height, other.height);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t source = other.pixels[size_t(y) * size_t(other.width) + size_t(x)];
            // The plain average of the three colour bytes; the other picture's own alpha plays no
            // part. White leaves alpha as it is, grey 0x808080 limits it to 128, black clears it.
            const uint32_t brightness =
                (((source >> 16) & 0xFF) + ((source >> 8) & 0xFF) + (source & 0xFF)) / 3;
            uint32_t& p = bitmap->pixels[size_t(y) * size_t(bitmap->width) + size_t(x)];
            p = std::min(p >> 24, brightness) << 24 | (p & 0xFFFFFF);
        }
}

void CBitmap32_Resize(CBitmap32* bitmap, int32_t width, int32_t height)
{
    if (!bitmap->valid || width <= 0 || height <= 0) return;
    if (width == bitmap->width && height == bitmap->height) return;
    std::vector<uint32_t> resized(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
        // Rounds down to a source row, and columns work likewise: from 4 to 2 columns it takes 0
        // and 2, from 2 to 4 it takes 0, 0, 1, 1.
        const int64_t sy = int64_t(y) * bitmap->height / height;
        for (int32_t x = 0; x < width; ++x) {
            const int64_t sx = int64_t(x) * bitmap->width / width;
            resized[size_t(y) * size_t(width) + size_t(x)] = bitmap->pixels[size_t(sy * bitmap->width + sx)];
        }
    }
    // The sizes change after the loops, which still index the old pixels by the old width.
    bitmap->pixels = std::move(resized);
    bitmap->width = width;
    bitmap->height = height;
}

BitmapBounds CBitmap32_GetOpaqueBounds(const CBitmap32* bitmap)
{
    if (!bitmap->valid || bitmap->pixels.empty()) return {0, 0, 0, 0};
    // Starts inside out, so the first pixel with alpha sets all four sides. Right and bottom are
    // inclusive: a single such pixel at (2, 1) gives {2, 1, 2, 1}.
    BitmapBounds bounds{bitmap->width - 1, bitmap->height - 1, 0, 0};
    for (int32_t y = 0; y < bitmap->height; ++y)
        for (int32_t x = 0; x < bitmap->width; ++x) {
            if ((bitmap->pixels[size_t(y) * size_t(bitmap->width) + size_t(x)] >> 24) == 0) continue;
            bounds.left = std::min(bounds.left, x);
            bounds.top = std::min(bounds.top, y);
            bounds.right = std::max(bounds.right, x);
            bounds.bottom = std::max(bounds.bottom, y);
        }
    return bounds;
}

uint32_t CBitmap32_MixColour(uint32_t colour1, uint32_t colour2, double t)
{
    // The weights add up to 1: t = 0 is the first colour alone, t = 1 the second.
    return Colour_MixBytes(colour1, 1.0 - t, colour2, t);
}
