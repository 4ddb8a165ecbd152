// The events of obj_level_preview_training, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (training ship selection).
void fsl_Object_obj_level_preview_training_Create_0(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (training ship selection).
void fsl_Object_obj_level_preview_training_Draw_0(CInstance* self, CInstance* other)
{
}
