// The events of obj_controls_throttle, compiled: whether the throttle holds on release; shown only while sliders are chosen.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

// Takes its frame from controls_throttle, while its visibility depends on a different setting, the
// control type. A click swaps the throttle value between 0 and 1, and the next Step picks the
// frame from the new value. Step passes true as the last argument where Create passes false.
void fsl_Object_obj_controls_throttle_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_controls_throttle_Create_0");
    Access_SetBuiltin(self, bv::image_speed, 0);
    Switch_LayoutFrame(self, Switch_GlobalIs(gv::controls_throttle, 1), false);
}

void fsl_Object_obj_controls_throttle_Step_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_controls_throttle_Step_0");
    Switch_LayoutFrame(self, Switch_GlobalIs(gv::controls_throttle, 1), true);
}

void fsl_Object_obj_controls_throttle_Mouse_7(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_controls_throttle_Mouse_7");
    // Invisible instances still get clicks, so this keeps the throttle setting from changing while
    // the button is hidden.
    if (Access_Builtin(self, bv::visible) != 1) return;
    frame.SetLine(1);
    Switch_SwapControl(gv::controls_throttle, "throttle", 0, 1);
}

void fsl_Object_obj_controls_throttle_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_controls_throttle_Draw_0");
    Switch_Caption(self, other, Fnt::font36, {{-48, -25, "Keep throttle"}, {-48, 25, "on release"}});
}
