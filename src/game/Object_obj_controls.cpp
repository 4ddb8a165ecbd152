// The events of obj_controls, compiled: the Controls button, to the control room of the scheme in force.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_controls_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_controls_Create_0");
    Access_SetBuiltin(self, bv::image_speed, 0);
}

void fsl_Object_obj_controls_Mouse_7(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_controls_Mouse_7");
    const bool custom = Switch_GlobalIs(gv::controls_custom, 1);
    Access_Call(self, other, bf::room_goto,
                {double(custom ? Rm::rm_options_controls_custom : Rm::rm_options_controls)});
}

void fsl_Object_obj_controls_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_controls_Draw_73");
    Switch_Caption(self, other, Fnt::font48, {{0, 0, "Controls"}});
}
