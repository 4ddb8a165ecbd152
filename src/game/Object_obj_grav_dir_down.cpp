// The events of obj_grav_dir_down, compiled: turns the testing levels'
// gravity 15 degrees clockwise (0 wraps to 345), and shows its direction as an
// arrow between the two direction buttons.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"

void fsl_Object_obj_grav_dir_down_Mouse_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_grav_dir_down_Mouse_4");
    if (Access_Equals(Access_Global(gv::grav_dir), 0))
        Access_SetGlobalReal(gv::grav_dir, 345);
    else
        Game_AddInPlace(Access_Global(gv::grav_dir), -15);
}

void fsl_Object_obj_grav_dir_down_Draw_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_grav_dir_down_Draw_0");
    Menu_DrawSelf(self);
    frame.SetLine(1);
    Menu_Sprite(Spr::spr_vector_indicator, 0, Access_Builtin(self, bv::x) + 135, Access_Builtin(self, bv::y), 2, 2,
                Access_GlobalReal(gv::grav_dir), Access_Builtin(self, bv::image_blend),
                Access_Builtin(self, bv::image_alpha));
}
