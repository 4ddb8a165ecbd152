/*
 * Turns a vector data block into triangles, fill styles, textures, placed frames and collision
 * masks, and attaches them to a sprite. Reading is strictly sequential: ReadData takes the header
 * and JPEG tables, then the items, then the frames and masks, so each step relies on the reader
 * standing exactly where the previous one stopped. Later parts refer back to earlier ones: bitmap
 * fills look up items already read, and frames name items by index. Textures are created while
 * parsing and belong to the VectorData, whose destructor frees them, also when a read fails
 * halfway. The gradient functions compute the texels that are uploaded for gradient fills.
 */
#include "draw/Vector_Data.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/LoadSave.h"
#include "draw/Image_File.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Collision.h"
#include "foundation/ByteReader.h"
#include "foundation/Console.h"
#include "gpu/GR_Texture.h"

namespace {

// Marks a first word that is followed by a version word; the other 31 bits are the length of the
// JPEG tables. 0x80000010 means a version follows, then 16 bytes of tables.
constexpr uint32_t kVersionBit = 0x80000000u;
// The most points a subshape's indices can reach: they are held in 16 bits.
constexpr uint32_t kMaxIndex = 65536;

// Swaps the red and blue ends of the word and leaves green and alpha in place: 0xFF0080FF (red FF,
// green 80, blue 00, alpha FF) becomes the ARGB value 0xFFFF8000.
uint32_t ColourFromBytes(uint32_t word)
{
    // Stored as the bytes red, green, blue, alpha.
    const uint32_t r = word & 0xFF, g = (word >> 8) & 0xFF, b = (word >> 16) & 0xFF, a = word >> 24;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Reads `count` x, y pairs, so 8 bytes and two floats for each. A count of 0 reads nothing and
// succeeds, which ReadSubshape relies on for arrays an older version does not have.
bool Floats(ByteReader& r, uint32_t count, std::vector<float>& out, const char* what)
{
    // Checked before the resize, so a damaged count fails here instead of asking for a huge
    // allocation. The other counted arrays are read in the same order.
    if (!r.require(count, 8)) return r.fail("%u %s do not fit the data", count, what);
    out.resize(size_t(count) * 2);
    for (float& f : out)
        if (!r.f32(f)) return r.fail("%s", what);
    return true;
}

// Index tuples of `arity` words, each below `limit` (the point count).
bool Indices(ByteReader& r, uint32_t count, uint32_t arity, uint32_t limit, std::vector<uint16_t>& out,
             const char* what)
{
    if (!r.require(count, uint64_t(arity) * 4)) return r.fail("%u %s do not fit the data", count, what);
    out.resize(size_t(count) * arity);
    for (uint16_t& index : out) {
        uint32_t word;
        if (!r.u32(word)) return r.fail("%s", what);
        // The second test matters when there are more than 65536 points: without it index 65536
        // would pass the limit and be narrowed to 0, a different point.
        if (word >= limit || word >= kMaxIndex) return r.fail("%s index %u of %u points", what, word, limit);
        index = uint16_t(word);
    }
    return true;
}

// Reports nothing itself and may leave `m` partly overwritten, so the callers add the message and
// give up on the block. They also skip the 12 bytes that follow the six floats.
bool Matrix(ByteReader& r, float m[6])
{
    for (int i = 0; i < 6; ++i)
        if (!r.f32(m[i])) return false;
    return true;
}

// A float of the data as a whole number, truncated; held within the integers
// (NaN is 0) since the data may say anything.
int32_t Truncate(float v)
{
    // Only NaN differs from itself.
    if (!(v == v)) return 0;
    // This is the largest float below 2^31. Converting a float outside the integer range is
    // undefined in C++, so both ends are caught before the cast.
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return int32_t(v);
}

int32_t CreateTexture(const uint32_t* pixels, int32_t width, int32_t height)
{
    return GR_Texture_CreateFromData(width, height, pixels, size_t(width) * size_t(height) * 4);
}

// Reads one fill style. `itemsBefore` is the index of the item being read, so only items below it
// are complete. A type not listed here takes just its type word from the data.
bool ReadFill(ByteReader& r, VectorData& data, size_t itemsBefore, VectorFill& fill)
{
    uint32_t type;
    if (!r.u32(type)) return r.fail("fill style");
    fill.type = int32_t(type);
    switch (type) {
    case kVectorFillSolid: {
        uint32_t c;
        if (!r.u32(c)) return r.fail("solid fill colour");
        fill.colour = ColourFromBytes(c);
        return true;
    }
    case kVectorFillGradient: {
        uint32_t kind, count;
        if (!r.u32(kind)) return r.fail("gradient kind");
        fill.gradientKind = int32_t(kind);
        // From version 8 on, an entry index stands between the kind and the matrix. Reading it for
        // an older block would shift everything after it by four bytes.
        if (data.version >= 8 && !r.s32(fill.entryIndex)) return r.fail("gradient entry");
        if (!Matrix(r, fill.matrix) || !r.skip(12) || !r.u32(count)) return r.fail("gradient matrix");
        if (count == 0) return r.fail("gradient without stops");
        if (!r.require(count, 8)) return r.fail("%u gradient stops do not fit the data", count);
        fill.stops.resize(count);
        for (VectorStop& stop : fill.stops) {
            uint32_t ratio, c;
            if (!r.u32(ratio) || !r.u32(c)) return r.fail("gradient stop");
            // The minimum is taken on the unsigned value, so a ratio above INT32_MAX becomes 255
            // and not a negative number.
            stop.ratio = int32_t(std::min<uint32_t>(ratio, 255));
            stop.colour = ColourFromBytes(c);
        }
        int32_t w = 0, h = 0;
        // Kinds other than 0 and 1 give no texels, and the fill's texture then stays -1.
        const std::vector<uint32_t> texels = VectorGradient_Texels(fill, w, h);
        if (!texels.empty()) fill.texture = CreateTexture(texels.data(), w, h);
        return true;
    }
    case kVectorFillBitmap: {
        uint32_t kind, id;
        if (!r.u32(kind) || !r.u32(id) || !Matrix(r, fill.matrix) || !r.skip(12)) return r.fail("bitmap fill");
        fill.bitmapKind = int32_t(kind);
        fill.bitmapId = int32_t(id);
        // The item list already has its full size, and items not yet read still have the default
        // id 0. Searching past itemsBefore could therefore match an unread item. With duplicate
        // ids the first one wins.
        for (size_t i = 0; i < itemsBefore; ++i)
            if (data.items[i].id == int32_t(id)) {
                fill.bitmapItem = int32_t(i);
                break;
            }
        return true;
    }
    default:
        return true;
    }
}

bool ReadSubshape(ByteReader& r, int32_t version, VectorSubshape& s)
{
    // Counts the version does not store stay 0, so their arrays are read as empty. Version 5 adds
    // the fill fringe counts (5 and 6), version 6 the line fringe counts (7 and 8).
    uint32_t counts[9] = {};
    const int countWords = version >= 6 ? 9 : (version >= 5 ? 7 : 5);
    if (!r.skip(4) || !r.s32(s.fillStyle) || !r.s32(s.lineColour)) return r.fail("subshape header");
    for (int i = 0; i < countWords; ++i)
        if (!r.u32(counts[i])) return r.fail("subshape counts");
    // The arrays follow in this fixed order, and the first failure stops the chain. The block
    // sized by counts[1] is stepped over but must still be accounted for. Fill indices are checked
    // against counts[0] and line indices against counts[3], the sizes of the point lists they
    // refer to.
    if (!Floats(r, counts[0], s.fillPoints, "fill points") ||
        !r.require(counts[1], 8) || !r.skip(size_t(counts[1]) * 8) ||
        !Indices(r, counts[2], 3, counts[0], s.fillTriangles, "fill triangles") ||
        !Floats(r, counts[3], s.linePoints, "line points") ||
        !Indices(r, counts[4], 3, counts[3], s.lineTriangles, "line triangles") ||
        !Indices(r, counts[5], 2, counts[0], s.fillFringeEdges, "fill fringe edges") ||
        !Floats(r, counts[6], s.fillFringeOffsets, "fill fringe offsets") ||
        !Indices(r, counts[7], 2, counts[3], s.lineFringeEdges, "line fringe edges") ||
        !Floats(r, counts[8], s.lineFringeOffsets, "line fringe offsets"))
        return false;
    // A fringe is built from one offset per point.
    if (!s.fillFringeEdges.empty() && counts[6] < counts[0])
        return r.fail("%u fill fringe offsets for %u points", counts[6], counts[0]);
    // The line edges may name any of the counts[3] points, so fewer offsets would let an index run
    // past the list: 10 points with 8 offsets is refused.
    if (!s.lineFringeEdges.empty() && counts[8] < counts[3])
        return r.fail("%u line fringe offsets for %u points", counts[8], counts[3]);
    return true;
}

bool ReadShape(ByteReader& r, VectorData& data, size_t itemsBefore, VectorItem& item)
{
    uint32_t groups;
    if (!r.skip(16) || !r.u32(groups)) return r.fail("shape %d header", item.id);
    // 12 bytes are the three counts that open each group, the least a group can take.
    if (!r.require(groups, 12)) return r.fail("%u shape groups do not fit the data", groups);
    item.groups.resize(groups);
    for (VectorGroup& g : item.groups) {
        uint32_t fills, lines, subshapes;
        if (!r.u32(fills) || !r.u32(lines) || !r.u32(subshapes)) return r.fail("shape group");
        // Added in 64 bits so that two large counts cannot wrap to a small sum. Each fill and each
        // line colour takes at least one 4-byte word.
        if (!r.require(uint64_t(fills) + lines, 4)) return r.fail("%u fill styles do not fit the data", fills);
        g.fills.resize(fills);
        for (VectorFill& f : g.fills)
            if (!ReadFill(r, data, itemsBefore, f)) return false;
        g.lineColours.resize(lines);
        for (uint32_t& c : g.lineColours) {
            if (!r.u32(c)) return r.fail("line colour");
            c = ColourFromBytes(c);
        }
        // A lower bound that limits the resize; ReadSubshape takes at least 32 bytes for each and
        // makes its own checks.
        if (!r.require(subshapes, 20)) return r.fail("%u subshapes do not fit the data", subshapes);
        g.subshapes.resize(subshapes);
        for (VectorSubshape& s : g.subshapes) {
            if (!ReadSubshape(r, data.version, s)) return false;
            // Only the upper end is checked, because a negative index is valid: -1 means no fill
            // or no line. This can only be tested here, where the group's lists are known.
            if (s.fillStyle >= int32_t(g.fills.size()) || s.lineColour >= int32_t(g.lineColours.size()))
                return r.fail("subshape fill %d or line %d is not in its group", s.fillStyle, s.lineColour);
        }
    }
    return true;
}

// Palette pixels (kinds 5, 8) or 32-bit red, green, blue, alpha (6, 7, 9).
bool DecodeRaw(int32_t kind, int32_t width, int32_t height, const uint8_t* data, size_t size,
               const uint8_t* palette, size_t paletteSize, std::vector<uint32_t>& out)
{
    const size_t w = size_t(width), h = size_t(height);
    out.assign(w * h, 0);
    if (kind == 5 || kind == 8) {
        // Palette rows are padded to a multiple of 4 bytes: a width of 5 gives a stride of 8.
        const size_t stride = (w + 3) & ~size_t(3);
        if (size < stride * h) return false;
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x) {
                // Palette entries are 4 bytes each, so index 10 uses bytes 40 to 43. An index
                // beyond the palette rejects the whole picture.
                const size_t p = size_t(data[y * stride + x]) * 4;
                if (p + 4 > paletteSize) return false;
                out[y * w + x] = uint32_t(palette[p + 3]) << 24 | uint32_t(palette[p]) << 16 |
                                 uint32_t(palette[p + 1]) << 8 | palette[p + 2];
            }
        return true;
    }
    // The 32-bit rows have no padding, so the pixels can be walked as one run.
    if (size < w * h * 4) return false;
    for (size_t i = 0; i < w * h; ++i) {
        const uint8_t* p = data + i * 4;
        out[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return true;
}

// The picture of an older bitmap item; a picture that does not decode leaves
// the item without texture (fills on it are skipped).
void DecodeBitmap(const VectorData& data, VectorItem& item, int32_t kind, const uint8_t* bytes, size_t size,
                  const uint8_t* alpha, size_t alphaSize, const uint8_t* palette, size_t paletteSize)
{
    DecodedImage image;
    bool ok = false;
    if (kind == 0 && !data.jpegTables.empty()) {
        // The shared JPEG tables are put in front of the picture's own bytes, and the decoder gets
        // both as one stream.
        std::vector<uint8_t> joined(data.jpegTables);
        joined.insert(joined.end(), bytes, bytes + size);
        ok = Image_Decode(joined.data(), joined.size(), image);
    } else if (kind >= 0 && kind <= 4) {
        ok = Image_Decode(bytes, size, image);
    } else if (kind <= 9 && item.width > 0 && item.height > 0 &&
               int64_t(item.width) * item.height <= kImageMaxPixels) {
        // Raw pixels carry no size of their own, so the item's header supplies it. The pixel limit
        // above is tested on a 64-bit product, before DecodeRaw allocates.
        image.width = item.width;
        image.height = item.height;
        ok = DecodeRaw(kind, item.width, item.height, bytes, size, palette, paletteSize, image.pixels);
    }
    if (!ok || image.width < 1 || image.height < 1) return;
    if (kind == 2 && alphaSize > 0) {
        std::vector<uint8_t> a(image.pixels.size());
        // Goes in as the room available and comes back as the bytes produced. If the alpha plane
        // is shorter than the picture, the remaining pixels keep their alpha; if it is longer or
        // damaged, uncompress fails and none is applied.
        uLongf length = uLongf(a.size());
        if (uncompress(a.data(), &length, alpha, uLong(alphaSize)) == Z_OK)
            for (size_t i = 0; i < size_t(length); ++i)
                image.pixels[i] = (image.pixels[i] & 0x00FFFFFFu) | uint32_t(a[i]) << 24;
    }
    // The decoded size replaces the one from the header, so the item's size agrees with its
    // texture.
    item.width = image.width;
    item.height = image.height;
    item.texture = CreateTexture(image.pixels.data(), image.width, image.height);
}

bool ReadBitmap(ByteReader& r, VectorData& data, VectorItem& item)
{
    uint32_t kind, width, height;
    if (!r.u32(kind) || !r.u32(width) || !r.u32(height)) return r.fail("bitmap %d header", item.id);
    // Capped so that the conversion to a signed value cannot turn a large size negative.
    item.width = int32_t(std::min<uint32_t>(width, INT32_MAX));
    item.height = int32_t(std::min<uint32_t>(height, INT32_MAX));
    // From version 8 on the picture is a texture-page entry and no bytes follow, so the item's
    // texture stays -1.
    if (data.version >= 8) {
        if (!r.s32(item.entryIndex)) return r.fail("bitmap %d entry", item.id);
        return true;
    }
    uint32_t length, alphaLength, paletteLength;
    if (!r.u32(length) || !r.u32(alphaLength) || !r.u32(paletteLength)) return r.fail("bitmap %d lengths", item.id);
    // The picture, alpha and palette lie back to back and are padded once, as a whole: lengths 10,
    // 3 and 0 make 13 bytes, padded to 16. The 64-bit sum cannot wrap.
    const uint64_t total = uint64_t(length) + alphaLength + paletteLength;
    const uint64_t padded = (total + 3) & ~uint64_t(3);
    if (!r.require(padded, 1)) return r.fail("bitmap %d of %llu bytes does not fit the data", item.id,
                                             static_cast<unsigned long long>(padded));
    // Points at the current read position. Decoding works on these pointers and does not move the
    // reader.
    const uint8_t* at = r.block() + r.blockOffset();
    DecodeBitmap(data, item, int32_t(kind), at, length, at + length, alphaLength, at + length + alphaLength,
                 paletteLength);
    // Skips the bytes whether or not the picture decoded, so a bad picture does not stop the items
    // after it from being read.
    return r.skip(size_t(padded));
}

// The mask count and size come before the frames, but the mask runs come after them. Bounds are
// converted from twips to pixels as they are read: 2000 becomes 100.
bool ReadFrames(ByteReader& r, VectorData& data, std::vector<std::vector<uint8_t>>& masks, uint32_t& maskWidth,
                uint32_t& maskHeight)
{
    uint32_t frames, maskCount;
    if (!r.skip(4) || !r.u32(frames)) return r.fail("frame set");
    for (float& b : data.bounds) {
        if (!r.f32(b)) return r.fail("frame set bounds");
        b *= kVectorTwip;
    }
    if (!r.u32(maskCount) || !r.u32(maskWidth) || !r.u32(maskHeight)) return r.fail("mask header");
    if (!r.require(frames, 20)) return r.fail("%u frames do not fit the data", frames);
    data.frames.resize(frames);
    for (VectorFrame& frame : data.frames) {
        uint32_t count;
        if (!r.u32(count)) return r.fail("frame item count");
        for (float& b : frame.bounds) {
            if (!r.f32(b)) return r.fail("frame bounds");
            b *= kVectorTwip;
        }
        // A placed item is 25 words: 4 leading ones, 4 multiply, 4 add, 4 extra, 6 matrix and 3
        // skipped.
        if (!r.require(count, 25 * 4)) return r.fail("%u placed items do not fit the data", count);
        frame.placed.resize(count);
        for (VectorPlaced& p : frame.placed) {
            uint32_t drawn, item;
            if (!r.u32(drawn) || !r.u32(item) || !r.s32(p.depth) || !r.s32(p.clipDepth)) return r.fail("placed item");
            // All items have been read by now, so this makes p.item a valid index into data.items.
            if (item >= data.items.size()) return r.fail("placed item %u of %zu items", item, data.items.size());
            p.drawn = drawn != 0;
            p.item = int32_t(item);
            // The results of these reads are not tested because the size check before the loop
            // already covers all the words of every placed item.
            for (int32_t& m : p.multiply) r.s32(m);
            for (int32_t& a : p.add) r.s32(a);
            for (float& e : p.extra) {
                r.f32(e);
                e *= kVectorTwip;
            }
            if (!Matrix(r, p.matrix) || !r.skip(12)) return r.fail("placed item");
        }
    }
    if (maskCount > 0) {
        // A mask size matters only when there are masks; the product is taken in 64 bits so that
        // it cannot wrap below the limit.
        if (maskWidth == 0 || maskHeight == 0 || uint64_t(maskWidth) * maskHeight > uint64_t(kImageMaxPixels))
            return r.fail("masks of %u x %u", maskWidth, maskHeight);
        if (!r.require(maskCount, 4)) return r.fail("%u masks do not fit the data", maskCount);
        masks.resize(maskCount);
        for (std::vector<uint8_t>& m : masks) {
            uint32_t bytes;
            if (!r.u32(bytes) || !r.require((uint64_t(bytes) + 3) & ~uint64_t(3), 1)) return r.fail("mask runs");
            m.resize(bytes);
            // Each mask is padded on its own: 5 bytes of runs are followed by 3 to skip.
            if (!r.bytes(m.data(), bytes) || !r.skip(((bytes + 3) & ~3u) - bytes)) return r.fail("mask runs");
        }
    }
    return true;
}

bool ReadData(ByteReader& r, VectorData& data, std::vector<std::vector<uint8_t>>& masks, uint32_t& maskWidth,
              uint32_t& maskHeight)
{
    uint32_t head, tableLength;
    if (!r.u32(head)) return r.fail("vector header");
    tableLength = head & ~kVersionBit;
    // Without the bit no version word is stored, and the version keeps its default of 4.
    if (head & kVersionBit) {
        uint32_t version;
        if (!r.u32(version)) return r.fail("vector version");
        data.version = int32_t(std::min<uint32_t>(version, INT32_MAX));
    }
    const uint64_t padded = (uint64_t(tableLength) + 3) & ~uint64_t(3);
    if (!r.require(padded, 1)) return r.fail("JPEG tables of %u bytes do not fit the data", tableLength);
    // Kept in the data because DecodeBitmap needs them for the items that follow.
    data.jpegTables.resize(tableLength);
    if (!r.bytes(data.jpegTables.data(), tableLength) || !r.skip(size_t(padded - tableLength)))
        return r.fail("JPEG tables");

    uint32_t items;
    if (!r.u32(items)) return r.fail("item count");
    if (!r.require(items, 8)) return r.fail("%u items do not fit the data", items);
    // Sized once before the loop; `item` stays a valid reference while ReadFill looks through the
    // same vector.
    data.items.resize(items);
    for (size_t i = 0; i < data.items.size(); ++i) {
        VectorItem& item = data.items[i];
        uint32_t type;
        if (!r.u32(type) || !r.s32(item.id)) return r.fail("item %zu", i);
        item.type = int32_t(type);
        // Passes `i` as the number of finished items. Item types other than these two consist of
        // their type and id words only.
        if (type == kVectorItemShape && !ReadShape(r, data, i, item)) return false;
        if (type == kVectorItemBitmap && !ReadBitmap(r, data, item)) return false;
    }
    return ReadFrames(r, data, masks, maskWidth, maskHeight);
}

// Frees the textures created for bitmap items and gradient fills. An id of -1 means none, and
// resetting to it makes a second call harmless. Entry indices refer to the sprite's texture-page
// entries and are not freed here.
void FreeTextures(VectorData& data)
{
    for (VectorItem& item : data.items) {
        if (item.texture >= 0) GR_Texture_Free(item.texture);
        item.texture = -1;
        for (VectorGroup& g : item.groups)
            for (VectorFill& f : g.fills) {
                if (f.texture >= 0) GR_Texture_Free(f.texture);
                f.texture = -1;
            }
    }
}

}  // namespace

// Runs when the last shared pointer goes, so whoever uses one of these texture ids must keep the
// data alive meanwhile.
VectorData::~VectorData()
{
    FreeTextures(*this);
}

// Finds the two stops around the ratio and blends each channel in 256ths. Ratios before the first
// stop or after the last take that stop's colour; without stops the result is 0.
uint32_t VectorGradient_Sample(const VectorFill& gradient, int32_t ratio)
{
    const std::vector<VectorStop>& stops = gradient.stops;
    if (stops.empty()) return 0;
    ratio = std::clamp(ratio, 0, 255);
    if (ratio < stops.front().ratio) return stops.front().colour;
    // Starts at 1 so that stops[n - 1] exists. After the loop, p.ratio <= ratio <= q.ratio holds,
    // which keeps the weight within 0..256.
    size_t n = 1;
    while (n < stops.size() && stops[n].ratio < ratio) ++n;
    if (n >= stops.size()) return stops.back().colour;
    const VectorStop& p = stops[n - 1];
    const VectorStop& q = stops[n];
    // With stops at 0 and 255, ratio 128 gives 128 * 256 / 255 = 128, about half. Two stops at the
    // same ratio would divide by zero, so the first one's colour is used.
    const int32_t t = p.ratio == q.ratio ? 0 : ((ratio - p.ratio) * 256) / (q.ratio - p.ratio);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t cp = int32_t((p.colour >> shift) & 0xFF), cn = int32_t((q.colour >> shift) & 0xFF);
        // The two parts are rounded down separately: blending 255 with 255 at weight 128 gives 127
        // + 127 = 254.
        const int32_t c = (cp * (256 - t)) / 256 + (t * cn) / 256;
        out |= uint32_t(std::clamp(c, 0, 255)) << shift;
    }
    return out;
}

std::vector<uint32_t> VectorGradient_Texels(const VectorFill& gradient, int32_t& width, int32_t& height)
{
    std::vector<uint32_t> texels;
    if (gradient.gradientKind == 0) {
        width = 256;
        height = 1;
        for (int32_t i = 0; i < 256; ++i) texels.push_back(VectorGradient_Sample(gradient, i));
    } else if (gradient.gradientKind == 1) {
        width = height = 64;
        for (int32_t i = 0; i < 64; ++i)
            for (int32_t j = 0; j < 64; ++j) {
                // The distance from texel (31, 31), scaled so that 31 texels reach ratio 255. The
                // corner (63, 63) is about 45.25 away and gives 372, which VectorGradient_Sample
                // clamps to 255.
                const double d = std::sqrt(double((j - 31) * (j - 31) + (i - 31) * (i - 31)));
                texels.push_back(VectorGradient_Sample(gradient, int32_t(d / 31.0 * 255.0)));
            }
    } else {
        width = height = 0;
    }
    return texels;
}

bool CSprite_LoadVector(CSprite* sprite, ByteReader& r, int32_t xorigin, int32_t yorigin)
{
    // The block is read completely into a new object before any field of the sprite changes. If
    // reading fails, releasing this object frees the textures made so far.
    auto data = std::make_shared<VectorData>();
    std::vector<std::vector<uint8_t>> masks;
    uint32_t maskWidth = 0, maskHeight = 0;
    if (!ReadData(r, *data, masks, maskWidth, maskHeight)) return false;

    const bool fromData = sprite->vectorFromData;
    CSprite_FreeVector(sprite);
    // With masks, the sprite takes their size; without them, its size comes from the right and
    // bottom bounds.
    if (!masks.empty()) {
        sprite->width = int32_t(maskWidth);
        sprite->height = int32_t(maskHeight);
        if (!fromData) sprite->precise = true;
        CSprite_UnpackRleMasks(sprite, masks);
    } else {
        sprite->width = Truncate(data->bounds[1]);
        sprite->height = Truncate(data->bounds[3]);
        if (!fromData) sprite->precise = false;
    }
    // A sprite from the game data that is not precise keeps the box and origin it already has, and
    // the origin passed in is ignored.
    if (!fromData || sprite->precise) {
        if (!fromData) {
            sprite->bboxMode = 0;
            sprite->preload = true;
        }
        sprite->bboxLeft = Truncate(data->bounds[0]);
        sprite->bboxRight = Truncate(data->bounds[1]);
        sprite->bboxTop = Truncate(data->bounds[2]);
        sprite->bboxBottom = Truncate(data->bounds[3]);
        sprite->xorigin = xorigin;
        sprite->yorigin = yorigin;
    }
    sprite->frameCount = int32_t(data->frames.size());
    sprite->transparent = true;
    // Taken from the sprite and not from the parameters, since the origin may have been kept
    // above.
    const float ox = float(sprite->xorigin), oy = float(sprite->yorigin);
    const float corners[4][2] = {{float(sprite->bboxRight), float(sprite->bboxTop)},
                                 {float(sprite->bboxLeft), float(sprite->bboxBottom)},
                                 {float(sprite->bboxRight), float(sprite->bboxBottom)},
                                 {float(sprite->bboxLeft), float(sprite->bboxTop)}};
    // The distance from the origin to the farthest box corner: a box of 0..30 by 0..40 with its
    // origin at 0, 0 gives 50.
    float radius = 0.0f;
    for (const auto& c : corners) radius = std::max(radius, std::hypot(c[0] - ox, c[1] - oy));
    sprite->cullRadius = Truncate(radius);
    sprite->vector = std::move(data);
    return true;
}

bool CSprite_LoadVectorFile(CSprite* sprite, const std::string& path, int32_t xorigin, int32_t yorigin)
{
    size_t size = 0;
    LoadSaveBlock file = LoadSave_ReadWholeFile(path.c_str(), &size);
    if (file == nullptr) return false;
    ByteReader r(file.get(), size, path.c_str());
    // Happens only once the file has been read, so a missing file leaves the sprite as it was.
    CSprite_Free(sprite);
    // Must be set before loading, so that CSprite_LoadVector applies the given origin and takes
    // the box from the file.
    sprite->vectorFromData = false;
    if (!CSprite_LoadVector(sprite, r, xorigin, yorigin)) return false;
    sprite->kind = kSpriteKindVector;
    return true;
}

void CSprite_FreeVector(CSprite* sprite)
{
    sprite->vector.reset();
}

// Returns the first match if ids repeat. The pointer refers into the sprite's vector data and is
// valid only as long as that data is.
const VectorItem* CSprite_FindVectorItem(const CSprite* sprite, int32_t id)
{
    if (sprite->vector == nullptr) return nullptr;
    for (const VectorItem& item : sprite->vector->items)
        if (item.id == id) return &item;
    return nullptr;
}
