// The built-in shapes and the user primitives: each writes its vertices in
// place into the open batch.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "code/Code_Error.h"
#include "draw/Colour.h"
#include "draw/Draw_State.h"
#include "draw/GR_TPE.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Colour.h"
#include "gpu/GR_Texture.h"

namespace {

// Position, depth and vertex colour with no texture coordinates. Batch memory is cast straight to
// this type, so the field order and the 16-byte size must stay in step with kGR_Vertex16.
struct Vertex16 {
    float x, y, z;
    uint32_t colour;
};
using Vertex24 = DrawVertex;

TextureRecord* WhiteTexture()
{
    const DrawTextureHooks& hooks = Draw_GetTextureHooks();
    return hooks.whiteTexture != nullptr ? hooks.whiteTexture() : nullptr;
}

// Returns memory inside the open batch, counted in vertices rather than bytes. A null result means
// nothing may be written, so each shape tests it and draws nothing.
Vertex16* Alloc16(int kind, int count)
{
    return static_cast<Vertex16*>(GR_AllocVerts(kind, WhiteTexture(), kGR_Vertex16, count));
}

Vertex24* Alloc24(int kind, int count)
{
    return static_cast<Vertex24*>(GR_AllocVerts(kind, WhiteTexture(), kGR_Vertex24, count));
}

void Set(Vertex16& v, float x, float y, uint32_t colour)
{
    v = {x, y, GR_GetDepth(), colour};
}

// The texture coordinates can stay at zero because the shapes use a one-colour texture or none.
// Depth is read as each vertex is written, so a later GR_SetDepth leaves earlier vertices as they
// are.
void Set(Vertex24& v, float x, float y, uint32_t colour)
{
    v = {x, y, GR_GetDepth(), colour, 0.0f, 0.0f};
}

float OffsetX(float x)
{
    return x + g_DrawState.pixelOffsetX;
}

float OffsetY(float y)
{
    return y + g_DrawState.pixelOffsetY;
}

// Takes an engine colour and gives a vertex colour with the draw alpha. g_DrawState.colour is
// already a vertex colour and must not pass through here, or its red and blue would be exchanged.
uint32_t WithDrawAlpha(uint32_t colour)
{
    return GR_ColourAlphaToARGB(colour, uint32_t(g_DrawState.alpha));
}

void Order(float& a, float& b)
{
    if (a > b) std::swap(a, b);
}

// A whole number nudged off the pixel edge so the far edge is filled.
float NudgeWhole(float value)
{
    // For example 10 becomes 10.01, while 10.5 is returned unchanged.
    return value == std::trunc(value) ? value + 0.01f : value;
}

} // namespace

void Draw_Point(float x, float y)
{
    // Draw_GetColour hands back an engine colour, which is what Draw_PointColour expects and
    // converts again.
    Draw_PointColour(x, y, Draw_GetColour());
}

void Draw_PointColour(float x, float y, uint32_t colour)
{
    Vertex16* v = Alloc16(kGR_PointList, 1);
    if (v == nullptr) return;
    Set(v[0], OffsetX(x), OffsetY(y), WithDrawAlpha(colour));
}

void Draw_Line(float x1, float y1, float x2, float y2)
{
    // The draw colour is stored ready for the vertex, alpha included, so it is used without
    // conversion.
    const uint32_t c = g_DrawState.colour;
    Vertex16* v = Alloc16(kGR_LineList, 2);
    if (v == nullptr) return;
    Set(v[0], OffsetX(x1), OffsetY(y1), c);
    Set(v[1], OffsetX(x2), OffsetY(y2), c);
}

void Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2)
{
    Vertex16* v = Alloc16(kGR_LineList, 2);
    if (v == nullptr) return;
    Set(v[0], OffsetX(x1), OffsetY(y1), WithDrawAlpha(colour1));
    Set(v[1], OffsetX(x2), OffsetY(y2), WithDrawAlpha(colour2));
}

