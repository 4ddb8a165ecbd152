// The events of obj_options_windows, compiled: Options opens the options screen.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"

void fsl_Object_obj_options_windows_Mouse_7(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_options_windows_Mouse_7");
    if (!Access_Equals(Access_Var(self, iv::clicked), 1)) return;
    frame.SetLine(1);
    Menu_Create(0, 0, Obj::obj_menu_options);
    frame.SetLine(2);
    Menu_DestroyAll(self, other, {Obj::obj_menu_stage1});
}
