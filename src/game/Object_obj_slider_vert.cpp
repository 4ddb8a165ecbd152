// The events of obj_slider_vert, compiled: a one-way vertical slider (no ship makes one).
// Its begin step, step and draw are the parent's.
#include "builtins/Function_Misc.h"
#include "code/Game_LinkRecord.h"
#include "game/Game_Code.h"
#include "game/Touch_Slider.h"

void fsl_Object_obj_slider_vert_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_slider_vert_Create_0");
    Slider_ChildCreate(self, other, SliderAxis::Vertical);
}

void fsl_Object_obj_slider_vert_Alarm_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_slider_vert_Alarm_0");
    Slider_ChildMarkers(self, SliderAxis::Vertical, false);
}

void fsl_Object_obj_slider_vert_Step_1(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_slider_vert_Step_1");
    Event_PerformInherited(self, other);
}

void fsl_Object_obj_slider_vert_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_slider_vert_Step_0");
    Event_PerformInherited(self, other);
}

void fsl_Object_obj_slider_vert_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_slider_vert_Draw_0");
    Event_PerformInherited(self, other);
}
