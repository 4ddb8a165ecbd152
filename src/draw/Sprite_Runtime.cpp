/*
 * Builds and edits the pixel side of a sprite at run time. New or changed frame images lead to
 * fresh textures, then to an entry list that records the texture ids, and mostly also to a new box
 * and masks. Everything turns on whether the entry list is owned or borrowed from the game data:
 * borrowed entries are left alone by the texture and entry builders, and an edit needs owned
 * images first. Loading from a file decodes to pixels, cuts a strip and then runs the same
 * rebuild. No function here calls Sprite_Changed itself, so publishing the result to the world is
 * left to the caller.
 */
#include "draw/Sprite_Runtime.h"

#include <strings.h>

#include <algorithm>

#include "code/Code_Error.h"
#include "data/LoadSave.h"
#include "draw/Image_File.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Collision.h"
#include "draw/skeleton/Skeleton_Instance.h"
#include "foundation/Console.h"
#include "gpu/GR_Texture.h"

namespace {

// Textures, entries, box and masks after the frame images changed.
void RebuildFromImages(CSprite* sprite)
{
    // Textures come first because the entries store their ids.
    CSprite_InitTextures(sprite);
    CSprite_BuildEntries(sprite);
    CSprite_ComputeBBox(sprite);
    CSprite_MasksFromBitmaps(sprite);
}

// A frame image made from a bitmap: its own alpha kept, or made opaque with
// the colour key and edge smoothing of the options.
CBitmap32 FrameFromBitmap(const CBitmap32& bitmap, bool transparent, bool smooth, bool keepAlpha)
{
    CBitmap32 frame = bitmap;
    if (!frame.valid) return frame;
    if (keepAlpha) return frame;
    // Opaque comes before the colour key, so alpha that the key changes is not overwritten:
    // 0x00123456 becomes 0xFF123456 here.
    for (uint32_t& pixel : frame.pixels) pixel |= 0xFF000000u;
    if (transparent) {
        CBitmap32_ApplyColourKey(&frame);
        if (smooth) CBitmap32_FadeEdges(&frame);
    }
    return frame;
}

}  // namespace

bool CSprite_HasImages(const CSprite* sprite)
{
    // Also true for a sprite with no frames at all, so it can be filled. Only a borrowed entry
    // list gives false.
    return !sprite->hasEntryList || sprite->entriesOwned;
}

void CSprite_InitTextures(CSprite* sprite)
{
    // Old textures go even when the entries are borrowed; such a sprite then ends with an empty
    // texture list.
    CSprite_FreeTextures(sprite);
    sprite->textures.clear();
    if (sprite->hasEntryList && !sprite->entriesOwned) return;
    const int32_t count = std::min<int32_t>(sprite->frameCount, int32_t(sprite->images.size()));
    for (int32_t i = 0; i < count; ++i) {
        const int id = GR_Texture_CreateFromBitmap(&sprite->images[size_t(i)]);
        if (id >= 0 && sprite->preload) GR_Texture_Preload(id);
        // A failed (negative) id is stored too, which keeps texture i paired with image i.
        sprite->textures.push_back(id);
    }
}

void CSprite_BuildEntries(CSprite* sprite)
{
    if (sprite->hasEntryList && !sprite->entriesOwned) return;
    sprite->ownedEntries.clear();
    sprite->entries.clear();
    for (size_t i = 0; i < sprite->images.size(); ++i) {
        const CBitmap32& image = sprite->images[i];
        const auto w = int16_t(image.width), h = int16_t(image.height);
        // An image beyond the texture list gets -1. Masked to 16 bits that is 65535, which reads
        // as -1 again in the entry's int16_t field.
        const int32_t texture = i < sprite->textures.size() ? sprite->textures[i] : -1;
        sprite->ownedEntries.push_back(TPE{0, 0, w, h, 0, 0, w, h, w, h, int16_t(texture & 0xFFFF)});
    }
    // Addresses are taken in a second pass, once the owned list has stopped growing, so no growth
    // can move an entry already pointed at. Any later change to the owned list needs this list
    // rebuilt.
    for (TPE& entry : sprite->ownedEntries) sprite->entries.push_back(&entry);
    sprite->hasEntryList = true;
    sprite->entriesOwned = true;
}

void CSprite_LoadStrip(CSprite* sprite, const IBitmapLoader& picture, bool transparent, bool smooth,
                       int32_t frames, bool keepAlpha)
{
    // The old contents go before the picture is looked at, so a picture without a usable image
    // does not bring them back.
    CSprite_Free(sprite);
    sprite->transparent = transparent;
    sprite->smooth = smooth;
    // Also keeps the division below from dividing by zero.
    frames = std::max(frames, 1);
    std::unique_ptr<TBitmap> image = picture.GetImageCount() > 0 ? picture.GetBitmap(0) : nullptr;
    if (image == nullptr) {
        g_pDebugConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        return;
    }
    // Keeping the alpha switches off colour key and smoothing for the pixels, though the sprite's
    // own flags still hold what was asked for.
    const CBitmap32 whole(*image, keepAlpha ? false : transparent, keepAlpha ? false : smooth, keepAlpha);
    if (!whole.valid) {
        g_pDebugConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        return;
    }
    // The division rounds down: 100 pixels in 3 frames gives 33 each, starting at 0, 33 and 66,
    // and the last column is dropped.
    const int32_t frameWidth = whole.width / frames;
    sprite->width = frameWidth;
    sprite->height = whole.height;
    sprite->frameCount = frames;
    for (int32_t i = 0; i < frames; ++i) sprite->images.emplace_back(whole, i * frameWidth, 0, frameWidth, whole.height);
}

