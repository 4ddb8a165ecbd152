// The events of obj_level_preview, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (selected-level panel and Start button).
void fsl_Object_obj_level_preview_Create_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (selected-level panel and Start button).
void fsl_Object_obj_level_preview_Step_0(CInstance* self, CInstance* other)
{
}

// Draw 73: not written yet (selected-level panel and Start button).
void fsl_Object_obj_level_preview_Draw_73(CInstance* self, CInstance* other)
{
}
