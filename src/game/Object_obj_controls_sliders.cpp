// The events of obj_controls_sliders, compiled: the Sliders choice of the custom layout; pressed while the axes are combined it parts them.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_controls_sliders_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_controls_sliders_Create_0");
    Access_SetBuiltin(self, bv::image_speed, 0);
    Switch_LayoutFrame(self, Switch_Sliders(), false);
}

void fsl_Object_obj_controls_sliders_Step_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_controls_sliders_Step_0");
    Switch_LayoutFrame(self, Switch_Sliders(), false);
}

void fsl_Object_obj_controls_sliders_Mouse_7(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_controls_sliders_Mouse_7");
    Switch_SetControl(gv::controls_type, "type", 2);
}

void fsl_Object_obj_controls_sliders_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_controls_sliders_Draw_0");
    Switch_Caption(self, other, Fnt::font48, {{-48, 0, "Sliders"}});
}
