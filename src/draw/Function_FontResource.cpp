// The resource builtins of fonts: existence, names and properties, the
// settings of fonts added later, and fonts added, made from sprites, replaced
// and deleted at run time.
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "draw/Font_Class.h"
#include "draw/Font_Main.h"
#include "draw/Sprite_Main.h"
#include "foundation/RValue.h"

namespace {

// font_exists(ind)
void F_FontExists(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Answers as a real, 1.0 or 0.0, as the other yes-or-no builtins here do.
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, Font_Exists(VVGetInt32(args, 0)) ? 1.0 : 0.0);
}

// font_name(ind), font_get_name(ind)
void F_FontGetName(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetString(&result, Font_GetName(VVGetInt32(args, 0)));
}

// font_get_fontname(ind): the typeface; empty for a missing font.
void F_FontGetFontName(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CFontFG* font = Font_Get(VVGetInt32(args, 0));
    // Font_Get gives null for a missing font, so the name is read only behind the test.
    RValue_SetString(&result, font != nullptr ? font->fontName.c_str() : "");
}

// A property of a font, or the default for a missing one.
using FontProperty = double (*)(const CFontFG& font);
// The accessor and the default are template arguments, so each use becomes a separate plain
// function that Function_Bind can take, with no table of properties to consult at run time. For a
// missing font F_FontGet<FirstOf, -1> answers -1.0 and F_FontGet<SizeOf, 0> answers 0.0; the
// accessor is not called then, so it may rely on a real font.
template <FontProperty Get, int Missing> void F_FontGet(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CFontFG* font = Font_Get(VVGetInt32(args, 0));
    RValue_SetReal(&result, font != nullptr ? Get(*font) : double(Missing));
}
// The accessors return double so that one FontProperty signature fits numbers and flags alike; a
// flag becomes 1.0 or 0.0.
double SizeOf(const CFontFG& f) { return f.size; }
double BoldOf(const CFontFG& f) { return f.bold ? 1.0 : 0.0; }
double ItalicOf(const CFontFG& f) { return f.italic ? 1.0 : 0.0; }
double FirstOf(const CFontFG& f) { return f.first; }
double LastOf(const CFontFG& f) { return f.last; }

// font_add_enable_aa(flag), font_add_get_enable_aa()
void F_FontAddEnableAA(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Changes a setting kept outside this file, which font_add_get_enable_aa reads back. The
    // result is left as the caller passed it in.
    Font_SetAddAntialias(VVGetBool(args, 0));
}

void F_FontAddGetEnableAA(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, Font_GetAddAntialias() ? 1.0 : 0.0);
}

// font_set_dynamic_texture_size(size), font_get_dynamic_texture_size()
void F_FontSetDynamicTextureSize(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The size is handed on as given; this builtin applies no range or rounding of its own.
    Font_SetAtlasTextureSize(VVGetInt32(args, 0));
}

void F_FontGetDynamicTextureSize(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, Font_GetAtlasTextureSize());
}

// font_add(name, size, bold, italic, first, last)
void F_FontAdd(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* name = VVGetString(args, 0);
    const int32_t size = VVGetInt32(args, 1);
    const bool bold = VVGetBool(args, 2);
    const bool italic = VVGetBool(args, 3);
    const int32_t first = VVGetInt32(args, 4);
    const int32_t last = VVGetInt32(args, 5);
    // The script receives whatever number Font_AddFreeType returns. The character range goes
    // through as given, with no ordering or limits applied here.
    RValue_SetReal(&result, Font_AddFreeType(name, size, bold, italic, first, last));
}

// font_add_sprite(spr, first, prop, sep) and font_add_sprite_ext(spr, map,
// prop, sep): -1 for a missing sprite.
template <bool WithMap> void F_FontAddSprite(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t sprite = VVGetInt32(args, 0);
    // The failure answer is stored first, so the early return below needs no further work; a
    // successful call overwrites it.
    RValue_SetReal(&result, -1.0);
    // Tested before the remaining arguments are converted, so a missing sprite leads to this one
    // message and no font is attempted.
    if (!Sprite_Exists(sprite)) {
        Error_ReportRuntime("Trying to create font from non-existing sprite.", false);
        return;
    }
    const bool proportional = VVGetBool(args, 2);
    const int32_t separation = VVGetInt32(args, 3);
    // Argument 1 is a string map in the "_ext" form and the number of the first character in the
    // other. The choice is made at compile time, so each instantiation reads that argument in one
    // way only.
    if constexpr (WithMap)
        RValue_SetReal(&result, Font_AddSpriteExt(sprite, VVGetString(args, 1), proportional, separation));
    else
        RValue_SetReal(&result, Font_AddSprite(sprite, VVGetInt32(args, 1), proportional, separation));
}

