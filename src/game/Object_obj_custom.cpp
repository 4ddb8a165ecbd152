// The events of obj_custom, compiled: the Custom control scheme: only the custom flag is written, so the layout starts from the last scheme's type and throttle.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_custom_Mouse_4(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_custom_Mouse_4");
    Switch_SetControl(gv::controls_custom, "custom", 1);
    frame.SetLine(2);
    Switch_GoUnlessIn(self, other, Rm::rm_options_controls_custom);
}

void fsl_Object_obj_custom_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_custom_Draw_0");
    Switch_SchemeDraw(self, other, Switch_GlobalIs(gv::controls_custom, 1), "Custom", "- Customizable");
}
