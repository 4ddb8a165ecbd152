// Collision masks and the precise tests: small hand-made masks (a diagonal,
// a ring, a single pixel) placed at offsets, scales and angles against each
// other, the shape tests against points, rectangles, ellipses and lines, and
// the masks the mask builtins make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "draw/Sprite_Class.h"
#include "draw/Sprite_Collision.h"
#include "draw/Sprite_Runtime.h"

namespace {

// A one-frame sprite from mask rows, '#' solid, origin as given.
std::unique_ptr<CSprite> Masked(const std::vector<std::string>& rows, int32_t ox = 0, int32_t oy = 0)
{
    auto sprite = std::make_unique<CSprite>();
    sprite->width = int32_t(rows[0].size());
    sprite->height = int32_t(rows.size());
    sprite->frameCount = 1;
    sprite->xorigin = ox;
    sprite->yorigin = oy;
    std::vector<uint8_t> mask;
    for (const std::string& row : rows)
        for (char c : row) mask.push_back(c == '#');
    sprite->masks = {mask};
    sprite->masksUnpacked = true;
    return sprite;
}

// The room box of a placed frame: the corners transformed, widened to whole
// pixels.
SpritePlacement Place(const CSprite& s, int32_t x, int32_t y, float xscale = 1.0f, float yscale = 1.0f,
                      float angle = 0.0f)
{
    SpritePlacement p;
    p.x = x;
    p.y = y;
    p.xscale = xscale;
    p.yscale = yscale;
    p.angle = angle;
    const double a = angle * 3.14159265358979 / 180.0, c = std::cos(a), sn = std::sin(a);
    double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
    for (int cx : {0, s.width})
        for (int cy : {0, s.height}) {
            const double fx = (cx - s.xorigin) * xscale, fy = (cy - s.yorigin) * yscale;
            const double rx = x + fx * c + fy * sn, ry = y - fx * sn + fy * c;
            l = std::min(l, rx), t = std::min(t, ry), r = std::max(r, rx), b = std::max(b, ry);
        }
    p.box = {int32_t(std::floor(l)), int32_t(std::floor(t)), int32_t(std::ceil(r)) - 1, int32_t(std::ceil(b)) - 1};
    return p;
}

const std::vector<std::string> kDiagonal = {"#...", ".#..", "..#.", "...#"};
const std::vector<std::string> kRing = {"######", "#....#", "#....#", "#....#", "#....#", "######"};
const std::vector<std::string> kSingle = {"#"};

TEST(SpriteCollision, HandMadeMasksMeetAsPlaced)
{
    auto diagonal = Masked(kDiagonal), ring = Masked(kRing), single = Masked(kSingle);
    struct Side {
        CSprite* sprite;
        int32_t x, y;
        float xscale, yscale, angle;
    };
    struct Case {
        const char* what;
        Side a, b;
        bool meet;
    } cases[] = {
        {"diagonal on the ring's corner", {diagonal.get(), 0, 0, 1, 1, 0}, {ring.get(), 0, 0, 1, 1, 0}, true},
        {"diagonal inside the ring", {diagonal.get(), 1, 1, 1, 1, 0}, {ring.get(), 0, 0, 1, 1, 0}, false},
        {"pixel on the diagonal", {single.get(), 2, 2, 1, 1, 0}, {diagonal.get(), 0, 0, 1, 1, 0}, true},
        {"pixel beside the diagonal", {single.get(), 3, 2, 1, 1, 0}, {diagonal.get(), 0, 0, 1, 1, 0}, false},
        {"pixel in the ring's hole", {single.get(), 2, 2, 1, 1, 0}, {ring.get(), 0, 0, 1, 1, 0}, false},
        {"pixel on the ring's side", {single.get(), 5, 3, 1, 1, 0}, {ring.get(), 0, 0, 1, 1, 0}, true},
        {"pixel far away", {single.get(), 40, 40, 1, 1, 0}, {ring.get(), 0, 0, 1, 1, 0}, false},
        // Scaled: the pixel covers 3 x 3 inside the hole, or 5 x 5 reaching the side.
        {"pixel scaled 3 in the hole", {single.get(), 1, 1, 3, 3, 0}, {ring.get(), 0, 0, 1, 1, 0}, false},
        {"pixel scaled 5 reaches the side", {single.get(), 1, 1, 5, 5, 0}, {ring.get(), 0, 0, 1, 1, 0}, true},
        {"diagonal scaled 2 along the ring", {diagonal.get(), 1, 1, 2, 2, 0}, {ring.get(), 0, 0, 1, 1, 0}, true},
        // Mirrored: the diagonal becomes the other diagonal, one column to the left.
        {"mirrored diagonal's top end", {diagonal.get(), 4, 0, -1, 1, 0}, {single.get(), 3, 0, 1, 1, 0}, true},
        {"mirrored diagonal misses the corner", {diagonal.get(), 4, 0, -1, 1, 0}, {single.get(), 0, 0, 1, 1, 0}, false},
        // Turned 45 degrees a pixel covers itself and the pixel to its right.
        {"turned pixel, right neighbour", {single.get(), 10, 10, 1, 1, 45}, {single.get(), 11, 10, 1, 1, 0}, true},
        {"turned pixel, pixel below", {single.get(), 10, 10, 1, 1, 45}, {single.get(), 10, 11, 1, 1, 0}, false},
        {"turned pixel, two to the right", {single.get(), 10, 10, 1, 1, 45}, {single.get(), 12, 10, 1, 1, 0}, false},
    };
    for (const Case& c : cases) {
        const SpritePlacement pa = Place(*c.a.sprite, c.a.x, c.a.y, c.a.xscale, c.a.yscale, c.a.angle);
        const SpritePlacement pb = Place(*c.b.sprite, c.b.x, c.b.y, c.b.xscale, c.b.yscale, c.b.angle);
        EXPECT_EQ(CSprite_CollideSprite(c.a.sprite, pa, c.b.sprite, pb), c.meet) << c.what;
        EXPECT_EQ(CSprite_CollideSprite(c.b.sprite, pb, c.a.sprite, pa), c.meet) << c.what << " (swapped)";
    }
}

TEST(SpriteCollision, SpritesWithoutMasksMeetWhereBothFramesLie)
{
    auto a = std::make_unique<CSprite>(), b = std::make_unique<CSprite>();
    for (CSprite* s : {a.get(), b.get()}) {
        s->width = s->height = 4;
        s->frameCount = 1;
    }
    // The boxes overlap by the one pixel (3, 3).
    EXPECT_TRUE(CSprite_CollideSprite(a.get(), Place(*a, 0, 0), b.get(), Place(*b, 3, 3)));
    b->frameCount = 0;
    EXPECT_FALSE(CSprite_CollideSprite(a.get(), Place(*a, 0, 0), b.get(), Place(*b, 3, 3))) << "no frames";
    EXPECT_FALSE(CSprite_CollideSprite(a.get(), Place(*a, 0, 0), nullptr, Place(*a, 0, 0)));
    // The shape tests leave a maskless sprite to its box.
    EXPECT_TRUE(CSprite_CollidePoint(a.get(), Place(*a, 0, 0), 2, 2));
}

TEST(SpriteCollision, ShapesFindTheSolidPixels)
{
    // The origin pixel of a point test is the mask's origin pixel.
    auto origin = Masked({".....", ".....", ".....", "..#..", "....."}, 2, 3);
    EXPECT_TRUE(CSprite_CollidePoint(origin.get(), Place(*origin, 10, 10), 10, 10));
    EXPECT_FALSE(CSprite_CollidePoint(origin.get(), Place(*origin, 10, 10), 11, 10));

    // A line over one solid pixel at (30, 1): either direction finds it.
    std::vector<std::string> rows(3, std::string(60, '.'));
    rows[1][30] = '#';
    auto bar = Masked(rows);
    const SpritePlacement p = Place(*bar, 0, 0);
    struct Line {
        int32_t x1, y1, x2, y2;
        bool hit;
    } lines[] = {
        {10, 1, 50, 1, true}, {50, 1, 10, 1, true}, {50, 1, 40, 1, false},
        {30, 0, 31, 3, true},  // steep: walked row by row
        {20, 0, 40, 2, true},  // shallow: column by column through (30, 1)
        {20, 2, 40, 2, false},
    };
    for (const Line& l : lines)
        EXPECT_EQ(CSprite_CollideLine(bar.get(), p, l.x1, l.y1, l.x2, l.y2), l.hit)
            << l.x1 << "," << l.y1 << " to " << l.x2 << "," << l.y2;

    // Unscaled and unturned, the column just before the frame reads column 0.
    auto corner = Masked({"#...", "....", "....", "...."});
    SpritePlacement at = Place(*corner, 10, 10);
    at.box = {9, 9, 13, 13};
    EXPECT_TRUE(CSprite_CollideRectangle(corner.get(), at, {9, 9, 9, 9}));
    EXPECT_FALSE(CSprite_CollideRectangle(corner.get(), at, {11, 11, 13, 13}));

    // The unturned ellipse rounds its distance: 1.25 counts, 1.5625 does not;
    // turned even slightly it takes the distance as it is.
    std::vector<std::string> grid(10, std::string(10, '.'));
    grid[6][8] = '#';  // distance 1.25 from the centre (4, 4) of {0, 0, 8, 8}
    auto near = Masked(grid);
    grid[6][8] = '.';
    grid[1][8] = '#';  // distance 1.5625
    auto far = Masked(grid);
    const SpriteArea ellipse{0, 0, 8, 8};
    EXPECT_TRUE(CSprite_CollideEllipse(near.get(), Place(*near, 0, 0), ellipse));
    EXPECT_FALSE(CSprite_CollideEllipse(near.get(), Place(*near, 0, 0, 1, 1, 0.001f), ellipse));
    EXPECT_FALSE(CSprite_CollideEllipse(far.get(), Place(*far, 0, 0), ellipse));
}

TEST(SpriteCollision, MaskKindsAndRunLengthsMakeTheirPixels)
{
    CSprite sprite;
    sprite.width = sprite.height = 10;
    sprite.bboxRight = sprite.bboxBottom = 9;
    CBitmap32 image(10, 10, 0u);
    std::fill(image.pixels.begin(), image.pixels.end(), 0u);
    image.pixels[0] = 0x01000000u;  // alpha 1
    std::vector<uint8_t> mask;
    struct Case {
        int32_t kind, tolerance, x, y;
        uint8_t solid;
    } cases[] = {
        {kMaskEllipse, 0, 0, 0, 0}, {kMaskEllipse, 0, 4, 0, 1}, {kMaskDiamond, 0, 0, 4, 1},
        {kMaskDiamond, 0, 1, 1, 0}, {kMaskRectangle, 0, 9, 9, 1}, {kMaskPrecise, 200, 0, 0, 1},
        {kMaskPrecise, 200, 1, 0, 0}, {7, 0, 4, 4, 0},
    };
    for (const Case& c : cases) {
        CSprite_BuildMask(&sprite, nullptr, mask, image, c.kind, c.tolerance);
        EXPECT_EQ(mask[size_t(c.y) * 10 + size_t(c.x)], c.solid) << "kind " << c.kind << " at " << c.x << "," << c.y;
    }
    // A previous mask's pixels are added.
    std::vector<uint8_t> previous(100, 0), target;
    previous[55] = 1;
    CSprite_BuildMask(&sprite, &previous, target, image, 99, 0);
    EXPECT_EQ(target[55], 1);

    // Runs: 133 is six solid pixels, 5 six empty ones, filling row after row.
    CSprite runs;
    runs.width = 4;
    runs.height = 3;
    CSprite_UnpackRleMasks(&runs, {{133, 5}});
    ASSERT_EQ(runs.masks.size(), 1u);
    const std::vector<uint8_t> expected = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(runs.masks[0], expected);
}

TEST(SpriteCollision, TheMaskBuiltinsBoxAndShareMasks)
{
    CSprite sprite;
    sprite.width = 4;
    sprite.height = 4;
    sprite.frameCount = 2;
    CBitmap32 first(4, 4, 0u), second(4, 4, 0u);
    std::fill(first.pixels.begin(), first.pixels.end(), 0u);
    std::fill(second.pixels.begin(), second.pixels.end(), 0u);
    first.pixels[1 * 4 + 1] = 0xFF000000u;   // (1, 1)
    second.pixels[2 * 4 + 3] = 0xFF000000u;  // (3, 2)
    sprite.images = {first, second};

    // Automatic box over both frames; shared masks add frame 0's pixels.
    CSprite_SetCollisionMask(&sprite, false, 0, {}, kMaskPrecise, 0);
    EXPECT_EQ(sprite.bboxLeft, 1);
    EXPECT_EQ(sprite.bboxTop, 1);
    EXPECT_EQ(sprite.bboxRight, 3);
    EXPECT_EQ(sprite.bboxBottom, 2);
    ASSERT_EQ(sprite.masks.size(), 2u);
    EXPECT_EQ(sprite.masks[1][1 * 4 + 1], 1) << "frame 0's pixel added to frame 1";
    CSprite_SetCollisionMask(&sprite, true, 0, {}, kMaskPrecise, 0);
    EXPECT_EQ(sprite.masks[1][1 * 4 + 1], 0) << "separate masks keep their own";

    // A manual box is clamped to the frame; the full box is the frame.
    CSprite_SetCollisionMask(&sprite, true, 2, {-5, 1, 9, 2}, kMaskRectangle, 0);
    EXPECT_EQ(sprite.bboxLeft, 0);
    EXPECT_EQ(sprite.bboxRight, 3);
    EXPECT_EQ(sprite.masks[0][1 * 4 + 0], 1);
    EXPECT_EQ(sprite.masks[0][3 * 4 + 0], 0);
    CSprite_SetCollisionMask(&sprite, true, 1, {}, kMaskRectangle, 0);
    EXPECT_EQ(sprite.bboxBottom, 3);

    // Frame 1 of a sprite whose masks came from its images.
    sprite.transparent = true;
    CSprite_SetPrecise(&sprite, false);
    CSprite_SetPrecise(&sprite, true);
    ASSERT_EQ(sprite.masks.size(), 2u);
    SpritePlacement p;
    p.frame = 1;
    p.box = {0, 0, 3, 3};
    EXPECT_TRUE(CSprite_CollidePoint(&sprite, p, 3, 2));
    EXPECT_FALSE(CSprite_CollidePoint(&sprite, p, 1, 1));
}

TEST(SpriteCollision, AnAutomaticMaskTrimsOwnedEntriesToWhatShows)
{
    CSprite sprite;
    sprite.width = sprite.height = 4;
    sprite.frameCount = 2;
    CBitmap32 shown(4, 4, 0u), empty(4, 4, 0u);
    std::fill(shown.pixels.begin(), shown.pixels.end(), 0u);
    std::fill(empty.pixels.begin(), empty.pixels.end(), 0u);
    shown.pixels[1 * 4 + 2] = shown.pixels[2 * 4 + 1] = 0xFF000000u;  // (2, 1) and (1, 2)
    sprite.images = {shown, empty};
    CSprite_BuildEntries(&sprite);
    // A second call trims from the whole frame again, not from the trimmed entry.
    for (int call = 0; call < 2; ++call) {
        CSprite_SetCollisionMask(&sprite, true, 0, {}, kMaskPrecise, 0);
        const TPE& e = sprite.ownedEntries[0];
        EXPECT_EQ(e.x, 1) << call;
        EXPECT_EQ(e.y, 1) << call;
        EXPECT_EQ(e.XOffset, 1) << call;
        EXPECT_EQ(e.YOffset, 1) << call;
        EXPECT_EQ(e.w, 2) << call;
        EXPECT_EQ(e.CropHeight, 2) << call;
        // A frame with nothing showing keeps its source and draws one pixel.
        const TPE& blank = sprite.ownedEntries[1];
        EXPECT_EQ(blank.w, 4) << call;
        EXPECT_EQ(blank.CropWidth, 1) << call;
    }
}

// An ellipse whose corners lie past the integer range keeps its shape: about
// a frame collapsed at the range's end as the world clamps a far box (its
// area moved as far as the frame was), it takes in the frame's pixels.
TEST(SpriteCollision, AnEllipsePastTheRangeKeepsItsShape)
{
    auto diagonal = Masked(kDiagonal);
    constexpr int32_t kEnd = std::numeric_limits<int32_t>::max();
    SpritePlacement p;
    p.x = kEnd;
    p.box = {kEnd, 0, kEnd, 1};
    EXPECT_TRUE(CSprite_CollideEllipse(diagonal.get(), p, {kEnd - 1.5e9, -5, kEnd + 1.5e9, 5}));
    EXPECT_FALSE(CSprite_CollideEllipse(diagonal.get(), p, {kEnd + 1e9, -5, kEnd + 1.5e9, 5}));
}

// A frame placed at the ends of the integer range, its box collapsed there as
// the world clamps a far box. Masks that never share a pixel make each test
// walk its whole overlap; the walks, the shapes' sums and the conversions of
// a room pixel into the frame stay defined (the sanitizer build halts on an
// overflow or a real that does not fit its integer).
TEST(SpriteCollision, FramesAtTheRangesEndsAreWalkedWithoutOverflow)
{
    auto diagonal = Masked(kDiagonal);
    auto anti = Masked({"...#", "..#.", ".#..", "#..."});
    const int32_t ends[] = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    struct Form {
        float scale, angle;
    } forms[] = {{1, 0}, {2, 0}, {1, 30}, {1e-30f, 0}, {1e-30f, 30}};  // the tiny scale takes a pixel far out
    for (int32_t x : ends)
        for (int32_t y : ends)
            for (const Form& f : forms) {
                const std::string name = std::to_string(x) + "," + std::to_string(y) + " scale " +
                                         std::to_string(f.scale) + " angle " + std::to_string(f.angle);
                SpritePlacement p;
                p.x = x;
                p.y = y;
                p.xscale = p.yscale = f.scale;
                p.angle = f.angle;
                p.box = {x, y, x, y};
                EXPECT_FALSE(CSprite_CollideSprite(diagonal.get(), p, anti.get(), p)) << name;
                // Shapes from halfway out to the end, one step in for the lines.
                const int32_t hx = x / 2, hy = y / 2, ix = x > 0 ? x - 1 : x + 1, iy = y > 0 ? y - 1 : y + 1;
                const SpriteRect area{std::min(hx, x), std::min(hy, y), std::max(hx, x), std::max(hy, y)};
                EXPECT_FALSE(CSprite_CollideRectangle(anti.get(), p, area)) << name;
                CSprite_CollideEllipse(anti.get(), p, {double(area.left), double(area.top), double(area.right),
                                                       double(area.bottom)});
                CSprite_CollidePoint(anti.get(), p, x, y);
                EXPECT_FALSE(CSprite_CollideLine(anti.get(), p, hx, iy, x, y)) << name;
                EXPECT_FALSE(CSprite_CollideLine(anti.get(), p, ix, hy, x, y)) << name;
            }
}

}  // namespace
