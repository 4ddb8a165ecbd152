// The text builtins: font and alignment setters, measuring and drawing. The
// layout routines may rewrite the text they are given, so each builtin hands
// them a copy of its own.
#include <string>

#include "code/Code_Function.h"
#include "code/Function_Table.h"
#include "draw/Draw_Args.h"
#include "draw/Graphics_Text.h"
#include "foundation/MemoryManager.h"
#include "foundation/RValue.h"

namespace {

using draw_args::C;
using draw_args::F;

// The text form of any value, in a block the builtin owns.
class DrawnText {
public:
    explicit DrawnText(const BuiltinArgs& args, int i) : m_text(RValue_ToText(&args[i])) {}
    ~DrawnText() { MemoryManager_Free(m_text); }
    DrawnText(const DrawnText&) = delete;
    DrawnText& operator=(const DrawnText&) = delete;
    char* get() const { return m_text; }

private:
    char* m_text;
};

// A measured text: the string argument's text, copied.
std::string MeasuredText(const BuiltinArgs& args, int i)
{
    const char* text = VVGetString(args, i);
    return text != nullptr ? std::string(text) : std::string();
}

// draw_set_font(font)
void F_DrawSetFont(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    GR_Text_SetFont(VVGetInt32(BuiltinArgs(argc, argv), 0));
}

// draw_set_halign(align)
void F_DrawSetHAlign(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    GR_Text_SetHAlign(VVGetInt32(BuiltinArgs(argc, argv), 0));
}

// draw_set_valign(align)
void F_DrawSetVAlign(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    GR_Text_SetVAlign(VVGetInt32(BuiltinArgs(argc, argv), 0));
}

// string_width(text)
void F_StringWidth(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    std::string text = MeasuredText(BuiltinArgs(argc, argv), 0);
    RValue_SetReal(&result, GR_Text_Width(text.data(), -1));
}

// string_height(text)
void F_StringHeight(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    std::string text = MeasuredText(BuiltinArgs(argc, argv), 0);
    RValue_SetReal(&result, GR_Text_Height(text.data(), -1, -1));
}

// string_width_ext(text, sep, width): the separation changes no width.
void F_StringWidthExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    std::string text = MeasuredText(args, 0);
    RValue_SetReal(&result, GR_Text_Width(text.data(), VVGetInt32(args, 2)));
}

// string_height_ext(text, sep, width)
void F_StringHeightExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    std::string text = MeasuredText(args, 0);
    RValue_SetReal(&result, GR_Text_Height(text.data(), VVGetInt32(args, 1), VVGetInt32(args, 2)));
}

// draw_text(x, y, text)
void F_DrawText(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const DrawnText text(args, 2);
    GR_Text_Draw(F(args, 0), F(args, 1), text.get(), -1, -1);
}

// draw_text_ext(x, y, text, sep, width)
void F_DrawTextExt(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const DrawnText text(args, 2);
    GR_Text_Draw(F(args, 0), F(args, 1), text.get(), VVGetInt32(args, 3), VVGetInt32(args, 4));
}

// draw_text_transformed(x, y, text, xscale, yscale, angle)
void F_DrawTextTransformed(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const DrawnText text(args, 2);
    GR_Text_DrawTransformed(F(args, 0), F(args, 1), text.get(), -1, -1, F(args, 3), F(args, 4), F(args, 5));
}

// draw_text_ext_transformed(x, y, text, sep, width, xscale, yscale, angle)
void F_DrawTextExtTransformed(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const DrawnText text(args, 2);
    GR_Text_DrawTransformed(F(args, 0), F(args, 1), text.get(), VVGetInt32(args, 3), VVGetInt32(args, 4),
                            F(args, 5), F(args, 6), F(args, 7));
}

// draw_text_colour(x, y, text, c1, c2, c3, c4, alpha)
void F_DrawTextColour(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const DrawnText text(args, 2);
    GR_Text_DrawColour(F(args, 0), F(args, 1), text.get(), -1, -1, C(args, 3), C(args, 4), C(args, 5), C(args, 6),
                       F(args, 7));
}

// draw_text_transformed_colour(x, y, text, xscale, yscale, angle, c1, c2, c3, c4, alpha)
void F_DrawTextTransformedColour(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const DrawnText text(args, 2);
    GR_Text_DrawTransformedColour(F(args, 0), F(args, 1), text.get(), -1, -1, F(args, 3), F(args, 4), F(args, 5),
                                  C(args, 6), C(args, 7), C(args, 8), C(args, 9), F(args, 10));
}

// draw_text_ext_colour(x, y, text, sep, width, c1, c2, c3, c4, alpha)
void F_DrawTextExtColour(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const DrawnText text(args, 2);
    GR_Text_DrawColour(F(args, 0), F(args, 1), text.get(), VVGetInt32(args, 3), VVGetInt32(args, 4), C(args, 5),
                       C(args, 6), C(args, 7), C(args, 8), F(args, 9));
}

// draw_text_ext_transformed_colour(x, y, text, sep, width, xscale, yscale, angle, c1, c2, c3, c4, alpha)
void F_DrawTextExtTransformedColour(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const DrawnText text(args, 2);
    GR_Text_DrawTransformedColour(F(args, 0), F(args, 1), text.get(), VVGetInt32(args, 3), VVGetInt32(args, 4),
                                  F(args, 5), F(args, 6), F(args, 7), C(args, 8), C(args, 9), C(args, 10),
                                  C(args, 11), F(args, 12));
}

}  // namespace

void Function_Text_Register()
{
    Function_Bind("draw_set_font", F_DrawSetFont);
    Function_Bind("draw_set_halign", F_DrawSetHAlign);
    Function_Bind("draw_set_valign", F_DrawSetVAlign);
    Function_Bind("string_width", F_StringWidth);
    Function_Bind("string_height", F_StringHeight);
    Function_Bind("string_width_ext", F_StringWidthExt);
    Function_Bind("string_height_ext", F_StringHeightExt);
    Function_Bind("draw_text", F_DrawText);
    Function_Bind("draw_text_ext", F_DrawTextExt);
    Function_Bind("draw_text_transformed", F_DrawTextTransformed);
    Function_Bind("draw_text_ext_transformed", F_DrawTextExtTransformed);
    Function_BindSpellings("draw_text_colour", "draw_text_color", F_DrawTextColour);
    Function_BindSpellings("draw_text_transformed_colour", "draw_text_transformed_color", F_DrawTextTransformedColour);
    Function_BindSpellings("draw_text_ext_colour", "draw_text_ext_color", F_DrawTextExtColour);
    Function_BindSpellings("draw_text_ext_transformed_colour", "draw_text_ext_transformed_color",
             F_DrawTextExtTransformedColour);
}