bool CSprite_LoadFromPixels(CSprite* sprite, const uint32_t* pixels, int32_t width, int32_t height,
                            int32_t frames, bool precise, bool transparent, bool smooth, int32_t xorigin,
                            int32_t yorigin, bool keepAlpha)
{
    const std::unique_ptr<BitmapLoader> picture = BitmapLoader_Create(pixels, width, height);
    CSprite_LoadStrip(sprite, *picture, transparent, smooth, frames, keepAlpha);
    // Set after the strip, because CSprite_LoadStrip starts by freeing the sprite.
    sprite->xorigin = xorigin;
    sprite->yorigin = yorigin;
    sprite->bboxMode = 0;
    sprite->preload = true;
    sprite->precise = precise;
    RebuildFromImages(sprite);
    return true;
}

bool CSprite_LoadFromFile(CSprite* sprite, const SpriteLoadRecord& record)
{
    const std::string& path = record.path;
    // The length test guarantees five characters before the pointer steps back five. Case is
    // ignored, so "a.JSON" matches from offset 1.
    if (path.size() > 4 && strcasecmp(path.c_str() + path.size() - 5, ".json") == 0) {
        // The sprite is freed only once the skeleton has loaded. If it does not load, the file is
        // tried as a picture instead.
        if (std::shared_ptr<CSkeletonSpriteData> skeleton = CSkeletonSpriteData_LoadFile(path)) {
            CSprite_Free(sprite);
            sprite->skeleton = std::move(skeleton);
            sprite->kind = kSpriteKindSkeletal;
            sprite->frameCount = kSpriteSkeletonFrames;
            sprite->xorigin = record.xorigin;
            sprite->yorigin = record.yorigin;
            return true;
        }
    }
    size_t size = 0;
    LoadSaveBlock data = LoadSave_ReadWholeFile(record.path.c_str(), &size);
    // A failed read or decode returns before the sprite is touched, so it keeps its old contents.
    if (data == nullptr) return false;
    DecodedImage image;
    if (!Image_Decode(data.get(), size, image)) return false;
    return CSprite_LoadFromPixels(sprite, image.pixels.data(), image.width, image.height, record.frames,
                                  record.precise, record.transparent, record.smooth, record.xorigin,
                                  record.yorigin, record.keepAlpha);
}

void CSprite_Assign(CSprite* sprite, const CSprite* source)
{
    if (source->kind != kSpriteKindBitmap) return;
    // The destination is freed before the source's fields are read, so the two must be different
    // sprites.
    CSprite_Free(sprite);
    sprite->width = source->width;
    sprite->height = source->height;
    sprite->bboxLeft = source->bboxLeft;
    sprite->bboxTop = source->bboxTop;
    sprite->bboxRight = source->bboxRight;
    sprite->bboxBottom = source->bboxBottom;
    sprite->transparent = source->transparent;
    sprite->smooth = source->smooth;
    sprite->preload = source->preload;
    sprite->bboxMode = source->bboxMode;
    sprite->precise = source->precise;
    sprite->xorigin = source->xorigin;
    sprite->yorigin = source->yorigin;
    sprite->frameCount = source->frameCount;
    sprite->cullRadius = source->cullRadius;
    const bool sharesEntries = source->hasEntryList && !source->entriesOwned;
    if (sharesEntries) {
        // Only the pointers are copied; the entries themselves stay with the game data and must
        // outlive both sprites.
        sprite->entries = source->entries;
        sprite->hasEntryList = true;
        // The game data's masks serve the copy as they serve the source.
        sprite->storedMasks = source->storedMasks;
        sprite->storedMaskCount = source->storedMaskCount;
    }
    sprite->images = source->images;
    // The borrowed list has to be in place by now, since that is what stops textures being made
    // for it. Otherwise the copied images get textures of their own, independent of the source's.
    CSprite_InitTextures(sprite);
    if (!sharesEntries) CSprite_BuildEntries(sprite);
    CSprite_MasksFromBitmaps(sprite);
}

bool CSprite_ReadBackFrames(CSprite* sprite)
{
    if (sprite->kind != kSpriteKindBitmap) return false;
    // Frames gather in a local list, so a failure partway leaves the sprite's images as they were.
    std::vector<CBitmap32> images;
    for (int32_t i = 0; i < sprite->frameCount; ++i) {
        const TPE* entry = size_t(i) < sprite->entries.size() ? sprite->entries[size_t(i)] : nullptr;
        if (entry == nullptr) return false;
        CBitmap32 image;
        if (!GR_TPE_ReadBack(*entry, image)) return false;
        images.push_back(std::move(image));
    }
    // The entry list stays borrowed, so CSprite_HasImages remains false until the caller drops
    // that list.
    sprite->images = std::move(images);
    return true;
}