namespace {

// Draws the line as a four-cornered fan, pushing each end half the width to either side. Both
// colours must already be vertex colours.
void WideLine(float x1, float y1, float x2, float y2, float width, uint32_t start, uint32_t end)
{
    const float len = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // A line without length has no direction, and the divisions below would be by zero.
    if (len == 0.0f) return;
    x1 = OffsetX(x1), y1 = OffsetY(y1), x2 = OffsetX(x2), y2 = OffsetY(y2);
    // (u, t) is the line's direction scaled to half the width, so (-t, u) is at right angles to
    // it. From (0, 0) to (10, 0) with width 4, t is 0 and u is 2, which puts the corners 2 above
    // and 2 below the line.
    const float t = (y2 - y1) * (width * 0.5f) / len;
    const float u = (x2 - x1) * (width * 0.5f) / len;
    Vertex16* v = Alloc16(kGR_TriangleFan, 4);
    if (v == nullptr) return;
    // The corners go round the edge in the order start, end, end, start. This keeps the fan from
    // crossing itself and makes the colour change along the length, not across it.
    Set(v[0], x1 - t, y1 + u, start);
    Set(v[1], x2 - t, y2 + u, end);
    Set(v[2], x2 + t, y2 - u, end);
    Set(v[3], x1 + t, y1 - u, start);
}

} // namespace

void Draw_LineWidth(float x1, float y1, float x2, float y2, float width)
{
    WideLine(x1, y1, x2, y2, width, g_DrawState.colour, g_DrawState.colour);
}

void Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t colour1,
                          uint32_t colour2)
{
    WideLine(x1, y1, x2, y2, width, WithDrawAlpha(colour1), WithDrawAlpha(colour2));
}

void Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline)
{
    // Sorting comes before the offset so that the larger coordinate receives it, whichever way
    // round the caller gave the corners.
    Order(x1, x2);
    Order(y1, y2);
    const uint32_t c = g_DrawState.colour;
    if (outline) {
        const float left = OffsetX(x1), top = OffsetY(y1), right = OffsetX(x2),
                    bottom = OffsetY(y2);
        // The first corner is repeated at the end to close the strip; the point loop below stops
        // at four and so skips the repeat.
        const float corners[5][2] = {
            {left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
        Vertex24* strip = Alloc24(kGR_LineStrip, 5);
        if (strip == nullptr) return;
        for (int i = 0; i < 5; ++i)
            Set(strip[i], corners[i][0], corners[i][1], c);
        // The strip leaves the corner pixels to the rasteriser's end rule;
        // the points fill them.
        Vertex24* points = Alloc24(kGR_PointList, 4);
        if (points == nullptr) return;
        for (int i = 0; i < 4; ++i)
            Set(points[i], corners[i][0], corners[i][1], c);
        return;
    }
    // Only the far edges are offset when filling, which widens the area to take in the last pixel.
    // With the default offset of 1, x from 0 to 9 fills from 0 to 10.
    const float right = OffsetX(x2), bottom = OffsetY(y2);
    Vertex24* v = Alloc24(kGR_TriangleList, 6);
    if (v == nullptr) return;
    Set(v[0], x1, y1, c);
    Set(v[1], right, y1, c);
    Set(v[2], right, bottom, c);
    Set(v[3], right, bottom, c);
    Set(v[4], x1, bottom, c);
    Set(v[5], x1, y1, c);
}

// The four colours belong to the corners after sorting: top left, top right, bottom right, bottom
// left. They do not follow the corners if the caller passes them reversed.
void Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t colour1,
                          uint32_t colour2, uint32_t colour3, uint32_t colour4, bool outline)
{
    x2 = OffsetX(x2);
    y2 = OffsetY(y2);
    Order(x1, x2);
    Order(y1, y2);
    // The nudge must follow the offset, since it tests the final coordinate: 9 with an offset of 1
    // is 10 and becomes 10.01.
    x2 = NudgeWhole(x2);
    y2 = NudgeWhole(y2);
    // One set of five vertices serves both forms. The fifth repeats the first, which closes the
    // outline; in the fan it only adds a triangle without area.
    Vertex24* v = Alloc24(outline ? kGR_LineStrip : kGR_TriangleFan, 5);
    if (v == nullptr) return;
    Set(v[0], x1, y1, WithDrawAlpha(colour1));
    Set(v[1], x2, y1, WithDrawAlpha(colour2));
    Set(v[2], x2, y2, WithDrawAlpha(colour3));
    Set(v[3], x1, y2, WithDrawAlpha(colour4));
    Set(v[4], x1, y1, WithDrawAlpha(colour1));
}

void Draw_RoundRect(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                    bool outline)
{
    Draw_RoundRectARGB(x1, y1, x2, y2, cornerWidth, cornerHeight, g_DrawState.colour,
                       g_DrawState.colour, outline);
}

void Draw_RoundRectColour(float x1, float y1, float x2, float y2, float cornerWidth,
                          float cornerHeight, uint32_t centreColour, uint32_t edgeColour,
                          bool outline)
{
    Draw_RoundRectARGB(x1, y1, x2, y2, cornerWidth, cornerHeight, WithDrawAlpha(centreColour),
                       WithDrawAlpha(edgeColour), outline);
}

// Builds a centre vertex, four quarter arcs taken from the circle tables, and a closing vertex.
// The straight sides are not written separately: they appear between the last point of one arc and
// the first of the next.
void Draw_RoundRectARGB(float x1, float y1, float x2, float y2, float cornerWidth,
                        float cornerHeight, uint32_t centreVertexColour, uint32_t edgeVertexColour,
                        bool outline)
{
    Order(x1, x2);
    Order(y1, y2);
    x2 = NudgeWhole(x2);
    y2 = NudgeWhole(y2);
    x1 = OffsetX(x1), y1 = OffsetY(y1), x2 = OffsetX(x2), y2 = OffsetY(y2);
    const float w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
    // The corner sizes are full widths and heights, not radii. Limiting them to the rectangle
    // keeps hx and hy from going negative; at the limit the arcs share a centre and the shape is
    // an ellipse.
    cornerWidth = std::min(cornerWidth, w);
    cornerHeight = std::min(cornerHeight, h);
    const float cx = (x1 + x2) * 0.5f, cy = (y1 + y2) * 0.5f;
    // Distance from the middle to the centres of the arcs. With a width of 100 and a corner width
    // of 20, hx is 40 and the arc radius 10, which together reach the edge at 50.
    const float hx = w * 0.5f - cornerWidth * 0.5f, hy = h * 0.5f - cornerHeight * 0.5f;

    const int32_t p = g_DrawState.circlePrecision;
    // One centre, four arcs of p / 4 + 1 points, and one closing vertex. For a precision of 24
    // that is 1 + 28 + 1 = 30. The sum holds only while the precision is a multiple of 4.
    const int count = p + 6;
    Vertex24* v = Alloc24(outline ? kGR_LineStrip : kGR_TriangleFan, count);
    if (v == nullptr) return;
    Set(v[0], cx, cy, centreVertexColour);
    const struct {
        int from, to;
        float kx, ky;
    } arcs[4] = {
        {0, p / 4, cx + hx, cy + hy},
        {p / 4, p / 2, cx - hx, cy + hy},
        {p / 2, 3 * p / 4, cx - hx, cy - hy},
        {3 * p / 4, p, cx + hx, cy - hy},
    };
    int n = 1;
    for (const auto& arc : arcs) {
        // Both ends are included, so the table entry where two arcs meet is written twice, once
        // around each arc's centre. Those two points are the ends of a straight side.
        for (int i = arc.from; i <= arc.to; ++i) {
            Set(v[n++], g_DrawState.cosine[i] * cornerWidth * 0.5f + arc.kx,
                g_DrawState.sine[i] * cornerHeight * 0.5f + arc.ky, edgeVertexColour);
        }
    }
    // Here n is p + 5, the last slot allocated; the copy joins the final arc to the first.
    v[n] = v[1];
    // An outline must not start from the middle, so the centre is overwritten with the first arc
    // point. The strip then begins with a segment of no length.
    if (outline) v[0] = v[1];
}

void Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline)
{
    const uint32_t c = Draw_GetColour();
    Draw_TriangleColour(x1, y1, x2, y2, x3, y3, c, c, c, outline);
}

void Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3,
                         uint32_t colour1, uint32_t colour2, uint32_t colour3, bool outline)
{
    const uint32_t c1 = WithDrawAlpha(colour1), c2 = WithDrawAlpha(colour2),
                   c3 = WithDrawAlpha(colour3);
    // The outline needs a fourth vertex, a copy of the first, to draw its third side.
    Vertex24* v = Alloc24(outline ? kGR_LineStrip : kGR_TriangleList, outline ? 4 : 3);
    if (v == nullptr) return;
    Set(v[0], OffsetX(x1), OffsetY(y1), c1);
    Set(v[1], OffsetX(x2), OffsetY(y2), c2);
    Set(v[2], OffsetX(x3), OffsetY(y3), c3);
    if (outline) v[3] = v[0];
}

void Draw_Circle(float x, float y, float radius, bool outline)
{
    Draw_EllipseARGB(x - radius, y - radius, x + radius, y + radius, g_DrawState.colour,
                     g_DrawState.colour, outline);
}

void Draw_CircleColour(float x, float y, float radius, uint32_t centreColour, uint32_t edgeColour,
                       bool outline)
{
    Draw_EllipseARGB(x - radius, y - radius, x + radius, y + radius, WithDrawAlpha(centreColour),
                     WithDrawAlpha(edgeColour), outline);
}

void Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline)
{
    Draw_EllipseARGB(x1, y1, x2, y2, g_DrawState.colour, g_DrawState.colour, outline);
}

void Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centreColour,
                        uint32_t edgeColour, bool outline)
{
    Draw_EllipseARGB(x1, y1, x2, y2, WithDrawAlpha(centreColour), WithDrawAlpha(edgeColour),
                     outline);
}

// Takes the bounding box in either corner order, because the radii use absolute differences.
// Circles come here too, as a box of one radius each way. Only the filled form uses the centre
// colour.
void Draw_EllipseARGB(float x1, float y1, float x2, float y2, uint32_t centreVertexColour,
                      uint32_t edgeVertexColour, bool outline)
{
    x1 = OffsetX(x1), y1 = OffsetY(y1), x2 = OffsetX(x2), y2 = OffsetY(y2);
    const float cx = (x1 + x2) * 0.5f, cy = (y1 + y2) * 0.5f;
    const float rx = std::fabs(x1 - x2) * 0.5f, ry = std::fabs(y1 - y2) * 0.5f;
    const int32_t p = g_DrawState.circlePrecision;
    const float* cosine = g_DrawState.cosine;
    const float* sine = g_DrawState.sine;
    if (outline) {
        // The table entry at p is a full turn, so p + 1 points bring the strip back to its start.
        Vertex16* v = Alloc16(kGR_LineStrip, p + 1);
        if (v == nullptr) return;
        for (int32_t i = 0; i <= p; ++i)
            Set(v[i], cosine[i] * rx + cx, sine[i] * ry + cy, edgeVertexColour);
        return;
    }
    // Each slice is a separate triangle of centre and two neighbouring edge points: 72 vertices at
    // a precision of 24. The last slice reads entry p, which the tables include.
    Vertex16* v = Alloc16(kGR_TriangleList, 3 * p);
    if (v == nullptr) return;
    for (int32_t i = 0; i < p; ++i) {
        Set(v[3 * i], cx, cy, centreVertexColour);
        Set(v[3 * i + 1], cosine[i] * rx + cx, sine[i] * ry + cy, edgeVertexColour);
        Set(v[3 * i + 2], cosine[i + 1] * rx + cx, sine[i + 1] * ry + cy, edgeVertexColour);
    }
}

