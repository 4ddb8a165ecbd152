// The blur effect: compiled scripts of the game. The calling instance copies
// its own rectangle of the application surface into a surface of its own and
// draws the copy back over the same place through the blur shader. The
// surface lives from blur_create to blur_end and is made again by blur_draw
// whenever the device has lost it. blur_end may come twice (the room's end,
// then the caller's clean-up): it forgets the surface it frees.
#include "code/Game_LinkRecord.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "gpu/GR_Shader.h"
#include "gpu/GR_Surface.h"

namespace {

constexpr double kBlurAmount = 2;

// Pixels of the application surface per room pixel of view 0. The surface
// is the window's size here, not always the port's, so the port alone would
// copy and scale the wrong rectangle; without a surface the port stands in.
double Ratio(CInstance* self)
{
    const double view = Access_Builtin(self, bv::view_hview);
    const int32_t surface = Game_RealToInt32(Access_Builtin(self, bv::application_surface));
    const int32_t height = Surface_Exists(surface) ? Surface_GetHeight(surface) : -1;
    return (height > 0 ? double(height) : Access_Builtin(self, bv::view_hport)) / view;
}

// shader_get_uniform(shd_blur, name) into the instance variable.
void FindUniform(CInstance* self, CInstance* other, int32_t slot, const char* name)
{
    GameTemp shader, handle;
    RValue_SetReal(&shader, Shd::shd_blur);
    GameStringArg uniform(name);
    Game_Call(self, other, &handle, bf::shader_get_uniform, {&shader, uniform.Value()});
    RValue_Assign(Access_Var(self, slot), &handle);
}

// surf = surface_create(width × ratio, height × ratio).
void CreateSurface(CInstance* self, CInstance* other, double width, double height)
{
    const double ratio = Access_Real(self, iv::ratio);
    Access_SetReal(self, iv::surf, Access_Call(self, other, bf::surface_create, {width * ratio, height * ratio}));
}

// blur_create and blur_create_ext: the uniforms, the ratio and the surface.
void Create(CInstance* self, CInstance* other, double width, double height)
{
    FindUniform(self, other, iv::hresolution, "resolution");
    Game_SetLine(1);
    FindUniform(self, other, iv::hblur_amount, "blur_amount");
    Game_SetLine(2);
    Access_SetReal(self, iv::ratio, Ratio(self));
    Game_SetLine(3);
    CreateSurface(self, other, width, height);
}

// shader_set_uniform_f(handle, values...).
void SetUniform(CInstance* self, int32_t slot, int count, double a, double b = 0)
{
    Shader_ApplyPending();
    const double values[4] = {a, b, 0, 0};
    Shader_SetUniformVector(Game_RealToInt32(Access_Real(self, slot)), count, values);
}

} // namespace

RValue* fsl_Script_blur_create(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_blur_create");
    Game_ScriptResultInit(result);
    Create(self, other, Access_Builtin(self, bv::sprite_width), Access_Builtin(self, bv::sprite_height));
    return result;
}

RValue* fsl_Script_blur_create_ext(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    GameFrame frame("fsl_Script_blur_create_ext");
    Game_ScriptResultInit(result);
    Create(self, other, Game_ToReal(Game_Arg(argc, args, 0)), Game_ToReal(Game_Arg(argc, args, 1)));
    return result;
}

RValue* fsl_Script_blur_draw(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_blur_draw");
    Game_ScriptResultInit(result);
    Access_SetReal(self, iv::ratio, Ratio(self));
    const double ratio = Access_Real(self, iv::ratio);
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    frame.SetLine(1);
    Access_SetReal(self, iv::sx, (x - Access_Builtin(self, bv::view_xview)) * ratio);
    Access_SetReal(self, iv::sy, (y - Access_Builtin(self, bv::view_yview)) * ratio);
    const double width = Access_Builtin(self, bv::sprite_width), height = Access_Builtin(self, bv::sprite_height);
    frame.SetLine(3);
    if (!(Access_Call(self, other, bf::surface_exists, {Access_Real(self, iv::surf)}) > 0.5))
        CreateSurface(self, other, width, height);
    frame.SetLine(4);
    Access_Call(self, other, bf::surface_copy_part,
                {Access_Real(self, iv::surf), 0, 0, Access_Builtin(self, bv::application_surface),
                 Access_Real(self, iv::sx), Access_Real(self, iv::sy), width * ratio, height * ratio});
    frame.SetLine(5);
    Shader_SetByIndex(Shd::shd_blur);
    frame.SetLine(6);
    SetUniform(self, iv::hresolution, 2, width * ratio, height * ratio);
    frame.SetLine(7);
    SetUniform(self, iv::hblur_amount, 1, kBlurAmount);
    frame.SetLine(8);
    Access_Call(self, other, bf::draw_surface_ext,
                {Access_Real(self, iv::surf), x, y, 1 / ratio, 1 / ratio, 0, kColourWhite, 1});
    frame.SetLine(9);
    Shader_ResetDirect();
    frame.SetLine(10);
    // One reset with no set here: in a draw-end event it ends the
    // application surface as the target, which the caller sets again.
    Surface_ResetTarget();
    return result;
}

RValue* fsl_Script_blur_end(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_blur_end");
    Game_ScriptResultInit(result);
    Access_Call(self, other, bf::surface_free, {Access_Real(self, iv::surf)});
    Access_SetReal(self, iv::surf, -1);
    return result;
}
