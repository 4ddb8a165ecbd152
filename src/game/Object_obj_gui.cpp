// The events of obj_gui, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (hUD camera, level timer and wall culling).
void fsl_Object_obj_gui_Create_0(CInstance* self, CInstance* other)
{
}

// Step 1: not written yet (hUD camera, level timer and wall culling).
void fsl_Object_obj_gui_Step_1(CInstance* self, CInstance* other)
{
}

// Other 4: not written yet (hUD camera, level timer and wall culling).
void fsl_Object_obj_gui_Other_4(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (hUD camera, level timer and wall culling).
void fsl_Object_obj_gui_Draw_0(CInstance* self, CInstance* other)
{
}
