/*
 * Builds 3D primitives vertex by vertex in one shared buffer and hands them to the graphics batch
 * or, while a recorder is set, to that recorder. PrimitiveBegin picks the kind and resolves the
 * texture, the vertex calls append, and PrimitiveEnd submits; a primitive that outgrows the buffer
 * is split on the way. The solid shapes are written on top of the same three steps, inside a scope
 * that turns texture repeat on and puts it back. All of this shares s_prim, so primitives cannot
 * be nested: a second Begin discards the vertices not yet submitted.
 */
#include "draw/Draw_3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "draw/Colour.h"
#include "draw/Draw_State.h"
#include "draw/GR_TPE.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Colour.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_Recorder.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"

namespace {

constexpr int kCapacity = 1000;
constexpr float kPi = 3.1415927410125732f;

// The primitive being built. Begin resets everything that matters for the next one except the
// recorder, which stays until it is replaced.
struct Primitive3D {
    int32_t kind = 0;
    int32_t count = 0;
    int32_t limit = kCapacity;
    int32_t texture = -1;
    // Borrowed, and read again for each textured vertex, so it must stay valid until the primitive
    // is finished. Null for a whole texture or none, which leaves texture coordinates unmapped.
    const TPE* entry = nullptr;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    GR_Vertex36 vertices[kCapacity] = {};
    GraphicsRecorder* recorder = nullptr;
};
Primitive3D s_prim;

// A triangle list stops at a whole number of triangles.
int32_t LimitOf(int32_t kind)
{
    // 999 vertices are 333 whole triangles; at 1000 a split would cut the last one apart.
    return kind == kGR_TriangleList ? kCapacity - 1 : kCapacity;
}

uint32_t DrawColour()
{
    // The lowest bit is cleared here, whereas GivenColour sets the lowest bit of the colour it
    // gets, so the same colour can differ by one step in a channel between the two paths.
    return g_DrawState.colour & ~1u;
}

uint32_t GivenColour(uint32_t colour, float alpha)
{
    // The bit is set before the conversion, where it belongs to red: 0x0000FE at alpha 0.5 becomes
    // 0x7FFF0000.
    return GR_ColourAlphaToARGB(colour | 1u, Colour_AlphaByte(alpha));
}

// Turns coordinates over the entry's own rectangle into coordinates over its texture page. With a
// width of 32 at x 64 on a page 256 wide, u = 0.5 becomes (16 + 64) / 256 = 0.3125.
void MapUV(float& u, float& v)
{
    if (s_prim.entry == nullptr || s_prim.textureWidth == 0 || s_prim.textureHeight == 0) return;
    const TPE& e = *s_prim.entry;
    u = (float(e.CropWidth) * u + float(e.x)) / float(s_prim.textureWidth);
    v = (float(e.CropHeight) * v + float(e.y)) / float(s_prim.textureHeight);
}

// Submits the full buffer and starts it again with the vertices the next one has to join on to.
// Kind, texture and entry are left as they are, so the caller's primitive goes on unbroken.
void Continue()
{
    Primitive3D& p = s_prim;
    const int32_t submitted = p.count;
    const GR_Vertex36 first = p.vertices[0];
    const GR_Vertex36 a = p.vertices[std::max(submitted - 2, 0)];
    const GR_Vertex36 b = p.vertices[std::max(submitted - 1, 0)];
    GR_3D_PrimitiveEnd();
    // PrimitiveEnd leaves the count alone, so it has to be zeroed before the carried vertices go
    // in.
    p.count = 0;
    switch (p.kind) {
    case kGR_LineStrip: p.vertices[p.count++] = b; break;
    case kGR_TriangleStrip:
        // An odd count repeats A so the triangles that follow keep their facing.
        if (submitted % 2 != 0) p.vertices[p.count++] = a;
        p.vertices[p.count++] = a;
        p.vertices[p.count++] = b;
        break;
    case kGR_TriangleFan:
        // Each fan triangle uses the first vertex and the previous one, so both are needed again.
        p.vertices[p.count++] = first;
        p.vertices[p.count++] = b;
        break;
    // Points and the separate lines and triangles share no vertices, so nothing is carried.
    default: break;
    }
}

void Add(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float u, float v)
{
    // Tested before writing, so a primitive that exactly fills the buffer is not split unless
    // another vertex follows.
    if (s_prim.count >= s_prim.limit) Continue();
    s_prim.vertices[s_prim.count++] = {x, y, z, nx, ny, nz, colour, u, v};
}

// A shape vertex: the draw colour and mapped texture coordinates.
void ShapeVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    MapUV(u, v);
    Add(x, y, z, nx, ny, nz, DrawColour(), u, v);
}

