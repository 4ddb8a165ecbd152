/*
 * Fills a sprite from its entry in the game data, resets it, and answers for its frames, box,
 * culling radius and masks. Loading resets the sprite, reads the common fields, then hands the
 * same reader on to the block of the sprite's kind. A frame resolves to an entry in the game data
 * or to a run-time texture, and a mask is read packed where it lies or as bytes, with
 * masksUnpacked telling which. The stored masks are pointers into the game data, which must
 * outlive their use.
 */
#include "draw/Sprite_Class.h"

#include <algorithm>
#include <cmath>

#include "draw/GR_TPE.h"
#include "draw/Sprite_Facts.h"
#include "draw/Vector_Data.h"
#include "draw/skeleton/Skeleton_Instance.h"
#include "foundation/ByteReader.h"
#include "foundation/Console.h"
#include "gpu/GR_Texture.h"

CSprite::~CSprite()
{
    CSprite_Free(this);
}

void CSprite_FreeMasks(CSprite* sprite)
{
    sprite->masks.clear();
    sprite->masks.shrink_to_fit();
    // Clearing the flag puts the stored masks, if the sprite has them, back in use.
    sprite->masksUnpacked = false;
}

void CSprite_FreeTextures(CSprite* sprite)
{
    for (int32_t& id : sprite->textures) {
        // A negative id is a slot already freed; marking each slot -1 makes a second call
        // harmless.
        if (id >= 0) GR_Texture_Free(id);
        id = -1;
    }
}

void CSprite_Free(CSprite* sprite)
{
    // Entries of the game data stay there; the sprite owns the list itself
    // and, for run-time frames, the entries too.
    sprite->entries.clear();
    sprite->hasEntryList = false;
    sprite->ownedEntries.clear();
    sprite->entriesOwned = false;
    sprite->images.clear();
    // Must come before the list is cleared, or the texture ids would be lost without being freed.
    CSprite_FreeTextures(sprite);
    sprite->textures.clear();
    CSprite_FreeMasks(sprite);
    sprite->frameCount = 0;
    sprite->bboxLeft = sprite->bboxTop = sprite->bboxRight = sprite->bboxBottom = 0;
    sprite->width = sprite->height = 1;
    sprite->transparent = true;
    sprite->smooth = false;
    sprite->preload = true;
    sprite->bboxMode = 0;
    sprite->precise = true;
    sprite->xorigin = sprite->yorigin = 0;
    // Only let go of, not freed: the sprite list owns the string.
    sprite->name = nullptr;
    sprite->index = 0;
    sprite->kind = kSpriteKindBitmap;
    CSprite_FreeVector(sprite);
    sprite->skeleton.reset();
}

namespace {

// The entry offsets of a frame list; a 0 offset is a frame without entry.
bool ReadEntryList(ByteReader& r, const ByteReader& data, uint32_t count, std::vector<TPE*>& entries)
{
    // Checked before the reserve, so that a damaged count fails here instead of asking for a huge
    // allocation.
    if (!r.require(count, 4)) return r.fail("%u frame entries do not fit the data", count);
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at;
        if (!r.u32(at)) return r.fail("frame %u entry offset", i);
        bool ok = true;
        // A null entry is legal, so a bad offset is told by ok and not by the pointer.
        TPE* entry = GR_TPE_AtOffset(data, at, ok);
        if (!ok) return r.fail("frame %u entry at %u lies outside the data", i, at);
        entries.push_back(entry);
    }
    return true;
}

