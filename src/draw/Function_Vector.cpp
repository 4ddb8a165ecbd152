// The vector-shape builtins: draw_shape, collision_shape and
// draw_shape_string, over the shapes of a vector sprite.
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "draw/Draw_Args.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "draw/Vector_Draw.h"
#include "foundation/RValue.h"

namespace {

using draw_args::C;
using draw_args::F;
using draw_args::I;

CSprite* ShapeSprite(const BuiltinArgs& args)
{
    CSprite* sprite = Sprite_Data(I(args, 0));
    if (sprite == nullptr) Error_ReportRuntime("Trying to draw non-existing sprite.", false);
    return sprite;
}

// draw_shape(sprite, id, depth, clip depth, x, y, xscale, yscale, angle,
// colour, colour2, alpha): registered with eleven arguments, so a call
// without the alpha draws opaque.
void F_DrawShape(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CSprite* sprite = ShapeSprite(args);
    if (sprite == nullptr) return;
    const float alpha = argc > 11 ? F(args, 11) : 1.0f;
    CSprite_DrawShape(sprite, I(args, 1), I(args, 2), I(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7),
                      F(args, 8), C(args, 9), C(args, 10), alpha);
}

// collision_shape(sprite, id, x, y, angle, xscale, yscale, px, py)
void F_CollisionShape(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CSprite* sprite = ShapeSprite(args);
    const bool hit = sprite != nullptr && CSprite_CollideShape(sprite, I(args, 1), F(args, 2), F(args, 3),
                                                               F(args, 4), F(args, 5), F(args, 6), F(args, 7),
                                                               F(args, 8));
    RValue_SetBool(&result, hit);
}

// draw_shape_string(sprite, id, text, ...): checks the sprite; draws nothing.
void F_DrawShapeString(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    ShapeSprite(BuiltinArgs(argc, argv));
}

}  // namespace

void Function_Vector_Register()
{
    Function_Bind("draw_shape", F_DrawShape);
    Function_Bind("collision_shape", F_CollisionShape);
    Function_Bind("draw_shape_string", F_DrawShapeString);
}
