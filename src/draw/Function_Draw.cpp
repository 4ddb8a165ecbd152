// The drawing-state, shape and user-primitive builtins: thin readers of their
// arguments over the routines of Draw_State.h.
#include <cstdint>

#include "code/Code_Function.h"
#include "code/Function_Table.h"
#include "draw/Colour.h"
#include "draw/Draw_Args.h"
#include "draw/Draw_State.h"
#include "draw/GR_TPE.h"
#include "foundation/RValue.h"
#include "gpu/GR_StateCache.h"

namespace {

using draw_args::C;
using draw_args::F;

// The outline flags that count any positive real as true.
bool Positive(const BuiltinArgs& args, int i)
{
    // 0.3 counts as true, 0 and -1 as false. draw_roundrect_ext and draw_triangle read their
    // outline flag this way; the other outline flags go through VVGetBool, so the two readers are
    // not interchangeable.
    return VVGetReal(args, i) > 0.0;
}

// Corner width and height for the two round-rectangle builtins that take no corner size from the
// script.
constexpr float kRoundRectCorner = 10.0f;

// draw_set_colour(colour)
void F_DrawSetColour(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // This sets drawing state that later calls without a colour argument do not have to repeat.
    Draw_SetColour(C(args, 0));
    RValue_SetReal(&result, 0.0);
}

// draw_get_colour()
void F_DrawGetColour(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // The mask drops the top byte, so 0xFF0000FF comes back as 255 and the script sees a plain
    // 24-bit colour.
    RValue_SetReal(&result, double(Draw_GetColour() & 0xFFFFFFu));
}

// draw_set_alpha(alpha)
void F_DrawSetAlpha(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Passed on as read; nothing is clamped at this level.
    Draw_SetAlpha(F(args, 0));
    RValue_SetReal(&result, 0.0);
}

// draw_get_alpha()
void F_DrawGetAlpha(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // The float is widened, not rounded, so an alpha held as 0.1f reads back as about 0.1000000015
    // and a script should not compare it for exact equality with 0.1.
    RValue_SetReal(&result, double(Draw_GetAlpha()));
}

// draw_clear(colour)
void F_DrawClear(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Forces the top byte to 255, so 0x0000FF clears with 0xFF0000FF whatever the script had in
    // those bits.
    Draw_Clear(C(args, 0) | 0xFF000000u);
    RValue_SetReal(&result, 0.0);
}

// draw_clear_alpha(colour, alpha)
void F_DrawClearAlpha(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The alpha travels as a separate float, so the colour is not given a full top byte as it is
    // in draw_clear.
    Draw_ClearAlpha(C(args, 0), F(args, 1));
    RValue_SetReal(&result, 0.0);
}

// draw_set_circle_precision(precision)
void F_DrawSetCirclePrecision(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Read as an integer, so the precision reaches the drawing state without a fraction.
    Draw_SetCirclePrecision(VVGetInt32(args, 0));
    RValue_SetReal(&result, 0.0);
}

// draw_set_blend_mode(mode)
void F_DrawSetBlendMode(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The temporary argument reader lives until the end of the full expression, which is long
    // enough for a single read. From here to draw_set_swf_aa_level the setters leave the result
    // untouched, whereas the colour and alpha setters above store 0.
    GR_SetBlendMode(VVGetInt32(BuiltinArgs(argc, argv), 0));
}

// draw_set_blend_mode_ext(source, destination)
void F_DrawSetBlendModeExt(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Both factors are handed over as unsigned values, with source first and destination second.
    GR_SetBlendModeExt(uint32_t(VVGetInt32(args, 0)), uint32_t(VVGetInt32(args, 1)));
}

// draw_set_colour_write_enable(red, green, blue, alpha)
void F_DrawSetColourWriteEnable(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The four channels are switched independently, and each call sets them all; a script that
    // wants to change one must pass the other three again.
    GR_SetColourWriteEnable(VVGetBool(args, 0), VVGetBool(args, 1), VVGetBool(args, 2), VVGetBool(args, 3));
}

// draw_set_alpha_test(flag)
void F_DrawSetAlphaTest(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    GR_SetAlphaTestEnable(VVGetBool(BuiltinArgs(argc, argv), 0));
}

// draw_get_alpha_test()
void F_DrawGetAlphaTest(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // Reads the flag back from the graphics layer and turns it into 1 or 0, so no copy is kept
    // here.
    RValue_SetReal(&result, GR_GetAlphaTestEnable() ? 1.0 : 0.0);
}

// draw_set_alpha_test_ref_value(value)
void F_DrawSetAlphaTestRefValue(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The cast keeps the bit pattern, so -1 would arrive as 4294967295; no range is imposed here.
    GR_SetAlphaTestRef(uint32_t(VVGetInt32(BuiltinArgs(argc, argv), 0)));
}

// draw_get_alpha_test_ref_value()
void F_DrawGetAlphaTestRefValue(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, double(GR_GetAlphaTestRef()));
}

