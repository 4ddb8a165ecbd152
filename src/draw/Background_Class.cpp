/*
 * Builds, copies and frees a single background and passes its drawing to the graphics layer. Every
 * way of making one from pixels ends in the same steps: the bitmap is stored, a texture is made
 * from it, then an entry is laid over that texture. The order matters, because the entry records
 * the texture's id and has to be rebuilt whenever the texture is. The drawing functions prefer the
 * entry, fall back to the bare texture, and draw nothing when there is neither.
 */
#include "draw/Background_Class.h"

#include <algorithm>

#include "draw/Image_File.h"
#include "data/LoadSave.h"
#include "foundation/Console.h"
#include "gpu/GR_Texture.h"

namespace {

constexpr float kPi = 3.1415927f;

// The GR_ drawing calls are handed radians: 90 degrees becomes about 1.5708.
float Radians(float degrees)
{
    return degrees * kPi / 180.0f;
}

// The bitmap becomes the background's image, with its texture and entry.
void TakeBitmap(CBackground* background, CBitmap32 bitmap)
{
    // The size is copied out before the bitmap is moved from.
    background->width = bitmap.width;
    background->height = bitmap.height;
    background->bitmap = std::make_unique<CBitmap32>(std::move(bitmap));
    CBackground_InitTexture(background);
    CBackground_MakeEntry(background);
}

}  // namespace

CBackground::~CBackground()
{
    CBackground_Clear(this);
}

// Writing -1 back makes a second call harmless, so this may run on a background that never had a
// texture.
void CBackground_FreeTexture(CBackground* background)
{
    if (background->texture >= 0) GR_Texture_Free(background->texture);
    background->texture = -1;
}

// Brings the background back to its empty state before it is refilled. The flags are reset too, so
// a caller has to set transparent, smooth and preload after this call, not before.
void CBackground_Clear(CBackground* background)
{
    background->bitmap.reset();
    // An entry shared with the game data is not this background's to drop; only a pointer to its
    // own ownedEntry is taken back.
    if (background->ownsEntry) background->entry = nullptr;
    background->ownsEntry = false;
    background->ownedEntry = TPE{};
    CBackground_FreeTexture(background);
    background->width = background->height = 0;
    background->transparent = background->smooth = background->preload = false;
    background->tileWidth = background->tileHeight = background->borderX = background->borderY = 0;
    background->tileColumns = background->framesPerTile = background->tileCount = 0;
    background->frameLength = 0;
    // Points into the game data, so it is forgotten and not freed.
    background->tileFrames = nullptr;
}

// One integer carries either kind of handle: the entry's address or the texture id. It is -1 when
// the background has neither.
int64_t CBackground_GetTexture(const CBackground* background)
{
    if (background->entry != nullptr) return int64_t(reinterpret_cast<intptr_t>(background->entry));
    return background->texture;
}

// Remakes the texture from the current bitmap, and is called again whenever the pixels change. The
// old texture goes first, so repeated calls do not pile up textures; without a bitmap the id
// simply stays -1.
void CBackground_InitTexture(CBackground* background)
{
    CBackground_FreeTexture(background);
    if (background->bitmap == nullptr) return;
    background->texture = GR_Texture_CreateFromBitmap(background->bitmap.get());
    // The preload flag is read here, so it must be set before the bitmap is taken in.
    if (background->texture >= 0 && background->preload) GR_Texture_Preload(background->texture);
}

void CBackground_MakeEntry(CBackground* background)
{
    // A shared entry stays in place. This lets Background_InitTextures run over backgrounds of the
    // game data without replacing their page entries.
    if (background->entry != nullptr && !background->ownsEntry) return;
    if (background->bitmap == nullptr) return;
    const auto w = int16_t(background->bitmap->width), h = int16_t(background->bitmap->height);
    // The entry covers the whole bitmap with no offset, and its three sizes are all the bitmap's.
    // Sizes and id are held in 16 bits; a missing texture, -1, is masked to 65535 and stored as -1
    // again.
    background->ownedEntry = TPE{0, 0, w, h, 0, 0, w, h, w, h, int16_t(background->texture & 0xFFFF)};
    // The pointer leads into the object itself, so a bitwise copy of a background would point at
    // the other one's entry. Copies therefore go through CBackground_Assign.
    background->entry = &background->ownedEntry;
    background->ownsEntry = true;
}