// Brackets a shape: the batch drawn before and after, texture repeat on
// while it is built.
class ShapeScope {
public:
    // The old setting is read in the initialiser, before the body changes it. Vertices already
    // batched are flushed first so they are drawn under the setting they were made for.
    ShapeScope() : m_repeat(GR_Texture_GetRepeat())
    {
        GR_FlushBatch();
        GR_Texture_SetRepeat(true);
    }
    // Also runs on the early returns of the wall and the floor, so the repeat setting is restored
    // on every way out.
    ~ShapeScope()
    {
        GR_FlushBatch();
        GR_Texture_SetRepeat(m_repeat);
    }
    // A copy would flush and restore a second time.
    ShapeScope(const ShapeScope&) = delete;
    ShapeScope& operator=(const ShapeScope&) = delete;

private:
    bool m_repeat;
};

struct Circle {
    int32_t steps;
    // One entry more than the 128 steps allowed, for the point that closes the circle.
    float c[129], s[129];
};

Circle MakeCircle(int32_t steps)
{
    Circle k{};
    // Fewer than 3 steps enclose no area, and more than 128 would overrun the arrays; 0 becomes 3.
    k.steps = std::clamp(steps, 3, 128);
    // Includes the last index, a full turn, so strips and fans close and the texture can end at
    // its full repeat there instead of at 0.
    for (int i = 0; i <= k.steps; ++i) {
        const float t = float(i) * 2.0f * 3.1415927f / float(k.steps);
        k.c[i] = std::cos(t);
        k.s[i] = std::sin(t);
    }
    return k;
}

void BottomCap(const Shape3D& s, const Circle& k, float cx, float cy, float rx, float ry)
{
    GR_3D_PrimitiveBegin(kGR_TriangleFan, s.texture);
    ShapeVertex(cx, cy, s.z1, 0, 0, -1, 0, 0);
    // The rim is walked backwards, opposite to the cylinder's top cap, so that the fan faces down.
    for (int i = k.steps; i >= 0; --i) ShapeVertex(cx + k.c[i] * rx, cy + k.s[i] * ry, s.z1, 0, 0, -1, 0, 0);
    GR_3D_PrimitiveEnd();
}

} // namespace

void GR_3D_SetRecorder(GraphicsRecorder* recorder)
{
    // The pointer is only kept, not owned. Null sends later primitives to the batch again.
    s_prim.recorder = recorder;
}

void GR_3D_PrimitiveBegin(int32_t kind, int64_t texture)
{
    Primitive3D& p = s_prim;
    p.count = 0;
    p.kind = kind;
    p.limit = LimitOf(kind);
    p.texture = -1;
    p.entry = nullptr;
    // The range is checked on the 64-bit value before it is narrowed, since a large handle could
    // otherwise turn into a valid id. A number in range with no such texture still goes on to the
    // handle lookup.
    if (texture >= 0 && texture <= kDrawMaxTextureId && GR_Texture_Exists(int32_t(texture))) {
        p.texture = int32_t(texture);
        return;
    }
    if (texture == -1) return;
    const DrawTextureHooks& hooks = Draw_GetTextureHooks();
    const TPE* entry = hooks.entryFromHandle != nullptr ? hooks.entryFromHandle(texture) : nullptr;
    // A handle that cannot be resolved draws untextured instead of failing.
    if (entry == nullptr) return;
    p.entry = entry;
    p.texture = entry->tp;
    const TextureRecord* page = GR_Texture_Exists(entry->tp) ? GR_Texture_Get(entry->tp) : nullptr;
    // A missing page leaves a size of 0, which makes MapUV skip its division.
    p.textureWidth = page != nullptr ? page->width : 0;
    p.textureHeight = page != nullptr ? page->height : 0;
}

