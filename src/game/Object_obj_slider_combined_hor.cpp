// The events of obj_slider_combined_hor, compiled: a two-way horizontal slider: the right half drives the thruster's own way, the left half the reverse.
// Its begin step, step and draw are the parent's.
#include "builtins/Function_Misc.h"
#include "code/Game_LinkRecord.h"
#include "game/Game_Code.h"
#include "game/Touch_Slider.h"

void fsl_Object_obj_slider_combined_hor_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_slider_combined_hor_Create_0");
    Slider_ChildCreate(self, other, SliderAxis::Horizontal);
}

void fsl_Object_obj_slider_combined_hor_Alarm_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_slider_combined_hor_Alarm_0");
    Slider_ChildMarkers(self, SliderAxis::Horizontal, true);
}

void fsl_Object_obj_slider_combined_hor_Step_1(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_slider_combined_hor_Step_1");
    Event_PerformInherited(self, other);
}

void fsl_Object_obj_slider_combined_hor_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_slider_combined_hor_Step_0");
    Event_PerformInherited(self, other);
}

void fsl_Object_obj_slider_combined_hor_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_slider_combined_hor_Draw_0");
    Event_PerformInherited(self, other);
}
