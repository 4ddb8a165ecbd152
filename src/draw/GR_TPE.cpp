/*
 * Turns texture-page entries and whole textures into coloured, textured vertices in the graphics
 * batch. A draw looks up its page or texture and returns false when there is none; otherwise it
 * works out corner positions, texture coordinates and packed colours and writes them to memory
 * from GR_AllocVerts. A true result means the request was dealt with, even if nothing was left to
 * draw. Apart from GR_TPE_DrawPos, the entry draws account for the trimmed margins in XOffset and
 * YOffset. Corner-id mode and the current depth are shared state read while drawing, so set both
 * beforehand. Entry offsets are also checked at load, and an entry's pixels can be copied back
 * into a bitmap.
 */
#include "draw/GR_TPE.h"

#include <algorithm>
#include <cmath>

#include "draw/Bitmap.h"
#include "draw/Colour.h"
#include "draw/Draw_State.h"
#include "draw/Texture_Pages.h"
#include "foundation/ByteReader.h"
#include "foundation/Error_Report.h"
#include "foundation/Size_Bound.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Colour.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_Surface.h"
#include "gpu/GR_Texture.h"

namespace {

// The 24-byte batch vertex.
struct Vert {
    // Field order is the memory layout: the vertices are written straight into batch memory as
    // kGR_Vertex24, so reordering or adding a field would shift everything after it.
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(Vert) == 24);

// Read at the moment vertices are written, so a change affects later draws and leaves vertices
// already in the batch as they are.
bool s_cornerIds = false;

// Corner ids in the two lowest colour bits: 0 none, 1 blue's, 2 red's, 3 both.
uint32_t MarkCorner(uint32_t colour, int corner)
{
    uint32_t bits = ((corner & 1) ? 0x1u : 0u) | ((corner & 2) ? 0x10000u : 0u);
    // Both id bits are cleared first, so id 0 really reads as 0 whatever the colour was. White
    // 0xFFFFFFFF becomes 0xFFFEFFFE for corner 0 and 0xFFFEFFFF for corner 1.
    return (colour & ~0x10001u) | bits;
}

// Whether a tiled drawing of columns x rows tiles may be made. Their count
// grows as the inverse square of the scale, and past kTiledMaxTiles the
// drawing is the game's fatal error, naming the builtin (or the room's
// background, drawn with no builtin running) and the count, with no tile made.
bool TilesAllowed(double columns, double rows)
{
    const char* builtin = Error_RoutineName();
    // Sides past 2^31 count as that in the check; the line shows them as asked.
    const auto side = [](double count) { return int64_t(std::min(count, 1e18)); };
    // The sides are capped at 1e18 before the conversion because a double beyond the int64_t range
    // has no defined integer value.
    return Size_AllowedArea(builtin[0] != '\0' ? builtin : "room background", side(columns), side(rows),
                            kTiledMaxTiles, "tiles");
}

// Corner colours top-left, top-right, bottom-right, bottom-left.
void CornerColours(uint32_t colour, uint32_t out[4])
{
    // The loop index doubles as the corner id, so top-left is 0 and bottom-left is 3. The
    // triangles of GR_TPE_DrawTiled number their corners differently and do not use this.
    for (int i = 0; i < 4; ++i) out[i] = s_cornerIds ? MarkCorner(colour, i) : colour;
}

// Alpha byte rounded to the nearest integer and clamped.
uint32_t RoundedAlpha(float alpha)
{
    float a = std::nearbyint(alpha * 255.0f);
    // The order of the tests also settles an alpha that is no number: both comparisons fail and it
    // becomes 0, so no undefined conversion to an integer takes place.
    return a >= 255.0f ? 255u : (a > 0.0f ? uint32_t(a) : 0u);
}

struct Point {
    float x, y;
};

// Offsets from (x, y) turned by the angle (counter-clockwise on screen) when
// it is not below the threshold.
struct Turn {
    // Decided once from the size of the angle, in radians. Below the threshold the offsets are
    // only added, which keeps upright drawings free of sine and cosine rounding.
    bool rotate;
    float x, y, s, c;
    // The initialisers of s and c read rotate, so rotate has to stay declared before them: members
    // are initialised in declaration order.
    Turn(float px, float py, float angle, float threshold)
        : rotate(std::fabs(angle) >= threshold), x(px), y(py), s(rotate ? std::sin(angle) : 0.0f),
          c(rotate ? std::cos(angle) : 1.0f) {}
    Point operator()(float dx, float dy) const
    {
        if (!rotate) return {x + dx, y + dy};
        // Screen y grows downwards, hence the minus on the sine term. At a quarter turn s is 1 and
        // c is 0, so the offset (10, 0) lands at (x, y - 10), straight up.
        return {x + c * dx + s * dy, y - s * dx + c * dy};
    }
};

// The texture-table entry of an entry's page; null when it names none, or a
// page without an image (drawn, it would fill its quads with the bare colour).
const GR_TextureEntry* PageOf(const TPE* entry)
{
    // The image test comes before the table lookup, and the callers turn a null result into their
    // false return before they touch the entry.
    if (entry == nullptr || !GR_Texture_HasImage(entry->tp)) return nullptr;
    return GR_Texture_GetEntry(entry->tp);
}

Vert MakeVert(Point p, float z, uint32_t colour, float u, float v)
{
    return {p.x, p.y, z, colour, u, v};
}

// One quad of four vertices: top-left, top-right, bottom-right, bottom-left
// (drawn as top-left, top-right, bottom-right and bottom-right, bottom-left,
// top-left).
void WriteQuad(TextureRecord* texture, const Point corners[4], const uint32_t colours[4], float leftU,
               float topV, float rightU, float bottomV)
{
    // All four vertices share the depth current at the time of the call; it is not a parameter of
    // the draw functions.
    const float z = GR_GetDepth();
    // The returned memory is filled completely, since exactly four vertices are reserved here and
    // four are written.
    Vert* out = static_cast<Vert*>(GR_AllocVerts(kGR_QuadList, texture, kGR_Vertex24, 4));
    out[0] = MakeVert(corners[0], z, colours[0], leftU, topV);
    out[1] = MakeVert(corners[1], z, colours[1], rightU, topV);
    out[2] = MakeVert(corners[2], z, colours[2], rightU, bottomV);
    out[3] = MakeVert(corners[3], z, colours[3], leftU, bottomV);
}

// The rectangle (left, top) .. (right, bottom) of offsets from the turn's point.
void RectCorners(const Turn& turn, float left, float top, float right, float bottom, Point out[4])
{
    // Each offset is turned about the drawing position, not about the rectangle's own corner, so
    // an origin inside the image becomes the pivot.
    out[0] = turn(left, top);
    out[1] = turn(right, top);
    out[2] = turn(right, bottom);
    out[3] = turn(left, bottom);
}

// Where a part request falls on the stored image: the margins it starts in
// shift the drawing position and shorten the part.
struct PartStart {
    // Position and size are what is left after the margins are taken off. Size is still unscaled
    // and may be negative when the part lies wholly in a margin.
    float x, y, width, height;
    // Distance into the cropped image where sampling starts, in unscaled pixels; 0 when the part
    // began in the margin.
    float column, row;
};

// Only the near edges are handled here; the callers limit the far ones. With XOffset 4, left 1 and
// width 10, three columns are margin: width becomes 7, column stays 0 and the position moves right
// by 3 at scale 1 and angle 0.
PartStart PartOf(const TPE* entry, float left, float top, float width, float height, float x, float y,
                 float xscale, float yscale, float angle)
{
    float s = std::sin(angle), c = std::cos(angle);
    PartStart p{x, y, width, height, 0.0f, 0.0f};
    if (float(entry->XOffset) > left) {
        float d = float(entry->XOffset) - left;
        p.width -= d;
        // The shift follows the drawing's angle so that the shortened part stays where it would
        // sit in the full image, and it is cut to whole pixels towards zero.
        p.x += std::trunc(d * c * xscale);
        p.y -= std::trunc(d * s * yscale);
    } else {
        // Never negative for ordinary numbers, because this branch is taken when left is at or
        // past the margin. The width limit in GR_TPE_DrawPart relies on that.
        p.column = left - float(entry->XOffset);
    }
    if (float(entry->YOffset) > top) {
        float d = float(entry->YOffset) - top;
        p.height -= d;
        p.x += std::trunc(d * s * xscale);
        p.y += std::trunc(d * c * yscale);
    } else {
        p.row = top - float(entry->YOffset);
    }
    return p;
}

}  // namespace