// Submits what has been gathered but does not clear it; the next Begin or Continue does.
void GR_3D_PrimitiveEnd()
{
    const Primitive3D& p = s_prim;
    if (p.kind < kGR_PointList || p.kind > kGR_TriangleFan || p.count <= 0) return;
    // Comes before the whole-primitive test, so a recorder also receives too few vertices to draw,
    // such as two of a triangle list. The texture is not passed to it.
    if (p.recorder != nullptr) {
        p.recorder->AddPrimitive(p.kind, p.count, p.vertices);
        return;
    }
    if (GR_PrimitiveCount(p.kind, p.count) < 1) return;
    // Looked up again here, so a texture removed since Begin gives null and not an old pointer.
    TextureRecord* texture = GR_Texture_Exists(p.texture) ? GR_Texture_Get(p.texture) : nullptr;
    void* out = GR_AllocVerts(p.kind, texture, kGR_Vertex36, p.count);
    // When no room is given the primitive is dropped.
    if (out != nullptr) std::memcpy(out, p.vertices, sizeof(GR_Vertex36) * size_t(p.count));
}

void GR_3D_Vertex(float x, float y, float z)
{
    // The variants without a normal or texture coordinates store zeros for them, and those zeros
    // do not go through MapUV.
    Add(x, y, z, 0, 0, 0, DrawColour(), 0, 0);
}

void GR_3D_VertexColour(float x, float y, float z, uint32_t colour, float alpha)
{
    Add(x, y, z, 0, 0, 0, GivenColour(colour, alpha), 0, 0);
}

void GR_3D_VertexTexture(float x, float y, float z, float u, float v)
{
    MapUV(u, v);
    Add(x, y, z, 0, 0, 0, DrawColour(), u, v);
}

void GR_3D_VertexTextureColour(float x, float y, float z, float u, float v, uint32_t colour, float alpha)
{
    MapUV(u, v);
    Add(x, y, z, 0, 0, 0, GivenColour(colour, alpha), u, v);
}

void GR_3D_VertexNormal(float x, float y, float z, float nx, float ny, float nz)
{
    Add(x, y, z, nx, ny, nz, DrawColour(), 0, 0);
}

void GR_3D_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float alpha)
{
    Add(x, y, z, nx, ny, nz, GivenColour(colour, alpha), 0, 0);
}

void GR_3D_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    MapUV(u, v);
    Add(x, y, z, nx, ny, nz, DrawColour(), u, v);
}

void GR_3D_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                     uint32_t colour, float alpha)
{
    MapUV(u, v);
    Add(x, y, z, nx, ny, nz, GivenColour(colour, alpha), u, v);
}

// Draws six faces of two triangles, 36 vertices in all. Corners are repeated instead of shared so
// that each face has its own normal and runs the texture from 0 to the full repeats. The normals
// are fixed, so they point outwards only when x1 < x2, y1 < y2 and z1 < z2.
void GR_3D_DrawBlock(const Shape3D& s)
{
    ShapeScope scope;
    const float x1 = s.x1, y1 = s.y1, z1 = s.z1, x2 = s.x2, y2 = s.y2, z2 = s.z2, g = s.hrepeat, h = s.vrepeat;
    struct Face {
        float n[3];
        float p[6][5];
    };
    // In each face the third and fourth vertices are one corner, as are the first and sixth: the
    // diagonal where the two triangles meet.
    const Face faces[6] = {
        {{0, 0, -1}, {{x1, y1, z1, 0, 0}, {x1, y2, z1, 0, h}, {x2, y2, z1, g, h}, {x2, y2, z1, g, h}, {x2, y1, z1, g, 0}, {x1, y1, z1, 0, 0}}},
        {{0, 0, 1}, {{x1, y1, z2, 0, 0}, {x2, y1, z2, g, 0}, {x2, y2, z2, g, h}, {x2, y2, z2, g, h}, {x1, y2, z2, 0, h}, {x1, y1, z2, 0, 0}}},
        {{0, 1, 0}, {{x1, y2, z1, 0, 0}, {x1, y2, z2, 0, h}, {x2, y2, z2, g, h}, {x2, y2, z2, g, h}, {x2, y2, z1, g, 0}, {x1, y2, z1, 0, 0}}},
        {{1, 0, 0}, {{x2, y2, z1, 0, 0}, {x2, y2, z2, 0, h}, {x2, y1, z2, g, h}, {x2, y1, z2, g, h}, {x2, y1, z1, g, 0}, {x2, y2, z1, 0, 0}}},
        {{0, -1, 0}, {{x2, y1, z1, 0, 0}, {x2, y1, z2, 0, h}, {x1, y1, z2, g, h}, {x1, y1, z2, g, h}, {x1, y1, z1, g, 0}, {x2, y1, z1, 0, 0}}},
        {{-1, 0, 0}, {{x1, y1, z1, 0, 0}, {x1, y1, z2, 0, h}, {x1, y2, z2, g, h}, {x1, y2, z2, g, h}, {x1, y2, z1, g, 0}, {x1, y1, z1, 0, 0}}},
    };
    GR_3D_PrimitiveBegin(kGR_TriangleList, s.texture);
    for (const Face& f : faces)
        for (const auto& v : f.p) ShapeVertex(v[0], v[1], v[2], f.n[0], f.n[1], f.n[2], v[3], v[4]);
    GR_3D_PrimitiveEnd();
}

