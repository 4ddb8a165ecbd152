// The two-dimensional drawing state (draw colour and alpha, pixel offset,
// circle precision, the user primitive being collected) and the shapes that
// become vertices of the open batch. One state for the whole program; main
// thread only. Colours are engine colours (red in the low byte) unless named
// vertex colours (blue in the low byte, alpha on top).
#pragma once

#include <cstdint>

struct TPE;
struct TextureRecord;

constexpr int kDrawMaxCirclePrecision = 64;
constexpr int kDrawPrimitiveCapacity = 1001;

// One vertex of a user primitive, laid out as the 24-byte batch vertex.
struct DrawVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(DrawVertex) == 24);

struct DrawState {
    uint32_t colour = 0xFF000000; // vertex colour; its top byte is the draw alpha
    int32_t alpha = 255;
    float pixelOffsetX = 1.0f;
    float pixelOffsetY = 1.0f;
    int32_t circlePrecision = 24;
    float cosine[kDrawMaxCirclePrecision + 1] = {};
    float sine[kDrawMaxCirclePrecision + 1] = {};

    // Vector sprites' edge smoothing: draw_enable_swf_aa, draw_set_swf_aa_level.
    bool vectorAntialias = false;
    float vectorAntialiasLevel = 1.0f;

    int32_t primitiveKind = 0;
    int32_t primitiveTexture = -1;
    const TPE* primitiveEntry = nullptr;
    float primitivePageWidth = 0.0f;
    float primitivePageHeight = 0.0f;
    int32_t primitiveCount = 0;
    DrawVertex primitive[kDrawPrimitiveCapacity] = {};
};
extern DrawState g_DrawState;

// What the primitives need beyond the texture table: the texture-page entry
// behind a handle (the values sprite_get_texture and its kin answer), and the
// 1×1 opaque white texture the built-in shapes are drawn with. Until
// installed, no value is an entry handle and shapes are drawn untextured.
struct DrawTextureHooks {
    const TPE* (*entryFromHandle)(int64_t handle) = nullptr;
    TextureRecord* (*whiteTexture)() = nullptr;
};
void Draw_SetTextureHooks(const DrawTextureHooks& hooks);
const DrawTextureHooks& Draw_GetTextureHooks();
// Texture ids are at most this; larger handle values name page entries.
constexpr int64_t kDrawMaxTextureId = 16384;

// The current depth of 2D drawing, the z of every vertex written here: 0
// unless 3D mode is on or the newer runtime model is in use, else clamped to
// -16000 … 16000.
void GR_SetDepth(float z);
float GR_GetDepth();

// ---- State ---------------------------------------------------------------
void Draw_Init();
void Draw_SetColour(uint32_t colour);
// An engine colour with the draw alpha in the top byte.
uint32_t Draw_GetColour();
void Draw_SetAlpha(float alpha);
float Draw_GetAlpha();
void Draw_SetCirclePrecision(int32_t precision);
int32_t Draw_GetCirclePrecision();
// Game end and restart: opaque black, alpha 255.
void Draw_ResetColour();
// colour: an engine colour whose top byte is the clear alpha.
void Draw_Clear(uint32_t colour);
void Draw_ClearAlpha(uint32_t colour, float alpha);

// ---- Shapes --------------------------------------------------------------
void Draw_Point(float x, float y);
void Draw_PointColour(float x, float y, uint32_t colour);
void Draw_Line(float x1, float y1, float x2, float y2);
void Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2);
void Draw_LineWidth(float x1, float y1, float x2, float y2, float width);
void Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t colour1,
                          uint32_t colour2);
void Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
void Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t colour1,
                          uint32_t colour2, uint32_t colour3, uint32_t colour4, bool outline);
void Draw_RoundRect(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                    bool outline);
void Draw_RoundRectColour(float x1, float y1, float x2, float y2, float cornerWidth,
                          float cornerHeight, uint32_t centreColour, uint32_t edgeColour,
                          bool outline);
void Draw_RoundRectARGB(float x1, float y1, float x2, float y2, float cornerWidth,
                        float cornerHeight, uint32_t centreVertexColour, uint32_t edgeVertexColour,
                        bool outline);
void Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3,
                         uint32_t colour1, uint32_t colour2, uint32_t colour3, bool outline);
void Draw_Circle(float x, float y, float radius, bool outline);
void Draw_CircleColour(float x, float y, float radius, uint32_t centreColour, uint32_t edgeColour,
                       bool outline);
void Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centreColour,
                        uint32_t edgeColour, bool outline);
void Draw_EllipseARGB(float x1, float y1, float x2, float y2, uint32_t centreVertexColour,
                      uint32_t edgeVertexColour, bool outline);
void Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void Draw_Button(float x1, float y1, float x2, float y2, bool up);
void Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t backColour,
                    uint32_t minColour, uint32_t midColour, uint32_t maxColour, int32_t direction,
                    bool showBack, bool showBorder);

// ---- User primitives -----------------------------------------------------
// texture: a texture id, -1, or a texture-page entry handle.
void Draw_PrimitiveBegin(int32_t kind, int64_t texture);
void Draw_Vertex(float x, float y);
void Draw_VertexColour(float x, float y, uint32_t colour, float alpha);
void Draw_VertexTexture(float x, float y, float u, float v);
void Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha);
void Draw_PrimitiveEnd();

// Registers the drawing-state and shape builtins.
void Function_Draw_Register();