// Gives a pointer into the data itself, so it lives no longer than the data does. Null alone is
// not an error: offset 0 means no entry and leaves ok true, while a bad offset gives null with ok
// false.
TPE* GR_TPE_AtOffset(const ByteReader& data, uint32_t offset, bool& ok)
{
    ok = true;
    if (offset == 0) return nullptr;
    const uint8_t* span = nullptr;
    // Odd offsets are refused because the bytes are then read as a TPE in place, and the whole
    // struct must fit inside the data.
    if ((offset & 1) != 0 || !data.spanAt(offset, sizeof(TPE), span)) {
        ok = false;
        return nullptr;
    }
    // The game data is the loader's writable copy; entries are patched in place.
    return reinterpret_cast<TPE*>(const_cast<uint8_t*>(span));
}

// Checks every offset in the table before handing the chunk on, so a bad one stops the load with
// its index instead of surfacing when the entry is first drawn.
bool GR_TPE_LoadTPAG(ByteReader& chunk)
{
    uint32_t count;
    if (!chunk.u32(count)) return chunk.fail("no entry count");
    // Checked before the loop, so a huge count is rejected at once and not after reading to the
    // end of the chunk.
    if (!chunk.require(count, 4)) return chunk.fail("%u entries do not fit the chunk", count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset;
        bool ok = true;
        if (!chunk.u32(offset)) return chunk.fail("entry %u offset", i);
        GR_TPE_AtOffset(chunk, offset, ok);
        if (!ok)
            return chunk.fail("entry %u at %u lies outside the data", i, offset);
    }
    return Texture_LoadPageEntries(chunk);
}