void GR_3D_DrawCylinder(const Shape3D& s, bool closed, int32_t steps)
{
    ShapeScope scope;
    const Circle k = MakeCircle(steps);
    // The circle is fitted into the box, so unequal sides give an ellipse: x from 0 to 32 has
    // centre 16 and radius 16.
    const float cx = (s.x1 + s.x2) / 2, cy = (s.y1 + s.y2) / 2, rx = (s.x2 - s.x1) / 2, ry = (s.y2 - s.y1) / 2;
    if (closed) {
        GR_3D_PrimitiveBegin(kGR_TriangleFan, s.texture);
        ShapeVertex(cx, cy, s.z2, 0, 0, 1, 0, s.vrepeat);
        for (int i = 0; i <= k.steps; ++i) ShapeVertex(cx + k.c[i] * rx, cy + k.s[i] * ry, s.z2, 0, 0, 1, 0, s.vrepeat);
        GR_3D_PrimitiveEnd();
    }
    GR_3D_PrimitiveBegin(kGR_TriangleStrip, s.texture);
    for (int i = 0; i <= k.steps; ++i) {
        // Reaches hrepeat at the closing point: with 24 steps and a repeat of 2, step 12 is at 1.
        const float u = float(i) * s.hrepeat / float(k.steps);
        const float x = cx + k.c[i] * rx, y = cy + k.s[i] * ry;
        // The z2 vertex goes before the z1 one, which makes the strip face outwards. The normal is
        // the unscaled circle point, so its length is 1 whatever the radii.
        ShapeVertex(x, y, s.z2, k.c[i], k.s[i], 0, u, s.vrepeat);
        ShapeVertex(x, y, s.z1, k.c[i], k.s[i], 0, u, 0);
    }
    GR_3D_PrimitiveEnd();
    if (closed) BottomCap(s, k, cx, cy, rx, ry);
}

void GR_3D_DrawCone(const Shape3D& s, bool closed, int32_t steps)
{
    ShapeScope scope;
    const Circle k = MakeCircle(steps);
    const float cx = (s.x1 + s.x2) / 2, cy = (s.y1 + s.y2) / 2, rx = (s.x2 - s.x1) / 2, ry = (s.y2 - s.y1) / 2;
    GR_3D_PrimitiveBegin(kGR_TriangleStrip, s.texture);
    for (int i = 0; i <= k.steps; ++i) {
        const float u = float(i) * s.hrepeat / float(k.steps);
        // The tip is repeated at each step so that every slice has its own u; the triangles
        // between two tips have no area.
        ShapeVertex(cx, cy, s.z2, 0, 0, 1, u, s.vrepeat);
        ShapeVertex(cx + k.c[i] * rx, cy + k.s[i] * ry, s.z1, k.c[i], k.s[i], 0, u, 0);
    }
    GR_3D_PrimitiveEnd();
    if (closed) BottomCap(s, k, cx, cy, rx, ry);
}