// shader_enable_corner_id(flag)
void F_ShaderEnableCornerId(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // A plain switch in the graphics state; it is registered under a shader_ name but takes the
    // same path as the draw_ flags.
    GR_SetCornerIds(VVGetBool(BuiltinArgs(argc, argv), 0));
}

// draw_enable_swf_aa(flag)
void F_DrawEnableSwfAA(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Written straight into the shared drawing state, with no setter in between, so it changes
    // nothing but this field.
    g_DrawState.vectorAntialias = VVGetBool(BuiltinArgs(argc, argv), 0);
}

// draw_set_swf_aa_level(level): kept within 0..1.
void F_DrawSetSwfAALevel(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const float level = VVGetFloat(BuiltinArgs(argc, argv), 0);
    // 1.5 is stored as 1 and -0.2 as 0. Limiting on the way in means the stored level needs no
    // further check by the getter.
    g_DrawState.vectorAntialiasLevel = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
}

// draw_get_swf_aa_level()
void F_DrawGetSwfAALevel(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // Returns the level after limiting, so a script that set 1.5 reads back 1.
    RValue_SetReal(&result, double(g_DrawState.vectorAntialiasLevel));
}

// draw_point(x, y)
void F_DrawPoint(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // No colour is passed, in contrast to the _colour form below. The same split holds for the
    // other shapes that come in two forms.
    Draw_Point(F(args, 0), F(args, 1));
    RValue_SetReal(&result, 0.0);
}

// draw_point_colour(x, y, colour)
void F_DrawPointColour(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The colour applies to this call and is passed as an argument, not stored through
    // Draw_SetColour.
    Draw_PointColour(F(args, 0), F(args, 1), C(args, 2));
    RValue_SetReal(&result, 0.0);
}

// draw_line(x1, y1, x2, y2)
void F_DrawLine(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Draw_Line(F(args, 0), F(args, 1), F(args, 2), F(args, 3));
    RValue_SetReal(&result, 0.0);
}

// draw_line_colour(x1, y1, x2, y2, colour1, colour2)
void F_DrawLineColour(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // One colour for each end, placed after all four coordinates.
    Draw_LineColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), C(args, 4), C(args, 5));
    RValue_SetReal(&result, 0.0);
}

// draw_line_width(x1, y1, x2, y2, width)
void F_DrawLineWidth(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Draw_LineWidth(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
    RValue_SetReal(&result, 0.0);
}

// draw_line_width_colour(x1, y1, x2, y2, width, colour1, colour2)
void F_DrawLineWidthColour(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The width sits before the colours, so they start at argument 5 here and at 4 in
    // draw_line_colour.
    Draw_LineWidthColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), C(args, 5),
                         C(args, 6));
    RValue_SetReal(&result, 0.0);
}

// draw_rectangle(x1, y1, x2, y2, outline)
void F_DrawRectangle(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The outline flag comes last in the shape builtins, so its index shifts with the number of
    // colours and sizes before it.
    Draw_Rectangle(F(args, 0), F(args, 1), F(args, 2), F(args, 3), VVGetBool(args, 4));
    RValue_SetReal(&result, 0.0);
}

