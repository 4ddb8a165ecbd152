// The events of obj_back_level_select, compiled: a back button to the zone
// selection, on a press and on Escape or Backspace.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_back_level_select_Mouse_4(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_back_level_select_Mouse_4");
    Access_Call(self, other, bf::room_goto, {double(Rm::rm_zone_select)});
}

void fsl_Object_obj_back_level_select_KeyPress_27(CInstance* self, CInstance* other)
{
    fsl_Object_obj_back_level_select_Mouse_4(self, other);
}

void fsl_Object_obj_back_level_select_KeyPress_8(CInstance* self, CInstance* other)
{
    fsl_Object_obj_back_level_select_Mouse_4(self, other);
}

void fsl_Object_obj_back_level_select_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_back_level_select_Draw_0");
    Switch_Button(self, other, false, "Back");
}