// Alpha goes through Colour_AlphaByte here, while GR_TPE_DrawGeneral and GR_Texture_DrawTiled use
// RoundedAlpha. Keep each draw on its own conversion.
uint32_t GR_ColourToARGB(uint32_t colour, float alpha)
{
    return GR_ColourAlphaToARGB(colour, Colour_AlphaByte(alpha));
}

void GR_SetCornerIds(bool on)
{
    s_cornerIds = on;
}

bool GR_GetCornerIds()
{
    return s_cornerIds;
}

bool GR_TPE_Draw(TPE* entry, float x, float y)
{
    return GR_TPE_DrawExt(entry, 0.0f, 0.0f, x, y, 1.0f, 1.0f, 0.0f, 0xFFFFFF, Draw_GetAlpha());
}

// The angle is in radians. Scales may be negative: right and bottom are derived from left and top
// with the sign kept, so the image comes out mirrored about its origin.
bool GR_TPE_DrawExt(TPE* entry, float xorigin, float yorigin, float x, float y, float xscale, float yscale,
                    float angle, uint32_t colour, float alpha)
{
    const GR_TextureEntry* page = PageOf(entry);
    if (page == nullptr) return false;
    uint32_t colours[4];
    CornerColours(GR_ColourToARGB(colour, alpha), colours);
    // A zero size is raised to 1 in the entry itself, not in a copy, so every later user of the
    // entry sees the changed value.
    if (entry->CropWidth == 0) entry->CropWidth = 1;
    if (entry->CropHeight == 0) entry->CropHeight = 1;

    // The origin counts from the untrimmed image, so the margin is added before it is subtracted.
    // With XOffset 5, origin 8, CropWidth 10 and scale 2, left is (5 - 8) * 2 = -6 and right is
    // 14.
    float left = (float(entry->XOffset) - xorigin) * xscale;
    float top = (float(entry->YOffset) - yorigin) * yscale;
    float right = left + float(entry->CropWidth) * xscale;
    float bottom = top + float(entry->CropHeight) * yscale;
    Point corners[4];
    RectCorners(Turn(x, y, angle, 0.001f), left, top, right, bottom, corners);
    // Position takes its size from CropWidth and CropHeight but sampling uses w and h, so an entry
    // stored smaller on its page is stretched back to its full size.
    WriteQuad(page->record, corners, colours, float(entry->x) * page->scaleU, float(entry->y) * page->scaleV,
              float(entry->x + entry->w) * page->scaleU, float(entry->y + entry->h) * page->scaleV);
    return true;
}

