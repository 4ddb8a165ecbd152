// The background-drawing builtins and the background texture getters. In the
// older data model the first argument is a background; in the newer one it is
// a sprite whose frame 0 the sprite routines draw.
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/GameData_Info.h"
#include "draw/Background_Class.h"
#include "draw/Background_Main.h"
#include "draw/Draw_Args.h"
#include "draw/Draw_State.h"
#include "draw/Graphics_Builtins.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "foundation/RValue.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

namespace {

using draw_args::C;
using draw_args::F;
using draw_args::kWhite;

// What argument 0 names: a background, or in the newer model a sprite. Both
// null after reporting a missing one.
struct Target {
    CBackground* background = nullptr;
    CSprite* sprite = nullptr;
    explicit operator bool() const { return background != nullptr || sprite != nullptr; }
};

Target TargetOf(const BuiltinArgs& args)
{
    Target target;
    const int32_t index = VVGetInt32(args, 0);
    if (g_GameDataHeader.newerRuntimeModel)
        target.sprite = Sprite_Data(index);
    else
        target.background = Background_Get(index);
    if (!target) Error_ReportRuntime("Trying to draw non-existing background.", false);
    return target;
}

void DrawExt(const Target& t, float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha)
{
    if (t.background != nullptr) CBackground_DrawExt(t.background, x, y, xscale, yscale, angle, colour, alpha);
    else CSprite_DrawExt(t.sprite, 0, x, y, xscale, yscale, angle, colour, alpha);
}

void DrawStretched(const Target& t, float x, float y, float w, float h, uint32_t colour, float alpha)
{
    if (t.background != nullptr) CBackground_DrawStretched(t.background, x, y, w, h, colour, alpha);
    else CSprite_DrawStretched(t.sprite, 0, x, y, w, h, colour, alpha);
}

void DrawPart(const Target& t, const BuiltinArgs& args, float xscale, float yscale, uint32_t colour, float alpha)
{
    if (t.background != nullptr)
        CBackground_DrawPart(t.background, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6),
                             xscale, yscale, colour, alpha);
    else
        CSprite_DrawPart(t.sprite, 0, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), xscale,
                         yscale, colour, alpha);
}

// Tiled over the running room from (0, 0).
void DrawTiled(const Target& t, float x, float y, float xscale, float yscale, uint32_t colour, float alpha)
{
    const float width = Run_Room != nullptr ? float(Run_Room->m_Width) : 0.0f;
    const float height = Run_Room != nullptr ? float(Run_Room->m_Height) : 0.0f;
    if (t.background != nullptr)
        CBackground_DrawTiled(t.background, x, y, xscale, yscale, true, true, 0.0f, 0.0f, width, height, colour,
                              alpha);
    else
        CSprite_DrawTiled(t.sprite, 0, x, y, xscale, yscale, true, true, 0.0f, 0.0f, width, height, colour, alpha);
}

// draw_background(background, x, y)
void F_DrawBackground(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const Target t = TargetOf(args);
    if (!t) return;
    if (t.background != nullptr) CBackground_Draw(t.background, F(args, 1), F(args, 2));
    else CSprite_DrawSimple(t.sprite, 0, F(args, 1), F(args, 2));
}

// draw_background_ext(background, x, y, xscale, yscale, angle, colour, alpha)
void F_DrawBackgroundExt(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (const Target t = TargetOf(args))
        DrawExt(t, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), C(args, 6), F(args, 7));
}

// draw_background_stretched(background, x, y, w, h)
void F_DrawBackgroundStretched(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (const Target t = TargetOf(args))
        DrawStretched(t, F(args, 1), F(args, 2), F(args, 3), F(args, 4), kWhite, Draw_GetAlpha());
}

// draw_background_stretched_ext(background, x, y, w, h, colour, alpha)
void F_DrawBackgroundStretchedExt(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (const Target t = TargetOf(args))
        DrawStretched(t, F(args, 1), F(args, 2), F(args, 3), F(args, 4), C(args, 5), F(args, 6));
}

// draw_background_part(background, left, top, w, h, x, y)
void F_DrawBackgroundPart(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (const Target t = TargetOf(args)) DrawPart(t, args, 1.0f, 1.0f, kWhite, Draw_GetAlpha());
}

// draw_background_part_ext(background, left, top, w, h, x, y, xscale, yscale, colour, alpha)
void F_DrawBackgroundPartExt(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (const Target t = TargetOf(args)) DrawPart(t, args, F(args, 7), F(args, 8), C(args, 9), F(args, 10));
}

// draw_background_general(background, left, top, w, h, x, y, xscale, yscale, angle, c1, c2, c3, c4, alpha)
void F_DrawBackgroundGeneral(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const Target t = TargetOf(args);
    if (!t) return;
    if (t.background != nullptr)
        CBackground_DrawGeneral(t.background, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6),
                                F(args, 7), F(args, 8), F(args, 9), C(args, 10), C(args, 11), C(args, 12), C(args, 13),
                                F(args, 14));
    else
        CSprite_DrawGeneral(t.sprite, 0, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6),
                            F(args, 7), F(args, 8), F(args, 9), C(args, 10), C(args, 11), C(args, 12), C(args, 13),
                            F(args, 14));
}

// draw_background_tiled(background, x, y)
void F_DrawBackgroundTiled(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (const Target t = TargetOf(args)) DrawTiled(t, F(args, 1), F(args, 2), 1.0f, 1.0f, kWhite, Draw_GetAlpha());
}

// draw_background_tiled_ext(background, x, y, xscale, yscale, colour, alpha)
void F_DrawBackgroundTiledExt(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (const Target t = TargetOf(args))
        DrawTiled(t, F(args, 1), F(args, 2), F(args, 3), F(args, 4), C(args, 5), F(args, 6));
}

CBackground* TextureBackground(const BuiltinArgs& args)
{
    CBackground* background = Background_Get(VVGetInt32(args, 0));
    if (background == nullptr) Error_ReportRuntime("Trying to get texture from non-existing background.", false);
    return background;
}

// A handle the texture builtins resolve: the game data's entry, or for an
// image made at run time its texture id (its own entry is no page entry).
int64_t BackgroundHandle(const CBackground* background)
{
    if (background->entry != nullptr && !background->ownsEntry) return CBackground_GetTexture(background);
    return background->texture;
}

// background_get_texture(background)
void F_BackgroundGetTexture(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CBackground* background = TextureBackground(args);
    if (background == nullptr) return;
    Texture_SetHandle(result, BackgroundHandle(background));
}

// background_get_uvs(background)
void F_BackgroundGetUVs(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CBackground* background = TextureBackground(args);
    if (background == nullptr) return;
    Texture_EntryUVs(result, background->entry, 8);
}

}  // namespace

void Function_BackgroundDraw_Register()
{
    Function_Bind("draw_background", F_DrawBackground);
    Function_Bind("draw_background_ext", F_DrawBackgroundExt);
    Function_Bind("draw_background_stretched", F_DrawBackgroundStretched);
    Function_Bind("draw_background_stretched_ext", F_DrawBackgroundStretchedExt);
    Function_Bind("draw_background_part", F_DrawBackgroundPart);
    Function_Bind("draw_background_part_ext", F_DrawBackgroundPartExt);
    Function_Bind("draw_background_general", F_DrawBackgroundGeneral);
    Function_Bind("draw_background_tiled", F_DrawBackgroundTiled);
    Function_Bind("draw_background_tiled_ext", F_DrawBackgroundTiledExt);
    Function_Bind("background_get_texture", F_BackgroundGetTexture);
    Function_Bind("background_get_uvs", F_BackgroundGetUVs);
}
