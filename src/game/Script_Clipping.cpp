// The clipping scripts: a room-anchored texture painted inside the caller's
// rectangle, one 512-pixel tile laid every 512 pixels from the room origin,
// in one, two or four parts. clip_square and clip_side draw in room
// coordinates; the complex pair draws the same parts from (0, 0) into a
// surface the size of the rectangle; scr_clipping and scr_clipping_side bake
// that into a new sprite for the caller, masked by its own sprite.
#include <cmath>

#include "code/Game_LinkRecord.h"
#include "draw/Draw_State.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "foundation/RValue.h"
#include "game/Game_Code.h"
#include "game/Game_Access.h"
#include "draw/Function_Surface.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Surface.h"

namespace {

constexpr double kTile = 512;
constexpr double kSideStrip = 32;
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0;
// Blend factors and the normal blend mode.
constexpr double kBmOne = 2, kBmDestAlpha = 7;
constexpr int32_t kBmNormal = 0;

// draw_sprite_part of the texture, frame 0, white at the given alpha.
void Part(int32_t sprite, double left, double top, double width, double height, double x, double y, float alpha)
{
    if (CSprite* texture = Sprite_Data(sprite))
        CSprite_DrawPart(texture, 0, float(left), float(top), float(width), float(height), float(x), float(y), 1, 1,
                         kWhite, alpha);
}

// surfx and gapx (and surfy and gapy with `both`): the tile that holds the
// rectangle's corner and the corner's offset in it.
void PlaceTile(CInstance* self, CInstance* other, GameFrame& frame, bool both)
{
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    Access_SetReal(self, iv::surfx, Access_Call(self, other, bf::floor, {x / kTile}) * kTile);
    if (both) {
        frame.SetLine(1);
        Access_SetReal(self, iv::surfy, Access_Call(self, other, bf::floor, {y / kTile}) * kTile);
    }
    frame.SetLine(both ? 2 : 1);
    Access_SetReal(self, iv::gapx, x - Access_Real(self, iv::surfx));
    if (both) {
        frame.SetLine(3);
        Access_SetReal(self, iv::gapy, y - Access_Real(self, iv::surfy));
    }
}

// The square scripts: `atRoom` draws at the caller's place, else from (0, 0);
// `complex` draws a wrapping rectangle's parts at alpha 1 instead of the
// drawing alpha.
void Tiles(CInstance* self, CInstance* other, GameFrame& frame, int32_t sprite, bool atRoom, bool complex)
{
    PlaceTile(self, other, frame, true);
    const double x = atRoom ? Access_Builtin(self, bv::x) : 0, y = atRoom ? Access_Builtin(self, bv::y) : 0;
    const double w = Access_Builtin(self, bv::sprite_width), h = Access_Builtin(self, bv::sprite_height);
    const double gapx = Access_Real(self, iv::gapx), gapy = Access_Real(self, iv::gapy);
    const bool wrapX = Access_Above(gapx + w - kTile, 0);
    const bool wrapY = Access_Above(gapy + h - kTile, 0);
    const float alpha = complex ? 1.0f : Draw_GetAlpha();
    // Each case's first statement on its own line, then one part a line.
    frame.SetLine(5);
    if (!wrapX && !wrapY) {
        frame.SetLine(6);
        Part(sprite, gapx, gapy, w, h, x, y, Draw_GetAlpha());
    } else if (wrapX && !wrapY) {
        frame.SetLine(9);
        Access_SetReal(self, iv::extrax, gapx + w - kTile);
        const double extrax = Access_Real(self, iv::extrax);
        frame.SetLine(10);
        Part(sprite, gapx, gapy, kTile - gapx, h, x, y, alpha);
        frame.SetLine(11);
        Part(sprite, 0, gapy, extrax, h, x + w - extrax, y, alpha);
    } else if (wrapY && !wrapX) {
        frame.SetLine(14);
        Access_SetReal(self, iv::extray, gapy + h - kTile);
        const double extray = Access_Real(self, iv::extray);
        frame.SetLine(15);
        Part(sprite, gapx, gapy, w, kTile - gapy, x, y, alpha);
        frame.SetLine(16);
        Part(sprite, gapx, 0, w, extray, x, y + h - extray, alpha);
    } else {
        frame.SetLine(19);
        Access_SetReal(self, iv::extrax, gapx + w - kTile);
        frame.SetLine(20);
        Access_SetReal(self, iv::extray, gapy + h - kTile);
        const double extrax = Access_Real(self, iv::extrax), extray = Access_Real(self, iv::extray);
        frame.SetLine(21);
        Part(sprite, gapx, gapy, kTile - gapx, kTile - gapy, x, y, alpha);
        frame.SetLine(22);
        Part(sprite, 0, gapy, extrax, kTile - gapy, x + w - extrax, y, alpha);
        frame.SetLine(23);
        Part(sprite, gapx, 0, kTile - gapx, extray, x, y + h - extray, alpha);
        frame.SetLine(24);
        Part(sprite, 0, 0, extrax, extray, x + w - extrax, y + h - extray, alpha);
    }
}

// A surface of the rectangle's size made the target and cleared to
// transparent; its id.
double ClearedSurface(CInstance* self, CInstance* other, double w, double h)
{
    const double surface = Access_Call(self, other, bf::surface_create, {w, h});
    Surface_SetTargetDirect(Game_RealToInt32(surface));
    Access_Call(self, other, bf::draw_clear_alpha, {double(kWhite), 0});
    return surface;
}

// The baking scripts: the texture painted through `complexScript` into a
// surface, then kept only where the caller's sprite has pixels, as the
// caller's new sprite.
void Bake(CInstance* self, CInstance* other, GameFrame& frame, CompiledScriptFn complexScript)
{
    const double w = Access_Builtin(self, bv::sprite_width), h = Access_Builtin(self, bv::sprite_height);
    const double texture = ClearedSurface(self, other, w, h);
    frame.SetLine(3);
    GameTemp ignored;
    Game_CallScript(complexScript, self, other, &ignored);
    frame.SetLine(4);
    Surface_ResetTarget();
    frame.SetLine(5);
    const double pattern = Access_Call(self, other, bf::sprite_create_from_surface, {texture, 0, 0, w, h, 1, 0, 0, 0});
    frame.SetLine(6);
    const double masked = ClearedSurface(self, other, w, h);
    frame.SetLine(9);
    Sprite_DrawExt(Game_RealToInt32(Access_Builtin(self, bv::sprite_index)), 0, 0, 0, 1, 1, 0, kBlack, 1);
    frame.SetLine(10);
    Access_Call(self, other, bf::draw_set_blend_mode_ext, {kBmOne, kBmDestAlpha});
    frame.SetLine(11);
    Sprite_DrawExt(Game_RealToInt32(pattern), 0, 0, 0, 1, 1, 0, Game_RealToUint32(Access_Builtin(self, bv::image_blend)),
                   0);
    frame.SetLine(12);
    GR_SetBlendMode(kBmNormal);
    frame.SetLine(13);
    Surface_ResetTarget();
    frame.SetLine(14);
    Access_SetBuiltin(self, bv::sprite_index,
                      Access_Call(self, other, bf::sprite_create_from_surface, {masked, 0, 0, w, h, 0, 0, 0, 0}));
    frame.SetLine(15);
    Access_Call(self, other, bf::surface_free, {texture});
    frame.SetLine(16);
    Access_Call(self, other, bf::surface_free, {masked});
    frame.SetLine(17);
    Access_Call(self, other, bf::sprite_delete, {pattern});
}

} // namespace

