// The events of obj_slider_combined_vert, compiled: a two-way vertical slider: the upper half drives the thruster's own way, the lower half the reverse.
// Its begin step, step and draw are the parent's.
#include "builtins/Function_Misc.h"
#include "code/Game_LinkRecord.h"
#include "game/Game_Code.h"
#include "game/Touch_Slider.h"

void fsl_Object_obj_slider_combined_vert_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_slider_combined_vert_Create_0");
    Slider_ChildCreate(self, other, SliderAxis::Vertical);
}

void fsl_Object_obj_slider_combined_vert_Alarm_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_slider_combined_vert_Alarm_0");
    Slider_ChildMarkers(self, SliderAxis::Vertical, true);
}

void fsl_Object_obj_slider_combined_vert_Step_1(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_slider_combined_vert_Step_1");
    Event_PerformInherited(self, other);
}

void fsl_Object_obj_slider_combined_vert_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_slider_combined_vert_Step_0");
    Event_PerformInherited(self, other);
}

void fsl_Object_obj_slider_combined_vert_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_slider_combined_vert_Draw_0");
    Event_PerformInherited(self, other);
}
