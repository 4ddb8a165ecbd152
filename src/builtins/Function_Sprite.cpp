// The sprite-drawing builtins and draw_self: each checks its sprite and frame
// and hands them to the sprite's drawing routines; and the sprites' texture
// handles and coordinates.
#include <cmath>
#include <cstdio>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "draw/Colour.h"
#include "draw/Draw_Args.h"
#include "draw/Draw_State.h"
#include "draw/Graphics_Builtins.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "foundation/RValue.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/Room_Draw.h"
#include "world/Room_Main.h"

namespace {

using draw_args::C;
using draw_args::F;
using draw_args::kWhite;

// The sprite of argument 0 and the frame of argument 1, a negative frame
// meaning the self instance's image index; null after reporting a missing
// sprite.
CSprite* CheckArgs(CInstance* self, const BuiltinArgs& args, int32_t& frame)
{
    CSprite* sprite = Sprite_Data(VVGetInt32(args, 0));
    if (sprite == nullptr) {
        Error_ReportRuntime("Trying to draw non-existing sprite.", false);
        return nullptr;
    }
    frame = Sprite_ResolveSelfFrame(self, VVGetInt32(args, 1));
    return sprite;
}

// Part drawing needs a bitmap; the message names the builtin.
bool BitmapOnly(const CSprite* sprite, const char* builtin)
{
    if (sprite->kind == kSpriteKindBitmap) return true;
    char message[128];
    std::snprintf(message, sizeof(message), "%s: not supported for %s", builtin,
                  sprite->kind == kSpriteKindVector ? "vector sprites" : "skeleton based sprites");
    Error_ReportRuntime(message, false);
    return false;
}

// draw_self()
void F_DrawSelf(RValue&, CInstance* self, CInstance*, int, RValue*)
{
    Instance_DrawSelf(self);
}

// draw_sprite(sprite, frame, x, y)
void F_DrawSprite(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    int32_t frame = 0;
    if (CSprite* sprite = CheckArgs(self, args, frame)) CSprite_DrawSimple(sprite, frame, F(args, 2), F(args, 3));
}

// draw_sprite_ext(sprite, frame, x, y, xscale, yscale, angle, colour, alpha)
void F_DrawSpriteExt(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    int32_t frame = 0;
    if (CSprite* sprite = CheckArgs(self, args, frame))
        CSprite_DrawExt(sprite, frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), C(args, 7),
                        F(args, 8));
}

// draw_sprite_stretched(sprite, frame, x, y, w, h)
void F_DrawSpriteStretched(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    int32_t frame = 0;
    if (CSprite* sprite = CheckArgs(self, args, frame))
        CSprite_DrawStretched(sprite, frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), kWhite,
                              Draw_GetAlpha());
}

// draw_sprite_stretched_ext(sprite, frame, x, y, w, h, colour, alpha)
void F_DrawSpriteStretchedExt(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    int32_t frame = 0;
    if (CSprite* sprite = CheckArgs(self, args, frame))
        CSprite_DrawStretched(sprite, frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), C(args, 6),
                              F(args, 7));
}

// draw_sprite_part(sprite, frame, left, top, w, h, x, y)
void F_DrawSpritePart(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    int32_t frame = 0;
    CSprite* sprite = CheckArgs(self, args, frame);
    if (sprite == nullptr || !BitmapOnly(sprite, "draw_sprite_part")) return;
    CSprite_DrawPart(sprite, frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), 1.0f,
                     1.0f, kWhite, Draw_GetAlpha());
}

// draw_sprite_part_ext(sprite, frame, left, top, w, h, x, y, xscale, yscale, colour, alpha)
void F_DrawSpritePartExt(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    int32_t frame = 0;
    CSprite* sprite = CheckArgs(self, args, frame);
    if (sprite == nullptr || !BitmapOnly(sprite, "draw_sprite_part_ext")) return;
    CSprite_DrawPart(sprite, frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7),
                     F(args, 8), F(args, 9), C(args, 10), F(args, 11));
}

// draw_sprite_general(sprite, frame, left, top, w, h, x, y, xscale, yscale, angle, c1, c2, c3, c4, alpha)
void F_DrawSpriteGeneral(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    int32_t frame = 0;
    CSprite* sprite = CheckArgs(self, args, frame);
    if (sprite == nullptr || !BitmapOnly(sprite, "draw_sprite_general")) return;
    CSprite_DrawGeneral(sprite, frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7),
                        F(args, 8), F(args, 9), F(args, 10), C(args, 11), C(args, 12), C(args, 13), C(args, 14),
                        F(args, 15));
}

// The sprite tiled over the running room from (x, y) of arguments 2 and 3.
void DrawTiled(CInstance* self, const BuiltinArgs& args, float xscale, float yscale, uint32_t colour, float alpha)
{
    int32_t frame = 0;
    CSprite* sprite = CheckArgs(self, args, frame);
    if (sprite == nullptr) return;
    const float width = Run_Room != nullptr ? float(Run_Room->m_Width) : 0.0f;
    const float height = Run_Room != nullptr ? float(Run_Room->m_Height) : 0.0f;
    CSprite_DrawTiled(sprite, frame, F(args, 2), F(args, 3), xscale, yscale, true, true, 0.0f, 0.0f, width, height,
                      colour, alpha);
}