void GR_3D_DrawEllipsoid(const Shape3D& s, int32_t steps)
{
    ShapeScope scope;
    const Circle k = MakeCircle(steps);
    const float cx = (s.x1 + s.x2) / 2, cy = (s.y1 + s.y2) / 2, cz = (s.z1 + s.z2) / 2;
    const float rx = (s.x2 - s.x1) / 2, ry = (s.y2 - s.y1) / 2, rz = (s.z2 - s.z1) / 2;
    // Half as many bands from pole to pole as steps around, rounded up: 24 steps give 12 bands, 3
    // give 2.
    const int bands = (k.steps + 1) / 2;
    for (int b = 0; b < bands; ++b) {
        // Angles from the z2 pole, 0, to the z1 pole, pi. With 12 bands, the lower edge of band 5
        // is at pi / 2, the equator, where v is half of vrepeat.
        const float a0 = float(b) * kPi / float(bands), a1 = float(b + 1) * kPi / float(bands);
        GR_3D_PrimitiveBegin(kGR_TriangleStrip, s.texture);
        for (int i = 0; i <= k.steps; ++i) {
            const float u = float(i) * s.hrepeat / float(k.steps);
            for (int edge = 0; edge < 2; ++edge) {
                const float a = edge == 0 ? a0 : a1;
                // A point on the unit sphere, used both as the normal and, scaled by the radii, as
                // the position.
                const float nx = k.c[i] * std::sin(a), ny = k.s[i] * std::sin(a), nz = std::cos(a);
                ShapeVertex(cx + nx * rx, cy + ny * ry, cz + nz * rz, nx, ny, nz, u,
                            float(b + edge) * s.vrepeat / float(bands));
            }
        }
        GR_3D_PrimitiveEnd();
    }
}

void GR_3D_DrawWall(const Shape3D& s)
{
    ShapeScope scope;
    const float dx = s.x2 - s.x1, dy = s.y2 - s.y1, l = std::sqrt(dx * dx + dy * dy);
    // Without a length there is no direction for the normal, and the division would fail. Equal
    // heights are not tested.
    if (l == 0.0f) return;
    // The direction along the wall turned a quarter in the xy plane: from (0, 0) to (10, 0) the
    // normal is (0, -1).
    const float nx = dy / l, ny = -dx / l;
    GR_3D_PrimitiveBegin(kGR_TriangleFan, s.texture);
    ShapeVertex(s.x1, s.y1, s.z1, nx, ny, 0, 0, 0);
    ShapeVertex(s.x2, s.y2, s.z1, nx, ny, 0, s.hrepeat, 0);
    ShapeVertex(s.x2, s.y2, s.z2, nx, ny, 0, s.hrepeat, s.vrepeat);
    ShapeVertex(s.x1, s.y1, s.z2, nx, ny, 0, 0, s.vrepeat);
    GR_3D_PrimitiveEnd();
}

// Draws a rectangle that may slope along x: its edge at x1 lies at z1 and its edge at x2 at z2,
// while y stays level.
void GR_3D_DrawFloor(const Shape3D& s)
{
    ShapeScope scope;
    const float dx = s.x2 - s.x1, dz = s.z2 - s.z1, l = std::sqrt(dz * dz + dx * dx);
    if (l == 0.0f) return;
    // Perpendicular to the slope: a run of 3 with a rise of 4 has length 5 and normal (-0.8, 0,
    // 0.6). A level floor gets (0, 0, 1) when x2 is the larger, and points down when it is the
    // smaller.
    const float nx = -dz / l, nz = dx / l;
    GR_3D_PrimitiveBegin(kGR_TriangleFan, s.texture);
    ShapeVertex(s.x1, s.y1, s.z1, nx, 0, nz, 0, 0);
    ShapeVertex(s.x1, s.y2, s.z1, nx, 0, nz, 0, s.vrepeat);
    ShapeVertex(s.x2, s.y2, s.z2, nx, 0, nz, s.hrepeat, s.vrepeat);
    ShapeVertex(s.x2, s.y1, s.z2, nx, 0, nz, s.hrepeat, 0);
    GR_3D_PrimitiveEnd();
}
