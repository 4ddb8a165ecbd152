// The events of obj_advanced, compiled: the Advanced control scheme (a slider an axis, throttle held).
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_advanced_Mouse_4(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_advanced_Mouse_4");
    Switch_Scheme(self, other, 2, 1);
}

void fsl_Object_obj_advanced_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_advanced_Draw_0");
    Switch_SchemeDraw(self, other, Switch_SchemeIs(2), "Advanced",
                     "- Analog sliders#- Each axis has it's own slider#- Throttle holds position when#  it is released");
}