void Draw_Arrow(float x1, float y1, float x2, float y2, float size)
{
    const float dx = x2 - x1, dy = y2 - y1;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len == 0.0f) return;
    // The head is never longer than the arrow itself.
    size = std::min(size, len);
    const uint32_t c = g_DrawState.colour;
    Vertex16* shaft = Alloc16(kGR_LineList, 2);
    if (shaft == nullptr) return;
    Set(shaft[0], OffsetX(x1), OffsetY(y1), c);
    Set(shaft[1], OffsetX(x2), OffsetY(y2), c);
    // (l, g) runs along the shaft with the head's length. The base of the head lies that far
    // behind the tip and spreads a third of it to each side: from (0, 0) to (30, 0) with size 9,
    // the base points are (21, 3) and (21, -3) before the offset.
    const float l = size * dx / len, g = size * dy / len;
    Vertex24* head = Alloc24(kGR_TriangleList, 3);
    if (head == nullptr) return;
    Set(head[0], OffsetX(x2 - l - g / 3.0f), OffsetY(y2 - g + l / 3.0f), c);
    Set(head[1], OffsetX(x2), OffsetY(y2), c);
    Set(head[2], OffsetX(x2 - l + g / 3.0f), OffsetY(y2 - g - l / 3.0f), c);
}

void Draw_Button(float x1, float y1, float x2, float y2, bool up)
{
    const uint32_t light = 0xFFFFFF, dark = 0x808080;
    // The two triangles meet on the diagonal and form the bevel; swapping the shades makes the
    // button look pressed. Both are greys, so the order of red and blue makes no difference.
    const uint32_t topLeft = up ? light : dark, bottomRight = up ? dark : light;
    Draw_TriangleColour(x1, y1, x2, y1, x1, y2, topLeft, topLeft, topLeft, false);
    Draw_TriangleColour(x1, y2, x2, y1, x2, y2, bottomRight, bottomRight, bottomRight, false);
    // The face is drawn last, in the draw colour, and leaves a rim of about 2 units of the
    // triangles visible.
    Draw_Rectangle(x1 + 2.0f, y1 + 2.0f, x2 - 2.0f, y2 - 2.0f, false);
}

void Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t backColour,
                    uint32_t minColour, uint32_t midColour, uint32_t maxColour, int32_t direction,
                    bool showBack, bool showBorder)
{
    if (showBack) {
        Draw_RectangleColour(x1, y1, x2, y2, backColour, backColour, backColour, backColour, false);
        if (showBorder) Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, true);
    }
    if (amount < 0.0f) amount = 0.0f;
    if (amount > 100.0f) amount = 100.0f;
    // An empty bar stops here, after any background and its border have been drawn.
    if (amount == 0.0f) return;
    const float f = amount / 100.0f;
    const float w = (x2 - x1) * f, h = (y2 - y1) * f;
    // The bar stays fixed at one edge and the opposite edge moves. For x from 0 to 200 and an
    // amount of 25, w is 50: direction 1 moves x1 to 150, and the default moves x2 to 50.
    switch (direction) {
    case 1:
        x1 = x2 - w;
        break;
    case 2:
        y2 = y1 + h;
        break;
    case 3:
        y1 = y2 - h;
        break;
    default:
        x2 = x1 + w;
        break;
    }
    // Each half of the range has its own blend, rescaled to 0 to 1. An amount of 25 blends minimum
    // and middle at 0.5, and 75 blends middle and maximum at 0.5.
    const uint32_t colour = amount <= 50.0f
                                ? Colour_Lerp(minColour, midColour, amount / 50.0f)
                                : Colour_Lerp(midColour, maxColour, (amount - 50.0f) / 50.0f);
    Draw_RectangleColour(x1, y1, x2, y2, colour, colour, colour, colour, false);
    // The coordinates were changed above, so this border surrounds the filled part, not the whole
    // bar.
    if (showBorder) Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, true);
}

// ---- User primitives -----------------------------------------------------

