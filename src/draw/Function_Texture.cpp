// The texture builtins: the texture handles of fonts and textures, their
// texture coordinates, and the texture sampling settings (the sprites' are
// the sprite builtins', which read the self instance's frame). A handle is a value
// of the pointer kind holding a texture-page entry's address or a texture id.
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "draw/Draw_State.h"
#include "draw/Font_Class.h"
#include "draw/Font_Main.h"
#include "draw/GR_TPE.h"
#include "draw/Graphics_Builtins.h"
#include "draw/Image_File.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "draw/Texture_Pages.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"

namespace {

// Gives scripts handles for font textures, answers questions about handles, and passes the
// sampling settings on to the texture code. A handle made by Texture_SetHandle comes back later
// through VVGetPtrOrInt. Draw_EntryFromHandle then tells by its size whether it may be a page
// entry's address or is a plain texture id, and Draw_TextureFromHandle brings both forms down to a
// texture id, with -1 for neither. Both font builtins look their font up here first, and on null,
// already reported, they leave result unwritten.
CFontFG* TextureFont(const BuiltinArgs& args)
{
    CFontFG* font = Font_Get(VVGetInt32(args, 0));
    if (font == nullptr) Error_ReportRuntime("trying to get texture from non-existing font", false);
    return font;
}

// font_get_texture(font)
void F_FontGetTexture(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (const CFontFG* font = TextureFont(args)) Texture_SetHandle(result, CFontFG_GetTexture(font));
}

// font_get_uvs(font): left, top, right, bottom.
void F_FontGetUVs(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Asks for the first four values only, the edges on the page; texture_get_uvs asks for all
    // eight.
    if (const CFontFG* font = TextureFont(args)) Texture_EntryUVs(result, font->pageEntry, 4);
}

// texture_get_uvs(handle)
void F_TextureGetUVs(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // A plain texture id has no page entry, so the null entry gives the coordinates of the whole
    // texture.
    Texture_EntryUVs(result, Draw_EntryFromHandle(VVGetPtrOrInt(args, 0)), 8);
}

// texture_exists(handle)
void F_TextureExists(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // A handle that is neither an entry nor an id in range arrives here as -1.
    RValue_SetReal(&result, GR_Texture_Exists(Draw_TextureFromHandle(VVGetPtrOrInt(args, 0))) ? 1.0 : 0.0);
}

// texture_get_width(handle)
void F_TextureGetWidth(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // For a page entry's handle this is about the page's texture, not the image's own part of it,
    // because the handle is reduced to the entry's page first.
    RValue_SetReal(&result, GR_Texture_GetWidth(Draw_TextureFromHandle(VVGetPtrOrInt(args, 0))));
}

// texture_get_height(handle)
void F_TextureGetHeight(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, GR_Texture_GetHeight(Draw_TextureFromHandle(VVGetPtrOrInt(args, 0))));
}

// texture_preload(handle)
void F_TexturePreload(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Works on whole textures: preloading one image's handle preloads the page it shares with
    // others.
    GR_Texture_Preload(Draw_TextureFromHandle(VVGetPtrOrInt(args, 0)));
}

// texture_set_priority(handle, priority)
void F_TextureSetPriority(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    GR_Texture_SetPriority(Draw_TextureFromHandle(VVGetPtrOrInt(args, 0)), VVGetInt32(args, 1));
}

// texture_set_interpolation(flag)
void F_TextureSetInterpolation(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    GR_Texture_SetInterpolation(VVGetBool(args, 0));
}

// texture_set_interpolation_ext(stage, flag)
void F_TextureSetInterpolationExt(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    GR_Texture_SetInterpolationExt(VVGetInt32(args, 0), VVGetBool(args, 1));
}

// texture_set_blending(flag): off draws textures without the vertex colour.
void F_TextureSetBlending(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    GR_Texture_SetBlending(VVGetBool(args, 0));
}

// texture_set_repeat(flag)
void F_TextureSetRepeat(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    GR_Texture_SetRepeat(VVGetBool(args, 0));
}

// texture_set_repeat_ext(stage, flag)
void F_TextureSetRepeatExt(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    GR_Texture_SetRepeatExt(VVGetInt32(args, 0), VVGetBool(args, 1));
}

