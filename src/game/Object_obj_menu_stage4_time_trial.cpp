// The events of obj_menu_stage4_time_trial, compiled: the level screen in
// time-trial mode, with the level's times and the leaderboard.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"

void fsl_Object_obj_menu_stage4_time_trial_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_menu_stage4_time_trial_Create_0");
    Menu_Create(0, 0, Obj::obj_main_menu_blur);
    Menu_Create(0, 0, Obj::obj_zone_title);
    Menu_Create(96, 48, Obj::obj_stage4_back);
    Menu_Create(64, 144, Obj::obj_level_preview_timetrial);
    Menu_Create(64, 144, Obj::obj_time_trial_times);
    Menu_Create(1632, 992, Obj::obj_go_level);
    Menu_Create(1376, 1088, Obj::obj_mode_sandbox);
    Menu_Create(1648, 1088, Obj::obj_mode_standard);
    frame.SetLine(8);
    Menu_SetMode("Time Trial");
    frame.SetLine(9);
    Menu_BuildLevelList(self, other);
}

void fsl_Object_obj_menu_stage4_time_trial_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_menu_stage4_time_trial_Destroy_0");
    // The leaderboard is made by the screen's other objects, so it may be missing.
    Menu_DestroyAll(self, other,
                    {Obj::obj_main_menu_blur, Obj::obj_stage4_back, Obj::obj_level_preview_timetrial,
                     Obj::obj_leaderboard, Obj::obj_time_trial_times, Obj::obj_level_select, Obj::obj_go_level,
                     Obj::obj_mode_standard, Obj::obj_mode_sandbox, Obj::obj_zone_title,
                     Obj::obj_level_select_scroll});
}
