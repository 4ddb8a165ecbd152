// The events of obj_shader_control, compiled: every angled wall piece is
// drawn a second time through the mask shader, which fills its outline with
// Back_spr tiled every 512 room pixels (fixed to the room, not the piece).
// Pieces 1400 pixels or more from every ship are left plain in the levels
// unless on screen; the start menu and the level editor show them all.
#include "code/Game_LinkRecord.h"
#include "draw/Graphics_Builtins.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Piece_Common.h"
#include "game/Ship_Common.h"
#include "game/Start_Common.h"

namespace {

// Create fetches the tile's texture and its rectangle on the texture page once and keeps them on
// the instance with the tile size. Each draw then sets the mask shader, binds that texture to its
// sampler, sends the rectangle and the scale as uniforms, and only then draws the wall pieces,
// since they are drawn with whatever shader state is current. The shader is reset at the end,
// whether or not a piece was drawn.
constexpr double kTilePeriod = 512;
constexpr double kDrawDistance = 1400;

// Equality is tested as neither less nor greater, through the game's own comparisons of reals.
bool InRoom(CInstance* self, int32_t room)
{
    const double current = Access_Builtin(self, bv::room);
    return !Game_RealLess(current, room) && !Game_RealGreater(current, room);
}

} // namespace

void fsl_Object_obj_shader_control_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_shader_control_Create_0");
    GameTemp sprite, subimage;
    RValue_SetReal(&sprite, Spr::Back_spr);
    RValue_SetReal(&subimage, 0);
    Game_Call(self, other, Access_Var(self, iv::t_texture), bf::sprite_get_texture, {&sprite, &subimage});
    frame.SetLine(1);
    Game_Call(self, other, Access_Var(self, iv::uvs), bf::sprite_get_uvs, {&sprite, &subimage});
    frame.SetLine(2);
    Access_SetReal(self, iv::size, kTilePeriod);
}

void fsl_Object_obj_shader_control_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_shader_control_Draw_0");
    GameTemp shader, ignored;
    RValue_SetReal(&shader, Shd::sha_mask);
    Start_CallNamed(self, other, &ignored, "shader_set", {&shader});
    frame.SetLine(1);
    GameStringArg sampler("texture"), uvs("uvs"), textureSize("texture_size");
    Game_Call(self, other, Access_Var(self, iv::u_sampler), bf::shader_get_sampler_index, {&shader, sampler.Value()});
    Game_Call(self, other, Access_Var(self, iv::u_uvs), bf::shader_get_uniform, {&shader, uvs.Value()});
    Game_Call(self, other, Access_Var(self, iv::u_texture_size), bf::shader_get_uniform,
              {&shader, textureSize.Value()});
    frame.SetLine(3);
    Game_Call(self, other, &ignored, bf::texture_set_stage,
              {Access_Var(self, iv::u_sampler), Access_Var(self, iv::t_texture)});
    frame.SetLine(4);
    RValue* frameUvs = Access_Var(self, iv::uvs);
    const double left = Access_ItemReal(frameUvs, 0), top = Access_ItemReal(frameUvs, 1);
    GameTemp a, b, c, d;
    RValue_SetReal(&a, left);
    RValue_SetReal(&b, top);
    // sprite_get_uvs gives left, top, right and bottom, while the uniform takes a corner and an
    // extent: left 0.25 and right 0.75 are sent as 0.25 and 0.5.
    RValue_SetReal(&c, Access_ItemReal(frameUvs, 2) - left);
    RValue_SetReal(&d, Access_ItemReal(frameUvs, 3) - top);
    Start_CallNamed(self, other, &ignored, "shader_set_uniform_f", {Access_Var(self, iv::u_uvs), &a, &b, &c, &d});
    frame.SetLine(5);
    const double size = Access_Real(self, iv::size);
    // Sent as a reciprocal, so that room pixels multiplied by it become tiles: with size 512, 256
    // pixels make half a tile.
    RValue_SetReal(&a, 1 / size);
    RValue_SetReal(&b, 1 / size);
    Start_CallNamed(self, other, &ignored, "shader_set_uniform_f", {Access_Var(self, iv::u_texture_size), &a, &b});
    frame.SetLine(6);
    // Worked out once, before the loop over the pieces, as the room is the same for all of them.
    const bool everyPiece = InRoom(self, Rm::rm_start_windows) || InRoom(self, Rm::rm_level_editor);
    if (Ship_Exists(self, other, Obj::obj_solid_texture_complex)) {
        Game_With(self, other, Obj::obj_solid_texture_complex, [&] {
            const double distance = Access_Call(self, other, bf::distance_to_object, {double(Obj::obj_ship)});
            if (Game_RealLess(distance, kDrawDistance) || everyPiece || Piece_TouchesView(self))
                Instance_DrawSelf(self);
        });
    }
    frame.SetLine(7);
    // Without this, whatever is drawn next would still go through the mask shader.
    Start_CallNamed(self, other, &ignored, "shader_reset", {});
}