RValue* fsl_Script_clip_square(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_clip_square");
    Game_ScriptResultInit(result);
    Tiles(self, other, frame, Spr::Back_spr, true, false);
    return result;
}

RValue* fsl_Script_clip_side(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_clip_side");
    Game_ScriptResultInit(result);
    PlaceTile(self, other, frame, false);
    const double x = Access_Builtin(self, bv::x);
    const double w = Access_Builtin(self, bv::sprite_width), h = Access_Builtin(self, bv::sprite_height);
    const double y = Access_Builtin(self, bv::y) + h;
    const double gapx = Access_Real(self, iv::gapx);
    frame.SetLine(3);
    if (Access_Above(gapx + w - kTile, 0)) {
        frame.SetLine(4);
        Access_SetReal(self, iv::extrax, gapx + w - kTile);
        const double extrax = Access_Real(self, iv::extrax);
        frame.SetLine(5);
        Part(Spr::Side_spr, gapx, 0, kTile - gapx, kSideStrip, x, y, Draw_GetAlpha());
        frame.SetLine(6);
        Part(Spr::Side_spr, 0, 0, extrax, kSideStrip, x + w - extrax, y, Draw_GetAlpha());
    } else {
        frame.SetLine(9);
        Part(Spr::Side_spr, gapx, 0, w, kSideStrip, x, y, Draw_GetAlpha());
    }
    return result;
}

RValue* fsl_Script_clip_sqaure_complex(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_clip_sqaure_complex");
    Game_ScriptResultInit(result);
    Tiles(self, other, frame, Spr::Back_spr, false, true);
    return result;
}

RValue* fsl_Script_clip_sqaure_complex_side(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_clip_sqaure_complex_side");
    Game_ScriptResultInit(result);
    Tiles(self, other, frame, Spr::Side_spr, false, true);
    return result;
}

RValue* fsl_Script_scr_clipping(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_scr_clipping");
    Game_ScriptResultInit(result);
    Bake(self, other, frame, fsl_Script_clip_sqaure_complex);
    return result;
}

RValue* fsl_Script_scr_clipping_side(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_scr_clipping_side");
    Game_ScriptResultInit(result);
    Bake(self, other, frame, fsl_Script_clip_sqaure_complex_side);
    return result;
}