void CBackground_DrawExt(CBackground* background, float x, float y, float xscale, float yscale, float angle,
                         uint32_t colour, float alpha)
{
    if (background->entry != nullptr)
        GR_TPE_DrawExt(background->entry, 0.0f, 0.0f, x, y, xscale, yscale, Radians(angle), colour, alpha);
    else if (background->texture >= 0)
        GR_Texture_DrawExt(background->texture, 0.0f, 0.0f, x, y, xscale, yscale, Radians(angle), colour, alpha);
}

void CBackground_Draw(CBackground* background, float x, float y)
{
    CBackground_DrawExt(background, x, y, 1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f);
}

// Turns a wanted size into scales: an image 50 wide drawn at width 200 gets an xscale of 4. Sizes
// of zero or less draw nothing, and the check on the image's own size also keeps the division from
// meeting a zero.
void CBackground_DrawStretched(CBackground* background, float x, float y, float width, float height, uint32_t colour,
                               float alpha)
{
    if (width <= 0.0f || height <= 0.0f || background->width < 1 || background->height < 1) return;
    CBackground_DrawExt(background, x, y, width / float(background->width), height / float(background->height), 0.0f,
                        colour, alpha);
}

void CBackground_DrawPart(CBackground* background, float left, float top, float width, float height, float x, float y,
                          float xscale, float yscale, uint32_t colour, float alpha)
{
    if (background->entry != nullptr)
        GR_TPE_DrawPart(background->entry, left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha);
    else if (background->texture >= 0)
        GR_Texture_DrawPart(background->texture, left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha);
}

void CBackground_DrawGeneral(CBackground* background, float left, float top, float width, float height, float x,
                             float y, float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                             uint32_t colour3, uint32_t colour4, float alpha)
{
    // Converted once for both branches; the four colours are passed on in the order given.
    const float a = Radians(angle);
    if (background->entry != nullptr)
        GR_TPE_DrawGeneral(background->entry, left, top, width, height, x, y, xscale, yscale, a, colour1, colour2,
                           colour3, colour4, alpha);
    else if (background->texture >= 0)
        GR_Texture_DrawGeneral(background->texture, left, top, width, height, x, y, xscale, yscale, a, colour1,
                               colour2, colour3, colour4, alpha);
}

void CBackground_DrawTiled(CBackground* background, float x, float y, float xscale, float yscale, bool tileH,
                           bool tileV, float areaLeft, float areaTop, float areaWidth, float areaHeight,
                           uint32_t colour, float alpha)
{
    if (background->entry != nullptr)
        GR_TPE_DrawTiled(background->entry, 0.0f, 0.0f, x, y, xscale, yscale, tileH, tileV, areaLeft, areaTop,
                         areaWidth, areaHeight, colour, alpha);
    else if (background->texture >= 0)
        GR_Texture_DrawTiled(background->texture, 0.0f, 0.0f, x, y, xscale, yscale, tileH, tileV, areaLeft, areaTop,
                             areaWidth, areaHeight, colour, alpha);
}

// The picture must not be the background's own bitmap, since the clearing below destroys that
// before the picture is read.
void CBackground_CreateFromBitmap(CBackground* background, const CBitmap32& picture, bool transparent, bool smooth,
                                  bool preload, bool keepAlpha)
{
    CBackground_Clear(background);
    background->transparent = transparent;
    background->smooth = smooth;
    background->preload = preload;
    const int32_t maximum = Texture_MaxSize();
    if (picture.width > maximum || picture.height > maximum) {
        g_pDebugConsole->Output(
            "Error creating background: image width or height exceeds maximum texture size of %d\n", maximum);
        // Each side is cut by itself: with a maximum of 4096, a picture of 5000x300 is replaced by
        // a plain one of 4096x300. Nothing of the picture's pixels is kept.
        TakeBitmap(background, CBitmap32(std::min(picture.width, maximum), std::min(picture.height, maximum),
                                         0x0000FFu));
        return;
    }
    // Works on a copy, so the caller's picture keeps its alpha.
    CBitmap32 image = picture;
    if (!keepAlpha) {
        // Every pixel is made opaque before the colour key is applied; done afterwards, this would
        // undo the key's transparency. Edges are faded only on a keyed image.
        for (uint32_t& pixel : image.pixels) pixel |= 0xFF000000u;
        if (transparent) {
            CBitmap32_ApplyColourKey(&image);
            if (smooth) CBitmap32_FadeEdges(&image);
        }
    }
    TakeBitmap(background, std::move(image));
}

// Only preload is set; transparent and smooth stay false from the clearing.
void CBackground_CreateColour(CBackground* background, int32_t width, int32_t height, uint32_t colour, bool preload)
{
    CBackground_Clear(background);
    background->preload = preload;
    TakeBitmap(background, CBitmap32(width, height, colour));
}