void CSprite_CreateFromBitmap(CSprite* sprite, const CBitmap32& bitmap, bool precise, bool transparent, bool smooth,
                              bool preload, int32_t xorigin, int32_t yorigin, bool keepAlpha)
{
    // Name and index are carried across the free, so the sprite keeps its identity in the list.
    const char* name = sprite->name;
    const int32_t index = sprite->index;
    CSprite_Free(sprite);
    sprite->name = name;
    sprite->index = index;
    sprite->frameCount = 1;
    sprite->width = bitmap.width;
    sprite->height = bitmap.height;
    sprite->transparent = transparent;
    sprite->smooth = smooth;
    sprite->preload = preload;
    sprite->bboxMode = 0;
    sprite->precise = precise;
    sprite->xorigin = xorigin;
    sprite->yorigin = yorigin;
    sprite->images.push_back(FrameFromBitmap(bitmap, transparent, smooth, keepAlpha));
    RebuildFromImages(sprite);
}

void CSprite_AddFromBitmap(CSprite* sprite, const CBitmap32& bitmap, bool transparent, bool smooth, bool keepAlpha)
{
    // A sprite drawing from the game data's pages has no images to keep: its
    // frames are read back first so the new frame joins them.
    if (!CSprite_HasImages(sprite) && !CSprite_ReadBackFrames(sprite)) return;
    if (sprite->frameCount < 1) {
        sprite->width = bitmap.width;
        sprite->height = bitmap.height;
    }
    // Key and smoothing work on the bitmap at its original size, before it is stretched.
    CBitmap32 frame = FrameFromBitmap(bitmap, transparent, smooth, keepAlpha);
    CBitmap32_Resize(&frame, sprite->width, sprite->height);
    sprite->images.push_back(std::move(frame));
    sprite->frameCount = int32_t(sprite->images.size());
    // Dropping the list and both flags makes a formerly borrowed sprite count as owning its
    // images; otherwise the rebuild would skip its textures and entries.
    sprite->entries.clear();
    sprite->hasEntryList = false;
    sprite->ownedEntries.clear();
    sprite->entriesOwned = false;
    RebuildFromImages(sprite);
}

void CSprite_Merge(CSprite* sprite, const CSprite* source)
{
    // Unlike CSprite_AddFromBitmap, a borrowed sprite is refused here and not read back.
    if (!CSprite_HasImages(sprite)) {
        Error_ReportRuntime("sprite_merge() requires the destination sprite to have been duplicated", false);
        return;
    }
    if (!CSprite_HasImages(source)) {
        Error_ReportRuntime("sprite_merge() requires the source sprite to have been duplicated", false);
        return;
    }
    if (sprite->frameCount < 1) {
        sprite->width = source->width;
        sprite->height = source->height;
    }
    // Copied first: the source may be the sprite itself.
    std::vector<CBitmap32> added = source->images;
    for (CBitmap32& image : added) {
        CBitmap32_Resize(&image, sprite->width, sprite->height);
        sprite->images.push_back(std::move(image));
    }
    // The count must be raised before the rebuild, which makes no more textures than frameCount: 3
    // frames merged with 2 give 5, and a sprite of 3 merged with itself gives 6.
    sprite->frameCount = int32_t(sprite->images.size());
    RebuildFromImages(sprite);
}

void CSprite_SetAlphaFromSprite(CSprite* sprite, const CSprite* source)
{
    // A source without frames ends the call silently, before either error can be reported.
    if (source->frameCount < 1) return;
    if (!CSprite_HasImages(sprite)) {
        Error_ReportRuntime("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated",
                            false);
        return;
    }
    // The empty test also protects the modulo below from a zero count.
    if (!CSprite_HasImages(source) || source->images.empty()) {
        Error_ReportRuntime("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated",
                            false);
        return;
    }
    const size_t count = source->images.size();
    // A shorter source repeats: 5 frames against 2 use source frames 0, 1, 0, 1, 0.
    for (size_t i = 0; i < sprite->images.size(); ++i) CBitmap32_SetAlphaFrom(&sprite->images[i], source->images[i % count]);
    // New textures carry the changed alpha, and the entries must follow because the ids are new.
    // Box and masks are not recomputed here.
    CSprite_InitTextures(sprite);
    CSprite_BuildEntries(sprite);
}

bool CSprite_GetFrameBitmap(const CSprite* sprite, int32_t frame, CBitmap32& out)
{
    // The negative test comes before the cast to size_t, which would turn -1 into a huge index.
    // Both the count and the image list are checked, as a borrowed sprite can have frames but no
    // images.
    if (sprite->kind != kSpriteKindBitmap || frame < 0 || frame >= sprite->frameCount ||
        size_t(frame) >= sprite->images.size())
        return false;
    out = sprite->images[size_t(frame)];
    // An invalid image is still copied to out, so out may have changed even when the result is
    // false.
    return out.valid;
}