// The four points are used as given, in the order top-left, top-right, bottom-right, bottom-left.
// The cropped image fills them entirely; its margins play no part.
bool GR_TPE_DrawPos(TPE* entry, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                    uint32_t colour, float alpha)
{
    const GR_TextureEntry* page = PageOf(entry);
    if (page == nullptr) return false;
    uint32_t colours[4];
    CornerColours(GR_ColourToARGB(colour, alpha), colours);
    const Point corners[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
    WriteQuad(page->record, corners, colours, float(entry->x) * page->scaleU, float(entry->y) * page->scaleV,
              float(entry->x + entry->w) * page->scaleU, float(entry->y + entry->h) * page->scaleV);
    return true;
}

bool GR_TPE_DrawPart(TPE* entry, float left, float top, float width, float height, float x, float y,
                     float xscale, float yscale, float angle, uint32_t colour, float alpha)
{
    const GR_TextureEntry* page = PageOf(entry);
    if (page == nullptr) return false;
    PartStart p = PartOf(entry, left, top, width, height, x, y, xscale, yscale, angle);
    // What remains of the image after the starting column is the most that can be drawn: with
    // CropWidth 32 and column 10, a width of 30 is cut to 22.
    p.width = std::min(p.width, float(entry->CropWidth) - p.column);
    p.height = std::min(p.height, float(entry->CropHeight) - p.row);
    // A part wholly in the margins or past the image is a finished request, not a failure, so it
    // returns true.
    if (p.width <= 0.0f || p.height <= 0.0f) return true;

    uint32_t argb = GR_ColourToARGB(colour, alpha), colours[4];
    CornerColours(argb, colours);
    Point c[4];
    // The rectangle starts at offset 0 because PartOf has already moved the position past any
    // margin.
    RectCorners(Turn(p.x, p.y, angle, 0.001f), 0.0f, 0.0f, p.width * xscale, p.height * yscale, c);
    // Stored pixels per cropped pixel. With w 16 and CropWidth 32 kx is 0.5, so column 10 samples
    // from 5 pixels into the entry. For ordinary numbers a zero crop size has already left through
    // the size test above.
    float kx = float(entry->w) / float(entry->CropWidth), ky = float(entry->h) / float(entry->CropHeight);
    float leftU = (float(entry->x) + kx * p.column) * page->scaleU;
    float topV = (float(entry->y) + ky * p.row) * page->scaleV;
    float rightU = leftU + kx * p.width * page->scaleU;
    float bottomV = topV + ky * p.height * page->scaleV;

    // Top-left, top-right, bottom-left, top-right, bottom-right, bottom-left.
    const float z = GR_GetDepth();
    Vert* out = static_cast<Vert*>(GR_AllocVerts(kGR_TriangleList, page->record, kGR_Vertex24, 6));
    out[0] = MakeVert(c[0], z, colours[0], leftU, topV);
    out[1] = MakeVert(c[1], z, colours[1], rightU, topV);
    // The corner array runs clockwise, so bottom-left is index 3, not 2; position and colour must
    // be taken from the same index.
    out[2] = MakeVert(c[3], z, colours[3], leftU, bottomV);
    out[3] = out[1];
    out[4] = MakeVert(c[2], z, colours[2], rightU, bottomV);
    out[5] = out[2];
    return true;
}

bool GR_TPE_DrawGeneral(TPE* entry, float left, float top, float width, float height, float x, float y,
                        float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                        uint32_t colour3, uint32_t colour4, float alpha)
{
    const GR_TextureEntry* page = PageOf(entry);
    if (page == nullptr) return false;
    PartStart p = PartOf(entry, left, top, width, height, x, y, xscale, yscale, angle);
    p.width = std::min(p.width, float(entry->CropWidth));
    p.height = std::min(p.height, float(entry->CropHeight));

    // One alpha serves all four corners; only the colours differ.
    const uint32_t alphaByte = RoundedAlpha(alpha);
    const uint32_t given[4] = {colour1, colour2, colour3, colour4};
    uint32_t colours[4];
    for (int i = 0; i < 4; ++i) {
        colours[i] = GR_ColourAlphaToARGB(given[i], alphaByte);
        // Marking follows the packing, since it edits bits of the finished word. GR_DrawQuad adds
        // no ids of its own, so they have to be in place before the call.
        if (s_cornerIds) colours[i] = MarkCorner(colours[i], i);
    }
    Point c[4];
    RectCorners(Turn(p.x, p.y, angle, 0.0001f), 0.0f, 0.0f, p.width * xscale, p.height * yscale, c);
    float leftU = (float(entry->x) + p.column) * page->scaleU;
    float topV = (float(entry->y) + p.row) * page->scaleV;
    float rightU = (float(entry->x) + p.column + p.width) * page->scaleU;
    float bottomV = (float(entry->y) + p.row + p.height) * page->scaleV;
    GR_DrawQuad(page->record, c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y, leftU, topV, rightU,
                bottomV, colours[0], colours[1], colours[2], colours[3]);
    return true;
}

// The four unnamed floats are ignored: the area to fill is taken from GR_GetViewArea.
// GR_Texture_DrawTiled, by contrast, uses the area it is passed.
bool GR_TPE_DrawTiled(TPE* entry, float xorigin, float yorigin, float x, float y, float xscale, float yscale,
                      bool tileH, bool tileV, float, float, float, float, uint32_t colour, float alpha)
{
    // Also refuses a scale that is no number or no finite one: its tiles have no place.
    if (xscale < 0.0001f || yscale < 0.0001f || !std::isfinite(xscale) || !std::isfinite(yscale)) return false;
    const GR_TextureEntry* page = PageOf(entry);
    if (page == nullptr) return false;
    if (!tileH && !tileV) {
        GR_TPE_DrawExt(entry, xorigin, yorigin, x, y, xscale, yscale, 0.0f, colour, alpha);
        return true;
    }

    // Tiles repeat by the untrimmed size, so the margins remain as gaps between the cropped
    // images.
    const float tw = float(entry->ow) * xscale, th = float(entry->oh) * yscale;
    const GR_IntRect view = GR_GetViewArea();
    auto span = [](bool tiled, float at, float lo, float hi, float size, float& start, float& count) {
        // A size of 0 would divide by zero below, so such an axis gets a single tile at the given
        // position.
        if (!tiled || size <= 0.0f) {
            start = at;
            count = 1.0f;
            return;
        }
        // Steps back one extra tile so that the start lies before the area whatever sign the
        // remainder has. For position 100, area 0 to 640 and size 64, the remainder is 36, the
        // start is -28 and the count is 12, which reaches 740.
        start = lo + std::fmod(at - lo, size) - size;
        count = std::trunc(((hi - lo) + size - 1.0f) / size + 2.0f);
    };
    float startX, startY, across, down;
    span(tileH, x, float(view.left), float(view.right), tw, startX, across);
    span(tileV, y, float(view.top), float(view.bottom), th, startY, down);
    // Written as a negated test so that a count that is no number also ends here.
    if (!(across > 0.0f && down > 0.0f)) return true;
    if (!TilesAllowed(across, down)) return true;
    // Converted only after TilesAllowed has accepted the counts, which keeps the conversion and
    // the product of the two in range.
    const int64_t columns = int64_t(across), rows = int64_t(down);

    uint32_t argb = GR_ColourToARGB(colour, alpha);
    // Bottom-left 0, top-left 1, top-right 2, bottom-right 3.
    uint32_t bl = argb, tl = argb, tr = argb, br = argb;
    if (s_cornerIds) {
        bl = MarkCorner(argb, 0);
        tl = MarkCorner(argb, 1);
        tr = MarkCorner(argb, 2);
        br = MarkCorner(argb, 3);
    }
    const float leftU = float(entry->x) * page->scaleU, topV = float(entry->y) * page->scaleV;
    const float rightU = float(entry->x + entry->w) * page->scaleU;
    const float bottomV = float(entry->y + entry->h) * page->scaleV;
    const float ox = float(entry->XOffset) * xscale, oy = float(entry->YOffset) * yscale;
    const float qw = float(entry->CropWidth) * xscale, qh = float(entry->CropHeight) * yscale;
    const float z = GR_GetDepth();

    const int64_t total = columns * rows;
    // Six vertices make a tile, and one allocation must not exceed the batch limit. At least one
    // tile per block keeps the loop moving forward.
    const int64_t perBlock = std::max(1, GR_MaxBatchVertices() / 6);
    int64_t quad = 0;
    while (quad < total) {
        int64_t n = std::min(perBlock, total - quad);
        Vert* out = static_cast<Vert*>(GR_AllocVerts(kGR_TriangleList, page->record, kGR_Vertex24, int(n * 6)));
        for (int64_t k = 0; k < n; ++k, ++quad, out += 6) {
            // Column and row come from the running tile number, so a block may end in the middle
            // of a row. With 12 columns, tile 25 is column 1 of row 2.
            float l = startX + float(quad % columns) * tw + ox;
            float t = startY + float(quad / columns) * th + oy;
            float r = l + qw, b = t + qh;
            out[0] = {l, b, z, bl, leftU, bottomV};
            out[1] = {l, t, z, tl, leftU, topV};
            out[2] = {r, t, z, tr, rightU, topV};
            out[3] = out[2];
            out[4] = {r, b, z, br, rightU, bottomV};
            out[5] = out[0];
        }
    }
    return true;
}

// ---- Whole textures ---------------------------------------------------------

namespace {

// A copy of what the whole-texture draws need, so that GR_Texture_DrawExt can replace the size and
// scales without changing the table entry.
struct WholeTexture {
    TextureRecord* record;
    float width, height;    // image size
    float scaleU, scaleV;
};

// On false, out has not been written and must not be used.
bool WholeOf(int32_t id, WholeTexture& out)
{
    if (!GR_Texture_HasImage(id)) return false;
    const GR_TextureEntry* entry = GR_Texture_GetEntry(id);
    if (entry == nullptr) return false;
    out = {entry->record, float(entry->imageWidth), float(entry->imageHeight), entry->scaleU, entry->scaleV};
    return true;
}

// The tiles of one axis that touch [areaStart, areaEnd): where the first
// starts and how many there are. An untiled axis has its one tile at the
// rounded position. A tiled one has its tiles at the position plus whole
// sizes; the first is computed from the phase, never walked to, so a far
// position costs what a near one does. A phase that is no number starts at 0.
struct TileWalk {
    double first;
    double count;  // whole
};

// Needs a size above 0, which its caller checks. For position 100, size 64 and area 0 to 640, the
// start is -28 and the count is 11: the last tile begins at 612 and ends at 676.
TileWalk TileWalkOf(bool tiled, float at, double size, float areaStart, float areaEnd)
{
    const double rounded = std::nearbyint(double(at));
    if (!tiled) return {rounded, 1};
    double start = std::isfinite(rounded) ? std::fmod(rounded, size) : 0.0;
    // The remainder keeps the sign of the position, so a positive one is moved back a tile,
    // leaving the start above -size and at most 0.
    if (start > 0.0) start -= size;
    // The first tile whose end reaches the area. A size that is no finite
    // number makes it no number, and no tile is drawn.
    const double k = std::max(0.0, std::ceil((double(areaStart) - start) / size) - 1.0);
    const double first = start + k * size;
    // The negated comparison also catches a first position that is no number.
    if (!(first < double(areaEnd))) return {first, 0};
    // The area is the target's, finite: at most its width in whole tiles.
    double count = std::ceil((double(areaEnd) - first) / size);
    // A tile huge beside the area swallows it in the quotient: the one after
    // the first may still start inside.
    if (first + count * size < double(areaEnd)) count += 1.0;
    return {first, count};
}

}  // namespace

bool GR_Texture_Draw(int32_t texture, float x, float y)
{
    WholeTexture t;
    if (!WholeOf(texture, t)) return false;
    uint32_t colours[4];
    CornerColours(GR_ColourToARGB(0xFFFFFF, Draw_GetAlpha()), colours);
    const Point corners[4] = {{x, y}, {x + t.width, y}, {x + t.width, y + t.height}, {x, y + t.height}};
    WriteQuad(t.record, corners, colours, 0.0f, 0.0f, t.width * t.scaleU, t.height * t.scaleV);
    return true;
}

bool GR_Texture_DrawExt(int32_t texture, float xorigin, float yorigin, float x, float y, float xscale,
                        float yscale, float angle, uint32_t colour, float alpha)
{
    WholeTexture t;
    if (!WholeOf(texture, t)) return false;
    // An image without a size is drawn as the 8 × 8 its texture would be.
    if (t.width == 0.0f || t.height == 0.0f) t = {t.record, 8.0f, 8.0f, 0.125f, 0.125f};
    uint32_t argb = GR_ColourToARGB(colour, alpha);
    // The corners get the plain colour even when corner ids are on; GR_Texture_Draw is the
    // whole-texture draw that marks them.
    const uint32_t colours[4] = {argb, argb, argb, argb};
    float left = -xorigin * xscale, top = -yorigin * yscale;
    Point corners[4];
    RectCorners(Turn(x, y, angle, 0.001f), left, top, left + t.width * xscale, top + t.height * yscale, corners);
    WriteQuad(t.record, corners, colours, 0.0f, 0.0f, t.width * t.scaleU, t.height * t.scaleV);
    return true;
}

// Left and top are plain image pixels, since a whole texture has no trimmed margins. The part is
// drawn as requested, without the trimming to size that GR_TPE_DrawPart does.
bool GR_Texture_DrawPart(int32_t texture, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t colour, float alpha)
{
    WholeTexture t;
    if (!WholeOf(texture, t)) return false;
    uint32_t argb = GR_ColourToARGB(colour, alpha);
    const uint32_t colours[4] = {argb, argb, argb, argb};
    Point corners[4];
    RectCorners(Turn(x, y, angle, 0.001f), 0.0f, 0.0f, width * xscale, height * yscale, corners);
    WriteQuad(t.record, corners, colours, left * t.scaleU, top * t.scaleV, (left + width) * t.scaleU,
              (top + height) * t.scaleV);
    return true;
}

bool GR_Texture_DrawGeneral(int32_t texture, float left, float top, float width, float height, float x, float y,
                            float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                            uint32_t colour3, uint32_t colour4, float alpha)
{
    WholeTexture t;
    if (!WholeOf(texture, t)) return false;
    // Packs a black word just to take its top byte, which gives the corners the same alpha
    // conversion as GR_Texture_DrawExt.
    const uint32_t alphaByte = GR_ColourToARGB(0, alpha) >> 24;
    Point c[4];
    RectCorners(Turn(x, y, angle, 0.0001f), 0.0f, 0.0f, width * xscale, height * yscale, c);
    GR_DrawQuad(t.record, c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y, left * t.scaleU,
                top * t.scaleV, (left + width) * t.scaleU, (top + height) * t.scaleV,
                GR_ColourAlphaToARGB(colour1, alphaByte), GR_ColourAlphaToARGB(colour2, alphaByte),
                GR_ColourAlphaToARGB(colour3, alphaByte), GR_ColourAlphaToARGB(colour4, alphaByte));
    return true;
}

bool GR_Texture_DrawTiled(int32_t texture, float xorigin, float yorigin, float x, float y, float xscale,
                          float yscale, bool tileH, bool tileV, float areaLeft, float areaTop, float areaWidth,
                          float areaHeight, uint32_t colour, float alpha)
{
    WholeTexture t;
    if (!WholeOf(texture, t)) return false;
    // Tile sizes and positions stay reals: the game gives both, as far as it likes.
    const double tw = std::trunc(double(t.width * xscale)), th = std::trunc(double(t.height * yscale));
    // Tiles under one pixel, mirrored ones and sizes that are no number draw nothing. This also
    // guards the division by size in TileWalkOf.
    if (!(tw > 0.0 && th > 0.0)) return true;
    const TileWalk across = TileWalkOf(tileH, x, tw, areaLeft, areaLeft + areaWidth);
    const TileWalk down = TileWalkOf(tileV, y, th, areaTop, areaTop + areaHeight);
    if (!(across.count > 0.0 && down.count > 0.0) || !TilesAllowed(across.count, down.count)) return true;
    const int64_t columns = int64_t(across.count), rows = int64_t(down.count);
    const uint32_t colourWord = GR_ColourAlphaToARGB(colour, RoundedAlpha(alpha));
    const float w = t.width * xscale, h = t.height * yscale;
    const float rightU = t.width * t.scaleU, bottomV = t.height * t.scaleV;
    const float z = GR_GetDepth();
    for (int64_t r = 0; r < rows; ++r) {
        // Each position is computed from the first tile in double and narrowed at the end, so
        // rounding errors do not build up from tile to tile.
        const float tp = float(down.first + double(r) * th) - yorigin * yscale;
        for (int64_t c = 0; c < columns; ++c) {
            const float l = float(across.first + double(c) * tw) - xorigin * xscale;
            // Each tile is its own fan of four vertices, running clockwise from top-left; the
            // order decides which triangles are formed.
            Vert* out = static_cast<Vert*>(GR_AllocVerts(kGR_TriangleFan, t.record, kGR_Vertex24, 4));
            out[0] = {l, tp, z, colourWord, 0.0f, 0.0f};
            out[1] = {l + w, tp, z, colourWord, rightU, 0.0f};
            out[2] = {l + w, tp + h, z, colourWord, rightU, bottomV};
            out[3] = {l, tp + h, z, colourWord, 0.0f, bottomV};
        }
    }
    return true;
}

// Takes finished ARGB words and absolute corner positions, clockwise from top-left, and does no
// lookup, so the caller supplies the texture record.
void GR_DrawQuad(TextureRecord* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                 float y4, float leftU, float topV, float rightU, float bottomV, uint32_t colour1,
                 uint32_t colour2, uint32_t colour3, uint32_t colour4)
{
    const Point corners[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
    const uint32_t colours[4] = {colour1, colour2, colour3, colour4};
    WriteQuad(texture, corners, colours, leftU, topV, rightU, bottomV);
}

// How many times smaller the entry is stored than its cropped size, in whole steps: CropWidth 64
// over w 32 gives 2. An entry without width, or one stored larger, counts as 1.
int32_t GR_TPE_Scale(const TPE& entry)
{
    if (entry.w <= 0) return 1;
    return std::max(1, entry.CropWidth / entry.w);
}

// Rebuilds the untrimmed image at its stored resolution, margins included. When it returns false,
// out has not been changed.
bool GR_TPE_ReadBack(const TPE& entry, CBitmap32& out)
{
    TextureRecord* page = GR_Texture_Get(entry.tp);
    if (page == nullptr) return false;
    const std::vector<uint32_t> rows = GR_ReadTexture(page, entry.x, entry.y, entry.w, entry.h);
    const size_t expected = size_t(std::max<int>(entry.w, 0)) * size_t(std::max<int>(entry.h, 0));
    // The copy below indexes rows by w and h, so a read that returned any other amount has to stop
    // here.
    if (rows.size() != expected) return false;
    const int32_t k = GR_TPE_Scale(entry);
    // The full size is brought down to the stored scale: ow 100 with k 2 gives 50 columns. At
    // least one pixel each way is kept, so the bitmap is never empty.
    out = CBitmap32(std::max(entry.ow / k, 1), std::max(entry.oh / k, 1), 0u);
    std::fill(out.pixels.begin(), out.pixels.end(), 0u);
    // Margins are divided by the same k, because they are given at full size while the pixels read
    // are at stored size.
    const int32_t atX = entry.XOffset / k, atY = entry.YOffset / k;
    for (int32_t y = 0; y < entry.h; ++y)
        for (int32_t x = 0; x < entry.w; ++x) {
            const int32_t tx = atX + x, ty = atY + y;
            // Rounding down in the divisions can leave the bitmap slightly smaller than margin
            // plus image; pixels that fall outside are dropped, not written past the buffer.
            if (tx < 0 || ty < 0 || tx >= out.width || ty >= out.height) continue;
            out.pixels[size_t(ty) * size_t(out.width) + size_t(tx)] = rows[size_t(y) * size_t(entry.w) + size_t(x)];
        }
    return true;
}