// draw_rectangle_colour(x1, y1, x2, y2, colour1, colour2, colour3, colour4, outline)
void F_DrawRectangleColour(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The four colours are passed in script order, which must stay in step with the parameter
    // order of Draw_RectangleColour.
    Draw_RectangleColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), C(args, 4), C(args, 5),
                         C(args, 6), C(args, 7), VVGetBool(args, 8));
    RValue_SetReal(&result, 0.0);
}

// draw_roundrect(x1, y1, x2, y2, outline)
void F_DrawRoundRect(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The same constant is used for both axes, giving corners of equal width and height; the _ext
    // form lets the script choose them separately.
    Draw_RoundRect(F(args, 0), F(args, 1), F(args, 2), F(args, 3), kRoundRectCorner,
                   kRoundRectCorner, VVGetBool(args, 4));
    RValue_SetReal(&result, 0.0);
}

// draw_roundrect_ext(x1, y1, x2, y2, cornerWidth, cornerHeight, outline)
void F_DrawRoundRectExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Same routine as draw_roundrect, with the corner sizes taken from arguments 4 and 5. The flag
    // is read by Positive, so a fraction such as 0.3 already selects the outline.
    Draw_RoundRect(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                   Positive(args, 6));
    RValue_SetReal(&result, 0.0);
}

// draw_roundrect_colour(x1, y1, x2, y2, centreColour, edgeColour, outline)
void F_DrawRoundRectColour(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // With fixed corners the colours stay at 4 and 5 and the flag at 6.
    Draw_RoundRectColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), kRoundRectCorner,
                         kRoundRectCorner, C(args, 4), C(args, 5), VVGetBool(args, 6));
    RValue_SetReal(&result, 0.0);
}

// draw_roundrect_colour_ext(x1, y1, x2, y2, cornerWidth, cornerHeight, centreColour, edgeColour,
// outline)
void F_DrawRoundRectColourExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The two corner sizes push the colours to 6 and 7 and the flag to 8. This form reads the flag
    // with VVGetBool, not with Positive as draw_roundrect_ext does.
    Draw_RoundRectColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                         C(args, 6), C(args, 7), VVGetBool(args, 8));
    RValue_SetReal(&result, 0.0);
}

// draw_triangle(x1, y1, x2, y2, x3, y3, outline)
void F_DrawTriangle(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The flag is read by Positive here but by VVGetBool in draw_triangle_colour, so a value that
    // is not a clear 0 or 1 may be judged differently by the two.
    Draw_Triangle(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                  Positive(args, 6));
    RValue_SetReal(&result, 0.0);
}

// draw_triangle_colour(x1, y1, x2, y2, x3, y3, colour1, colour2, colour3, outline)
void F_DrawTriangleColour(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Six coordinates come first, then one colour for each corner in the same order, then the flag
    // at 9.
    Draw_TriangleColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                        C(args, 6), C(args, 7), C(args, 8), VVGetBool(args, 9));
    RValue_SetReal(&result, 0.0);
}

// draw_circle(x, y, radius, outline)
void F_DrawCircle(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Centre and radius, unlike the ellipse builtins, which take two opposite corners.
    Draw_Circle(F(args, 0), F(args, 1), F(args, 2), VVGetBool(args, 3));
    RValue_SetReal(&result, 0.0);
}

// draw_circle_colour(x, y, radius, centreColour, edgeColour, outline)
void F_DrawCircleColour(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Two colours, centre first and edge second; swapping them would turn the gradient inside out.
    Draw_CircleColour(F(args, 0), F(args, 1), F(args, 2), C(args, 3), C(args, 4),
                      VVGetBool(args, 5));
    RValue_SetReal(&result, 0.0);
}

// draw_ellipse(x1, y1, x2, y2, outline)
void F_DrawEllipse(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The ellipse is given by the corners of its box, so it needs no separate radii.
    Draw_Ellipse(F(args, 0), F(args, 1), F(args, 2), F(args, 3), VVGetBool(args, 4));
    RValue_SetReal(&result, 0.0);
}

// draw_ellipse_colour(x1, y1, x2, y2, centreColour, edgeColour, outline)
void F_DrawEllipseColour(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Same colour order as the circle: centre, then edge.
    Draw_EllipseColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), C(args, 4), C(args, 5),
                       VVGetBool(args, 6));
    RValue_SetReal(&result, 0.0);
}

