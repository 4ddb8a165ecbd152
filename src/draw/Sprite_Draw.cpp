// Sprite drawing: frame selection, culling against the cached culling
// rectangle and the hand-over of the frame to the entry or texture drawing.
// Vector sprites go to their shape drawing, skeleton sprites to their posed skeleton.
#include <algorithm>
#include <cmath>

#include "draw/GR_TPE.h"
#include "draw/Sprite_Class.h"
#include "draw/Vector_Draw.h"
#include "draw/skeleton/Skeleton_Instance.h"
#include "foundation/Console.h"
#include "foundation/Profiler.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"

namespace {

// This is pi at the precision a float holds, so the degree conversion below stays in single
// precision throughout.
constexpr float kPi = 3.1415927410125732f;

// Script angles arrive in degrees, while the entry and texture calls get radians: 90 gives about
// 1.5708. The vector and skeleton calls are handed the degrees unconverted.
float Radians(float degrees)
{
    return degrees * kPi / 180.0f;
}

// Only writes a line to the console, so a frame that fails to draw does not stop the caller. A
// null name is printed as an empty text.
void ReportFailure(const CSprite* sprite)
{
    g_pDebugConsole->Output("Error attempting to draw sprite %s\n", sprite->name != nullptr ? sprite->name : "");
}

// Whether the square of half-side m around (x, y) meets the culling rectangle.
bool SquareSeen(float x, float y, float m)
{
    // The cached rectangle is brought up to date before it is read; the other way round the test
    // could use the bounds of an earlier view.
    GR_CullRect_Update();
    const GR_IntRect cull = GR_GetCullRect();
    // Touching an edge counts as seen. With a cull left of 0 and x = -10, a half-side of 10 passes
    // (10 >= 10) and one of 9 is dropped.
    return m >= float(cull.top) - y && m >= y - float(cull.bottom) && m >= float(cull.left) - x &&
           m >= x - float(cull.right);
}

// What a bitmap frame draws from: its entry, or its run-time texture.
struct Frame {
    // True once a frame index was resolved. It does not promise that entry is non-null or that
    // texture is not -1.
    bool drawable = false;
    bool fromEntry = false;
    TPE* entry = nullptr;
    int32_t texture = -1;
};

// Picks the source for the bitmap drawing calls. Other kinds, and a frame that resolves to a
// negative index, come back not drawable, and the callers then return without a failure message.
// An index past the end of the list stays drawable with a null entry or texture -1, which is
// handed on to the draw call.
Frame BitmapFrame(const CSprite* sprite, int32_t frame)
{
    Frame out;
    if (sprite->kind != kSpriteKindBitmap) return out;
    int32_t f = CSprite_ResolveFrame(sprite, frame);
    if (f < 0) return out;
    out.drawable = true;
    if (sprite->hasEntryList) {
        out.fromEntry = true;
        out.entry = size_t(f) < sprite->entries.size() ? sprite->entries[size_t(f)] : nullptr;
    } else {
        out.texture = size_t(f) < sprite->textures.size() ? sprite->textures[size_t(f)] : -1;
    }
    return out;
}

}  // namespace

