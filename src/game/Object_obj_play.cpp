// The events of obj_play, compiled: Play, to the zone selection.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_play_Mouse_7(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_play_Mouse_7");
    Access_Call(self, other, bf::room_goto, {double(Rm::rm_zone_select)});
}

void fsl_Object_obj_play_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_play_Draw_0");
    Switch_Caption(self, other, Fnt::font80, {{0, 0, "Play"}});
}