// draw_arrow(x1, y1, x2, y2, size)
void F_DrawArrow(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The size is a float like the coordinates, so fractions are kept.
    Draw_Arrow(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
    RValue_SetReal(&result, 0.0);
}

// draw_button(x1, y1, x2, y2, up)
void F_DrawButton(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The last flag tells whether the button is drawn raised, not whether it is an outline.
    Draw_Button(F(args, 0), F(args, 1), F(args, 2), F(args, 3), VVGetBool(args, 4));
    RValue_SetReal(&result, 0.0);
}

// draw_healthbar(x1, y1, x2, y2, amount, backColour, minColour, maxColour, direction, showBack,
// showBorder)
void F_DrawHealthbar(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Read once into locals, because each is used twice below: by itself and in the blend.
    const uint32_t minColour = C(args, 6), maxColour = C(args, 7);
    // Draw_Healthbar takes three bar colours while the script supplies two, so the middle one is
    // made by merging them at 0.5. The direction is read as an integer, and the two flags after it
    // choose the background and the border.
    Draw_Healthbar(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), C(args, 5),
                   minColour, Colour_Merge(minColour, maxColour, 0.5f), maxColour,
                   VVGetInt32(args, 8), VVGetBool(args, 9), VVGetBool(args, 10));
    RValue_SetReal(&result, 0.0);
}

// draw_primitive_begin(kind)
void F_DrawPrimitiveBegin(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // -1 stands for no texture. The vertex builtins carry no handle to the primitive, so they
    // depend on the state this call opens and must come between it and draw_primitive_end.
    Draw_PrimitiveBegin(VVGetInt32(args, 0), -1);
    RValue_SetReal(&result, 0.0);
}

// draw_primitive_begin_texture(kind, texture)
void F_DrawPrimitiveBeginTexture(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Accepts a texture held either as a pointer or as a number, and widens it to 64 bits so that
    // a pointer is not cut.
    Draw_PrimitiveBegin(VVGetInt32(args, 0), int64_t(VVGetPtrOrInt(args, 1)));
    RValue_SetReal(&result, 0.0);
}

// draw_primitive_end()
void F_DrawPrimitiveEnd(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // Ends the primitive opened by either begin form; there is nothing to pass, because the state
    // is shared.
    Draw_PrimitiveEnd();
    RValue_SetReal(&result, 0.0);
}

// draw_vertex(x, y)
void F_DrawVertex(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Neither colour nor alpha is given, so this form leaves both to Draw_Vertex.
    Draw_Vertex(F(args, 0), F(args, 1));
    RValue_SetReal(&result, 0.0);
}

// draw_vertex_colour(x, y, colour, alpha)
void F_DrawVertexColour(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Alpha is its own float at argument 3 and is not taken from the top byte of the colour.
    Draw_VertexColour(F(args, 0), F(args, 1), C(args, 2), F(args, 3));
    RValue_SetReal(&result, 0.0);
}

// draw_vertex_texture(x, y, u, v)
void F_DrawVertexTexture(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The texture coordinates follow the position directly and are passed on unscaled.
    Draw_VertexTexture(F(args, 0), F(args, 1), F(args, 2), F(args, 3));
    RValue_SetReal(&result, 0.0);
}

// draw_vertex_texture_colour(x, y, u, v, colour, alpha)
void F_DrawVertexTextureColour(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Combines the two forms above: position, texture coordinates, then colour at 4 and alpha at
    // 5.
    Draw_VertexTextureColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), C(args, 4),
                             F(args, 5));
    RValue_SetReal(&result, 0.0);
}

} // namespace

