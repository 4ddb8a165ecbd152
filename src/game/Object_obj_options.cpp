// The events of obj_options, compiled: Options, to the options room.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_options_Mouse_7(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_options_Mouse_7");
    Access_Call(self, other, bf::room_goto, {double(Rm::rm_options)});
}

void fsl_Object_obj_options_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_options_Draw_0");
    Switch_Caption(self, other, Fnt::font80, {{0, 0, "Options"}});
}