bool ReadBitmapBlock(CSprite* sprite, ByteReader& r, const ByteReader& data, bool newerFormat)
{
    // The extended form leaves the count at 0 and stores the real one here. A plain entry with 0
    // frames takes the same path in the newer format.
    if (newerFormat && sprite->frameCount == 0) {
        uint32_t count;
        if (!r.u32(count)) return r.fail("frame count");
        if (count > 0x7FFFFFFF) return r.fail("frame count %u", count);
        sprite->frameCount = int32_t(count);
    }
    if (!ReadEntryList(r, data, uint32_t(sprite->frameCount), sprite->entries)) return false;
    sprite->hasEntryList = true;

    uint32_t maskCount;
    if (!r.u32(maskCount)) return r.fail("mask count");
    if (maskCount > 0) {
        if (sprite->width < 1 || sprite->height < 1)
            return r.fail("%u masks of a %d x %d sprite", maskCount, sprite->width, sprite->height);
        // Multiplied in 64 bits, so that a large width and height cannot wrap round to a size that
        // passes the check below.
        uint64_t maskBytes = uint64_t(PackedMaskRowBytes(sprite->width)) * uint64_t(sprite->height);
        if (!r.require(maskCount, maskBytes)) return r.fail("%u masks do not fit the data", maskCount);
        // Not copied: the pointer reaches into the reader's block, and the masks lie there one
        // after the other.
        sprite->storedMasks = r.block() + r.blockOffset();
        sprite->storedMaskCount = int32_t(maskCount);
    } else {
        // CSprite_Free keeps the stored masks, so without this a sprite loaded again would go on
        // using those of its former entry.
        sprite->storedMasks = nullptr;
        sprite->storedMaskCount = 0;
    }
    CSprite_ComputeCullRadius(sprite);
    return true;
}

// A word the reader skips, the JSON, atlas and page picture lengths, the
// page's width and height, then those bytes.
bool ReadSkeletonBlock(CSprite* sprite, ByteReader& r)
{
    uint32_t unused, json, atlas, page, width, height;
    if (!r.u32(unused) || !r.u32(json) || !r.u32(atlas) || !r.u32(page) || !r.u32(width) || !r.u32(height))
        return r.fail("skeleton block is cut short");
    // Three 32-bit lengths can add up to more than 32 bits hold, hence the wide sum.
    const uint64_t total = uint64_t(json) + atlas + page;
    if (!r.require(total, 1)) return r.fail("skeleton of %llu bytes does not fit the data", (unsigned long long)total);
    if (width < 1 || height < 1 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return r.fail("skeleton page of %u x %u", width, height);
    const uint8_t* bytes = r.block() + r.blockOffset();
    sprite->skeleton = CSkeletonSpriteData_LoadStored(bytes, json, atlas, page, int32_t(width), int32_t(height));
    if (sprite->skeleton == nullptr) return r.fail("skeleton block is damaged");
    return r.skip(size_t(total));
}

}  // namespace

bool CSprite_LoadFromChunk(CSprite* sprite, const ByteReader& data, uint32_t offset, bool newerFormat)
{
    CSprite_Free(sprite);
    ByteReader r = data.From(offset, "SPRT");
    if (!r.ok()) return r.fail("entry at %u lies outside the data", offset);

    uint32_t nameAt, transparent, smooth, preload, mode, collision;
    int32_t frames;
    // The box is stored as left, right, bottom, top, which is not the order of the fields; the
    // reads must keep the stored order.
    if (!r.u32(nameAt) || !r.s32(sprite->width) || !r.s32(sprite->height) || !r.s32(sprite->bboxLeft) ||
        !r.s32(sprite->bboxRight) || !r.s32(sprite->bboxBottom) || !r.s32(sprite->bboxTop) ||
        !r.u32(transparent) || !r.u32(smooth) || !r.u32(preload) || !r.u32(mode) || !r.u32(collision) ||
        !r.s32(sprite->xorigin) || !r.s32(sprite->yorigin) || !r.s32(frames))
        return r.fail("entry at %u is cut short", offset);
    sprite->transparent = transparent != 0;
    sprite->smooth = smooth != 0;
    sprite->preload = preload != 0;
    sprite->bboxMode = mode;
    // One word sets both flags: 1 is precise, 2 is the rotated box, and other values leave both
    // false.
    sprite->precise = collision == 1;
    sprite->rotatedBox = collision == 2;
    sprite->frameCount = frames;

    // -1 is not a count but the mark of an extended entry, in which a version and the kind follow.
    // Without it the kind stays bitmap, as CSprite_Free set it.
    if (frames == -1) {
        uint32_t version, kind;
        if (!r.u32(version) || !r.u32(kind)) return r.fail("extended entry at %u is cut short", offset);
        sprite->kind = int32_t(kind);
        if (newerFormat) {
            uint32_t type;
            if (!r.f32(sprite->playbackSpeed) || !r.u32(type)) return r.fail("playback speed");
            sprite->playbackSpeedType = int32_t(type);
        }
        sprite->frameCount = 0;
    } else if (frames < -1) {
        return r.fail("entry at %u has %d frames", offset, frames);
    }

    switch (sprite->kind) {
    case kSpriteKindBitmap:
        return ReadBitmapBlock(sprite, r, data, newerFormat);
    case kSpriteKindVector: {
        uint32_t format;
        if (!r.u32(format)) return r.fail("vector format");
        // From format 8 on, a list of texture entries stands ahead of the vector data and must be
        // read first to bring the reader to the shapes.
        if (format >= 8) {
            uint32_t count;
            if (!r.u32(count)) return r.fail("vector entry count");
            if (!ReadEntryList(r, data, count, sprite->entries)) return false;
            sprite->hasEntryList = true;
        }
        sprite->vectorFromData = true;
        if (!CSprite_LoadVector(sprite, r, sprite->xorigin, sprite->yorigin)) return r.fail("vector data");
        sprite->kind = kSpriteKindVector;
        return true;
    }
    case kSpriteKindSkeletal:
        // With this count CSprite_ResolveFrame passes frames from 0 up unchanged, save 2147483647
        // itself, which becomes 0.
        sprite->frameCount = kSpriteSkeletonFrames;
        return ReadSkeletonBlock(sprite, r);
    // Other kinds load with the common fields alone, and what follows in the data is left unread.
    default:
        return true;
    }
}