// The builtins above have internal linkage, so scripts reach them through the names bound here.
// Unlike the 3D builtins, these are registered without looking at the runtime model.
void Function_Draw_Register()
{
    // Function_BindSpellings gives one routine both spellings, so the two names cannot drift
    // apart. A new builtin with "colour" in its name belongs here, not in a plain Function_Bind.
    Function_BindSpellings("draw_set_colour", "draw_set_color", F_DrawSetColour);
    Function_BindSpellings("draw_get_colour", "draw_get_color", F_DrawGetColour);
    Function_Bind("draw_set_alpha", F_DrawSetAlpha);
    Function_Bind("draw_get_alpha", F_DrawGetAlpha);
    Function_Bind("draw_clear", F_DrawClear);
    Function_Bind("draw_clear_alpha", F_DrawClearAlpha);
    Function_Bind("draw_set_circle_precision", F_DrawSetCirclePrecision);
    Function_Bind("draw_set_blend_mode", F_DrawSetBlendMode);
    Function_Bind("draw_set_blend_mode_ext", F_DrawSetBlendModeExt);
    // The second name differs from the first in one letter; both must be typed out, since nothing
    // derives one from the other.
    Function_BindSpellings("draw_set_colour_write_enable", "draw_set_color_write_enable",
                           F_DrawSetColourWriteEnable);
    Function_Bind("draw_set_alpha_test", F_DrawSetAlphaTest);
    Function_Bind("draw_get_alpha_test", F_DrawGetAlphaTest);
    Function_Bind("draw_set_alpha_test_ref_value", F_DrawSetAlphaTestRefValue);
    Function_Bind("draw_get_alpha_test_ref_value", F_DrawGetAlphaTestRefValue);
    Function_Bind("shader_enable_corner_id", F_ShaderEnableCornerId);
    Function_Bind("draw_enable_swf_aa", F_DrawEnableSwfAA);
    Function_Bind("draw_set_swf_aa_level", F_DrawSetSwfAALevel);
    Function_Bind("draw_get_swf_aa_level", F_DrawGetSwfAALevel);

    Function_Bind("draw_point", F_DrawPoint);
    Function_BindSpellings("draw_point_colour", "draw_point_color", F_DrawPointColour);
    Function_Bind("draw_line", F_DrawLine);
    Function_BindSpellings("draw_line_colour", "draw_line_color", F_DrawLineColour);
    Function_Bind("draw_line_width", F_DrawLineWidth);
    Function_BindSpellings("draw_line_width_colour", "draw_line_width_color", F_DrawLineWidthColour);
    Function_Bind("draw_rectangle", F_DrawRectangle);
    Function_BindSpellings("draw_rectangle_colour", "draw_rectangle_color", F_DrawRectangleColour);
    Function_Bind("draw_roundrect", F_DrawRoundRect);
    Function_Bind("draw_roundrect_ext", F_DrawRoundRectExt);
    Function_BindSpellings("draw_roundrect_colour", "draw_roundrect_color", F_DrawRoundRectColour);
    // The spelling varies in the middle of the name, so "_ext" has to stay at the end of both.
    Function_BindSpellings("draw_roundrect_colour_ext", "draw_roundrect_color_ext", F_DrawRoundRectColourExt);
    Function_Bind("draw_triangle", F_DrawTriangle);
    Function_BindSpellings("draw_triangle_colour", "draw_triangle_color", F_DrawTriangleColour);
    Function_Bind("draw_circle", F_DrawCircle);
    Function_BindSpellings("draw_circle_colour", "draw_circle_color", F_DrawCircleColour);
    Function_Bind("draw_ellipse", F_DrawEllipse);
    Function_BindSpellings("draw_ellipse_colour", "draw_ellipse_color", F_DrawEllipseColour);
    Function_Bind("draw_arrow", F_DrawArrow);
    Function_Bind("draw_button", F_DrawButton);
    Function_Bind("draw_healthbar", F_DrawHealthbar);

    // Both begin names lead to Draw_PrimitiveBegin and share the one end and the same set of
    // vertex builtins.
    Function_Bind("draw_primitive_begin", F_DrawPrimitiveBegin);
    Function_Bind("draw_primitive_begin_texture", F_DrawPrimitiveBeginTexture);
    Function_Bind("draw_primitive_end", F_DrawPrimitiveEnd);
    Function_Bind("draw_vertex", F_DrawVertex);
    Function_BindSpellings("draw_vertex_colour", "draw_vertex_color", F_DrawVertexColour);
    Function_Bind("draw_vertex_texture", F_DrawVertexTexture);
    Function_BindSpellings("draw_vertex_texture_colour", "draw_vertex_texture_color", F_DrawVertexTextureColour);
}
