// The events of obj_level_preview_timetrial, compiled: the picture of the
// selected level on the time-trial screen; releasing Shift turns it into the
// leaderboard.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Modes.h"
#include "world/Instance_Commands.h"

void fsl_Object_obj_level_preview_timetrial_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_level_preview_timetrial_Create_0");
    Menu_LevelPictureCreate(self);
}

void fsl_Object_obj_level_preview_timetrial_Step_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_level_preview_timetrial_Step_0");
    Menu_LevelPictureStep(self);
}

void fsl_Object_obj_level_preview_timetrial_Draw_73(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_level_preview_timetrial_Draw_73");
    Menu_LevelPictureDraw(self, 1, 0, 1);
}

void fsl_Object_obj_level_preview_timetrial_KeyRelease_16(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_level_preview_timetrial_KeyRelease_16");
    Instance_ChangeObject(self, Obj::obj_leaderboard, true);
}
