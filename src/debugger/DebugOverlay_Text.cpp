/*
 * Draws text in the built-in font, and plain rectangles, as vertices handed to the GR batch. The
 * formatted variants expand their arguments into a local buffer and end in one routine that places
 * a textured quad for each visible character. Drawing and measuring share the same pen step, so
 * widths follow the same rules for spaces and tabs. Callers pass engine colours, which are
 * converted just before they go into the vertices.
 */
#include "debugger/DebugOverlay_Text.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gpu/GR_Batch.h"
#include "gpu/GR_BuiltinFont.h"
#include "gpu/GR_BuiltinImages.h"
#include "gpu/GR_Device.h"
#include "gpu/GR_Texture.h"

namespace {

constexpr float kTextDepth = 0.7f;
constexpr float kRectDepth = 0.0f;
constexpr int kTabStop = 64;
constexpr size_t kFormatted = 2048;

// The pen after one character at the x scale; `glyph` is set when the
// character has a picture to draw.
float Advance(float pen, unsigned char c, float xScale, BuiltinFontGlyph* glyph)
{
    // Moves up to the next multiple of 64, counted from coordinate 0 and not from the start of the
    // text: pen 10 goes to 64 and pen 65 to 128. A pen already at 64 stays there, so a second tab
    // in a row adds nothing. The x scale plays no part.
    if (c == '\t')
        return std::floor((pen + float(kTabStop - 1)) / float(kTabStop)) * float(kTabStop);
    const BuiltinFontGlyph g = BuiltinFont_Glyph(c);
    // Spaces and control characters leave the glyph untouched; the caller's zero width then means
    // nothing to draw, though the pen still moves.
    if (c > ' ' && glyph != nullptr) *glyph = g;
    return pen + float(g.width) * xScale;
}

// Filled in place in the memory GR_AllocVerts returns for kGR_Vertex24, so the order and size of
// the fields must match that format.
struct Vertex24 {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

struct Vertex16 {
    float x, y, z;
    uint32_t colour;
};

// Null while there is no font texture; DebugOverlay_DrawText then draws nothing and answers 0.
TextureRecord* FontTexture()
{
    const int id = BuiltinImages_FontTexture();
    return id >= 0 ? GR_Texture_Get(id) : nullptr;
}

struct Formatted {
    char text[kFormatted];
};

} // namespace

// A macro because va_start must stand in the variadic function itself and name its last fixed
// parameter. Longer results are cut to 2047 characters and a NUL.
#define FORMAT_INTO(out, format)                                                                   \
    do {                                                                                           \
        va_list args;                                                                              \
        va_start(args, format);                                                                    \
        std::vsnprintf((out).text, kFormatted, format, args);                                      \
        va_end(args);                                                                              \
    } while (false)

float DebugOverlay_DrawText(float x, float y, float xScale, float yScale, uint32_t colour,
                            const char* text, int32_t maximum)
{
    if (text == nullptr || maximum <= 0) return 0.0f;
    // Reads no further than the maximum, so the text needs no NUL within that length.
    const size_t length = strnlen(text, size_t(maximum));
    TextureRecord* texture = FontTexture();
    // Starting on whole pixels keeps the glyphs' edges on pixel borders at scale 1.
    const float startX = std::trunc(x), top = std::trunc(y);
    if (texture == nullptr || length == 0) return 0.0f;
    // An upper limit of one quad per character, since the number of visible ones is not known yet.
    // For "a b" 18 vertices are reserved and 12 written; the last 6 go back after the loop.
    const int reserved = int(length) * 6;
    auto* v =
        static_cast<Vertex24*>(GR_AllocVerts(kGR_TriangleList, texture, kGR_Vertex24, reserved));
    const uint32_t vertexColour = DebugOverlay_VertexColour(colour);
    int written = 0;
    float pen = startX;
    for (size_t i = 0; i < length; ++i) {
        BuiltinFontGlyph g{0, 0, 0, 0};
        // The cast matters where char is signed: characters above 127 would otherwise turn
        // negative.
        const float next = Advance(pen, static_cast<unsigned char>(text[i]), xScale, &g);
        if (g.width != 0) {
            const float x2 = pen + float(g.width) * xScale, y2 = top + float(g.height) * yScale;
            const float u1 = float(g.x) / float(kBuiltinFontImageWidth),
                        v1 = float(g.y) / float(kBuiltinFontImageHeight);
            const float u2 = float(g.x + g.width) / float(kBuiltinFontImageWidth);
            const float v2 = float(g.y + g.height) / float(kBuiltinFontImageHeight);
            // Quads are packed without gaps for skipped characters, so that the unused vertices
            // are all at the end and can be returned.
            Vertex24* q = v + written;
            q[0] = {pen, top, kTextDepth, vertexColour, u1, v1};
            q[1] = {x2, top, kTextDepth, vertexColour, u2, v1};
            q[2] = {x2, y2, kTextDepth, vertexColour, u2, v2};
            q[3] = q[2];
            q[4] = {pen, y2, kTextDepth, vertexColour, u1, v2};
            q[5] = q[0];
            written += 6;
        }
        pen = next;
    }
    if (written < reserved) GR_ReturnVerts(reserved - written);
    // The distance the pen moved, spaces and tabs included.
    return pen - startX;
}

// Measures at scale 1 with the pen starting at 0 and needs no font texture. A null text has width
// 0.
float DebugOverlay_TextWidth(const char* text, int32_t maximum)
{
    if (text == nullptr) return 0.0f;
    float pen = 0.0f;
    for (int32_t i = 0; i < maximum && text[i] != '\0'; ++i)
        pen = Advance(pen, static_cast<unsigned char>(text[i]), 1.0f, nullptr);
    return pen;
}

float DebugOverlay_DrawTextf(float x, float y, uint32_t colour, const char* format, ...)
{
    if (format == nullptr) return 0.0f;
    Formatted f;
    FORMAT_INTO(f, format);
    const char* text = f.text;
    return DebugOverlay_DrawText(x, y, 1.0f, 1.0f, colour, text, int32_t(kFormatted));
}

float DebugOverlay_DrawTextOutlined(float x, float y, uint32_t outline, uint32_t colour,
                                    const char* format, ...)
{
    if (format == nullptr) return 0.0f;
    Formatted f;
    FORMAT_INTO(f, format);
    const char* text = f.text;
    constexpr float offsets[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    // Four copies, each one pixel off diagonally, form the outline. The text itself comes last so
    // that it covers them.
    for (const auto& o : offsets)
        DebugOverlay_DrawText(x + o[0], y + o[1], 1.0f, 1.0f, outline, text, kFormatted);
    // The 2 adds the outline's pixel on either side: a text 50 wide answers 52.
    return DebugOverlay_DrawText(x, y, 1.0f, 1.0f, colour, text, kFormatted) + 2.0f;
}

float DebugOverlay_DrawTextCentred(float y, int width, uint32_t colour, const char* format, ...)
{
    if (format == nullptr) return 0.0f;
    Formatted f;
    FORMAT_INTO(f, format);
    const char* text = f.text;
    // The added 1 rounds an odd remainder up, as DebugOverlay_DrawText cuts the fraction: in a
    // width of 800, a text 101 wide starts at 350, and one 100 wide gets 350.5 and also starts at
    // 350.
    const float x = (float(width) + 1.0f - DebugOverlay_TextWidth(text, kFormatted)) / 2.0f;
    return DebugOverlay_DrawText(x, y, 1.0f, 1.0f, colour, text, kFormatted);
}

void DebugOverlay_DrawRect(float x, float y, float w, float h, uint32_t colour)
{
    auto* v = static_cast<Vertex16*>(GR_AllocVerts(kGR_TriangleStrip, nullptr, kGR_Vertex16, 4));
    const uint32_t c = DebugOverlay_VertexColour(colour);
    // Strip order: left edge from bottom to top, then the right edge, so the two triangles share
    // the diagonal between v[1] and v[2].
    v[0] = {x, y + h, kRectDepth, c};
    v[1] = {x, y, kRectDepth, c};
    v[2] = {x + w, y + h, kRectDepth, c};
    v[3] = {x + w, y, kRectDepth, c};
}

float DebugOverlay_LineHeight()
{
    // The height of '@' stands for the whole font, with 2 pixels of space between lines.
    return float(BuiltinFont_Glyph('@').height + 2);
}

uint32_t DebugOverlay_VertexColour(uint32_t colour)
{
    // Swaps the lowest byte with the third and keeps alpha and green: 0xff000080 becomes
    // 0xff800000. Applying it twice gives the first value back, so it converts in both directions.
    return (colour & 0xff00ff00u) | ((colour >> 16) & 0xffu) | ((colour & 0xffu) << 16);
}