void Draw_PrimitiveBegin(int32_t kind, int64_t texture)
{
    DrawState& s = g_DrawState;
    s.primitiveCount = 0;
    s.primitiveKind = kind;
    // Cleared before the texture is examined, so that a rejected value leaves an untextured
    // primitive instead of the previous one's texture.
    s.primitiveTexture = -1;
    s.primitiveEntry = nullptr;
    if (texture >= 0 && texture <= kDrawMaxTextureId && GR_Texture_Exists(int32_t(texture))) {
        s.primitiveTexture = int32_t(texture);
        return;
    }
    if (texture == -1) return;
    const DrawTextureHooks& hooks = Draw_GetTextureHooks();
    // An id within the range that does not exist is not tried as a handle; it goes to the error
    // below, as does any negative value other than -1.
    const TPE* entry = texture > kDrawMaxTextureId && hooks.entryFromHandle != nullptr
                           ? hooks.entryFromHandle(texture)
                           : nullptr;
    if (entry == nullptr) {
        Error_ReportRuntime("Illegal texture supplied.", true);
        return;
    }
    // The pointer is kept, not the entry's contents, so the entry must stay valid until the last
    // vertex has been added.
    s.primitiveEntry = entry;
    s.primitiveTexture = entry->tp;
    const TextureRecord* page = GR_Texture_Exists(entry->tp) ? GR_Texture_Get(entry->tp) : nullptr;
    s.primitivePageWidth = page != nullptr ? float(page->width) : 0.0f;
    s.primitivePageHeight = page != nullptr ? float(page->height) : 0.0f;
}

namespace {

// Collects one vertex for Draw_PrimitiveEnd. The colour must be a vertex colour, and the pixel
// offset is not applied, unlike in the shapes above.
void AddVertex(float x, float y, uint32_t colour, float u, float v)
{
    DrawState& s = g_DrawState;
    // Vertices beyond the capacity are dropped without an error, and the primitive is drawn from
    // those already held.
    if (s.primitiveCount >= kDrawPrimitiveCapacity) return;
    if (s.primitiveEntry != nullptr) {
        const TPE& e = *s.primitiveEntry;
        // Maps 0 to 1 across the entry onto its place in the page. With a crop width of 64, x of
        // 128 and a page 512 wide, u of 0.5 becomes (32 + 128) / 512 = 0.3125.
        u = float(float(e.CropWidth) * u + float(e.x)) / s.primitivePageWidth;
        v = float(float(e.CropHeight) * v + float(e.y)) / s.primitivePageHeight;
    }
    s.primitive[s.primitiveCount++] = {x, y, GR_GetDepth(), colour, u, v};
}

} // namespace

void Draw_Vertex(float x, float y)
{
    AddVertex(x, y, g_DrawState.colour, 0.0f, 0.0f);
}

void Draw_VertexColour(float x, float y, uint32_t colour, float alpha)
{
    // The alpha given here is used in place of the draw alpha.
    AddVertex(x, y, GR_ColourToARGB(colour, alpha), 0.0f, 0.0f);
}

void Draw_VertexTexture(float x, float y, float u, float v)
{
    AddVertex(x, y, g_DrawState.colour, u, v);
}

void Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha)
{
    AddVertex(x, y, GR_ColourToARGB(colour, alpha), u, v);
}

void Draw_PrimitiveEnd()
{
    const DrawState& s = g_DrawState;
    const int32_t n = s.primitiveCount;
    int32_t primitives = 0;
    // The result serves only to test for at least one whole primitive; the allocation and the copy
    // below go by n. An unknown kind submits nothing.
    switch (s.primitiveKind) {
    case kGR_PointList:
        primitives = n;
        break;
    case kGR_LineList:
        primitives = n / 2;
        break;
    case kGR_LineStrip:
        primitives = n - 1;
        break;
    case kGR_TriangleList:
        primitives = n / 3;
        break;
    case kGR_TriangleStrip:
    case kGR_TriangleFan:
        primitives = n - 2;
        break;
    default:
        return;
    }
    if (primitives < 1) return;
    // The id is looked up again here, so a texture removed since Draw_PrimitiveBegin gives null
    // instead of a stale record.
    TextureRecord* texture =
        GR_Texture_Exists(s.primitiveTexture) ? GR_Texture_Get(s.primitiveTexture) : nullptr;
    void* out = GR_AllocVerts(s.primitiveKind, texture, kGR_Vertex24, n);
    if (out == nullptr) return;
    // A plain copy works because DrawVertex has exactly the batch's 24-byte layout. The count is
    // not reset here, so a second call would submit the same vertices again.
    std::memcpy(out, s.primitive, sizeof(DrawVertex) * size_t(n));
}
