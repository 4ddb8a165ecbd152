// The events of obj_slider_hor, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (thrust sliders).
void fsl_Object_obj_slider_hor_Create_0(CInstance* self, CInstance* other)
{
}