void CBackground_CreateGradient(CBackground* background, int32_t width, int32_t height, uint32_t colour1,
                                uint32_t colour2, int32_t kind, bool preload)
{
    CBackground_Clear(background);
    background->preload = preload;
    TakeBitmap(background, CBitmap32(width, height, colour1, colour2, kind));
}

// Backgrounds that draw from a page of the game data hold no bitmap, which is why they have to be
// duplicated first.
void CBackground_SetAlphaFromBackground(CBackground* background, const CBackground* other)
{
    if (background->bitmap == nullptr || other->bitmap == nullptr) {
        g_pDebugConsole->Output("Both bitmaps need to be duplicated first\n");
        return;
    }
    CBitmap32_SetAlphaFrom(background->bitmap.get(), *other->bitmap);
    // The new alpha reaches the screen only through a new texture, and the entry must then take
    // over that texture's id.
    CBackground_InitTexture(background);
    CBackground_MakeEntry(background);
}

bool CBackground_LoadFromMemory(CBackground* background, const char* name, const uint8_t* data, size_t size,
                                bool transparent, bool smooth, bool preload, bool keepAlpha)
{
    DecodedImage image;
    // Decoding comes before anything is changed, so data that cannot be decoded leaves the
    // background as it was passed in.
    if (!Image_Decode(data, size, image)) {
        g_pDebugConsole->Output("Failed to decode background data in %s\n", name != nullptr ? name : "");
        return false;
    }
    CBitmap32 picture;
    picture.valid = true;
    picture.width = image.width;
    picture.height = image.height;
    picture.pixels = std::move(image.pixels);
    CBackground_CreateFromBitmap(background, picture, transparent, smooth, preload, keepAlpha);
    return true;
}

bool CBackground_LoadFromFile(CBackground* background, const char* path, const char* name, bool transparent,
                              bool smooth, bool preload, bool keepAlpha)
{
    size_t size = 0;
    LoadSaveBlock data = LoadSave_ReadWholeFile(path, &size);
    CBackground_FreeTexture(background);
    if (data == nullptr) return false;
    CBackground_LoadFromMemory(background, name, data.get(), size, transparent, smooth, preload, keepAlpha);
    return true;
}

// The two must be different backgrounds, because the clearing would wipe the source before it is
// copied.
void CBackground_Assign(CBackground* background, const CBackground* other)
{
    CBackground_Clear(background);
    background->width = other->width;
    background->height = other->height;
    background->transparent = other->transparent;
    background->smooth = other->smooth;
    background->preload = other->preload;
    // A shared entry is passed on as the same pointer. An owned one is not, since it lies inside
    // the other background and would dangle once that is deleted; the copy builds its own over its
    // own texture.
    const bool shared = other->entry != nullptr && !other->ownsEntry;
    if (shared) background->entry = other->entry;
    if (other->bitmap != nullptr) background->bitmap = std::make_unique<CBitmap32>(*other->bitmap);
    CBackground_InitTexture(background);
    if (!shared) CBackground_MakeEntry(background);
}

// Turns a background that draws from a shared page entry into one that owns its pixels.
// Background_Duplicate relies on this to make its copy independent of the page.
bool CBackground_ReadBack(CBackground* background)
{
    if (background->bitmap != nullptr || background->entry == nullptr) return false;
    // Taken by value, because the pointer is cleared below.
    const TPE entry = *background->entry;
    CBitmap32 bitmap;
    if (!GR_TPE_ReadBack(entry, bitmap)) return false;
    const int32_t g = GR_TPE_Scale(entry);
    background->bitmap = std::make_unique<CBitmap32>(std::move(bitmap));
    // Without dropping the shared entry here, CBackground_MakeEntry would return early and the new
    // texture would not be used for drawing.
    background->entry = nullptr;
    background->ownsEntry = false;
    CBackground_InitTexture(background);
    CBackground_MakeEntry(background);
    // Drawn at the size the game data's entry drew at.
    background->ownedEntry.CropWidth = int16_t(background->ownedEntry.CropWidth * g);
    // The bitmap may be smaller than the drawn size by the factor g. With g of 2, a bitmap 128
    // wide gets a CropWidth and ow of 256, while the part read from the texture stays 128 wide.
    background->ownedEntry.CropHeight = int16_t(background->ownedEntry.CropHeight * g);
    background->ownedEntry.ow = background->ownedEntry.CropWidth;
    background->ownedEntry.oh = background->ownedEntry.CropHeight;
    return true;
}
