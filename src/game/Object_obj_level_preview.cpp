// The events of obj_level_preview, compiled: the selected level's picture at
// half size, the zone's grey overlay (frame 0) over it.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"

void fsl_Object_obj_level_preview_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_level_preview_Create_0");
    const int32_t sprites[] = {Spr::spr_level_preview_0, Spr::spr_level_preview_1, Spr::spr_level_preview_2,
                               Spr::spr_level_preview_3};
    for (int32_t zone = 0; zone < 4; ++zone)
        if (Access_Equals(Access_Global(gv::zone), zone)) Access_SetBuiltin(self, bv::sprite_index, sprites[zone]);
    frame.SetLine(4);
    Access_SetBuiltin(self, bv::image_speed, 0);
    Access_SetBuiltin(self, bv::image_xscale, 0.5);
    Access_SetBuiltin(self, bv::image_yscale, 0.5);
}

void fsl_Object_obj_level_preview_Step_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_level_preview_Step_0");
    Access_SetBuiltinValue(self, bv::image_index, Access_Global(gv::level));
}

void fsl_Object_obj_level_preview_Draw_73(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_level_preview_Draw_73");
    Menu_DrawSelf(self);
    frame.SetLine(1);
    Menu_Sprite(Game_RealToInt32(Access_Builtin(self, bv::sprite_index)), 0, Access_Builtin(self, bv::x),
                Access_Builtin(self, bv::y), 0.5, 0.5, Access_Builtin(self, bv::image_angle),
                Access_Builtin(self, bv::image_blend), Access_Builtin(self, bv::image_alpha));
}