void CSprite_DrawExt(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                     uint32_t colour, float alpha)
{
    ProfilerScope measured(kSectionSpriteDraw);
    if (sprite->frameCount < 1) return;
    // In 3D mode a room rectangle says nothing about what is in view, so nothing is culled.
    // Skeleton sprites skip the test as well and go straight to their own drawing.
    if (!GR_Get3DMode() && sprite->kind != kSpriteKindSkeletal) {
        float r = float(sprite->cullRadius);
        // The larger absolute scale sizes the square, so mirrored sprites keep a positive
        // half-side: a radius of 20 with scales -2 and 1 gives 40. The angle needs no part in it,
        // because the radius is taken around the position.
        if (!SquareSeen(x, y, std::max(std::fabs(r * xscale), std::fabs(r * yscale)))) return;
    }
    if (sprite->kind == kSpriteKindVector) {
        CSprite_DrawVector(sprite, frame, float(sprite->xorigin), float(sprite->yorigin), x, y, xscale, yscale, angle,
                           colour, alpha);
        return;
    }
    if (sprite->kind == kSpriteKindSkeletal) {
        CSkeletonSpriteData_DrawForInstance(sprite, frame, x, y, xscale, yscale, angle, colour, alpha);
        return;
    }
    Frame f = BitmapFrame(sprite, frame);
    if (!f.drawable) return;
    bool drawn = f.fromEntry ? GR_TPE_DrawExt(f.entry, float(sprite->xorigin), float(sprite->yorigin), x, y, xscale,
                                              yscale, Radians(angle), colour, alpha)
                             : GR_Texture_DrawExt(f.texture, float(sprite->xorigin), float(sprite->yorigin), x, y,
                                                  xscale, yscale, Radians(angle), colour, alpha);
    if (!drawn) ReportFailure(sprite);
}

// The unscaled, unrotated path: the radius is used as it is, and the culling test runs without
// asking for the 3D mode.
void CSprite_DrawSimple(CSprite* sprite, int32_t frame, float x, float y)
{
    ProfilerScope measured(kSectionSpriteDrawSimple);
    if (sprite->frameCount < 1) return;
    if (sprite->kind != kSpriteKindSkeletal && !SquareSeen(x, y, float(sprite->cullRadius))) return;
    if (sprite->kind == kSpriteKindVector) {
        CSprite_DrawVector(sprite, frame, float(sprite->xorigin), float(sprite->yorigin), x, y, 1.0f, 1.0f, 0.0f,
                           0xFFFFFFFFu, 1.0f);
        return;
    }
    if (sprite->kind == kSpriteKindSkeletal) {
        CSkeletonSpriteData_DrawForInstance(sprite, frame, x, y, 1.0f, 1.0f, 0.0f, 0xFFFFFFu, 1.0f);
        return;
    }
    Frame f = BitmapFrame(sprite, frame);
    if (!f.drawable) return;
    // These calls take the top left corner instead of an origin, so the origin is subtracted here:
    // x = 100 with an x origin of 16 draws from 84.
    float left = x - float(sprite->xorigin), top = y - float(sprite->yorigin);
    bool drawn = f.fromEntry ? GR_TPE_Draw(f.entry, left, top) : GR_Texture_Draw(f.texture, left, top);
    if (!drawn) ReportFailure(sprite);
}

void CSprite_DrawStretched(CSprite* sprite, int32_t frame, float x, float y, float width, float height,
                           uint32_t colour, float alpha)
{
    // Sizes of zero or less draw nothing, and a sprite without a size is turned away before it
    // becomes a divisor below.
    if (width <= 0.0f || height <= 0.0f || sprite->width < 1 || sprite->height < 1) return;
    // Stretching is turned into scales: a width of 64 on a sprite 32 wide gives 2. The origin is
    // passed as 0, so (x, y) is the top left corner of the result.
    float xscale = width / float(sprite->width), yscale = height / float(sprite->height);
    if (sprite->kind == kSpriteKindVector) {
        CSprite_DrawVector(sprite, frame, 0.0f, 0.0f, x, y, xscale, yscale, 0.0f, colour, alpha);
        return;
    }
    Frame f = BitmapFrame(sprite, frame);
    if (!f.drawable) return;
    bool drawn = f.fromEntry
                     ? GR_TPE_DrawExt(f.entry, 0.0f, 0.0f, x, y, xscale, yscale, 0.0f, colour, alpha)
                     : GR_Texture_DrawExt(f.texture, 0.0f, 0.0f, x, y, xscale, yscale, 0.0f, colour, alpha);
    if (!drawn) ReportFailure(sprite);
}