// The radius is the distance from the origin to the farthest corner, rounded up. A 32 x 32 sprite
// with its origin at 16, 16 has each corner at the root of 512, about 22.6, which gives 23.
void CSprite_ComputeCullRadius(CSprite* sprite)
{
    // Size and origin come from the game data as they are: the corner offsets
    // are taken in 64 bits, and a radius past the integers is held at the
    // largest one, which culls nothing.
    const int64_t xs[2] = {0, sprite->width}, ys[2] = {0, sprite->height};
    float radius = 0.0f;
    for (int64_t cx : xs) {
        for (int64_t cy : ys) {
            float dx = float(cx - sprite->xorigin), dy = float(cy - sprite->yorigin);
            float d = std::ceil(std::sqrt(dx * dx + dy * dy));
            radius = d > radius ? d : radius;
        }
    }
    // The limit is 2^31 because INT32_MAX has no exact float form; casting a float of that size or
    // more to int32_t is undefined.
    sprite->cullRadius = radius < 2147483648.0f ? int32_t(radius) : INT32_MAX;
}

void CSprite_ComputeBBox(CSprite* sprite)
{
    CSprite_ComputeCullRadius(sprite);
    // A manual box belongs to whoever set it; only the radius is refreshed.
    if (sprite->bboxMode == 2) return;
    if (sprite->frameCount < 1) {
        sprite->bboxLeft = sprite->bboxTop = sprite->bboxRight = sprite->bboxBottom = 0;
        return;
    }
    // A sprite that is not transparent fills its whole image, so the automatic mode gives it the
    // full box too.
    if (sprite->bboxMode == 1 || !sprite->transparent) {
        sprite->bboxLeft = 0;
        sprite->bboxTop = 0;
        sprite->bboxRight = sprite->width - 1;
        sprite->bboxBottom = sprite->height - 1;
        return;
    }
    // Automatic: sprites drawn from texture pages have no frame images to
    // scan, so the box the data holds stays.
    if (sprite->images.empty()) return;
    // Starts inside out, so that the first image with opaque pixels sets the sides: at 32 x 32,
    // left is 31 and right 0. The box stays that way when no image shows anything.
    sprite->bboxLeft = sprite->width - 1;
    sprite->bboxTop = sprite->height - 1;
    sprite->bboxRight = 0;
    sprite->bboxBottom = 0;
    for (const CBitmap32& image : sprite->images) {
        const BitmapBounds b = CBitmap32_GetOpaqueBounds(&image);
        if (b.left > b.right || b.top > b.bottom) continue;  // nothing opaque
        sprite->bboxLeft = std::min(sprite->bboxLeft, b.left);
        sprite->bboxTop = std::min(sprite->bboxTop, b.top);
        sprite->bboxRight = std::max(sprite->bboxRight, b.right);
        sprite->bboxBottom = std::max(sprite->bboxBottom, b.bottom);
    }
}

