// The events of obj_standard, compiled: the Standard control scheme (combined sliders, throttle back to zero).
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_standard_Mouse_4(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_standard_Mouse_4");
    Switch_Scheme(self, other, 1, 0);
}

void fsl_Object_obj_standard_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_standard_Draw_0");
    Switch_SchemeDraw(self, other, Switch_SchemeIs(1), "Standard",
                     "- Analog sliders#- Opposing axis combined into#  one dual-sided slider#- Throttle returns to zero when#  it is released");
}