// Draws bitmap sprites only; BitmapFrame turns the other kinds away. The sprite's origin is not
// applied, and no culling is done here.
void CSprite_DrawPart(CSprite* sprite, int32_t frame, float left, float top, float width, float height, float x,
                      float y, float xscale, float yscale, uint32_t colour, float alpha)
{
    Frame f = BitmapFrame(sprite, frame);
    if (!f.drawable) return;
    bool drawn =
        f.fromEntry
            ? GR_TPE_DrawPart(f.entry, left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha)
            : GR_Texture_DrawPart(f.texture, left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha);
    if (!drawn) ReportFailure(sprite);
}

void CSprite_DrawGeneral(CSprite* sprite, int32_t frame, float left, float top, float width, float height,
                         float x, float y, float xscale, float yscale, float angle, uint32_t colour1,
                         uint32_t colour2, uint32_t colour3, uint32_t colour4, float alpha)
{
    if (sprite->frameCount < 1) return;
    float a = Radians(angle);
    // The larger scale is used on both axes. With positive scales the rectangle this gives starts
    // at the same corner as the real part and contains it, so the test does not drop a part that
    // is in view.
    float s = std::max(xscale, yscale);
    float half = std::sqrt(width * width + height * height) * s * 0.5f;
    // Finds the centre of the rotated part from its corner (x, y), with y growing downwards. For a
    // 40 by 20 part at scale 1, angle 0 gives (x + 20, y + 10) and angle 90 gives (x + 10, y -
    // 20); half is about 22.4, half the diagonal, which holds at each angle.
    float cx = x + (std::cos(a) * width / 2.0f + std::sin(a) * height / 2.0f) * s;
    float cy = y - (std::sin(a) * width / 2.0f - std::cos(a) * height / 2.0f) * s;
    if (!SquareSeen(cx, cy, half)) return;
    Frame f = BitmapFrame(sprite, frame);
    if (!f.drawable) return;
    bool drawn = f.fromEntry ? GR_TPE_DrawGeneral(f.entry, left, top, width, height, x, y, xscale, yscale, a,
                                                  colour1, colour2, colour3, colour4, alpha)
                             : GR_Texture_DrawGeneral(f.texture, left, top, width, height, x, y, xscale, yscale, a,
                                                      colour1, colour2, colour3, colour4, alpha);
    if (!drawn) ReportFailure(sprite);
}

void CSprite_DrawTiled(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, bool tileH,
                       bool tileV, float areaLeft, float areaTop, float areaWidth, float areaHeight,
                       uint32_t colour, float alpha)
{
    // No square test comes first: the copy at (x, y) may lie outside the view while its repeats
    // are inside it.
    Frame f = BitmapFrame(sprite, frame);
    if (!f.drawable) return;
    float ox = float(sprite->xorigin), oy = float(sprite->yorigin);
    bool drawn = f.fromEntry ? GR_TPE_DrawTiled(f.entry, ox, oy, x, y, xscale, yscale, tileH, tileV, areaLeft,
                                                areaTop, areaWidth, areaHeight, colour, alpha)
                             : GR_Texture_DrawTiled(f.texture, ox, oy, x, y, xscale, yscale, tileH, tileV,
                                                    areaLeft, areaTop, areaWidth, areaHeight, colour, alpha);
    // A scale too small to tile is not a failure of the sprite.
    if (!drawn && xscale >= 0.0001f && yscale >= 0.0001f) ReportFailure(sprite);
}

void CSprite_DrawPos(CSprite* sprite, int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3,
                     float x4, float y4, uint32_t colour, float alpha)
{
    // Free corner drawing exists here for entries only, so a sprite that draws from run-time
    // textures returns silently. So does a frame past the end of the entries, which BitmapFrame
    // would have passed on as null.
    if (!sprite->hasEntryList) return;
    int32_t f = CSprite_ResolveFrame(sprite, frame);
    if (f < 0 || size_t(f) >= sprite->entries.size()) return;
    if (!GR_TPE_DrawPos(sprite->entries[size_t(f)], x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha))
        ReportFailure(sprite);
}
