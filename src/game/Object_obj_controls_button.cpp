// The events of obj_controls_button, compiled: the Buttons choice of the custom layout.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

// Stands for value 0 of controls_type, the global that the Sliders and Combine buttons also write.
// A click only stores the 0; the frame is worked out from the global again in every Step, so this
// button follows when another one changes the type. Create does the same once, before the first
// Step.
void fsl_Object_obj_controls_button_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_controls_button_Create_0");
    Access_SetBuiltin(self, bv::image_speed, 0);
    Switch_LayoutFrame(self, Switch_GlobalIs(gv::controls_type, 0), false);
}

void fsl_Object_obj_controls_button_Step_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_controls_button_Step_0");
    Switch_LayoutFrame(self, Switch_GlobalIs(gv::controls_type, 0), false);
}

void fsl_Object_obj_controls_button_Mouse_7(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_controls_button_Mouse_7");
    Switch_SetControl(gv::controls_type, "type", 0);
}

void fsl_Object_obj_controls_button_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_controls_button_Draw_0");
    Switch_Caption(self, other, Fnt::font48, {{-48, 0, "Buttons"}});
}
