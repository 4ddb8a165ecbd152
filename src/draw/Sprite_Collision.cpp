/*
 * Makes the byte masks of sprites and tests sprites against points, rectangles, ellipses, lines
 * and one another. A test takes room pixels back into the frame by undoing position, turn and
 * scale, and looks the mask up there; the first solid pixel ends the search. The shape tests begin
 * with ShapeMask, which settles sprites without masks, while sprite against sprite works on two
 * PairSide values. The area, line and pair tests search only within the boxes of the placements,
 * so those must be current. The mask makers free the old masks first and set masksUnpacked last,
 * which turns collision over to the new bytes.
 */
#include "draw/Sprite_Collision.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "draw/Sprite_Class.h"
#include "draw/Sprite_Facts.h"
#include "draw/Sprite_Runtime.h"
#include "foundation/RValue.h"

namespace {

// The float nearest to pi, written out as a double. A closer value would shift turned pixels
// slightly and could change a hit at a mask's edge.
constexpr double kPi = 3.1415927410125732;
// In degrees: the point and area tests treat a smaller turn as none. Sprite against sprite
// compares with exactly 0 instead.
constexpr float kNoAngle = 0.0001f;

size_t PixelCount(const CSprite* sprite)
{
    // A negative size counts as 0, which would otherwise become a huge unsigned number.
    return size_t(std::max(sprite->width, 0)) * size_t(std::max(sprite->height, 0));
}

// A frame's mask: the game data's packed bits, or a byte mask.
struct MaskRef {
    const uint8_t* packed = nullptr;
    const std::vector<uint8_t>* bytes = nullptr;
};

MaskRef FrameMaskRef(CSprite* sprite, int32_t frame)
{
    // The packed mask must be asked for first: CSprite_FrameMask unpacks, which would take the
    // sprite off its stored masks at the first test.
    if (const uint8_t* packed = CSprite_StoredFrameMask(sprite, frame)) return {packed, nullptr};
    return {nullptr, CSprite_FrameMask(sprite, frame)};
}

// The mask at a frame pixel; false outside the frame.
bool Solid(const CSprite* sprite, const MaskRef& mask, int32_t fx, int32_t fy)
{
    // Comes before either lookup, since neither a packed row nor the byte index guards against a
    // pixel outside the frame.
    if (fx < 0 || fy < 0 || fx >= sprite->width || fy >= sprite->height) return false;
    if (mask.packed != nullptr) return PackedMaskBit(mask.packed, sprite->width, fx, fy);
    const size_t at = size_t(fy) * size_t(sprite->width) + size_t(fx);
    // A byte mask shorter than the sprite's size reads as empty past its end. The caller must have
    // one of the two masks; with neither, this would read through null.
    return at < mask.bytes->size() && (*mask.bytes)[at] != 0;
}

// A room pixel taken into the frame by the rotated form.
struct Mapping {
    // The position, the cosine and sine of the turn, the scales and the origin.
    double x, y, c, s, sx, sy, ox, oy;
};

Mapping MapOf(const CSprite* sprite, const SpritePlacement& p)
{
    // Negated because positive angles turn anticlockwise on a screen whose y runs down: at 90
    // degrees, a room offset of 10 up becomes 10 to the right in the frame.
    const double a = -double(p.angle) * kPi / 180.0;
    return {double(p.x), double(p.y), std::cos(a), std::sin(a), double(p.xscale), double(p.yscale),
            double(sprite->xorigin), double(sprite->yorigin)};
}

void Rotated(const Mapping& m, double px, double py, int32_t& fx, int32_t& fy)
{
    // Subtracting position - 0.5 measures from the middle of the room pixel. At position 100,
    // scale 2 and origin 0, room column 103 gives 3.5 / 2 = 1.75, so frame column 1.
    const double dx = px - (m.x - 0.5), dy = py - (m.y - 0.5);
    fx = Real_TruncToInt32(std::floor((m.c * dx + m.s * dy) / m.sx + m.ox));
    fy = Real_TruncToInt32(std::floor((m.c * dy - m.s * dx) / m.sy + m.oy));
}

// The common first steps of the shape tests: the mask of the frame, or none
// when the sprite has none (the box decides) with decided set.
MaskRef ShapeMask(CSprite* sprite, int32_t frame, bool& decided, bool& answer)
{
    decided = true;
    // Tested before the frame count, so a sprite with neither masks nor frames still answers true.
    // That answer looks at no coordinates: the box has to be checked by the caller.
    if (CSprite_MaskCount(sprite) == 0) {
        answer = true;
        return {};
    }
    if (sprite->frameCount < 1) {
        answer = false;
        return {};
    }
    decided = false;
    return FrameMaskRef(sprite, frame);
}

SpriteRect Overlap(const SpriteRect& a, const SpriteRect& b)
{
    // For boxes that lie apart, left exceeds right or top exceeds bottom, and the loops over the
    // result do not run at all.
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// How sprite against sprite maps a room pixel into one of the sprites.
struct PairSide {
    CSprite* sprite;
    MaskRef mask;  // neither: solid wherever the frame lies
    int32_t x, y;
    float rx, ry;  // reciprocal scales, single precision
    double c, s;
};

PairSide SideOf(CSprite* sprite, const SpritePlacement& p)
{
    // Divides by the scales, so neither may be 0; CSprite_CollideSprite returns earlier in that
    // case.
    PairSide side{sprite, FrameMaskRef(sprite, p.frame), p.x, p.y, 1.0f / p.xscale, 1.0f / p.yscale, 1.0, 0.0};
    // A mirrored sprite covers the pixels before its position. At position 100 with scale -1 and
    // origin 0, room column 99 shows frame column 0 and column 98 shows column 1; without the step
    // both would be one off.
    if (p.xscale < 0.0f) --side.x;
    if (p.yscale < 0.0f) --side.y;
    const double a = -double(p.angle) * kPi / 180.0;
    side.c = std::cos(a);
    side.s = std::sin(a);
    return side;
}

bool Counts(const PairSide& side, double fx, double fy)
{
    // Tested on the reals, before the cast, so that -0.5 is refused rather than cut to column 0
    // and a huge value never reaches the cast. The negated form also turns away a NaN.
    if (!(fx >= 0.0 && fy >= 0.0 && fx < side.sprite->width && fy < side.sprite->height)) return false;
    if (side.mask.packed == nullptr && side.mask.bytes == nullptr) return true;
    return Solid(side.sprite, side.mask, int32_t(fx), int32_t(fy));
}

}  // namespace

// Each byte is one run: the top bit is the value and the low seven bits the length less one. So
// 0x83 is four solid pixels and 0x03 four empty ones, and runs go on across row ends.
void CSprite_UnpackRleMasks(CSprite* sprite, const std::vector<std::vector<uint8_t>>& runs)
{
    CSprite_FreeMasks(sprite);
    // Leaving here keeps masksUnpacked false, so collision falls back to the stored masks if there
    // are any, else to the box.
    if (!sprite->precise || runs.empty()) return;
    const size_t pixels = PixelCount(sprite);
    for (const std::vector<uint8_t>& data : runs) {
        std::vector<uint8_t> mask(pixels, 0);
        size_t at = 0;
        for (uint8_t run : data) {
            const size_t length = size_t(run & 0x7F) + 1;
            const uint8_t value = run >> 7;
            // A run past the last pixel is cut off, and pixels the runs do not reach stay empty.
            for (size_t i = 0; i < length && at < pixels; ++i) mask[at++] = value;
            if (at >= pixels) break;
        }
        sprite->masks.push_back(std::move(mask));
    }
    sprite->masksUnpacked = true;
}

// Solid is any pixel with alpha above 0. A sprite turned away by the checks has still lost its
// byte masks by then, and collision goes back to its stored masks or, without them, to the box.
void CSprite_MasksFromBitmaps(CSprite* sprite)
{
    CSprite_FreeMasks(sprite);
    if (!sprite->precise || !sprite->transparent || sprite->kind != kSpriteKindBitmap || sprite->frameCount < 1 ||
        !CSprite_HasImages(sprite) || sprite->images.empty())
        return;
    const size_t pixels = PixelCount(sprite);
    for (const CBitmap32& image : sprite->images) {
        std::vector<uint8_t> mask(pixels, 0);
        // An image may differ in size from the sprite: only the part they share is read, and the
        // rest of the mask stays empty.
        for (int32_t y = 0; y < std::min(sprite->height, image.height); ++y)
            for (int32_t x = 0; x < std::min(sprite->width, image.width); ++x)
                mask[size_t(y) * size_t(sprite->width) + size_t(x)] =
                    (image.pixels[size_t(y) * size_t(image.width) + size_t(x)] >> 24) != 0;
        sprite->masks.push_back(std::move(mask));
    }
    sprite->masksUnpacked = true;
}

// Fills the target from the image's alpha or from the sprite's box, by the kind, then adds the
// solid pixels of the previous mask if there is one. The shapes are drawn inside the bounding box,
// which must therefore be final before the call.
void CSprite_BuildMask(const CSprite* sprite, const std::vector<uint8_t>* previous, std::vector<uint8_t>& target,
                       const CBitmap32& image, int32_t kind, int32_t tolerance)
{
    const int32_t w = sprite->width, h = sprite->height;
    target.assign(PixelCount(sprite), 0);
    // Drops pixels outside the frame, as CSprite_SetBBox may have set a box that reaches past it.
    auto set = [&](int32_t x, int32_t y, bool solid) {
        if (x >= 0 && y >= 0 && x < w && y < h) target[size_t(y) * size_t(w) + size_t(x)] = solid;
    };
    const int32_t left = sprite->bboxLeft, top = sprite->bboxTop, right = sprite->bboxRight,
                  bottom = sprite->bboxBottom;
    switch (kind) {
    case kMaskPrecise:
        for (int32_t y = 0; y < std::min(h, image.height); ++y)
            for (int32_t x = 0; x < std::min(w, image.width); ++x) {
                const uint32_t alpha = image.pixels[size_t(y) * size_t(image.width) + size_t(x)] >> 24;
                set(x, y, uint32_t(tolerance) < (alpha << 24));
            }
        break;
    case kMaskRectangle:
        for (int32_t y = top; y <= bottom; ++y)
            for (int32_t x = left; x <= right; ++x) set(x, y, true);
        break;
    case kMaskEllipse:
    case kMaskDiamond: {
        const int32_t cx = (left + right) / 2, cy = (top + bottom) / 2;
        // The extra half takes the axes to the outer edge of the border pixels. For a box from 0
        // to 4 the centre is 2 and the half-axis 2.5: on the middle row, column 4 gives 0.8 and is
        // solid. The corner gives 0.64 + 0.64 = 1.28 for the ellipse and 1.6 for the diamond, so
        // it is empty in both.
        const double rx = cx - left + 0.5, ry = cy - top + 0.5;
        // An inside-out box gives a half-axis below 0 and leaves the shape empty.
        if (rx <= 0.0 || ry <= 0.0) break;
        for (int32_t y = top; y <= bottom; ++y)
            for (int32_t x = left; x <= right; ++x) {
                const double nx = (x - cx) / rx, ny = (y - cy) / ry;
                set(x, y, kind == kMaskEllipse ? nx * nx + ny * ny < 1.0 : std::fabs(nx) + std::fabs(ny) < 1.0);
            }
        break;
    }
    // An unknown kind adds nothing of its own, but the previous mask is still merged in below.
    default:
        break;
    }
    if (previous == nullptr) return;
    for (size_t i = 0; i < target.size() && i < previous->size(); ++i)
        if ((*previous)[i] != 0) target[i] = 1;
}

// Sets the box first and then makes the masks, because CSprite_BuildMask draws its shapes inside
// that box. Without frame images it ends after freeing the byte masks, with the box untouched.
void CSprite_SetCollisionMask(CSprite* sprite, bool separate, int32_t boxMode, SpriteRect rect, int32_t kind,
                              int32_t tolerance)
{
    if (sprite->kind != kSpriteKindBitmap) return;
    CSprite_FreeMasks(sprite);
    if (!CSprite_HasImages(sprite) || sprite->images.empty()) return;
    const int32_t w = sprite->width, h = sprite->height;
    // Owned entries are trimmed from the whole frame each time, so that a
    // second call does not move an already trimmed entry further in.
    if (boxMode == 0 && sprite->entriesOwned) CSprite_BuildEntries(sprite);
    if (boxMode == 0) {
        // Right and bottom start at -1, below any pixel, so a negative right side afterwards means
        // that nothing was found.
        SpriteRect box{w, h, -1, -1};
        for (size_t i = 0; i < sprite->images.size(); ++i) {
            const CBitmap32& image = sprite->images[i];
            // Kept apart from the box: this one covers a single frame and counts any alpha above
            // 0, since a pixel too faint to collide must still be drawn after the trim.
            SpriteRect opaque{image.width, image.height, -1, -1};
            for (int32_t y = 0; y < std::min(h, image.height); ++y)
                for (int32_t x = 0; x < std::min(w, image.width); ++x) {
                    const uint32_t alpha = image.pixels[size_t(y) * size_t(image.width) + size_t(x)] >> 24;
                    if (uint32_t(tolerance) < (alpha << 24)) {
                        box.left = std::min(box.left, x);
                        box.top = std::min(box.top, y);
                        box.right = std::max(box.right, x);
                        box.bottom = std::max(box.bottom, y);
                    }
                    if (alpha > 0) {
                        opaque.left = std::min(opaque.left, x);
                        opaque.top = std::min(opaque.top, y);
                        opaque.right = std::max(opaque.right, x);
                        opaque.bottom = std::max(opaque.bottom, y);
                    }
                }
            // Owned entries are trimmed to what shows of their frame.
            if (sprite->entriesOwned && i < sprite->ownedEntries.size()) {
                TPE& e = sprite->ownedEntries[i];
                // A frame that shows nothing keeps a 1 x 1 crop, so that its cropped size is never
                // 0.
                if (opaque.right < 0) {
                    e.XOffset = e.YOffset = 0;
                    e.CropWidth = e.CropHeight = 1;
                } else {
                    // The sides are inclusive, hence the 1: columns 3 to 10 make a width of 8.
                    const auto tw = int16_t(opaque.right - opaque.left + 1), th = int16_t(opaque.bottom - opaque.top + 1);
                    // The source corner moves in by the same amount that the offset records, so
                    // the trimmed part keeps its place within the frame.
                    e.x = int16_t(e.x + opaque.left);
                    e.y = int16_t(e.y + opaque.top);
                    e.XOffset = int16_t(opaque.left);
                    e.YOffset = int16_t(opaque.top);
                    e.w = e.CropWidth = tw;
                    e.h = e.CropHeight = th;
                }
            }
        }
        // No pixel passed the tolerance: the inside-out start value must not end up as the
        // sprite's box.
        if (box.right < 0) box = SpriteRect{};
        sprite->bboxLeft = box.left;
        sprite->bboxTop = box.top;
        sprite->bboxRight = box.right;
        sprite->bboxBottom = box.bottom;
    } else if (boxMode == 1) {
        sprite->bboxLeft = 0;
        sprite->bboxTop = 0;
        sprite->bboxRight = w - 1;
        sprite->bboxBottom = h - 1;
    } else if (boxMode == 2) {
        // The inner max keeps the upper limit from falling below 0 for an empty sprite, which
        // std::clamp does not allow.
        sprite->bboxLeft = std::clamp(rect.left, 0, std::max(w - 1, 0));
        sprite->bboxRight = std::clamp(rect.right, 0, std::max(w - 1, 0));
        sprite->bboxTop = std::clamp(rect.top, 0, std::max(h - 1, 0));
        sprite->bboxBottom = std::clamp(rect.bottom, 0, std::max(h - 1, 0));
    }
    const size_t count = size_t(std::max(sprite->frameCount, 0));
    // Sized in full before the loop, so the pointer to the first mask stays valid while the later
    // ones are filled.
    std::vector<std::vector<uint8_t>> masks(count);
    for (size_t i = 0; i < count; ++i) {
        // With fewer images than frames, the last image stands in for the missing ones.
        const CBitmap32& image = sprite->images[std::min(i, sprite->images.size() - 1)];
        CSprite_BuildMask(sprite, separate || i == 0 ? nullptr : &masks[0], masks[i], image, kind, tolerance);
    }
    sprite->masks = std::move(masks);
    sprite->masksUnpacked = true;
}

void CSprite_SetBBox(CSprite* sprite, SpriteRect rect)
{
    // In the other modes the box is worked out from the sprite, so a box given by hand is ignored.
    // It is stored as given, with no clamping to the frame.
    if (sprite->bboxMode != 2) return;
    sprite->bboxLeft = rect.left;
    sprite->bboxTop = rect.top;
    sprite->bboxRight = rect.right;
    sprite->bboxBottom = rect.bottom;
}

void CSprite_SetBBoxMode(CSprite* sprite, int32_t mode)
{
    if (mode < 0 || mode > 2 || uint32_t(mode) == sprite->bboxMode) return;
    sprite->bboxMode = uint32_t(mode);
    // A change to manual leaves the box as the former mode had it, since CSprite_ComputeBBox does
    // not touch it in mode 2.
    CSprite_ComputeBBox(sprite);
}

void CSprite_SetPrecise(CSprite* sprite, bool precise)
{
    if (sprite->precise == precise) return;
    sprite->precise = precise;
    // Called for both values: turned off, it frees the byte masks and makes no new ones.
    if (sprite->kind == kSpriteKindBitmap) CSprite_MasksFromBitmaps(sprite);
}

// Takes a single room pixel into the frame and reads the mask there. The placement's box is not
// consulted; a point beyond the frame fails in Solid.
bool CSprite_CollidePoint(CSprite* sprite, const SpritePlacement& p, int32_t px, int32_t py)
{
    bool decided = false, answer = false;
    const MaskRef mask = ShapeMask(sprite, p.frame, decided, answer);
    if (decided) return answer;
    int32_t fx, fy;
    const Mapping m = MapOf(sprite, p);
    if (std::fabs(p.angle) < kNoAngle) {
        // At position 100, scale 2 and origin 8, room column 105 gives 5.5 / 2 + 8 = 10.75, so
        // frame column 10.
        fx = Real_TruncToInt32(std::floor((px - (m.x - 0.5)) / m.sx + m.ox));
        fy = Real_TruncToInt32(std::floor((py - (m.y - 0.5)) / m.sy + m.oy));
    } else {
        Rotated(m, px, py, fx, fy);
    }
    return Solid(sprite, mask, fx, fy);
}

namespace {

// Scans the overlap of the instance box and the area (x outer, y inner) for
// a solid pixel among those the area takes. Unscaled and unturned, `plainMap`
// takes a room pixel into the frame; otherwise the rotated form does.
template <typename Takes, typename PlainMap>
bool AreaHit(CSprite* sprite, const SpritePlacement& p, SpriteRect rect, Takes takes, PlainMap plainMap)
{
    bool decided = false, answer = false;
    const MaskRef mask = ShapeMask(sprite, p.frame, decided, answer);
    if (decided) return answer;
    const SpriteRect o = Overlap(p.box, rect);
    const Mapping m = MapOf(sprite, p);
    const bool plain = p.xscale == 1.0f && p.yscale == 1.0f && std::fabs(p.angle) < kNoAngle;
    // Counted wide: a far box may end at the end of the integer range.
    for (int64_t x = o.left; x <= o.right; ++x)
        for (int64_t y = o.top; y <= o.bottom; ++y) {
            const int32_t px = int32_t(x), py = int32_t(y);
            // The area is told whether the sprite is plain because the ellipse measures its
            // distance differently then.
            if (!takes(px, py, plain)) continue;
            int32_t fx, fy;
            if (plain) plainMap(m, px, py, fx, fy);
            else Rotated(m, px, py, fx, fy);
            if (Solid(sprite, mask, fx, fy)) return true;
        }
    return false;
}

}  // namespace

bool CSprite_CollideRectangle(CSprite* sprite, const SpritePlacement& p, SpriteRect rect)
{
    // Truncated toward zero: the column and row just before the frame read as 0.
    return AreaHit(
        sprite, p, rect, [](int32_t, int32_t, bool) { return true; },
        [](const Mapping& m, int32_t px, int32_t py, int32_t& fx, int32_t& fy) {
            // At position 100 and origin 0, room column 99 gives -0.5 and is cut to column 0,
            // while column 98 gives -1.5, so column -1, outside the frame.
            fx = Real_TruncToInt32(px - (m.x - 0.5) + m.ox);
            fy = Real_TruncToInt32(py - (m.y - 0.5) + m.oy);
        });
}

bool CSprite_CollideEllipse(CSprite* sprite, const SpritePlacement& p, const SpriteArea& area)
{
    // Whole-number centre and half-axes, the halves truncating, taken as
    // reals: the corners may lie past the range's ends.
    const double cx = std::trunc((area.left + area.right) / 2), cy = std::trunc((area.top + area.bottom) / 2);
    const double rx = std::trunc((area.right - area.left) / 2), ry = std::trunc((area.bottom - area.top) / 2);
    const SpriteRect rect{Real_TruncToInt32(area.left), Real_TruncToInt32(area.top), Real_TruncToInt32(area.right),
                          Real_TruncToInt32(area.bottom)};
    // A flat ellipse has no inside to normalise by: only its own line counts.
    auto takes = [=](int32_t px, int32_t py, bool plain) {
        const double dx = px - cx, dy = py - cy;
        // On a flat axis the 2 stands for outside: its square, 4, is over the limit of 1 whether
        // rounded or not.
        const double nx = rx != 0 ? dx / rx : (dx == 0.0 ? 0.0 : 2.0);
        const double ny = ry != 0 ? dy / ry : (dy == 0.0 ? 0.0 : 2.0);
        // For a plain sprite the rounding widens the ellipse: 1.4 becomes 1 and counts, 1.5
        // becomes 2 and does not.
        const double distance = nx * nx + ny * ny;
        // Unscaled and unturned the distance is rounded first (ties to even).
        return (plain ? std::nearbyint(distance) : distance) <= 1.0;
    };
    return AreaHit(sprite, p, rect, takes, [](const Mapping& m, int32_t px, int32_t py, int32_t& fx, int32_t& fy) {
        // No half pixel here, unlike in the rectangle test: at position 100 and origin 0, room
        // column 99 gives -1 and misses the frame.
        fx = Real_TruncToInt32(px - m.x + m.ox);
        fy = Real_TruncToInt32(py - m.y + m.oy);
    });
}

bool CSprite_CollideLine(CSprite* sprite, const SpritePlacement& p, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // A level or upright line, or a single point, is a rectangle one pixel thick. Taking these out
    // here also keeps both slope divisions below from dividing by 0.
    if (x1 == x2 || y1 == y2)
        return CSprite_CollideRectangle(sprite, p,
                                        {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
    bool decided = false, answer = false;
    const MaskRef mask = ShapeMask(sprite, p.frame, decided, answer);
    if (decided) return answer;
    const Mapping m = MapOf(sprite, p);
    int32_t fx, fy;
    // Differences and counters wide: the ends may be the range's ends.
    if (std::llabs(int64_t(x2) - x1) < std::llabs(int64_t(y2) - y1)) {
        // Both ends are swapped together, so that the loop can count upward along the same line.
        if (y2 < y1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        // Steps along the longer axis, so that no row is skipped. From (0, 0) to (3, 10) the slope
        // is 0.3 and row 5 is tested at x 1.5.
        const double slope = (double(x2) - x1) / (double(y2) - y1);
        // Only the rows are cut to the box; a column beside the sprite is turned away by Solid.
        for (int64_t py = std::max(y1, p.box.top); py <= std::min(y2, p.box.bottom); ++py) {
            Rotated(m, x1 + double(py - y1) * slope, double(py), fx, fy);
            if (Solid(sprite, mask, fx, fy)) return true;
        }
        return false;
    }
    // Lines at exactly 45 degrees come here too, with the columns as the counter.
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const double slope = (double(y2) - y1) / (double(x2) - x1);
    for (int64_t px = std::max(x1, p.box.left); px <= std::min(x2, p.box.right); ++px) {
        Rotated(m, double(px), y1 + double(px - x1) * slope, fx, fy);
        if (Solid(sprite, mask, fx, fy)) return true;
    }
    return false;
}

// Looks for a room pixel in the overlap of both boxes that is solid in both sprites. A sprite
// without masks counts as solid over its whole frame, so its turn and scale still matter, unlike
// in the shape tests.
bool CSprite_CollideSprite(CSprite* a, const SpritePlacement& pa, CSprite* b, const SpritePlacement& pb)
{
    if (b == nullptr || a->frameCount < 1 || b->frameCount < 1) return false;
    const SpriteRect o = Overlap(pa.box, pb.box);
    // A scale of 0 shows nothing: no pixel of the room lands on that frame.
    if (pa.xscale == 0.0f || pa.yscale == 0.0f || pb.xscale == 0.0f || pb.yscale == 0.0f) return false;
    const bool unscaled = pa.xscale == 1.0f && pa.yscale == 1.0f && pb.xscale == 1.0f && pb.yscale == 1.0f;
    const bool unrotated = pa.angle == 0.0f && pb.angle == 0.0f;
    // Has to follow the check for scale 0, because SideOf takes the reciprocals of the scales.
    const PairSide sa = SideOf(a, pa), sb = SideOf(b, pb);
    for (int64_t x = o.left; x <= o.right; ++x)
        for (int64_t y = o.top; y <= o.bottom; ++y) {
            const double px = double(x), py = double(y);
            // Whole-number offsets need no scaling or turning, so nothing is rounded on this path.
            if (unscaled && unrotated) {
                if (Counts(sa, px - pa.x + a->xorigin, py - pa.y + a->yorigin) &&
                    Counts(sb, px - pb.x + b->xorigin, py - pb.y + b->yorigin))
                    return true;
                continue;
            }
            auto frameOf = [&](const PairSide& s, double& fx, double& fy) {
                const double dx = px - s.x, dy = py - s.y;
                if (unrotated) {
                    // Cut toward zero, so a value just before the frame still counts as its first
                    // column: at position 100, scale 2 and origin 0, room column 99 gives -0.5 and
                    // reads as 0.
                    fx = std::trunc(dx * s.rx + s.sprite->xorigin);
                    fy = std::trunc(dy * s.ry + s.sprite->yorigin);
                } else {
                    // Left uncut, so that here a value of -0.5 fails the range test in Counts.
                    // There is no half-pixel shift as in Rotated.
                    fx = (s.c * dx + s.s * dy) * s.rx + s.sprite->xorigin;
                    fy = (s.c * dy - s.s * dx) * s.ry + s.sprite->yorigin;
                }
            };
            double ax, ay, bx, by;
            frameOf(sa, ax, ay);
            frameOf(sb, bx, by);
            if (Counts(sa, ax, ay) && Counts(sb, bx, by)) return true;
        }
    return false;
}
