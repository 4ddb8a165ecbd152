// The events of obj_star, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (selected-level panel and Start button).
void fsl_Object_obj_star_Create_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (selected-level panel and Start button).
void fsl_Object_obj_star_Step_0(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (selected-level panel and Start button).
void fsl_Object_obj_star_Draw_0(CInstance* self, CInstance* other)
{
}

// Draw 73: not written yet (selected-level panel and Start button).
void fsl_Object_obj_star_Draw_73(CInstance* self, CInstance* other)
{
}
