// The events of obj_controls_combined, compiled: whether opposing axes share one slider; shown only while sliders are chosen.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

// Takes its frame from whether controls_type is 1, and a click swaps that value between 1 and 2.
// Step reads the global again, so a type chosen on another button shows here too. Step passes true
// as the last argument where Create passes false, and the click handler relies on the visibility
// being up to date.
void fsl_Object_obj_controls_combined_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_controls_combined_Create_0");
    Access_SetBuiltin(self, bv::image_speed, 0);
    Switch_LayoutFrame(self, Switch_GlobalIs(gv::controls_type, 1), false);
}

void fsl_Object_obj_controls_combined_Step_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_controls_combined_Step_0");
    Switch_LayoutFrame(self, Switch_GlobalIs(gv::controls_type, 1), true);
}

void fsl_Object_obj_controls_combined_Mouse_7(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_controls_combined_Mouse_7");
    // A hidden instance still receives mouse events, so without this test a click could reach the
    // swap while the type is 0.
    if (Access_Builtin(self, bv::visible) != 1) return;
    frame.SetLine(1);
    // With type 1 a click stores 2, and the next click brings back 1.
    Switch_SwapControl(gv::controls_type, "type", 1, 2);
}

void fsl_Object_obj_controls_combined_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_controls_combined_Draw_0");
    Switch_Caption(self, other, Fnt::font36, {{-48, -25, "Combine"}, {-48, 25, "Opposing Axis"}});
}
