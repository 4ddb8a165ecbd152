// The events of obj_level_preview, compiled: the selected level's picture at
// half size, the zone's grey overlay (frame 0) over it.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Modes.h"

void fsl_Object_obj_level_preview_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_level_preview_Create_0");
    Menu_LevelPictureCreate(self);
    Access_SetBuiltin(self, bv::image_xscale, 0.5);
    Access_SetBuiltin(self, bv::image_yscale, 0.5);
}

void fsl_Object_obj_level_preview_Step_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_level_preview_Step_0");
    Menu_LevelPictureStep(self);
}

void fsl_Object_obj_level_preview_Draw_73(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_level_preview_Draw_73");
    Menu_LevelPictureDraw(self, 0.5, Access_Builtin(self, bv::image_angle), Access_Builtin(self, bv::image_alpha));
}
