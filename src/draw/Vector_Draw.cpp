/*
 * Turns vector shapes into coloured or textured triangle lists, clips them with the stencil and
 * tests points against their fills. A placement becomes an Affine, a colour and alpha become
 * Blends, and DrawVectorShape resolves each fill to a Paint, which DrawPart and Emit write out as
 * vertices. Clip shapes take the same path with colour writes off, raising the stencil when pushed
 * and lowering it when popped. CSprite_DrawVector keeps its clip layers within one call, while
 * CSprite_DrawShape keeps them in a static sequence that lasts from the call with id -1 to the
 * call with id -2.
 */
#include "draw/Vector_Draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "code/Function_Geometry.h"
#include "draw/Draw_State.h"
#include "draw/GR_TPE.h"
#include "draw/Sprite_Class.h"
#include "draw/Vector_Data.h"
#include "foundation/Console.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Colour.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"
#include "gpu/Matrix44.h"

namespace {

constexpr size_t kMaxPoints = 65536;
// Largest vertex counts for one allocation, rounded down to whole triangles (65535) and to whole
// fringe edges of six vertices (65532), so that no triangle is split between two batches.
constexpr size_t kTriangleChunk = 65536 / 3 * 3;
constexpr size_t kFringeChunk = 65536 / 6 * 6;
constexpr size_t kClipQueueSize = 256;

// Device comparison and stencil operation codes.
constexpr uint32_t kCmpEqual = 3, kCmpAlways = 8;
constexpr uint32_t kOpKeep = 1, kOpIncrement = 7, kOpDecrement = 8;

// x' = a·x + b·y + c, y' = d·x + e·y + f.
struct Affine {
    float a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
    void Apply(float x, float y, float& ox, float& oy) const
    {
        ox = a * x + b * y + c;
        oy = d * x + e * y + f;
    }
};

// `first`, then `second`.
Affine Then(const Affine& first, const Affine& second)
{
    // Order matters: scaling by 2 and then moving by 3 gives a = 2, c = 3 and takes x = 5 to 13,
    // while moving first gives c = 6 and takes it to 16.
    Affine m;
    m.a = second.a * first.a + second.b * first.d;
    m.b = second.a * first.b + second.b * first.e;
    m.c = second.a * first.c + second.b * first.f + second.c;
    m.d = second.d * first.a + second.e * first.d;
    m.e = second.d * first.b + second.e * first.e;
    m.f = second.d * first.c + second.e * first.f + second.f;
    return m;
}

Affine FromWords(const float m[6])
{
    return {m[0], m[1], m[2], m[3], m[4], m[5]};
}

// scale(0.05 × scales) × rotate-z(angle) × translate(x, y), with the origin
// taken off first (in twips).
Affine PlaceTransform(float xorigin, float yorigin, float x, float y, float xscale, float yscale, float angle)
{
    Matrix44 rotation;
    Matrix_BuildRotationZ(rotation, angle);
    // The origin arrives in the units of x and y and is divided by the twip size to match the
    // shape: at 0.05 an origin of 10 shifts by -200, so the origin point lands on x, y whatever
    // the scale and angle.
    Affine origin{1, 0, -xorigin / kVectorTwip, 0, 1, -yorigin / kVectorTwip};
    Affine scale{kVectorTwip * xscale, 0, 0, 0, kVectorTwip * yscale, 0};
    // Matrix44 works on row vectors, as FringeWidth also assumes, so its rows become the columns
    // of the Affine.
    Affine rotate{rotation.at(0, 0), rotation.at(1, 0), 0, rotation.at(0, 1), rotation.at(1, 1), 0};
    Affine move{1, 0, x, 0, 1, y};
    return Then(Then(Then(origin, scale), rotate), move);
}

// Channels red, green, blue, alpha.
struct Channels {
    int32_t v[4] = {};
};

// The array order differs from the packed one: 0x80FF4020 splits into 255, 64, 32, 128. Code that
// takes v[3] for alpha depends on this.
Channels Split(uint32_t argb)
{
    return {{int32_t((argb >> 16) & 0xFF), int32_t((argb >> 8) & 0xFF), int32_t(argb & 0xFF), int32_t(argb >> 24)}};
}

uint32_t Join(const Channels& c)
{
    auto byte = [](int32_t v) { return uint32_t(std::clamp(v, 0, 255)); };
    return byte(c.v[3]) << 24 | byte(c.v[0]) << 16 | byte(c.v[1]) << 8 | byte(c.v[2]);
}

uint32_t AlphaByte(float alpha)
{
    return uint32_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
}

// Multipliers count in 1/256ths, so the default 256 means times one and 128 halves a channel.
// fringeAdd takes the place of add for the outer fringe colour.
struct ColourTransform {
    Channels multiply{{256, 256, 256, 256}};
    Channels add;
    Channels fringeAdd;
};

// The colour set of a draw: the given colour with alpha, and the same colour
// with alpha 0 for the outer edge of the fringe.
struct Blends {
    Channels inner, outer;
};

Blends MakeBlends(uint32_t colour, float alpha)
{
    Blends b;
    b.inner = Split(GR_ColourAlphaToARGB(colour, AlphaByte(alpha)));
    b.outer = b.inner;
    b.outer.v[3] = 0;
    return b;
}

// The multipliers and additions are words of the file, any 32-bit value:
// each channel is worked out in 64 bits, where no product or sum of them can
// overflow, and only then clamped to a byte.
uint32_t JoinWide(const int64_t (&c)[4])
{
    Channels out;
    for (int i = 0; i < 4; ++i) out.v[i] = int32_t(std::clamp<int64_t>(c[i], 0, 255));
    return Join(out);
}

// Each shift by 8 divides by 256, not 255, so full values come out slightly lower: fill 255 with
// blend 255 gives 65025 >> 8 = 254, and a multiplier of 256 leaves it there. The addition comes
// after both products and may push a channel past either end, which JoinWide then clamps.
uint32_t FillColour(uint32_t fill, const Channels& blend, const Channels& multiply, const Channels& add)
{
    const Channels f = Split(fill);
    int64_t out[4];
    for (int i = 0; i < 4; ++i)
        out[i] = ((int64_t(f.v[i] * blend.v[i]) >> 8) * multiply.v[i] >> 8) + add.v[i];
    return JoinWide(out);
}

uint32_t TextureColour(const Channels& blend, const Channels& multiply, const Channels& add)
{
    int64_t out[4];
    for (int i = 0; i < 4; ++i) out[i] = int64_t(multiply.v[i]) * blend.v[i] / 256 + add.v[i];
    return JoinWide(out);
}

TextureRecord* WhiteTexture()
{
    const DrawTextureHooks& hooks = Draw_GetTextureHooks();
    return hooks.whiteTexture != nullptr ? hooks.whiteTexture() : nullptr;
}

// What a fill is drawn with: untextured, or a texture whose coordinates come
// from the shape coordinates through the fill matrix, then `uv`, then into a
// page entry's rectangle when the texture lies on a page.
struct Paint {
    bool textured = false;
    TextureRecord* texture = nullptr;
    Affine uv;
    uint32_t address = 1;
};

// The texture of a fill: a page entry of the sprite when the index names one,
// else its own texture; the coordinates then map into the entry's rectangle.
bool TexturePaint(const CSprite* sprite, int32_t entryIndex, int32_t texture, Paint& paint)
{
    // A negative entry index selects the fill's own texture, which fills its whole picture, so
    // paint.uv needs no further mapping.
    if (entryIndex < 0) {
        if (texture < 0 || !GR_Texture_Exists(texture)) return false;
        paint.texture = GR_Texture_Get(texture);
        return paint.texture != nullptr;
    }
    if (size_t(entryIndex) >= sprite->entries.size()) return false;
    const TPE* entry = sprite->entries[size_t(entryIndex)];
    if (entry == nullptr || !GR_Texture_Exists(entry->tp)) return false;
    const float pw = GR_Texture_GetWidth(entry->tp), ph = GR_Texture_GetHeight(entry->tp);
    if (pw <= 0.0f || ph <= 0.0f) return false;
    paint.texture = GR_Texture_Get(entry->tp);
    // Appends the step from 0..1 to the entry's part of the page. With an entry at x 64 and width
    // 32 on a page 256 wide, u = 0 becomes 0.25 and u = 1 becomes 0.375.
    paint.uv = Then(paint.uv, {float(entry->w) / pw, 0, float(entry->x) / pw, 0, float(entry->h) / ph,
                               float(entry->y) / ph});
    return paint.texture != nullptr;
}

// Returns false when the texture cannot be had, and the caller then skips the fill. paint.uv has
// to be set before TexturePaint, which appends the page rectangle to it. Types other than gradient
// and bitmap count as plain colour and succeed.
bool FillPaint(const CSprite* sprite, const VectorFill& fill, Paint& paint)
{
    if (fill.type == kVectorFillGradient) {
        // The gradient square runs from -16384 to 16384 on both axes: 16384 / 32768 + 0.5 = 1, and
        // -16384 gives 0.
        const Affine square{1.0f / 32768.0f, 0, 0.5f, 0, 1.0f / 32768.0f, 0.5f};
        paint.uv = Then(FromWords(fill.matrix), square);
        paint.address = 1;
        paint.textured = TexturePaint(sprite, fill.entryIndex, fill.texture, paint);
        return paint.textured;
    }
    if (fill.type == kVectorFillBitmap) {
        if (fill.bitmapItem < 0) return false;
        const VectorItem& bitmap = sprite->vector->items[size_t(fill.bitmapItem)];
        // At least 1, so that a bitmap with no size does not divide by zero.
        const float w = float(std::max(bitmap.width, 1)), h = float(std::max(bitmap.height, 1));
        paint.uv = Then(FromWords(fill.matrix), Affine{1.0f / w, 0, 0, 0, 1.0f / h, 0});
        paint.address = fill.bitmapKind == 0 || fill.bitmapKind == 2 ? 0 : 1;
        paint.textured = TexturePaint(sprite, bitmap.entryIndex, bitmap.texture, paint);
        return paint.textured;
    }
    paint.texture = WhiteTexture();
    return true;
}

struct Vertex16 {
    float x, y, z;
    uint32_t colour;
};

// Writes `count` vertices, made by `vertex`, as triangle lists in chunks.
template <typename Make>
void Emit(const Paint& paint, size_t count, size_t chunk, Make vertex)
{
    // Every vertex gets the current depth, whatever z the vertex function returned. Each
    // allocation holds at most one chunk: 99999 vertices with the triangle chunk go out as 65535
    // and 34464, and a count of 0 allocates nothing.
    const float z = GR_GetDepth();
    for (size_t at = 0; at < count; at += chunk) {
        const size_t n = std::min(chunk, count - at);
        if (paint.textured) {
            auto* out = static_cast<DrawVertex*>(GR_AllocVerts(kGR_TriangleList, paint.texture, kGR_Vertex24, int(n)));
            for (size_t i = 0; i < n; ++i) {
                out[i] = vertex(at + i);
                out[i].z = z;
            }
        } else {
            auto* out = static_cast<Vertex16*>(GR_AllocVerts(kGR_TriangleList, paint.texture, kGR_Vertex16, int(n)));
            for (size_t i = 0; i < n; ++i) {
                const DrawVertex v = vertex(at + i);
                out[i] = {v.x, v.y, z, v.colour};
            }
        }
    }
}

// The shared point buffers: transformed points and their fringe points.
struct PointBuffers {
    // Kept between draws so that their memory is reused; the contents last only until the next
    // DrawPart or CSprite_CollideShape overwrites them.
    std::vector<float> points, fringe;
};
PointBuffers& Buffers()
{
    static PointBuffers buffers;
    return buffers;
}

// One part (fill or line) of a subshape: points, triangles, the fringe.
struct Part {
    const std::vector<float>* points;
    const std::vector<uint16_t>* triangles;
    const std::vector<uint16_t>* fringeEdges;
    const std::vector<float>* fringeOffsets;
};

// Transforms the points, draws the fringe if there is one and then the inside. pointCount must
// cover every index in the triangles and edges, and with a fringe the offsets must hold a pair for
// each point.
void DrawPart(const Part& part, size_t pointCount, const Affine& m, float fringeWidth, const Paint& paint,
              uint32_t inner, uint32_t outer)
{
    PointBuffers& b = Buffers();
    const std::vector<float>& src = *part.points;
    b.points.resize(pointCount * 2);
    for (size_t i = 0; i < pointCount; ++i) m.Apply(src[2 * i], src[2 * i + 1], b.points[2 * i], b.points[2 * i + 1]);
    const bool fringe = fringeWidth > 0.0f && !part.fringeEdges->empty();
    // The untransformed shape coordinates of a vertex (texture coordinates).
    auto local = [&](size_t i, bool outside, float& x, float& y) {
        x = src[2 * i];
        y = src[2 * i + 1];
        // The outer vertex moves by its offset in shape space too, so the texture runs on through
        // the fringe.
        if (outside) {
            x += (*part.fringeOffsets)[2 * i] * fringeWidth;
            y += (*part.fringeOffsets)[2 * i + 1] * fringeWidth;
        }
    };
    auto make = [&](size_t i, bool outside) {
        DrawVertex v{};
        if (outside) {
            v.x = b.fringe[2 * i];
            v.y = b.fringe[2 * i + 1];
        } else {
            v.x = b.points[2 * i];
            v.y = b.points[2 * i + 1];
        }
        v.colour = outside ? outer : inner;
        if (paint.textured) {
            float lx, ly;
            local(i, outside, lx, ly);
            paint.uv.Apply(lx, ly, v.u, v.v);
        }
        return v;
    };
    if (fringe) {
        b.fringe.resize(pointCount * 2);
        const std::vector<float>& off = *part.fringeOffsets;
        for (size_t i = 0; i < pointCount; ++i) {
            const float ox = off[2 * i] * fringeWidth, oy = off[2 * i + 1] * fringeWidth;
            // An offset is a direction, so only the linear part of the matrix applies; adding c
            // and f again would shift the fringe by the whole translation.
            b.fringe[2 * i] = b.points[2 * i] + m.a * ox + m.b * oy;
            b.fringe[2 * i + 1] = b.points[2 * i + 1] + m.d * ox + m.e * oy;
        }
        const std::vector<uint16_t>& edges = *part.fringeEdges;
        // Each edge (a, b): (inner a, inner b, outer a), (outer a, inner b, outer b).
        Emit(paint, edges.size() * 3, kFringeChunk, [&](size_t k) {
            // Two indices per edge give six vertices, hence the count edges.size() * 3. Vertex 9
            // is edge 1, corner 3: outside and first end, so outer a.
            const size_t edge = k / 6, corner = k % 6;
            const size_t ia = edges[2 * edge], ib = edges[2 * edge + 1];
            static constexpr bool kOutside[6] = {false, false, true, true, false, true};
            static constexpr bool kSecond[6] = {false, true, false, false, true, true};
            return make(kSecond[corner] ? ib : ia, kOutside[corner]);
        });
    }
    const std::vector<uint16_t>& tris = *part.triangles;
    Emit(paint, tris.size(), kTriangleChunk, [&](size_t k) { return make(tris[k], false); });
}

// Draws a shape's subshapes; fringeWidth 0 draws no fringe.
void DrawVectorShape(const CSprite* sprite, const VectorItem& item, const Affine& m, float fringeWidth,
                     const Blends& blends, const ColourTransform& ct)
{
    // Within a subshape the fill is drawn before the line, so the outline lies on top. A negative
    // style or colour index means that the part is absent.
    for (const VectorGroup& group : item.groups) {
        for (const VectorSubshape& s : group.subshapes) {
            if (s.fillStyle >= 0 && !s.fillTriangles.empty()) {
                const size_t points = s.fillPoints.size() / 2;
                const bool fringe = fringeWidth > 0.0f && !s.fillFringeEdges.empty();
                if (points > kMaxPoints) {
                    g_pDebugConsole->Output("SWF subshape has too many verts!!\n");
                } else if (fringe && s.fillFringeOffsets.size() / 2 > kMaxPoints) {
                    g_pDebugConsole->Output("SWF subshape has too many aa verts!!\n");
                } else {
                    const VectorFill& fill = group.fills[size_t(s.fillStyle)];
                    Paint paint;
                    if (FillPaint(sprite, fill, paint)) {
                        uint32_t inner, outer;
                        // Any type that is neither gradient nor bitmap uses the fill's own colour,
                        // matching the plain case of FillPaint.
                        if (fill.type == kVectorFillSolid || (fill.type != kVectorFillGradient &&
                                                              fill.type != kVectorFillBitmap)) {
                            inner = FillColour(fill.colour, blends.inner, ct.multiply, ct.add);
                            outer = FillColour(fill.colour, blends.outer, ct.multiply, ct.fringeAdd);
                        } else {
                            inner = TextureColour(blends.inner, ct.multiply, ct.add);
                            outer = TextureColour(blends.outer, ct.multiply, ct.fringeAdd);
                        }
                        if (paint.textured) {
                            GR_SamplerState_Set(0, kGR_SS_AddressU, paint.address);
                            GR_SamplerState_Set(0, kGR_SS_AddressV, paint.address);
                        }
                        DrawPart({&s.fillPoints, &s.fillTriangles, &s.fillFringeEdges, &s.fillFringeOffsets},
                                 points, m, fringe ? fringeWidth : 0.0f, paint, inner, outer);
                    }
                }
            }
            if (s.lineColour >= 0 && !s.lineTriangles.empty()) {
                // The 16-bit indices cannot reach past 65536 points, so cutting a longer list
                // loses no triangle. The fringe is left out in that case.
                const size_t points = std::min(s.linePoints.size() / 2, kMaxPoints);
                const uint32_t colour = group.lineColours[size_t(s.lineColour)];
                Paint paint;
                paint.texture = WhiteTexture();
                const bool fringe = fringeWidth > 0.0f && !s.lineFringeEdges.empty() && points == s.linePoints.size() / 2;
                DrawPart({&s.linePoints, &s.lineTriangles, &s.lineFringeEdges, &s.lineFringeOffsets}, points, m,
                         fringe ? fringeWidth : 0.0f, paint, FillColour(colour, blends.inner, ct.multiply, ct.add),
                         FillColour(colour, blends.outer, ct.multiply, ct.fringeAdd));
            }
        }
    }
}

// The fringe width that makes the edge one level's worth of pixels wide on
// the screen under this transform.
float FringeWidth(const Affine& m)
{
    // Projects the shape's origin and the ends of its two unit axes and takes the longer axis, in
    // pixels, as the scale. If one unit covers 0.05 pixels, level 1 gives 1 / 0.05 = 20 units of
    // fringe. The viewport's position is left out because only differences count.
    const Matrix44& wvp = GR_GetWorldViewProjection();
    int viewport[4];
    GR_GetViewport(viewport);
    float sx[3], sy[3];
    const float local[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (int i = 0; i < 3; ++i) {
        float x, y;
        m.Apply(local[i][0], local[i][1], x, y);
        const float cx = x * wvp.at(0, 0) + y * wvp.at(1, 0) + wvp.at(3, 0);
        const float cy = x * wvp.at(0, 1) + y * wvp.at(1, 1) + wvp.at(3, 1);
        float w = x * wvp.at(0, 3) + y * wvp.at(1, 3) + wvp.at(3, 3);
        if (w == 0.0f) w = 1.0f;
        sx[i] = cx / w * float(viewport[2]) * 0.5f;
        sy[i] = cy / w * float(viewport[3]) * 0.5f;
    }
    const float l = std::max(std::hypot(sx[1] - sx[0], sy[1] - sy[0]), std::hypot(sx[2] - sx[0], sy[2] - sy[0]));
    return g_DrawState.vectorAntialiasLevel / (l == 0.0f ? 1.0f : l);
}

// The render states a clipped drawing changes, restored at its end.
constexpr int kSavedStates[] = {kGR_RS_StencilRef,  kGR_RS_StencilEnable, kGR_RS_StencilFunc,
                                kGR_RS_StencilPass, kGR_RS_ColourWrite,   kGR_RS_ZWrite};
// render follows the order of kSavedStates: colourWrite() and zWrite() read slots 4 and 5, so a
// change to that list must be carried over to them and to the size 6.
struct SavedStates {
    uint32_t render[6] = {};
    void Save()
    {
        for (int i = 0; i < 6; ++i) render[i] = GR_RenderState_Get(kSavedStates[i]);
    }
    void Restore() const
    {
        for (int i = 0; i < 6; ++i) GR_RenderState_Set(kSavedStates[i], render[i]);
    }
    uint32_t colourWrite() const { return render[4]; }
    uint32_t zWrite() const { return render[5]; }
};

// Stencil writing for a clip shape (pass increments or decrements; nothing
// else is written).
void BeginStencilWrite(uint32_t passOp)
{
    // The comparison lets everything through, so a nested clip is counted even outside the layers
    // below it, and its pop can take off the same pixels.
    GR_RenderState_Set(kGR_RS_StencilEnable, 1);
    GR_RenderState_Set(kGR_RS_StencilFunc, kCmpAlways);
    GR_RenderState_Set(kGR_RS_StencilPass, passOp);
    GR_RenderState_Set(kGR_RS_ColourWrite, 0);
    GR_RenderState_Set(kGR_RS_ZWrite, 0);
}

// Drawing inside the `layers` active clip layers.
void EndStencilWrite(const SavedStates& saved, size_t layers)
{
    // Starting from a stencil of 0, a pixel covered once by each of two nested clips holds 2 and
    // passes the equal test, while one covered by a single clip holds 1 and fails. With no layers
    // left the test is switched off.
    GR_RenderState_Set(kGR_RS_StencilRef, uint32_t(layers));
    GR_RenderState_Set(kGR_RS_StencilFunc, kCmpEqual);
    GR_RenderState_Set(kGR_RS_StencilPass, kOpKeep);
    GR_RenderState_Set(kGR_RS_ColourWrite, saved.colourWrite());
    GR_RenderState_Set(kGR_RS_ZWrite, saved.zWrite());
    GR_RenderState_Set(kGR_RS_StencilEnable, layers > 0 ? 1 : 0);
}

// A clip layer: what to draw again to take it off the stencil.
struct ClipLayer {
    // Borrowed from the sprite's vector data, which must stay in place until the layer is popped.
    const VectorItem* item;
    int32_t clipDepth;
    Affine m;
    Blends blends;
    ColourTransform ct;
};

// Layers come off from the top until one reaches the given depth: a clip with clipDepth 5 still
// holds for depth 5 and goes at depth 6. A finished layer beneath an unfinished one waits until
// that one is popped.
void PopClipsBelow(const CSprite* sprite, std::vector<ClipLayer>& layers, int32_t depth, const SavedStates& saved)
{
    while (!layers.empty() && layers.back().clipDepth < depth) {
        const ClipLayer layer = layers.back();
        layers.pop_back();
        BeginStencilWrite(kOpDecrement);
        // The same matrix as in PushClip and again no fringe, so the decrement covers the pixels
        // that were incremented.
        DrawVectorShape(sprite, *layer.item, layer.m, 0.0f, layer.blends, layer.ct);
        EndStencilWrite(saved, layers.size());
    }
}

void PushClip(const CSprite* sprite, std::vector<ClipLayer>& layers, const ClipLayer& layer, const SavedStates& saved)
{
    BeginStencilWrite(kOpIncrement);
    DrawVectorShape(sprite, *layer.item, layer.m, 0.0f, layer.blends, layer.ct);
    // Pushed before EndStencilWrite so that the reference value counts the new layer.
    layers.push_back(layer);
    EndStencilWrite(saved, layers.size());
}

ColourTransform PlacedColours(const VectorPlaced& p)
{
    ColourTransform ct;
    for (int i = 0; i < 4; ++i) {
        ct.multiply.v[i] = p.multiply[i];
        ct.add.v[i] = p.add[i];
        ct.fringeAdd.v[i] = i == 2 ? 0 : p.add[i];
    }
    return ct;
}

// The draw_shape sequence: its clip queue and the states it saved.
struct ShapeSequence {
    std::vector<ClipLayer> queue;
    SavedStates saved;
    bool open = false;
};
ShapeSequence& Sequence()
{
    static ShapeSequence sequence;
    return sequence;
}

// Also ensures at least one frame, which the modulo in CSprite_DrawVector needs. The sprite itself
// must not be null.
bool HasVector(const CSprite* sprite)
{
    return sprite->vector != nullptr && !sprite->vector->items.empty() && !sprite->vector->frames.empty();
}

}  // namespace

void CSprite_DrawVector(CSprite* sprite, int32_t frame, float xorigin, float yorigin, float x, float y,
                        float xscale, float yscale, float angle, uint32_t colour, float alpha)
{
    if (!HasVector(sprite)) return;
    const VectorData& data = *sprite->vector;
    const int32_t count = int32_t(data.frames.size());
    // Wraps negative frames too: with 8 frames, -1 gives (-1 + 8) % 8 = 7.
    const int32_t f = ((frame % count) + count) % count;
    const Affine frameM = PlaceTransform(xorigin, yorigin, x, y, xscale, yscale, angle);
    const Blends blends = MakeBlends(colour, alpha);

    SavedStates saved;
    saved.Save();
    const uint32_t addressU = GR_SamplerState_Get(0, kGR_SS_AddressU);
    const uint32_t addressV = GR_SamplerState_Get(0, kGR_SS_AddressV);
    std::vector<ClipLayer> layers;
    GR_RenderState_Set(kGR_RS_StencilEnable, 0);
    for (const VectorPlaced& p : data.frames[size_t(f)].placed) {
        // Done for every item, drawn or not, so that finished clips are off before the item uses
        // the stencil. A popped clip is not put back, so the placed items have to come in rising
        // depth.
        PopClipsBelow(sprite, layers, p.depth, saved);
        const VectorItem& item = data.items[size_t(p.item)];
        if (item.type != kVectorItemShape) continue;
        const Affine m = Then(FromWords(p.matrix), frameM);
        const ColourTransform ct = PlacedColours(p);
        // A positive clipDepth makes the item a mask only: it is not painted, and p.drawn is not
        // looked at.
        if (p.clipDepth > 0) {
            PushClip(sprite, layers, {&item, p.clipDepth, m, blends, ct}, saved);
            continue;
        }
        if (!p.drawn) continue;
        const float fringe = g_DrawState.vectorAntialias ? FringeWidth(m) : 0.0f;
        DrawVectorShape(sprite, item, m, fringe, blends, ct);
    }
    // INT32_MAX lies above any ordinary clipDepth, so the remaining clips come off the stencil.
    // This must precede Restore, since popping sets render states again.
    PopClipsBelow(sprite, layers, INT32_MAX, saved);
    saved.Restore();
    GR_SamplerState_Set(0, kGR_SS_AddressU, addressU);
    GR_SamplerState_Set(0, kGR_SS_AddressV, addressV);
}

void CSprite_DrawShape(CSprite* sprite, int32_t id, int32_t depth, int32_t clipDepth, float x, float y,
                       float xscale, float yscale, float angle, uint32_t colour, uint32_t colour2, float alpha)
{
    ShapeSequence& seq = Sequence();
    if (id == -1) {
        seq.saved.Save();
        seq.queue.clear();
        seq.open = true;
        return;
    }
    // Closing without an open sequence does nothing. Popping comes before restoring because it
    // draws and changes states.
    if (id == -2) {
        if (!seq.open) return;
        PopClipsBelow(sprite, seq.queue, INT32_MAX, seq.saved);
        seq.saved.Restore();
        seq.open = false;
        return;
    }
    if (!HasVector(sprite)) return;
    const VectorItem* item = CSprite_FindVectorItem(sprite, id);
    if (item == nullptr || item->type != kVectorItemShape) return;
    const Affine m = PlaceTransform(0.0f, 0.0f, x, y, xscale, yscale, angle);
    const Blends blends = MakeBlends(colour, alpha);
    // colour2 becomes the addition, made after the multiply: a channel at 200 with 100 added
    // reaches 300 and is clamped to 255.
    ColourTransform ct;
    const Channels second = Split(GR_ColourAlphaToARGB(colour2, AlphaByte(alpha)));
    for (int i = 0; i < 4; ++i) {
        ct.multiply.v[i] = 255;
        ct.add.v[i] = ct.fringeAdd.v[i] = second.v[i];
    }
    // depth and clipDepth count only inside a sequence; outside one the shape is painted at once,
    // even with a positive clipDepth.
    if (seq.open) {
        PopClipsBelow(sprite, seq.queue, depth, seq.saved);
        if (clipDepth > 0) {
            // Past the queue limit a clip shape is ignored, neither raising the stencil nor being
            // painted, and the layers so far stay in force.
            if (seq.queue.size() < kClipQueueSize) PushClip(sprite, seq.queue, {item, clipDepth, m, blends, ct}, seq.saved);
            return;
        }
        // Before the first clip nothing in the sequence has set the stencil test, so it is turned
        // off here in case it was on when the sequence opened.
        if (seq.queue.empty()) GR_RenderState_Set(kGR_RS_StencilEnable, 0);
    }
    const float fringe = g_DrawState.vectorAntialias ? FringeWidth(m) : 0.0f;
    DrawVectorShape(sprite, *item, m, fringe, blends, ct);
}

// Transforms each filled subshape as drawing does and stops at the first triangle that holds the
// point. Lines, fringe and clips play no part, and an unknown id or an item that is no shape gives
// false.
bool CSprite_CollideShape(const CSprite* sprite, int32_t id, float x, float y, float angle, float xscale,
                          float yscale, float px, float py)
{
    const VectorItem* item = CSprite_FindVectorItem(sprite, id);
    if (item == nullptr || item->type != kVectorItemShape) return false;
    const Affine m = PlaceTransform(0.0f, 0.0f, x, y, xscale, yscale, angle);
    std::vector<float>& points = Buffers().points;
    for (const VectorGroup& group : item->groups)
        for (const VectorSubshape& s : group.subshapes) {
            if (s.fillStyle < 0 || s.fillTriangles.empty()) continue;
            const size_t n = std::min(s.fillPoints.size() / 2, kMaxPoints);
            points.resize(n * 2);
            for (size_t i = 0; i < n; ++i)
                m.Apply(s.fillPoints[2 * i], s.fillPoints[2 * i + 1], points[2 * i], points[2 * i + 1]);
            for (size_t t = 0; t + 2 < s.fillTriangles.size(); t += 3) {
                const size_t a = s.fillTriangles[t], b = s.fillTriangles[t + 1], c = s.fillTriangles[t + 2];
                // An index beyond the transformed points would read outside the buffer, so such a
                // triangle is passed over.
                if (a >= n || b >= n || c >= n) continue;
                if (Geometry_PointInTriangle(px, py, points[2 * a], points[2 * a + 1], points[2 * b],
                                             points[2 * b + 1], points[2 * c], points[2 * c + 1]))
                    return true;
            }
        }
    return false;
}