int32_t CSprite_ResolveFrame(const CSprite* sprite, int32_t frame)
{
    if (sprite->frameCount < 1) return -1;
    int32_t f = frame % sprite->frameCount;
    // The remainder keeps the sign of the frame: with 4 frames, -1 gives -1 and becomes 3, while 5
    // gives 1.
    return f < 0 ? f + sprite->frameCount : f;
}

int64_t CSprite_GetTexture(const CSprite* sprite, int32_t frame)
{
    if (sprite->kind == kSpriteKindVector) return -1;
    int32_t f = CSprite_ResolveFrame(sprite, frame);
    if (f < 0) return -1;
    // Sprites that own their entries are answered with a texture id below, not with an entry. A
    // frame whose entry is null yields 0 here, which differs from the -1 of a sprite without
    // frames.
    if (sprite->hasEntryList && !sprite->entriesOwned) {
        if (size_t(f) >= sprite->entries.size()) return -1;
        return int64_t(reinterpret_cast<intptr_t>(sprite->entries[size_t(f)]));
    }
    return size_t(f) < sprite->textures.size() ? sprite->textures[size_t(f)] : -1;
}

bool CSprite_UsesStoredMasks(const CSprite* sprite)
{
    // The flag outranks the stored masks: once byte masks are in place the packed ones are
    // ignored, though their pointer and count remain.
    return !sprite->masksUnpacked && sprite->storedMaskCount > 0 && sprite->storedMasks != nullptr;
}

int32_t CSprite_MaskCount(const CSprite* sprite)
{
    return CSprite_UsesStoredMasks(sprite) ? sprite->storedMaskCount : int32_t(sprite->masks.size());
}

namespace {

// The count must be at least 1, as it divides; both callers make sure of that first.
size_t MaskOfFrame(int32_t frame, int32_t count)
{
    const int32_t f = frame % count;
    return size_t(f < 0 ? f + count : f);
}

size_t StoredMaskBytes(const CSprite* sprite)
{
    return PackedMaskRowBytes(sprite->width) * size_t(sprite->height);
}

}  // namespace

void CSprite_UnpackMasks(CSprite* sprite)
{
    if (!CSprite_UsesStoredMasks(sprite)) return;
    const int32_t width = sprite->width, height = sprite->height;
    // Each mask takes one byte per pixel here instead of one bit, the price of masks that can be
    // changed.
    sprite->masks.assign(size_t(sprite->storedMaskCount), std::vector<uint8_t>(size_t(width) * size_t(height)));
    for (size_t i = 0; i < sprite->masks.size(); ++i) {
        const uint8_t* in = sprite->storedMasks + i * StoredMaskBytes(sprite);
        uint8_t* out = sprite->masks[i].data();
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) *out++ = PackedMaskBit(in, width, x, y);
    }
    // From here on the stored masks are out of use, and a second call returns at once.
    sprite->masksUnpacked = true;
}

const uint8_t* CSprite_StoredFrameMask(const CSprite* sprite, int32_t frame)
{
    if (!CSprite_UsesStoredMasks(sprite)) return nullptr;
    // Wrapped by the mask count and not the frame count, so a sprite with 8 frames and a single
    // mask uses that mask for each of them.
    return sprite->storedMasks + MaskOfFrame(frame, sprite->storedMaskCount) * StoredMaskBytes(sprite);
}

// Asking for a byte mask switches the sprite over from its packed masks for good, until
// CSprite_FreeMasks. The returned pointer reaches into the sprite's mask list and is lost when
// that list is freed or rebuilt.
const std::vector<uint8_t>* CSprite_FrameMask(CSprite* sprite, int32_t frame)
{
    CSprite_UnpackMasks(sprite);
    if (sprite->masks.empty()) return nullptr;
    return &sprite->masks[MaskOfFrame(frame, int32_t(sprite->masks.size()))];
}