// texture_global_scale(scale): a positive power of two.
void F_TextureGlobalScale(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t scale = VVGetInt32(args, 0);
    // A power of two has a single bit set, so 8 & 7 is 0 while 6 & 5 is 4. The test for zero and
    // below must come first: 0 & -1 is also 0 and would pass as a power of two.
    if (scale <= 0 || (scale & (scale - 1)) != 0) {
        Error_Fatal("texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
        return;
    }
    g_TextureGlobalScale = scale;
}

}  // namespace

void Texture_SetHandle(RValue& result, int64_t handle)
{
    // What result held before is let go before its pointer is overwritten; afterwards there would
    // be no way left to reach it.
    RValue_Release(&result);
    result.ptr = reinterpret_cast<void*>(intptr_t(handle));
    result.flags = 0;
    result.kind = VALUE_PTR;
}

// [left, top, right, bottom] of the entry on its page, then where the stored
// image sits in the full image: its offset and the share of the full size
// it covers. Without an entry the whole texture.
void Texture_EntryUVs(RValue& result, const TPE* entry, int32_t count)
{
    // These defaults stand for the whole texture, uncropped, and are returned when there is no
    // entry or its page has no texture entry.
    double uvs[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    const GR_TextureEntry* page = entry != nullptr ? GR_Texture_GetEntry(entry->tp) : nullptr;
    if (page != nullptr) {
        const float px = page->scaleU, py = page->scaleV;
        // scaleU and scaleV turn page pixels into coordinates. With a scaleU of 1/1024, an x of 64
        // gives a left edge of 0.0625, and a CropWidth of 128 puts the right edge at 0.1875.
        uvs[0] = float(entry->x) * px;
        uvs[1] = float(entry->y) * py;
        uvs[2] = float(entry->x + entry->CropWidth) * px;
        uvs[3] = float(entry->y + entry->CropHeight) * py;
        // The offsets are passed on as stored, not scaled to coordinates like the four edges.
        uvs[4] = entry->XOffset;
        uvs[5] = entry->YOffset;
        // The stored width as a share of the full one, 48 of 64 giving 0.75; a full size of 0
        // gives 0 in place of a division by zero.
        uvs[6] = entry->ow != 0 ? float(entry->w) / float(entry->ow) : 0.0f;
        uvs[7] = entry->oh != 0 ? float(entry->h) / float(entry->oh) : 0.0f;
    }
    // Copies the first count values, so count must not exceed the 8 in uvs.
    Array_CreateFromReals(result, count, uvs);
}


TPE* Draw_EntryFromHandle(int64_t handle)
{
    // Numbers up to kDrawMaxTextureId are texture ids; anything larger is looked up as an entry's
    // address, not simply cast to a pointer. Negative handles give null as well.
    return handle > kDrawMaxTextureId ? Texture_FindPageEntry(handle) : nullptr;
}

int32_t Draw_TextureFromHandle(int64_t handle)
{
    // Entries are tried first. A large number that finds none falls through to the range test and
    // ends as -1.
    if (const TPE* entry = Draw_EntryFromHandle(handle)) return entry->tp;
    // The range is tested before the handle is narrowed to 32 bits; a bare cast would turn
    // 0x100000005 into the id 5. A handle of -1 passes through unchanged.
    return handle >= -1 && handle <= kDrawMaxTextureId ? int32_t(handle) : -1;
}

void Function_Texture_Register()
{
    Function_Bind("font_get_texture", F_FontGetTexture);
    Function_Bind("font_get_uvs", F_FontGetUVs);
    Function_Bind("texture_get_uvs", F_TextureGetUVs);
    Function_Bind("texture_exists", F_TextureExists);
    Function_Bind("texture_get_width", F_TextureGetWidth);
    Function_Bind("texture_get_height", F_TextureGetHeight);
    Function_Bind("texture_preload", F_TexturePreload);
    Function_Bind("texture_set_blending", F_TextureSetBlending);
    Function_Bind("texture_set_priority", F_TextureSetPriority);
    Function_Bind("texture_set_interpolation", F_TextureSetInterpolation);
    Function_Bind("texture_set_interpolation_ext", F_TextureSetInterpolationExt);
    Function_Bind("texture_set_repeat", F_TextureSetRepeat);
    Function_Bind("texture_set_repeat_ext", F_TextureSetRepeatExt);
    Function_Bind("texture_global_scale", F_TextureGlobalScale);
}
