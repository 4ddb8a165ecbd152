// The events of obj_mode_timetrial, compiled: the mode button "Time Trial", open once the selected level has all three stars:
// it tears the current level screen down and builds the screen of its mode.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"

void fsl_Object_obj_mode_timetrial_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_mode_timetrial_Create_0");
    Menu_ButtonCreate(self, other);
    frame.SetLine(2);
    Access_SetReal(self, iv::unlocked, 0);
}

void fsl_Object_obj_mode_timetrial_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_mode_timetrial_Step_0");
    Access_SetReal(self, iv::unlocked, 0);
    frame.SetLine(1);
    const double stars = Menu_Stars(self, other, Access_Global(gv::zone), Access_Global(gv::level));
    frame.SetLine(3);
    if (Game_RealGreaterEqual(stars, 3) && Game_RealLessEqual(stars, 3)) Access_SetReal(self, iv::unlocked, 1);
}

void fsl_Object_obj_mode_timetrial_Mouse_11(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_mode_timetrial_Mouse_11");
    Menu_ButtonHover(self, other, kMenuWhite);
}

void fsl_Object_obj_mode_timetrial_Mouse_10(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_mode_timetrial_Mouse_10");
    Menu_ButtonHover(self, other, kMenuDarkGrey);
}

void fsl_Object_obj_mode_timetrial_Mouse_7(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_mode_timetrial_Mouse_7");
    Menu_ModeButtonRelease(self, other, Obj::obj_menu_stage4_sandbox, Obj::obj_menu_stage4_time_trial, "Time Trial");
}

void fsl_Object_obj_mode_timetrial_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_mode_timetrial_Draw_73");
    Menu_ModeButtonDraw(self, other, "Time Trial");
}