// draw_sprite_tiled(sprite, frame, x, y)
void F_DrawSpriteTiled(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    DrawTiled(self, BuiltinArgs(argc, argv), 1.0f, 1.0f, kWhite, Draw_GetAlpha());
}

// draw_sprite_tiled_ext(sprite, frame, x, y, xscale, yscale, colour, alpha)
void F_DrawSpriteTiledExt(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    DrawTiled(self, args, F(args, 4), F(args, 5), C(args, 6), F(args, 7));
}

// draw_sprite_pos(sprite, frame, x1, y1, x2, y2, x3, y3, x4, y4, alpha): the frame as given.
void F_DrawSpritePos(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CSprite* sprite = Sprite_Data(VVGetInt32(args, 0));
    if (sprite == nullptr) {
        Error_ReportRuntime("Trying to draw non-existing sprite.", false);
        return;
    }
    if (!BitmapOnly(sprite, "draw_sprite_pos")) return;
    CSprite_DrawPos(sprite, VVGetInt32(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6),
                    F(args, 7), F(args, 8), F(args, 9), 0xFFFFFFFFu, F(args, 10));
}


// The sprite and frame of a texture getter; null after reporting a missing sprite.
CSprite* TextureSprite(CInstance* self, const BuiltinArgs& args, int32_t& frame)
{
    CSprite* sprite = Sprite_Data(VVGetInt32(args, 0));
    if (sprite == nullptr) {
        Error_ReportRuntime("Trying to get texture from non-existing sprite.", false);
        return nullptr;
    }
    frame = Sprite_ResolveSelfFrame(self, VVGetInt32(args, 1));
    return sprite;
}

// sprite_get_texture(sprite, frame)
void F_SpriteGetTexture(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    int32_t frame = 0;
    CSprite* sprite = TextureSprite(self, args, frame);
    if (sprite == nullptr) return;
    if (sprite->kind != kSpriteKindBitmap) {
        RValue_SetReal(&result, -1.0);
        Error_ReportRuntime(sprite->kind == kSpriteKindVector
                                ? "sprite_get_texture: not supported for vector sprites"
                                : "sprite_get_texture: not supported for skeleton based sprites",
                            false);
        return;
    }
    Texture_SetHandle(result, CSprite_GetTexture(sprite, frame));
}

// sprite_get_uvs(sprite, frame)
void F_SpriteGetUVs(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    int32_t frame = 0;
    CSprite* sprite = TextureSprite(self, args, frame);
    if (sprite == nullptr) return;
    if (sprite->kind != kSpriteKindBitmap) {
        Error_ReportRuntime("sprite_get_uvs: not supported for vector sprites", false);
        return;
    }
    Texture_EntryUVs(result, Draw_EntryFromHandle(CSprite_GetTexture(sprite, frame)), 8);
}

}  // namespace

int32_t Sprite_ResolveSelfFrame(const CInstance* self, int32_t frame)
{
    if (frame >= 0) return frame;
    return self != nullptr ? Real_TruncToInt32(std::floor(self->image_index)) : 0;
}

void Instance_DrawSelf(CInstance* instance)
{
    if (instance == nullptr) return;
    CSprite* sprite = Sprite_Data(instance->sprite_index);
    if (sprite == nullptr) {
        Error_ReportRuntime("Trying to draw non-existing sprite.", false);
        return;
    }
    CInstance* saved = g_RoomDraw.drawingInstance;
    g_RoomDraw.drawingInstance = instance;
    // The instance keeps its blend colour with red and blue exchanged.
    CSprite_DrawExt(sprite, Real_TruncToInt32(std::floor(instance->image_index)), instance->x, instance->y,
                    instance->image_xscale, instance->image_yscale, instance->image_angle,
                    Colour_SwapRedBlue(uint32_t(instance->image_blend)) & 0xFFFFFFu, instance->image_alpha);
    g_RoomDraw.drawingInstance = saved;
}

void Function_Sprite_Register()
{
    Function_Bind("draw_self", F_DrawSelf);
    Function_Bind("draw_sprite", F_DrawSprite);
    Function_Bind("draw_sprite_ext", F_DrawSpriteExt);
    Function_Bind("draw_sprite_pos", F_DrawSpritePos);
    Function_Bind("draw_sprite_stretched", F_DrawSpriteStretched);
    Function_Bind("draw_sprite_stretched_ext", F_DrawSpriteStretchedExt);
    Function_Bind("draw_sprite_part", F_DrawSpritePart);
    Function_Bind("draw_sprite_part_ext", F_DrawSpritePartExt);
    Function_Bind("draw_sprite_general", F_DrawSpriteGeneral);
    Function_Bind("draw_sprite_tiled", F_DrawSpriteTiled);
    Function_Bind("draw_sprite_tiled_ext", F_DrawSpriteTiledExt);
    Function_Bind("sprite_get_texture", F_SpriteGetTexture);
    Function_Bind("sprite_get_uvs", F_SpriteGetUVs);
}
