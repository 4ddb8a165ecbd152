// The events of obj_menu_stage1, compiled: the start screen, the title and
// its four buttons stacked 96 pixels apart, which their sprites fill.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Menu_Records.h"

void fsl_Object_obj_menu_stage1_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_menu_stage1_Create_0");
    Records_SetAsideDamaged(self, other);
    Menu_Create(0, -128, Obj::obj_title);
    frame.SetLine(1);
    double y = 256;
    for (int32_t button : {Obj::obj_play_windows, Obj::obj_sandbox_windows, Obj::obj_options_windows,
                           Obj::obj_quit_windows}) {
        Menu_Create(32, y, button);
        y += 96;
    }
}

void fsl_Object_obj_menu_stage1_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_menu_stage1_Destroy_0");
    Menu_DestroyAll(self, other, {Obj::obj_title, Obj::obj_play_windows, Obj::obj_sandbox_windows,
                                  Obj::obj_options_windows, Obj::obj_quit_windows});
}