// font_replace_sprite(ind, spr, first, prop, sep) and
// font_replace_sprite_ext(ind, spr, map, prop, sep): 1 when replaced. A
// missing font is reported and the call goes on (an empty slot inside the
// table takes the new font).
template <bool WithMap> void F_FontReplaceSprite(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The font index comes first here, so the later arguments sit one place further on than in
    // F_FontAddSprite: the map or first character is argument 2, the proportional flag 3 and the
    // separation 4.
    const BuiltinArgs args(argc, argv);
    const int32_t index = VVGetInt32(args, 0);
    const int32_t sprite = VVGetInt32(args, 1);
    RValue_SetReal(&result, 0.0);
    if (!Font_Exists(index)) Error_ReportRuntime("Trying to replace non-existing font.", false);
    // Unlike a missing font, a missing sprite ends the call: there is nothing to build glyphs
    // from, and the 0 stored above stands as the answer.
    if (!Sprite_Exists(sprite)) {
        Error_ReportRuntime("Trying to replace font from non-existing sprite.", false);
        return;
    }
    const bool proportional = VVGetBool(args, 3);
    const int32_t separation = VVGetInt32(args, 4);
    bool replaced = false;
    if constexpr (WithMap)
        replaced = Font_ReplaceSpriteExt(index, sprite, VVGetString(args, 2), proportional, separation);
    else
        replaced = Font_ReplaceSprite(index, sprite, VVGetInt32(args, 2), proportional, separation);
    // A missing font does not decide the answer; only the outcome of the replacement does.
    RValue_SetReal(&result, replaced ? 1.0 : 0.0);
}

// font_delete(ind)
void F_FontDelete(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t index = VVGetInt32(args, 0);
    // Font_Delete is reached only with an index that exists. A missing one, including a font
    // deleted a moment ago, gets the message and 0.
    if (!Font_Exists(index)) {
        Error_ReportRuntime("Trying to delete non-existing font.", false);
        RValue_SetReal(&result, 0.0);
        return;
    }
    RValue_SetReal(&result, Font_Delete(index) ? 1.0 : 0.0);
}

} // namespace

// Binds the font builtins of the "Resource.." table.
void Function_FontResource_Register()
{
    Function_Bind("font_exists", F_FontExists);
    Function_Bind("font_name", F_FontGetName);
    Function_Bind("font_get_name", F_FontGetName);
    Function_Bind("font_get_fontname", F_FontGetFontName);
    // The second template argument is the answer for a missing font. The range limits use -1
    // rather than 0, which keeps that case apart from a font whose range begins at character 0.
    Function_Bind("font_get_size", F_FontGet<SizeOf, 0>);
    Function_Bind("font_get_bold", F_FontGet<BoldOf, 0>);
    Function_Bind("font_get_italic", F_FontGet<ItalicOf, 0>);
    Function_Bind("font_get_first", F_FontGet<FirstOf, -1>);
    Function_Bind("font_get_last", F_FontGet<LastOf, -1>);
    Function_Bind("font_add_enable_aa", F_FontAddEnableAA);
    Function_Bind("font_add_get_enable_aa", F_FontAddGetEnableAA);
    Function_Bind("font_add", F_FontAdd);
    // The template flag picks the form: false takes a first character, true takes a string map.
    // The two replace builtins below follow the same rule.
    Function_Bind("font_add_sprite", F_FontAddSprite<false>);
    Function_Bind("font_add_sprite_ext", F_FontAddSprite<true>);
    Function_Bind("font_replace_sprite", F_FontReplaceSprite<false>);
    Function_Bind("font_replace_sprite_ext", F_FontReplaceSprite<true>);
    Function_Bind("font_delete", F_FontDelete);
    Function_Bind("font_set_dynamic_texture_size", F_FontSetDynamicTextureSize);
    Function_Bind("font_get_dynamic_texture_size", F_FontGetDynamicTextureSize);
}
