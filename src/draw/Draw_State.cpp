/*
 * Keeps the state that the shapes read: the draw colour as a ready vertex colour, the alpha, the
 * circle tables, the depth and the texture hooks. Colours are converted when set and swapped back
 * when read. The circle tables start as zeros, so Draw_Init must run before round shapes are
 * drawn.
 */
#include "draw/Draw_State.h"

#include <cmath>

#include "draw/Colour.h"
#include "foundation/Shell_Services.h"
#include "gpu/GR_Colour.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"

DrawState g_DrawState;

namespace {

DrawTextureHooks s_textureHooks;
float s_depth = 0.0f;

} // namespace

void Draw_SetTextureHooks(const DrawTextureHooks& hooks)
{
    s_textureHooks = hooks;
}

const DrawTextureHooks& Draw_GetTextureHooks()
{
    return s_textureHooks;
}

void GR_SetDepth(float z)
{
    if (!GR_Get3DMode() && !g_NewerRuntimeModel) {
        s_depth = 0.0f;
        return;
    }
    s_depth = z < -16000.0f ? -16000.0f : (z > 16000.0f ? 16000.0f : z);
}

float GR_GetDepth()
{
    return s_depth;
}

void Draw_Init()
{
    Draw_SetCirclePrecision(24);
}

void Draw_SetColour(uint32_t colour)
{
    g_DrawState.colour = GR_ColourAlphaToARGB(colour, uint32_t(g_DrawState.alpha));
}

uint32_t Draw_GetColour()
{
    return Colour_SwapRedBlue(g_DrawState.colour);
}

void Draw_SetAlpha(float alpha)
{
    g_DrawState.alpha = int32_t(Colour_AlphaByte(alpha));
    // Alpha is held both here and on its own; Draw_SetColour rebuilds the colour from the separate
    // copy, so the two must change together.
    g_DrawState.colour = Colour_ToARGBAlpha(g_DrawState.colour, uint32_t(g_DrawState.alpha));
}

float Draw_GetAlpha()
{
    return float(g_DrawState.alpha) / 255.0f;
}

void Draw_ResetColour()
{
    g_DrawState.colour = 0xFF000000u;
    g_DrawState.alpha = 255;
}

void Draw_SetCirclePrecision(int32_t precision)
{
    if (precision < 4) precision = 4;
    if (precision > kDrawMaxCirclePrecision) precision = kDrawMaxCirclePrecision;
    // Rounded down to a multiple of 4, as the rounded rectangle splits the tables into quarters:
    // 30 becomes 28.
    precision = precision / 4 * 4;
    g_DrawState.circlePrecision = precision;
    const float pi = 3.1415927f;
    for (int32_t i = 0; i <= precision; ++i) {
        const float angle = float(i) * 2.0f * pi / float(precision);
        g_DrawState.cosine[i] = std::cos(angle);
        g_DrawState.sine[i] = std::sin(angle);
    }
}

int32_t Draw_GetCirclePrecision()
{
    return g_DrawState.circlePrecision;
}

void Draw_Clear(uint32_t colour)
{
    // Sends the vertices already queued first, or they would appear on top of the cleared target.
    GR_FlushBatch();
    GR_D3D_Clear(colour, 1.0f, 0, kGR_ClearColour | kGR_ClearDepth | kGR_ClearStencil);
}

void Draw_ClearAlpha(uint32_t colour, float alpha)
{
    Draw_Clear(Colour_ToARGBAlpha(colour, Colour_AlphaByte(alpha)));
}
